// Printing the prepared report from the preview window: to a PDF file, with no printer, on
// failure, and after the printer setup dialog, checked in the PDF with poppler's tools.
#include "output/previewform.h"
#include "output/reportform.h"
#include "platform/application.h"
#include "platform/progress.h"
#include "platform/qrpreview.h"
#include "platform/qrprinter.h"
#include "platform/report.h"
#include "platform/stringgrid.h"
#include "reportfixture.h"
#include "store/data.h"
#include "support/modal.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace reporttest;

// Each test function runs between StartUp in init and ShutDown in cleanup, with the report set to
// A4 paper unless a test changes it. All of them work in the one temporary folder made for the
// whole run.
class TestReportPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void printsPreparedPagesToPdf();
    void printsToChosenFileWhenNoPrinter();
    void printFailureIsReported();
    void cancelLeavesNoReport_data();
    void cancelLeavesNoReport();
    void setupChoiceAppliesToLaterReports();
    void landscapeSetupLaysTheRecordsOutAgain();

private:
    // This folder is made once for the whole run and made the working folder in initTestCase. PDFs
    // from every test, and any file written under a bare name, land in it.
    QTemporaryDir m_dir;
};

void TestReportPrint::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
}

void TestReportPrint::init() {
    StartUp();
    reportOnList();
    ReportForm->QuickReport1->setPaperSize(A4);
}

void TestReportPrint::cleanup() {
    ShutDown();
}

void TestReportPrint::printsPreparedPagesToPdf() {
    listNotes(manyNotes(30, 3));
    const QString pdf = m_dir.filePath(QStringLiteral("chosen.pdf"));
    // What choosing a PDF file in the printer setup dialog leaves behind.
    QRPrinter->Printer().setOutputFormat(QPrinter::PdfFormat);
    QRPrinter->Printer().setOutputFileName(pdf);
    // Marks the setup as done, so pressing print writes straight to the chosen file instead of
    // asking for one.
    QRPrinter->setChosen(true);

    int prepared = 0;
    // The callback runs while the preview opened by Print1Click at the end is showing. Every check
    // inside it therefore happens with the prepared report still open.
    whilePreviewShows([&](TPreviewForm* form) {
        prepared = form->Report->PageCount();
        // Taken before the first click, so the comparison after it covers everything that printing
        // did.
        const int asked = recordsAsked;
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QCOMPARE(recordsAsked, asked); // no records asked for again
        QVERIFY(QFile::exists(pdf));
        // Moving the first PDF aside lets the second click write a fresh file at the same path.
        // Both copies are checked below.
        QFile::rename(pdf, pdf + QStringLiteral(".first"));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QCOMPARE(form->Report->PageCount(), prepared);
    });
    MainForm->Print1Click();

    // 30 notes on A4 paper come to 3 pages.
    QCOMPARE(prepared, 3);
    for (const QString& file : {pdf + QStringLiteral(".first"), pdf}) {
        QCOMPARE(pdfPages(file), prepared);
        int found = 0;
        for (int page = 1; page <= prepared; ++page) {
            const QString text = pdfPageText(file, page);
            QVERIFY2(text.contains(QStringLiteral("Quillbox 1.3")), qPrintable(text));
            // pdftotext may put more than one space between the word and its number, so a
            // whitespace pattern is the second try.
            QVERIFY2(text.contains(QStringLiteral("Page %1").arg(page)) ||
                         text.contains(QRegularExpression(QStringLiteral("Page\\s+%1").arg(page))),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Body line 2")), qPrintable(text));
            // Captions found on every page are added up, and the sum must come to the 30 listed
            // notes.
            found += int(text.count(QRegularExpression(QStringLiteral("Note \\d+\\b"))));
        }
        QCOMPARE(found, 30);
        // The first note must appear on page 1 and the last on the final page.
        QVERIFY(pdfPageText(file, 1).contains(QStringLiteral("Note 0 ")));
        QVERIFY(pdfPageText(file, prepared).contains(QStringLiteral("Note 29")));
    }
}

// With a printer installed, printing would go to it instead of asking for a file, so the test only
// runs where none exists.
void TestReportPrint::printsToChosenFileWhenNoPrinter() {
    if (!QPrinterInfo::availablePrinters().isEmpty())
        QSKIP("this machine has a printer: printing would go to it");
    listNotes(manyNotes(2, 1));
    const QString pdf = m_dir.filePath(QStringLiteral("asked.pdf"));
    bool asked = false;
    whilePreviewShows([&](TPreviewForm* form) {
        // The click below blocks inside the file dialog's own event loop. A zero timer queued now
        // runs inside that loop, while the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY2(dialog && dialog->objectName() == QLatin1String("PdfFileDialog"),
                     "no file dialog");
            asked = true;
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(QStringLiteral("asked")); // the .pdf is added
            QTest::keyClick(name, Qt::Key_Return);
        });
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        // asked being true here proves the dialog came from this click and was answered.
        QVERIFY(asked);
        QCOMPARE(pdfPages(pdf), 1);

        // Cancelling the question prints nothing.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        QFile::remove(pdf);
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QVERIFY(!QFile::exists(pdf));
        // Escape closes the question without printing, and the preview is again the modal window.
        QCOMPARE(QApplication::activeModalWidget(), form);
    });
    // The bare name typed into the dialog is expected to end up in m_dir, so the working folder is
    // set again just before the preview opens.
    QDir::setCurrent(m_dir.path());
    MainForm->Print1Click();
    QVERIFY(asked);
}

void TestReportPrint::printFailureIsReported() {
    listNotes(manyNotes(2, 1));
    QRPrinter->Printer().setOutputFormat(QPrinter::PdfFormat);
    // A folder that does not exist makes opening the PDF fail, so QPainter::begin returns false.
    QRPrinter->Printer().setOutputFileName(
        m_dir.filePath(QStringLiteral("no/such/folder/report.pdf")));
    QRPrinter->setChosen(true);
    QString message;
    whilePreviewShows([&](TPreviewForm* form) {
        // Answers the error box from inside its event loop and keeps its text for the checks after
        // the preview closes.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY2(box, "no message about the failed printing");
            message = box->text();
            box->accept();
        });
        // Declares Qt's warning as expected. QTest fails the test if the warning is never emitted,
        // and keeps it out of the log when it is.
        QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QCOMPARE(QApplication::activeModalWidget(), form); // the preview stays open
    });
    MainForm->Print1Click();
    QVERIFY2(message.contains(QStringLiteral("could not be printed")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("report.pdf")), qPrintable(message));
}

void TestReportPrint::cancelLeavesNoReport_data() {
    // An empty QByteArray means no file is at the path before printing. Otherwise these bytes are
    // written there first.
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("file there") << QByteArray("an older report");
}

// Printing that takes a while shows which page it is at; Cancel leaves no part of the report,
// nor a temporary file, and a file that was there as it was.
void TestReportPrint::cancelLeavesNoReport() {
    QFETCH(QByteArray, before);
    listNotes(manyNotes(30, 3));
    // This test gets its own folder, so the listing after printing shows only what this printing
    // left.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("report.pdf"));
    if (!before.isEmpty()) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    QRPrinter->Printer().setOutputFormat(QPrinter::PdfFormat);
    QRPrinter->Printer().setOutputFileName(pdf);
    QRPrinter->setChosen(true);

    QString label;
    bool told = false;
    whilePreviewShows([&](TPreviewForm* form) {
        // A zero delay makes the progress dialog appear at once. The usual 500 is put back before
        // the preview is left.
        ProgressDelayMs = 0;
        // When the progress dialog shows, its label is kept and its push button is clicked.
        const support::ProgressWatch cancel([&](QProgressDialog* dialog) {
            label = dialog->labelText();
            dialog->findChild<QPushButton*>()->click();
        });
        // Any other modal window that opens during printing sets told and is closed, so the test
        // cannot hang on it. told must stay false.
        QPointer<QTimer> tell = support::whenModal({}, [&told](QWidget* box) {
            told = true;
            box->close();
        });
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        // Lets queued events, including a late message box, run before the watcher is deleted.
        QTest::qWait(50);
        delete tell;
        ProgressDelayMs = 500;
        QCOMPARE(QApplication::activeModalWidget(), form);
    });
    MainForm->Print1Click();
    // The cancel came at the first of three pages.
    QCOMPARE(label, QStringLiteral("Printing page 1 of 3"));
    QVERIFY(!told);
    // Hidden files are listed too, so a leftover temporary file would show.
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    if (before.isEmpty()) {
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left, QStringList{QStringLiteral("report.pdf")});
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }
}

void TestReportPrint::setupChoiceAppliesToLaterReports() {
    listNotes(manyNotes(2, 1));
    TQuickReport& report = *ReportForm->QuickReport1;
    report.setPaperSize(QSizeF()); // the printer's paper
    bool opened = false;
    whilePreviewShows([&](TPreviewForm* form) {
        // Cancelled: nothing chosen.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog && dialog->objectName() == QLatin1String("PrinterSetupDialog"));
            opened = true;
            // The dialog is then rejected, but the paper set on the printer while it was open
            // stays there for later reports. Chosen still stays false.
            QRPrinter->Printer().setPageSize(QPageSize(QPageSize::Letter));
            qobject_cast<QDialog*>(dialog)->reject();
        });
        QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
        QVERIFY(opened);
        QVERIFY(!QRPrinter->Chosen());
    });
    MainForm->Print1Click();

    // The next report is laid out on the paper now set: Letter, 8.5 x 11 inches.
    report.Prepare();
    // Letter at 96 pixels per inch: 8.5 × 96 = 816 and 11 × 96 = 1056.
    QCOMPARE(report.PaperSize().toSize(), QSize(816, 1056));
}

void TestReportPrint::landscapeSetupLaysTheRecordsOutAgain() {
    // Bodies of 30 lines, and every seventh one longer than a landscape page.
    std::vector<Listed> notes;
    QStringList bodyLines;
    for (int i = 0; i < 21; ++i) {
        std::string body;
        // Notes 3, 10 and 17 (i % 7 == 3) get 60 lines; the rest get 30.
        for (int l = 0; l < (i % 7 == 3 ? 60 : 30); ++l) {
            const std::string line = "Note " + std::to_string(i) + " line " + std::to_string(l);
            // Lines are joined with CR LF, with none after the last. Every line is also kept in
            // bodyLines to look for in the PDF.
            body += (l ? "\r\n" : "") + line;
            bodyLines << QString::fromStdString(line);
        }
        notes.push_back({"Note " + std::to_string(i), body});
    }
    listNotes(notes);
    TQuickReport& report = *ReportForm->QuickReport1;
    report.setPaperSize(QSizeF()); // the printer's paper
    const QString pdf = m_dir.filePath(QStringLiteral("landscape.pdf"));
    QPrinter& printer = QRPrinter->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QRPrinter->setChosen(true);

    int portrait = 0;
    int landscape = 0;
    whilePreviewShows([&](TPreviewForm* form) {
        portrait = form->Report->PageCount();
        const int asked = recordsAsked;
        QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
        // What the user turns in the setup dialog: the sheet on its side.
        printer.setPageOrientation(QPageLayout::Landscape);
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY2(dialog, "no printer setup dialog");
            dialog->accept();
        });
        QTest::mouseClick(form->BitBtn5, Qt::LeftButton);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        landscape = form->Report->PageCount();
        // After the layout is redone, the preview is on page 2 of the new count.
        QCOMPARE(form->Label2->text(), QStringLiteral("Page 2 of %1").arg(landscape));
        // The A4 long side, 1123 pixels, is now the width, shown at three quarters: qRound(842.25)
        // = 842.
        QCOMPARE(form->QRPreview1->widget()->width(), qRound(1123 * 0.75));
        QTest::mouseClick(form->BitBtn1, Qt::LeftButton);
        QCOMPARE(recordsAsked, asked); // no records asked for again
    });
    MainForm->Print1Click();
    // Landscape pages are shorter, so the same records need more of them.
    QVERIFY2(landscape > portrait,
             qPrintable(QStringLiteral("%1 %2").arg(portrait).arg(landscape)));
    QCOMPARE(pdfPages(pdf), landscape);
    const QString text = runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const QString& line : bodyLines)
        QVERIFY2(text.contains(line + QLatin1Char('\n')), qPrintable(line));
}

QTEST_MAIN(TestReportPrint)
#include "tst_reportprint.moc"
