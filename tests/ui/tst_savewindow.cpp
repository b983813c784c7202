// The windows while a change is saved: the dialog that made the change is gone and the list or
// the categories show it before the save begins, which at many notes takes a while.

#include "editorfixture.h"
#include "platform/screen.h"
#include "platform/stringgrid.h"
#include "ui/savecommand.h"

#include <QListWidget>

using namespace editors;

namespace {

// Whenever `widget` paints, what `state` says it shows then.
class PaintWatch : public QObject {
public:
    // The filter is installed on `widget` without owning it, so the watch must not outlive the
    // widget.
    PaintWatch(QWidget* widget, std::function<QString()> state) : m_state(std::move(state)) {
        widget->installEventFilter(this);
    }
    // State at the latest paint; earlier paints are overwritten.
    QString painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = m_state();
        // Returning false lets the paint go on as normal.
        return false;
    }

private:
    std::function<QString()> m_state;
};

// Grid titles from row 1 on joined by commas, for example "Alpha,Beta".
QString gridState() {
    const TStringGrid& grid = *MainForm->StringGrid1;
    QStringList titles;
    for (int row = 1; row < grid.RowCount(); ++row)
        titles << QString::fromStdString(grid.Cells(1, row));
    return titles.join(QLatin1Char(','));
}

QString categoryState() {
    return itemTexts(*CategoryForm->ListBox1).join(QLatin1Char(','));
}

} // namespace

class tst_SaveWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void changeShownBeforeSave_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("add") << "add"
                             << "Alpha,Beta,Gamma";
        QTest::newRow("edit") << "edit"
                              << "Alpha,Omega";
        QTest::newRow("delete") << "delete"
                                << "Beta";
        QTest::newRow("add category") << "add category"
                                      << "Home,Work,Garden";
        QTest::newRow("delete category") << "delete category"
                                         << "Work";
    }
    void changeShownBeforeSave() {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        const Session session([](TData& data) {
            data.AddCategory(TCategory("Home"));
            data.AddCategory(TCategory("Work"));
            data.AddNote("Alpha", "Home", 0, "a");
            data.AddNote("Beta", "Work", 0, "b");
        });
        // Both category commands end in "category"; they work in the category window instead of
        // the grid.
        const bool categories = command.endsWith(QLatin1String("category"));
        if (categories) {
            CategoryForm->show();
            QVERIFY(QTest::qWaitForWindowExposed(CategoryForm));
        }
        QWidget* view =
            categories ? CategoryForm->ListBox1->viewport() : MainForm->StringGrid1->viewport();
        // Item views paint on their viewport, so that is the widget watched.
        PaintWatch watch(view, categories ? categoryState : gridState);

        // The moment the save begins: the hourglass it puts up.
        QString paintedAtSave;
        QWidget* modalAtSave = nullptr;
        int saves = 0;
        const auto apply = Screen->Apply;
        // Counts every hourglass, while only the first records what had been painted and which
        // visible modal widget was up; the cursor is still passed on to the original.
        Screen->Apply = [&](TCursor cursor) {
            if (cursor == crHourGlass && saves++ == 0) {
                paintedAtSave = watch.painted;
                QWidget* modal = QApplication::activeModalWidget();
                modalAtSave = modal && modal->isVisible() ? modal : nullptr;
            }
            apply(cursor);
        };

        if (command == "add" || command == "edit") {
            whenModal(QStringLiteral("TNoteForm"), [command](QWidget* w) {
                auto* editor = static_cast<TNoteForm*>(w);
                editor->Edit1->selectAll();
                QTest::keyClicks(editor->Edit1, command == "add" ? "Gamma" : "Omega");
                editor->BitBtn1->click();
            });
            // Row 1 holds Alpha, so row 2 selects Beta and the edit renames it, giving
            // "Alpha,Omega".
            if (command == "edit")
                MainForm->StringGrid1->setRow(2);
            (command == "add" ? MainForm->BitBtn1 : MainForm->BitBtn2)->click();
        } else if (command == "delete") {
            // The answer is set before the click, because the confirmation box blocks it.
            Box box;
            answerBox(QStringLiteral("Yes"), box);
            MainForm->BitBtn3->click();
        } else if (command == "add category") {
            CategoryForm->Memo1->setFocus();
            CategoryForm->Memo1->insert(QStringLiteral("Garden"));
            QTest::keyClick(CategoryForm->Memo1, Qt::Key_Return);
        } else {
            // Row 0 is Home, so deleting it leaves "Work".
            CategoryForm->ListBox1->setCurrentRow(0);
            Box box;
            answerBox(QStringLiteral("Yes"), box);
            CategoryForm->BitBtn1->click();
        }
        // Restored before the checks, since a failing check returns early and would leave the hook
        // pointing at locals that no longer exist.
        Screen->Apply = apply;
        CategoryForm->hide();

        // Exactly one hourglass means the change was saved once.
        QCOMPARE(saves, 1);
        QCOMPARE(paintedAtSave, shown);
        // The category window may itself be modal during the save; any other modal widget, such as
        // the editor or a confirmation box, must be gone by then.
        QVERIFY2(!modalAtSave || modalAtSave == CategoryForm,
                 qPrintable(modalAtSave ? modalAtSave->objectName() : QString()));
        // No save may be left waiting afterwards.
        QVERIFY(!SavePending());
    }
};

QTEST_MAIN(tst_SaveWindow)
#include "tst_savewindow.moc"
