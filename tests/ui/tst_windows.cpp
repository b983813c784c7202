// The look and placement every window of the program shares: one font, the help window over
// the main one.
#include "output/previewform.h"
#include "platform/application.h"
#include "support/modal.h"
#include "ui/aboutform.h"
#include "ui/categoryform.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/startup.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// Each test starts the program afresh in init and shuts it down in cleanup, inside the temporary
// current directory.
class TestWindows : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Sets the temporary folder as the current directory before any start-up.
        QDir::setCurrent(m_dir.path());
    }

    void init() {
        StartUp();
        MainForm->show();
        QVERIFY(QTest::qWaitForWindowExposed(MainForm));
    }

    void cleanup() { ShutDown(); }

    // The main window, every dialog, the menus and the message boxes are drawn in one font.
    void oneFontEverywhere() {
        // The grid's font is the reference every other window is compared with.
        const QFont look = MainForm->StringGrid1->font();
        QCOMPARE(look.family(), QStringLiteral("Arial"));
        QCOMPARE(look.pixelSize(), 11);
        // The combo box is listed on its own, since a child widget can carry a font different from
        // its window's.
        const QList<QWidget*> windows{MainForm->menuBar(), NoteForm,  NoteForm->ComboBox1,
                                      CategoryForm,        AboutForm, PreviewForm};
        for (const QWidget* w : windows)
            QVERIFY2(w->font() == look, qPrintable(w->objectName()));

        QFont shown;
        // Captures the box's font, then answers Yes so the MessageBox call returns.
        support::whenModal(QStringLiteral("MessageBox"), [&shown](QWidget* w) {
            shown = w->font();
            qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
        });
        Application->MessageBox(QStringLiteral("Are you sure?"), QStringLiteral("Delete Note"),
                                QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(shown, look);
    }

    // Help > Contents opens the help window over the main window, kept above it, and Esc
    // closes it.
    void helpWindowOverTheMainWindow() {
        // The help file is written beside the executable, and a bare name is passed to
        // setHelpFile, so the name must be found in the application directory.
        const QString help = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("tst-windows-help.hlp"));
        {
            QFile f(help);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html><body><h1>Quillbox help</h1></body></html>");
        }
        Application->setHelpFile(QStringLiteral("tst-windows-help.hlp"));
        MainForm->Contents1->trigger();
        // Removed before the checks, so a failing check does not leave it in the application
        // directory.
        QFile::remove(help);

        QWidget* window = support::topLevelWindow(QStringLiteral("HelpWindow"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Transient to the main window, which keeps it above that window.
        QCOMPARE(window->windowHandle()->transientParent(), MainForm->windowHandle());
        // Centred over the main window, allowing 2 pixels of rounding in x plus y.
        const QPoint offset = window->frameGeometry().center() - MainForm->frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

        // Esc hides the help window while the main window stays visible.
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!window->isVisible());
        QVERIFY(MainForm->isVisible());
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
