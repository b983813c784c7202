// The printed report of the listed notes: its records, bands and pages, and cancelling a long
// preparation, driven through the real forms.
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
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace reporttest;

// Each test starts the real program with StartUp and ends it with ShutDown, driving the report
// through the real forms.
class TestReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void bandHeights_data();
    void bandHeights();
    void recordsInListOrderThenBackToFirstRow();
    void rowWithoutNoteIsPassedOver();
    void reportFollowsTheFind();
    void pagesCarryHeaderAndKeepBandsWhole();
    void cancelLeavesNothingChanged();

private:
    // This directory is made current for the whole case, so a file written under a relative name
    // lands here; the cancel test relies on this.
    QTemporaryDir m_dir;
};

void TestReport::initTestCase() {
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
}

void TestReport::init() {
    StartUp();
    reportOnList();
    // A fixed A4 paper size keeps the page arithmetic in the paging test the same on every
    // machine.
    ReportForm->QuickReport1->setPaperSize(A4);
}

void TestReport::cleanup() {
    // The cancel test changes ProgressDelayMs, so it is set back to 500 before the next test.
    ProgressDelayMs = 500;
    ShutDown();
}

// Each body line costs 13 pixels and the memo adds 13 more: one line gives 26, three give 52. The
// band is the memo plus 23, so an empty body gives a 0 memo and a 23 band. A trailing break adds
// no line, while an empty line in the middle counts. The values -1 and -2 mark rows whose heights
// are computed in the test from the memo's line count.
void TestReport::bandHeights_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("memoHeight");
    QTest::addColumn<int>("bandHeight");
    QTest::newRow("empty body") << QByteArray() << 0 << 23;
    QTest::newRow("one line") << QByteArray("Only line") << 26 << 49;
    QTest::newRow("two lines") << QByteArray("First\r\nSecond") << 39 << 62;
    QTest::newRow("three lines") << QByteArray("One\r\nTwo\r\nThree") << 52 << 75;
    QTest::newRow("ends in a break") << QByteArray("One\r\nTwo\r\n") << 39 << 62;
    QTest::newRow("empty lines count") << QByteArray("One\r\n\r\nThree") << 52 << 75;
    // 80 words are far wider than the memo: the wrapped pieces count as lines.
    QTest::newRow("wrapped line") << QByteArray("word ").repeated(80) << -1 << -1;
    // Beyond six lines the memo grows with the line spacing so its text stays in the band.
    QTest::newRow("twenty lines") << QByteArray("line\r\n").repeated(20) << -2 << -2;
}

void TestReport::bandHeights() {
    QFETCH(QByteArray, body);
    QFETCH(int, memoHeight);
    QFETCH(int, bandHeight);
    // The third field marks the note closed. "Work" is the category the fixture gives.
    listNotes({{"A title", body.toStdString(), true}});

    // drain collects records until the report signals its end; ended says whether that happened.
    bool ended = false;
    const std::vector<Record> records = drain(ended);
    QVERIFY(ended);
    QCOMPARE(int(records.size()), 1);
    const Record& r = records.front();
    QCOMPARE(r.status, QStringLiteral("Closed"));
    QCOMPARE(r.title, QStringLiteral("A title"));
    QCOMPARE(r.category, QStringLiteral("Work"));
    QCOMPARE(r.date, QString::fromStdString(Data->FindNote(Data->LastId)->Date));

    // The record's memo still holds its laid-out text after the end call.
    ReportForm->QRMemo1->setText(QString::fromUtf8(body));
    const int k = ReportForm->QRMemo1->LineCount();
    if (memoHeight == -1) {
        QVERIFY2(k >= 3, qPrintable(QString::number(k)));
        // For wrapped text the same rule applies to the wrapped line count; for example, k = 5
        // gives a memo of 78 and a band of 101.
        memoHeight = 13 * (k + 1);
        bandHeight = memoHeight + 23;
    } else if (memoHeight == -2) {
        QCOMPARE(k, 20);
        QVERIFY(r.memoHeight >= 13 * 21);
        QVERIFY(r.memoHeight >= int(ReportForm->QRMemo1->TextHeight()) + 1);
        memoHeight = r.memoHeight;
        bandHeight = memoHeight + 23;
    }
    QCOMPARE(r.memoHeight, memoHeight);
    QCOMPARE(r.bandHeight, bandHeight);
    // Only the memo's lines below the band's top line: the text stays inside the band.
    if (k > 0)
        QVERIFY(24 + ReportForm->QRMemo1->TextHeight() <= r.bandHeight);
}

void TestReport::recordsInListOrderThenBackToFirstRow() {
    listNotes({{"Gamma", "g"}, {"Alpha", "", true}, {"Beta", "b\r\nb"}});
    // Records follow the list order, not title order. After the end the report is back on the
    // first row, so a second pass gives the same records.
    for (int round = 0; round < 2; ++round) {
        bool ended = false;
        const std::vector<Record> records = drain(ended);
        QVERIFY(ended);
        QCOMPARE(int(records.size()), 3);
        QCOMPARE(records[0].title, QStringLiteral("Gamma"));
        QCOMPARE(records[0].status, QStringLiteral("Open"));
        QCOMPARE(records[1].title, QStringLiteral("Alpha"));
        QCOMPARE(records[1].status, QStringLiteral("Closed"));
        QCOMPARE(records[2].title, QStringLiteral("Beta"));
    }

    // An empty list: the first call ends the report.
    MainForm->StringGrid1->setRowCount(1);
    bool ended = false;
    QVERIFY(drain(ended).empty());
    QVERIFY(ended);
}

void TestReport::rowWithoutNoteIsPassedOver() {
    listNotes({{"First", ""}, {"Second", ""}, {"Third", ""}, {"Fourth", ""}});
    TStringGrid* grid = MainForm->StringGrid1;
    grid->setCells(4, 2, "9999"); // no such note
    // Rows 2 and 3 find no note, so only the first and fourth rows produce records.
    grid->setCells(4, 3, "");     // reads as 0
    bool ended = false;
    const std::vector<Record> records = drain(ended);
    QVERIFY(ended);
    QCOMPARE(int(records.size()), 2);
    QCOMPARE(records[0].title, QStringLiteral("First"));
    QCOMPARE(records[1].title, QStringLiteral("Fourth"));

    // Row 4 now holds junk and row 1 an id too large for any note, so no listed row finds a note.
    grid->setCells(4, 4, "junk");
    grid->setCells(4, 1, "99999999999999999999");
    QVERIFY(drain(ended).empty());
    QVERIFY(ended);
}

void TestReport::reportFollowsTheFind() {
    Data->AddNote("Shopping list", "Home", 0, "milk\r\nneedle and thread");
    Data->AddNote("Budget", "Work", 0, "numbers");
    Data->AddNote("Sewing", "Home", 1, "a needle");
    Data->AddNote("Garden", "Home", 0, "roses");
    // The search leaves the title row plus the two notes containing "needle", and the report
    // follows those rows.
    Data->SearchNotes("needle");
    QCOMPARE(MainForm->StringGrid1->RowCount(), 3);

    TQuickReport& report = *ReportForm->QuickReport1;
    QVERIFY(report.Prepare());
    QCOMPARE(report.RecordCount(), 2);
    const QStringList texts = allTexts(report);
    QVERIFY(texts.contains(QStringLiteral("Shopping list")));
    QVERIFY(texts.contains(QStringLiteral("Sewing")));
    QVERIFY(!texts.contains(QStringLiteral("Budget")));
    QVERIFY(!texts.contains(QStringLiteral("Garden")));
}

void TestReport::pagesCarryHeaderAndKeepBandsWhole() {
    listNotes(manyNotes(100, 3));
    TQuickReport& report = *ReportForm->QuickReport1;
    QVERIFY(report.Prepare());
    // 75-pixel records under a 97-pixel header, as many as the printable area holds.
    const int perPage = int((report.PageArea().height() / report.Scale() - 97) / 75);
    QCOMPARE(report.PageCount(), (100 + perPage - 1) / perPage);
    int records = 0;
    for (int p = 0; p < report.PageCount(); ++p) {
        support::PageRecorder recorder;
        const std::vector<support::DrawnText> drawn =
            recorder.record([&](QPainter& painter) { report.DrawPage(painter, p); });
        const QStringList texts = support::texts(drawn);
        // Every drawn baseline must lie within the printable area, so no band is cut off at the
        // page foot.
        for (const support::DrawnText& d : drawn)
            QVERIFY2(d.baseline.y() <= report.PageArea().bottom(), qPrintable(d.text));
        for (const char* heading : {"Quillbox 1.3", "Status", "Title", "Category", "Date", "Page"})
            QVERIFY2(texts.contains(QLatin1String(heading)), heading);
        QVERIFY(texts.contains(QString::number(p + 1)));
        // Each record's title "Note N" is counted once, so the pages together must hold all 100
        // records.
        records += int(texts.filter(QRegularExpression(QStringLiteral("^Note \\d+$"))).size());
        // The last record's body lines are on its own page.
        QVERIFY(texts.endsWith(QStringLiteral("Body line 2")));
    }
    QCOMPARE(records, 100);
}

void TestReport::cancelLeavesNothingChanged() {
    listNotes(manyNotes(2000, 1));
    const size_t notes = Data->Notes.size();
    TQuickReport& report = *ReportForm->QuickReport1;
    ProgressDelayMs = 0;
    QString progress;
    bool previewShown = false;
    QTimer answer;
    // A zero-interval timer fires inside each modal loop. It cancels the progress dialog,
    // recording its label and checking the wait cursor first. If a preview opens instead, it is
    // noted and closed.
    connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QProgressDialog*>(modal)) {
            progress = dialog->labelText();
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            auto* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else if (auto* form = qobject_cast<TPreviewForm*>(modal)) {
            previewShown = true;
            form->BitBtn2->click();
        }
    });
    answer.start(0);
    MainForm->Print1Click();
    // The label allows an optional thousands separator, since it may be formatted with one.
    QVERIFY2(progress.contains(QRegularExpression(QStringLiteral("of 2,?000 records"))),
             qPrintable(progress));
    QVERIFY(!previewShown);
    // After the cancel, nothing is prepared and the notes and the grid's 2001 rows are unchanged.
    // No data file is written, and the wait cursor is removed.
    QCOMPARE(report.PageCount(), 0);
    QCOMPARE(report.RecordCount(), 0);
    QCOMPARE(Data->Notes.size(), notes);
    QCOMPARE(MainForm->StringGrid1->RowCount(), 2001);
    QVERIFY(!QFile::exists(QStringLiteral("Quillbox.dat")));
    QVERIFY(!QApplication::overrideCursor());

    // Not cancelled, the next Print shows every record.
    answer.stop();
    // A 60-second delay keeps the progress dialog from appearing, so the run goes through to the
    // preview, where the record count is read.
    ProgressDelayMs = 60000;
    int records = 0;
    whilePreviewShows([&](TPreviewForm* form) { records = form->Report->RecordCount(); });
    MainForm->Print1Click();
    QCOMPARE(records, 2000);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
