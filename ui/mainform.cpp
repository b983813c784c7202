#include "ui/mainform.h"

#include "platform/application.h"
#include "platform/form.h"
#include "platform/qrprinter.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/trayicon.h"
#include "store/data.h"
#include "store/savecopy.h"
#include "ui/aboutform.h"
#include "ui/filewatch.h"
#include "ui/forms.h"
#include "ui/keptnotes.h"
#include "ui/noteform.h"
#include "ui/savecommand.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QShowEvent>
#include <QSplitter>

#include <algorithm>
#include <cstdio>
#include <utility>

TMainForm::TMainForm(QWidget* owner) : QMainWindow(owner) {
    setupUi(this);
    setObjectName(QStringLiteral("MainForm"));
    createStatusBar();
    layOutPanels();
    createButtons();
    connectCommands();
    connectList();
    setUpListExtras();
    connectPanels();
    installHooks();
}

void TMainForm::createStatusBar() {
    StatusBar1->setPanelWidths({200, 50});
    StatusBar1->setPanelText(0, QStringLiteral("Notes:"));
}

void TMainForm::layOutPanels() {
    // Either panel may be dragged down to nothing.
    Panel3->setMinimumSize(0, 0);
    Panel2->setMinimumSize(0, 0);
    RxSplitter1->setCollapsible(0, true);
    RxSplitter1->setCollapsible(1, true);
    RxSplitter1->setStretchFactor(0, 1);
    RxSplitter1->setStretchFactor(1, 0);
    RxSplitter1->setSizes({217, 73});
    RxSplitter1->handle(1)->setAccessibleName(QStringLiteral("Divider of note list and body pane"));

    FitToText(Label1);
    FitToText(Label2);
    Memo1->setScrollBars(false);
    Memo1->document()->setDocumentMargin(2);

    // The window's client area as the definition lays it out: the list panel 592 x 217 under
    // the toolbar, the body panel 73 high, the status bar below.
    resize(592, menuBar()->sizeHint().height() + 36 + 217 + 3 + 73 + 25);
}

void TMainForm::createButtons() {
    BitBtn1->setIcon(QIcon(QStringLiteral(":/icons/add.svg")));
    BitBtn2->setIcon(QIcon(QStringLiteral(":/icons/edit.svg")));
    BitBtn3->setIcon(QIcon(QStringLiteral(":/icons/delete.svg")));
    BitBtn4->setIcon(QIcon(QStringLiteral(":/icons/categories.svg")));
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        b->setIconSize(QSize(16, 16));
}

void TMainForm::connectCommands() {
    connect(Print1, &QAction::triggered, this, Guarded([this] { Print1Click(); }));
    connect(Publish1, &QAction::triggered, this, Guarded([this] { Publish1Click(); }));
    connect(Exit1, &QAction::triggered, this, Guarded([this] { Exit1Click(); }));
    // The menu flips a checkable item before it runs the handler; the handler does the flip.
    connect(Toolbar1, &QAction::triggered, this, Guarded([this] {
                Toolbar1->setChecked(!Toolbar1->isChecked());
                Toolbar1Click();
            }));
    connect(Add1, &QAction::triggered, this, Guarded([this] { Add1Click(); }));
    connect(Edit2, &QAction::triggered, this, Guarded([this] { Edit2Click(); }));
    connect(Delete1, &QAction::triggered, this, Guarded([this] { Delete1Click(); }));
    connect(Categories1, &QAction::triggered, this, Guarded([this] { Categories1Click(); }));
    connect(Contents1, &QAction::triggered, this, Guarded([this] { Contents1Click(); }));
    connect(About1, &QAction::triggered, this, Guarded([this] { About1Click(); }));
    connect(BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QPushButton::clicked, this, Guarded([this] { BitBtn4Click(); }));
}

void TMainForm::connectList() {
    connect(CheckBox1, &QCheckBox::clicked, this, Guarded([this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::clicked, this, Guarded([this] { CheckBox2Click(); }));
    connect(ComboBox1, &QComboBox::activated, this, Guarded([this] { ComboBox1Change(); }));
    connect(RadioGroup1, &TRadioGroup::Click, this, Guarded([this] { RadioGroup1Click(); }));
    connect(StringGrid1, &TStringGrid::Click, this, Guarded([this] { StringGrid1Click(); }));
    connect(StringGrid1, &TStringGrid::DblClick, this, Guarded([this] { StringGrid1DblClick(); }));
    Memo1->OnKeyPress = [this](char& key) {
        Application->Guard([&] { Memo1KeyPress(key); });
    };
}

void TMainForm::connectPanels() {
    for (TPanel* panel : {Panel1, Panel2, Panel3, Panel4})
        panel->setBevelOuter(bvNone);
    Panel3->OnResize = [this](QObject*) {
        Application->Guard([this] { Panel3Resize(); });
    };
    Panel2->OnResize = [this](QObject*) {
        Application->Guard([this] { Panel2Resize(); });
    };
    // The toolbar's bevel runs along its top edge.
    Panel1->OnResize = [this](QObject*) {
        Bevel2->resize(Panel1->width(), Bevel2->height());
    };
}

// What the store, the report printer, the application and the session expect of the main
// window, and its tray icon.
void TMainForm::installHooks() {
    if (Data)
        Data->SortChoice = [this] {
            return RadioGroup1->ItemIndex();
        };
    if (QRPrinter)
        QRPrinter->OnPreview = [this] {
            ShowPreview();
        };
    const QString title = Application ? Application->Title() : QString();
    setWindowTitle(title);
    RxTrayIcon1 = new TRxTrayIcon(this);
    RxTrayIcon1->setHint(windowTitle());
    RxTrayIcon1->setIcon(QIcon(QStringLiteral(":/icons/quillbox.svg")));
    connect(RxTrayIcon1, &TRxTrayIcon::Click, this, Guarded([this] { RxTrayIcon1Click(); }));
    connect(RxTrayIcon1, &TRxTrayIcon::DblClick, this, Guarded([this] { RxTrayIcon1DblClick(); }));
    if (Application)
        Application->OnMinimize = [this] {
            ApplicationMinimize();
        };
    // The session manager expects its answer before the handler returns.
    connect(
        qApp, &QGuiApplication::commitDataRequest, this,
        [this](QSessionManager& manager) { CommitData(manager); }, Qt::DirectConnection);
    connect(
        qApp, &QGuiApplication::saveStateRequest, this,
        [this](QSessionManager& manager) { SaveState(manager); }, Qt::DirectConnection);
}

TMainForm::~TMainForm() {
    if (Data)
        Data->SortChoice = nullptr;
    if (QRPrinter)
        QRPrinter->OnPreview = nullptr;
    if (Application)
        Application->OnMinimize = nullptr;
}

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Minimising and restoring hide and show the window again; the first show is the one.
    if (m_formShown || event->spontaneous())
        return;
    m_formShown = true;
    CenterOnScreen(this);
    if (Application)
        Application->Guard([this] { FormShow(); });
    else
        FormShow();
}

void TMainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Some file systems send no notice of a change: coming back to the window looks.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FileWatch)
        FileWatch->Check();
    // The minimise event comes once the window has finished minimising.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && Application)
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && Application)
                    Application->Minimized();
            },
            Qt::QueuedConnection);
}

// Closing the main window ends the run, even while the help window stays open.
void TMainForm::closeEvent(QCloseEvent* event) {
    // After a session's end has kept the notes, its own closing of the windows asks nothing;
    // the user's (the close box, File > Exit) asks again, as the logout was then cancelled.
    bool canClose = m_sessionEnded && !event->spontaneous();
    if (!canClose && Application)
        Application->Guard([&] { FormCloseQuery(canClose); });
    else if (!canClose)
        FormCloseQuery(canClose);
    if (!canClose) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

void TMainForm::FormCloseQuery(bool& canClose) {
    while (SavePending()) {
        QMessageBox box(isVisible() ? this : nullptr);
        box.setObjectName(QStringLiteral("MessageBox"));
        box.setWindowTitle(windowTitle());
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("A change to the notes could not be saved to the data file and "
                                   "is kept only in memory. If Quillbox ends now, it is lost.\n\n"
                                   "Try saving again, save a copy of the notes in a file of your "
                                   "choice, or quit and discard the change."));
        const auto add = [&box](const QString& text, QMessageBox::ButtonRole role,
                                const char* name) {
            QPushButton* button = box.addButton(text, role);
            button->setObjectName(QString::fromLatin1(name));
            return button;
        };
        QPushButton* again =
            add(QStringLiteral("&Try Saving Again"), QMessageBox::AcceptRole, "SaveAgain");
        QPushButton* copy =
            add(QStringLiteral("Save a &Copy..."), QMessageBox::ActionRole, "SaveCopy");
        QPushButton* discard =
            add(QStringLiteral("&Quit and Discard"), QMessageBox::DestructiveRole, "Discard");
        QPushButton* cancel = add(QStringLiteral("Cancel"), QMessageBox::RejectRole, "Cancel");
        box.setDefaultButton(again);
        box.setEscapeButton(cancel);
        box.exec();

        if (box.clickedButton() == again) {
            SaveData(); // a failure is told, then asked about again
        } else if (box.clickedButton() == copy) {
            if (savePendingCopy()) {
                ForgetPendingSave();
                break;
            }
        } else if (box.clickedButton() == discard) {
            ForgetPendingSave();
            break;
        } else {
            canClose = false;
            return;
        }
    }
    canClose = true;
}

// The copy is in the data file's format, so that it can be put in place of a data file later.
bool TMainForm::savePendingCopy() {
    TSaveDialog dialog;
    dialog.Title = QStringLiteral("Save a Copy of the Notes");
    dialog.Filter = QStringLiteral("Quillbox data (*.dat)|*.dat");
    dialog.DefaultExt = QStringLiteral("dat");
    dialog.FileName = QDir::home().filePath(QStringLiteral("Quillbox copy.dat"));
    if (!dialog.Execute(this))
        return false;
    const TSaveResult result = SaveCopy(*Data, QFile::encodeName(dialog.FileName).toStdString());
    if (result.ok)
        return true;
    Application->MessageBox(QStringLiteral("The copy could not be saved to\n%1\n\n%2.")
                                .arg(dialog.FileName, ToQString(result.error)),
                            QStringLiteral("Save a Copy"), QMessageBox::Critical);
    return false;
}

void TMainForm::CommitData(QSessionManager& manager) {
    const bool typing = typingNote();
    if (!typing && !SavePending())
        return;
    // A change that could not be saved is an error the user must hear of, also where the session
    // lets programs speak of errors only; a note being typed is asked about with leave to ask.
    const bool mayAsk = manager.allowsInteraction();
    if (!mayAsk && !(SavePending() && manager.allowsErrorInteraction())) {
        KeepAtEnd();
        m_sessionEnded = true;
        return;
    }
    bool canClose = true;
    if (typing && mayAsk) {
        canClose = askAboutTypedNote();
    } else if (typing && takeTypedNote()) {
        // Part of the change asked about next.
        NoteForm->setModalResult(mrCancel);
        Data->FillGrid();
    }
    if (canClose)
        FormCloseQuery(canClose);
    // Cancelling while the interaction lasts is what tells the session manager.
    if (canClose)
        manager.release();
    else
        manager.cancel();
}

bool TMainForm::askAboutTypedNote() {
    QMessageBox box(NoteForm);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.setWindowTitle(windowTitle());
    box.setIcon(QMessageBox::Question);
    box.setText(QStringLiteral("The desktop session is ending while a note is open in the "
                               "editor.\n\nKeep the note, discard it, or cancel the logout?"));
    QPushButton* keep = box.addButton(QStringLiteral("&Keep Note"), QMessageBox::AcceptRole);
    keep->setObjectName(QStringLiteral("KeepNote"));
    QPushButton* discard =
        box.addButton(QStringLiteral("&Discard Note"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("DiscardNote"));
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel Logout"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelLogout"));
    box.setDefaultButton(keep);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == keep) {
        if (takeTypedNote()) {
            SaveData();
            Data->FillGrid();
        }
    } else if (box.clickedButton() != discard) {
        return false;
    }
    NoteForm->setModalResult(mrCancel);
    return true;
}

bool TMainForm::typingNote() const {
    return m_keepEditor && NoteForm && NoteForm->isVisible() && NoteForm->Modified();
}

std::optional<QString> TMainForm::takeTypedNote() {
    if (!typingNote())
        return std::nullopt;
    const QString title = ToQString(NoteForm->Title());
    const std::function<bool()> keep = std::exchange(m_keepEditor, nullptr);
    if (!keep())
        return std::nullopt;
    return title;
}

void TMainForm::KeepAtEnd(bool windowsUsable) {
    if (!windowsUsable)
        Screen->Apply = nullptr;
    const std::optional<QString> typed = takeTypedNote();
    KeepPendingChange(typed.has_value());
    if (typed) {
        RecordKeptNote(*typed);
        std::fprintf(stderr, "Quillbox: the note \"%s\", open in the editor, was kept.\n",
                     typed->toLocal8Bit().constData());
        if (windowsUsable) {
            NoteForm->setModalResult(mrCancel);
            Data->FillGrid();
        }
    }
}

void TMainForm::KeepPendingChange(bool changed) {
    if (!changed && !SavePending())
        return;
    QString copy;
    const TSaveResult result = SaveKeeping(copy);
    if (result.ok)
        return;
    // Nowhere else to say it: the next start tells, and the log keeps it meanwhile.
    const QByteArray where =
        copy.isEmpty() ? QByteArrayLiteral("no copy could be written either; the change is lost")
                       : "they are kept in " + QFile::encodeName(copy);
    std::fprintf(stderr, "Quillbox: the notes could not be saved to %s (%s); %s\n",
                 result.path.c_str(), result.error.c_str(), where.constData());
}

void TMainForm::SaveState(QSessionManager& manager) {
    // The data file is the current folder's: the restart must come back to it. Both the
    // command and the session property say where, for managers that honour either.
    const QString folder = QDir::currentPath();
    // A folder removed under the run has no path any more: no restart then, rather than one
    // that shows another folder's notes.
    if (folder.isEmpty()) {
        manager.setRestartHint(QSessionManager::RestartNever);
        return;
    }
    QStringList command = manager.restartCommand();
    if (command.isEmpty())
        command.append(QString());
    command[0] = QCoreApplication::applicationFilePath();
    const qsizetype at = command.indexOf(QStringLiteral("--folder"));
    if (at >= 0)
        command.remove(at, std::min<qsizetype>(2, command.size() - at));
    command << QStringLiteral("--folder") << folder;
    manager.setRestartCommand(command);
    manager.setManagerProperty(QStringLiteral("CurrentDirectory"), folder);
}

void TMainForm::FormShow() {
    const TLoadResult loaded = Data->Load();
    ReportLoad(loaded);
    // The notes an interrupted rewrite in place was writing were read whole: written now.
    if (loaded.unfinished)
        SaveData();
    if (const QString kept = EarlierRunsKept(); !kept.isEmpty()) {
        // Also for a start by the session manager, whose log may be all that is read.
        std::fprintf(stderr, QUILLBOX_NAME ": %s\n", kept.toLocal8Bit().constData());
        Application->MessageBox(kept, QStringLiteral("Unsaved Notes Kept"),
                                QMessageBox::Information);
    }
    Data->RefreshCategoryPickers();
    Data->FillGrid();
    Panel2Resize();
    Panel3Resize();
    FileWatch = new TFileWatch(this);
}

// A damaged or unreadable data file is told, so that the user knows notes may be missing
// before anything is saved over it; a missing file is the first run and stays silent.
void TMainForm::ReportLoad(const TLoadResult& loaded) {
    using Status = TLoadResult::Status;
    const QString path = ToQString(loaded.path);
    if (loaded.status == Status::Damaged) {
        QString text =
            QStringLiteral("The data file \"%1\" is damaged (%2). %3 notes and %4 categories were "
                           "read from it.")
                .arg(path, ToQString(loaded.problem))
                .arg(loaded.notesRead)
                .arg(loaded.categoriesRead);
        text += QStringLiteral(" The original file is left as it is; before your first change "
                               "replaces it, a copy of it is kept beside it as \"%1.damaged\" "
                               "(or -2, -3, ...).")
                    .arg(path);
        Application->MessageBox(text, QString(), QMessageBox::Warning);
    } else if (loaded.status == Status::Unreadable) {
        Application->MessageBox(
            QStringLiteral("The data file \"%1\" could not be read (%2). The list starts empty; "
                           "check the file's permissions and start the program again.")
                .arg(path, ToQString(loaded.problem)),
            QString(), QMessageBox::Warning);
    }
}

void TMainForm::ApplicationMinimize() {
    // A window manager that minimises an open dialog with its owner (openbox) would leave it
    // out of reach: both come back instead.
    if (QApplication::activeModalWidget()) {
        Application->BringToFront();
        return;
    }
    // Without a notification area the taskbar button is the only way back: keep it.
    if (RxTrayIcon1 && RxTrayIcon1->Stands())
        hide();
}

void TMainForm::Exit1Click() {
    m_sessionEnded = false;
    close();
}

void TMainForm::Toolbar1Click() {
    const bool show = !Toolbar1->isChecked();
    Toolbar1->setChecked(show);
    Panel1->setVisible(show);
}

void TMainForm::Contents1Click() {
    Application->HelpCommand(HELP_FINDER, 0);
}

void TMainForm::About1Click() {
    AboutForm->ShowModal();
}

// A desktop whose notification area speaks the StatusNotifierItem protocol reports a click on
// the icon as one activation and never a double-click: both bring the program back.
void TMainForm::RxTrayIcon1Click() {
    Application->Restore();
}

void TMainForm::RxTrayIcon1DblClick() {
    Application->Restore();
}

void TMainForm::Panel3Resize() {
    const int W = Panel3->width();
    const int H = Panel3->height();
    Bevel1->resize(W, Bevel1->height());
    RadioGroup1->move(4, 4);
    GroupBox1->move(W - GroupBox1->width() - 4, 4);
    Label2->move(4, H - Memo1->height() - 4);
    Memo1->move(Label2->width() + 4, Label2->y());
    ComboBox1->move(W - ComboBox1->width() - 4, Label2->y());
    Label1->move(ComboBox1->x() - Label1->width() - 4, Label2->y());
    const int gridTop = RadioGroup1->height() + 8;
    // A panel dragged small leaves no room: a size below zero is none.
    StringGrid1->setGeometry(4, gridTop, std::max(W - 8, 0),
                             std::max(Label1->y() - gridTop - 4, 0));
    const int w = StringGrid1->width();
    StringGrid1->setColWidths(colStatus, static_cast<int>(w * 0.1));
    StringGrid1->setColWidths(colTitle, static_cast<int>(w * 0.45));
    StringGrid1->setColWidths(colCategory, static_cast<int>(w * 0.15));
    StringGrid1->setColWidths(colDate, static_cast<int>(w * 0.3));
    StringGrid1->setColWidths(colId, static_cast<int>(w * 0.1));
}

void TMainForm::Panel2Resize() {
    RichEdit1->setGeometry(4, 4, std::max(Panel2->width() - 8, 0),
                           std::max(Panel2->height() - 8, 0));
}
