#pragma once

#include "platform/activation.h"

#include <QMessageBox>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;
class QTextBrowser;

// Help commands.
enum : int { HELP_FINDER = 11 };

// The application object: title, help file, message boxes, the minimise event and the
// standard display of an exception that escapes a handler.
class TApplication : public QObject {
    Q_OBJECT
public:
    explicit TApplication(QObject* parent = nullptr);
    ~TApplication() override;

    // Creates a form owned by the application; the first one created is the main window, and
    // every later one is owned by it, so the desktop keeps each dialog with the main window.
    template <typename T> void CreateForm(T*& global) {
        auto form = std::make_unique<T>(MainForm());
        global = form.get();
        adoptForm(form.release());
    }
    QWidget* MainForm() const;
    // Destroys the forms, newest first (at exit, and between tests).
    void DestroyForms();

    QString Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString HelpFile() const { return m_helpFile; }
    void setHelpFile(const QString& file) { m_helpFile = file; }

    // A modal message box captioned `caption` (the title when empty) with the icon and buttons
    // given, wide enough for its caption and owned by the window that asks (the open dialog, else
    // the main window); Escape answers No. Returns the button chosen. The box's object name is
    // "MessageBox" and its buttons are named "OK", "Yes" and "No", for tests to answer it.
    QMessageBox::StandardButton MessageBox(const QString& text, const QString& caption,
                                           QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok);

    // The standard exception display: the message followed by ".", captioned with the title,
    // a stop icon and an OK button.
    void ShowException(const std::string& message);

    // Runs fn, showing any std::exception that escapes it in the standard display.
    void Guard(const std::function<void()>& fn);

    // Opens the help file's topics (HELP_FINDER) in a help window. The help file is looked for
    // beside the executable, then in ../share/quillbox; a message names it when it is missing.
    bool HelpCommand(int command, long data);
    QString FindHelpFile() const;

    // Called after the main window has been minimised.
    std::function<void()> OnMinimize;
    // The main window reports its minimising here.
    void Minimized();

    // Un-minimises a hidden or minimised main window and brings it to the front; a shown one is
    // left alone, except on Wayland, which never tells whether it is minimised.
    void Restore();
    // Brings the main window to the front whatever its state, restored from minimised or from
    // behind the tray icon, with any dialog open over it, which takes the focus; a launcher's
    // token, handed over by a later start, lets the desktop give it.
    void BringToFront(const TActivationToken& token = {});

private:
    void adoptForm(QWidget* form);
    void showHelp(const QString& path);

    QString m_title;
    QString m_helpFile;
    std::vector<std::unique_ptr<QWidget>> m_forms;
    std::unique_ptr<QTextBrowser> m_help;
};

extern TApplication* Application;

// A handler for a signal that runs through the standard exception display, as the message loop
// would show what escapes it.
template <typename F> auto Guarded(F f) {
    return [f] {
        Application->Guard(f);
    };
}
