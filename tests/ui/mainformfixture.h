#pragma once

// What the tests of the main window share: the program run in a scratch folder of its own for
// each test function, and the helpers that start it, fill its list and read it back.

#include "platform/application.h"
#include "platform/qrprinter.h"
#include "platform/screen.h"
#include "platform/trayicon.h"
#include "store/data.h"
#include "support/files.h"
#include "support/modal.h"
#include "ui/aboutform.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QWheelEvent>

#include <memory>
#include <vector>

namespace mainformtest {
using Seen = support::Box;

// Answers the next message box with its OK button, after noting its text.
inline void answerBox(Seen& seen) {
    support::answerBox(QStringLiteral("OK"), seen);
}

struct Row {
    int id;
    const char* title;
    const char* category;
    bool closed;
    const char* body;
};

inline QStringList column(int col) {
    QStringList cells;
    const TStringGrid& grid = *MainForm->StringGrid1;
    if (grid.FixedRows() == 0) // the title row alone
        return cells;
    for (int r = 1; r < grid.RowCount(); ++r)
        cells << QString::fromStdString(grid.Cells(col, r));
    return cells;
}

inline QString status() {
    return MainForm->StatusBar1->PanelText(0);
}

// Starts the program in the current folder and shows its main window.
inline void start() {
    StartUp();
    MainForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(MainForm));
}

// Puts notes and categories into the started program's store and lists them.
inline void load(const std::vector<Row>& rows, const QStringList& categories) {
    for (const QString& c : categories)
        Data->AddCategory(TCategory(c.toStdString()));
    for (const Row& r : rows) {
        Data->Notes.push_back(TNote(r.id, r.title, r.category, r.closed ? 1 : 0, r.body));
        Data->LastId = std::max(Data->LastId, r.id);
    }
    Data->RefreshCategoryPickers();
    Data->FillGrid();
}

inline void writeDataFile(int notes, const QStringList& categories) {
    TData data;
    for (const QString& c : categories)
        data.AddCategory(TCategory(c.toStdString()));
    for (int i = 1; i <= notes; ++i)
        data.AddNote("Note " + std::to_string(i),
                     categories.value(i % categories.size()).toStdString(), i % 3 == 0 ? 1 : 0,
                     "Body " + std::to_string(i) + "\r\nsecond line");
    QVERIFY(data.Save().ok);
}

inline void pickFilter(const QString& text) {
    const int i = MainForm->ComboBox1->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    MainForm->ComboBox1->setCurrentIndex(i);
    MainForm->ComboBox1Change();
}

inline void pressEnterInFind(const QString& typed) {
    MainForm->Memo1->setFocus();
    MainForm->Memo1->Lines().setText(typed);
    QTest::keyClick(MainForm->Memo1, Qt::Key_Return);
}

// Ten notes: ids 1..10, odd ones open, categories alternating Work/Home, bodies "body N".
inline std::vector<Row> tenNotes() {
    static const char* titles[] = {"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"};
    static const char* bodies[] = {"body 1", "body 2", "body 3", "body 4", "body 5",
                                   "body 6", "body 7", "body 8", "body 9", "body 10"};
    std::vector<Row> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({i + 1, titles[i], i % 2 ? "Home" : "Work", i % 2 == 1, bodies[i]});
    return rows;
}

// A row of the list, clicked with the mouse as the user does.
inline void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
    TStringGrid& grid = *MainForm->StringGrid1;
    const QRect cell = grid.visualRect(grid.CellModel()->index(row - 1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, cell.center());
}

// The texts the body pane marks.
inline QStringList marked() {
    QStringList texts;
    for (const QTextEdit::ExtraSelection& mark : MainForm->RichEdit1->extraSelections())
        if (mark.cursor.hasSelection())
            texts << mark.cursor.selectedText();
    return texts;
}

// The notes the list tests use: bodies with and without the found text, in both cases.
inline void loadFindNotes() {
    load({{1, "first", "Work", false, "abc here\r\nand abc there"},
          {2, "second abc", "Work", false, "nothing"},
          {3, "third", "Work", false, "only ABC"},
          {4, "fourth", "Work", false, "xabcx"}},
         {QStringLiteral("Work")});
}

// The hooks of every test class over the main window: the application object once, a scratch
// folder entered before each test function, the program shut down after it.
class MainFormRun {
public:
    void initTestCase() { Application = new TApplication(qApp); }
    bool init() {
        m_dir = std::make_unique<support::ScratchDir>();
        return m_dir->entered();
    }
    void cleanup() {
        ShutDown();
        m_dir.reset();
    }
    support::ScratchDir& dir() { return *m_dir; }

private:
    std::unique_ptr<support::ScratchDir> m_dir;
};

} // namespace mainformtest
