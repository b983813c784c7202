// Draws the print preview window of the sample notes at 75% and 200%, on its first and last
// pages (the last with a note in Japanese and accented Latin), and prints the report to
// report.pdf with its first and last pages as PNGs at 96 and 192 dots per inch.
// Usage: shoot_report OUTPUT_FOLDER SAMPLE_FOLDER
#include "output/previewform.h"
#include "output/reportform.h"
#include "platform/application.h"
#include "platform/qrpreview.h"
#include "platform/qrprinter.h"
#include "platform/report.h"
#include "store/data.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include "shoot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

using namespace shots;

// The number of pages of a PDF file, from pdfinfo; 1 when it cannot tell.
static int pdfPageCount(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(30000);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 1;
}

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (const int stop = shots::begin(argc, argv, "shoot_report", true))
        return stop;
    Application = new TApplication(&app);
    StartUp();
    MainForm->show(); // loads the sample notes and lists them
    settle();
    // Mixed scripts in the fixed labels and the memo; not saved.
    Data->AddNote("Buy 日本語 dictionary", "Shopping", 0,
                  "日本語の辞書を買う。東京の本屋で、漢字とかなの練習帳も一緒に探す。\r\n"
                  "A café list: naïve Größe, déjà vu, 東京 and 大阪 side by side.\r\n"
                  "\tIndented with a tab, then a long address: "
                  "https://example.org/a/very/long/path/without/any/spaces/to/break/it/at");
    Data->FillGrid();

    const QString pdf = output.filePath(QStringLiteral("report.pdf"));
    QRPrinter->Printer().setOutputFormat(QPrinter::PdfFormat);
    QRPrinter->Printer().setOutputFileName(pdf);
    QRPrinter->setChosen(true);

    QTimer::singleShot(0, [] {
        TPreviewForm* form = PreviewForm;
        shoot(form, "preview-1-75.png");
        form->ComboBox1->setCurrentIndex(0);
        shoot(form, "preview-2-200.png");
        form->ComboBox1->setCurrentIndex(3);
        form->resize(900, 700);
        while (form->BitBtn4->isEnabled())
            form->BitBtn4->click();
        shoot(form, "preview-3-last-page-wide.png");
        form->BitBtn1->click();
        form->BitBtn2->click();
    });
    MainForm->Print1Click();

    const int pages = pdfPageCount(pdf);
    for (const int dpi : {96, 192}) {
        for (const int page : {1, pages}) {
            const QString name = QStringLiteral("report-page%1-%2dpi")
                                     .arg(page == 1 ? QStringLiteral("1") : QStringLiteral("last"))
                                     .arg(dpi);
            const QString n = QString::number(page);
            const int rc = QProcess::execute(
                QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                 QStringLiteral("-f"), n, QStringLiteral("-l"), n, QStringLiteral("-singlefile"),
                 pdf, output.filePath(name)});
            if (rc != 0) {
                std::fprintf(stderr, "shoot_report: pdftoppm failed on %s\n", qPrintable(pdf));
                ok = false;
            }
        }
    }
    ShutDown();
    return ok ? 0 : 1;
}
