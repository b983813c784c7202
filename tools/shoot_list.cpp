// Draws the note list as the user works it with the sample data: after a find, with a found
// note picked so that its body shows the found text marked, and after a click on the Title
// column's title, as PNG files.
// Usage: shoot_list OUTPUT_FOLDER SAMPLE_FOLDER
#include "platform/application.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include "shoot.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace shots;

namespace {
// A press and release of the left button, as the user clicks.
void click(QWidget* w, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

void clickRow(int row) {
    TStringGrid& grid = *MainForm->StringGrid1;
    click(grid.viewport(), grid.visualRect(grid.CellModel()->index(row - 1, 1)).center());
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (const int stop = shots::begin(argc, argv, "shoot_list", true))
        return stop;
    Application = new TApplication(&app);
    StartUp();
    MainForm->show();
    settle();

    MainForm->Memo1->setFocus();
    MainForm->Memo1->Lines().setText(QStringLiteral("er"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(MainForm->Memo1, &enter);
    clickRow(2);
    shoot(MainForm, "list-1-found.png");

    QHeaderView* header = MainForm->StringGrid1->horizontalHeader();
    click(header->viewport(),
          QPoint(header->sectionViewportPosition(1) + 10, header->height() / 2));
    shoot(MainForm, "list-2-title-clicked.png");
    ShutDown();
    return ok ? 0 : 1;
}
