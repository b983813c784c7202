#pragma once

#include <QMainWindow>

#include "platform/savedialog.h"
#include "ui_mainform.h"

#include <functional>
#include <memory>
#include <optional>

class QSessionManager;
class TFileWatch;
class TRxTrayIcon;
struct TLoadResult;

// The note list's columns, in order; the ID column lies beyond the grid's right edge.
enum TNoteColumn { colStatus, colTitle, colCategory, colDate, colId, NoteColumns };

// The question asked before a note or a category is deleted, captioned `caption`; true when the
// user answers Yes (ui/notecommands.cpp).
bool ConfirmDelete(const QString& caption);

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
    // The desktop session is ending (QGuiApplication::commitDataRequest): with leave to ask,
    // asks about a note being typed and a pending change; without it, keeps both.
    void CommitData(QSessionManager& manager);
    // The session is being saved (QGuiApplication::saveStateRequest): the restart command
    // brings the program back in this folder.
    void SaveState(QSessionManager& manager);
    // The run is ended without a question (a signal, a session that allows none, the display
    // gone): a note being typed in the editor is taken into the notes, and a change not yet in
    // the data file is saved, else kept in the copy (see keptnotes.h); the next start tells.
    // `windowsUsable` is false where the display is gone: no window is touched then.
    void KeepAtEnd(bool windowsUsable = true);
    // Keeps a pending change without asking: saves again, else keeps the copy. `changed`: the
    // notes changed since the last save, pending or not.
    void KeepPendingChange(bool changed = false);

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

    // Publishing (ui/publishcommand.cpp)
    void Publish1Click();

    // Printing (ui/printcommand.cpp)
    void Print1Click();
    void ShowPreview();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The construction steps that the form definition can't hold, in order.
    void createStatusBar();
    void layOutPanels();
    void createButtons();
    void connectCommands();
    void connectList();
    void connectPanels();
    void installHooks();
    void setUpListExtras();
    bool savePendingCopy();
    // Runs the note editor; while it is open, `keep` is how a note typed there is taken into
    // the notes, by OK or by the end of the run. Returns whether OK took it.
    bool editNote(std::function<bool()> keep);
    // Whether the editor is open on a note and shows a change.
    bool typingNote() const;
    // Takes the note being typed into the notes when the editor shows a change; its title.
    std::optional<QString> takeTypedNote();
    // Asks, with the session's leave, whether to keep the note being typed, discard it, or
    // cancel the logout; false for the last.
    bool askAboutTypedNote();

    std::function<bool()> m_keepEditor;
    // The session ended without leave to ask and the notes are kept: closing asks nothing.
    bool m_sessionEnded = false;

    bool m_formShown = false;
};
