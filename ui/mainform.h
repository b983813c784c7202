#pragma once

#include <QMainWindow>

#include "platform/savedialog.h"
#include "ui_mainform.h"

#include <memory>

class QSessionManager;
class TFileWatch;
class TRxTrayIcon;
struct TLoadResult;

// The main window. Its controls come from mainform.ui (StringGrid1, ComboBox1, RadioGroup1,
// CheckBox1, CheckBox2, Memo1, RichEdit1, StatusBar1, Panel1..Panel4, the menus and actions).
class TMainForm : public QMainWindow, public Ui_TMainForm {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* owner = nullptr);
    ~TMainForm() override;

    TSaveDialog SaveDialog1;
    TRxTrayIcon* RxTrayIcon1 = nullptr;
    // Keeps the list in step with the data file once the window has shown it (ui/filewatch.h).
    TFileWatch* FileWatch = nullptr;

    // Frame (ui/mainform.cpp)
    void FormShow();
    void ApplicationMinimize();
    void Exit1Click();
    void Toolbar1Click();
    void Contents1Click();
    void About1Click();
    void RxTrayIcon1Click();
    void RxTrayIcon1DblClick();
    void Panel3Resize();
    void Panel2Resize();
    // Tells the user that the data file loaded is damaged or could not be read.
    void ReportLoad(const TLoadResult& loaded);

    // Whether the run may end. Silent when every change is saved; while a change that could not
    // be saved is pending, asks whether to save again, save a copy, or discard it, or to cancel.
    void FormCloseQuery(bool& canClose);
    // The desktop session is ending (QGuiApplication::commitDataRequest).
    void CommitData(QSessionManager& manager);
    // Keeps a pending change without asking, when the session allows no question or the
    // program is told to end: saves again, else writes a copy of the notes into the home
    // folder under a free name.
    void KeepPendingChange();

    // Note list (ui/listcommands.cpp)
    void CheckBox1Click();
    void CheckBox2Click();
    void ComboBox1Change();
    void RadioGroup1Click();
    void Memo1KeyPress(char& key);
    void StringGrid1Click();
    void StringGrid1DblClick();

    // What users of notes programs expect of the list (ui/listcommands.cpp): Delete and Enter on
    // the list, a column title picking its sort key, F1 for the help, and the found text
    // marked in the body pane.
    void StringGrid1TitleClick(int col);
    // Marks every occurrence of text in the body pane, case-sensitive as the find.
    void ShowFound(const QString& text);
    // The text of the find whose result the list shows; empty once the list is filled again.
    QString FoundText;

    // Note commands (ui/notecommands.cpp)
    void Add1Click();
    void Edit2Click();
    void Delete1Click();
    void Categories1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

    // Publishing (output/publishcommand.cpp)
    void Publish1Click();

    // Printing (output/printcommand.cpp)
    void Print1Click();
    void ShowPreview();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpListExtras();
    bool savePendingCopy();

    bool m_formShown = false;
};
