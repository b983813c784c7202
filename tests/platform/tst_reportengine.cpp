// The report engine on its own: memo line counting against the drawing layout, pagination,
// drawing pages on demand, laying out again on other paper, captions, and printing.
#include "platform/linebreaker.h"
#include "platform/report.h"
#include "reportenginefixture.h"
#include "support/pagerecorder.h"

#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

using namespace enginetest;
using support::DrawnText;

class TestReportEngine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void memoLineCount_data();
    void memoLineCount();
    void lineCountsMatchTheDrawingLayout_data();
    void lineCountsMatchTheDrawingLayout();
    void memoWrapsLongLines();
    void pagesDrawTheirRecordsWithHeader();
    void bandsAreNeverSplit();
    void bandTallerThanAPageGoesOnOverPages();
    void relayoutOnOtherPaperAsksForNoRecords();
    void emptyReportHasOnePage();
    void autoSizedLabelTakesItsTextWidth();
    void mixedScriptCaptionStaysInItsLabel_data();
    void mixedScriptCaptionStaysInItsLabel();
    void printsEveryPageToPdf();
    void printsPageRangeAndCopies_data();
    void printsPageRangeAndCopies();
};

// Lines are split at CRLF, lone LF or lone CR. A break at the very end adds no line, but an empty
// line inside does. For example, "one\r\ntwo\r\n" and "one\r\n\r\n" both count 2, a lone "\r\n"
// counts 1, and empty text counts 0.
void TestReportEngine::memoLineCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("one line") << QStringLiteral("one") << 1;
    QTest::newRow("two lines") << QStringLiteral("one\r\ntwo") << 2;
    QTest::newRow("three lines") << QStringLiteral("a\r\nb\r\nc") << 3;
    QTest::newRow("ends in a break") << QStringLiteral("one\r\ntwo\r\n") << 2;
    QTest::newRow("only a break") << QStringLiteral("\r\n") << 1;
    QTest::newRow("empty line inside") << QStringLiteral("one\r\n\r\nthree") << 3;
    QTest::newRow("two breaks at the end") << QStringLiteral("one\r\n\r\n") << 2;
    QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc") << 3;
    QTest::newRow("spaces are a line") << QStringLiteral("one\r\n  ") << 2;
}

void TestReportEngine::memoLineCount() {
    QFETCH(QString, text);
    QFETCH(int, count);
    TQRMemo memo;
    // The bounds are left, top, width and height. A 750 width keeps these short texts from
    // wrapping, so each count depends only on the breaks.
    memo.setBounds(32, 24, 750, 25);
    memo.Font = arial(13);
    memo.setText(text);
    QCOMPARE(memo.LineCount(), count);
    // The counted number and the list of laid-out lines must both match every row.
    QCOMPARE(memo.Lines().size(), count);
}

// Bodies of every kind people type, each paragraph counted both ways at several widths.
void TestReportEngine::lineCountsMatchTheDrawingLayout_data() {
    QTest::addColumn<QStringList>("words");
    // Each row is a '|'-separated pool of words that the random paragraphs are built from.
    const auto pool = [](const char* text) {
        return QString::fromUtf8(text).split(u'|');
    };
    QTest::newRow("ASCII") << pool("meeting|notes|the|garden|budget|review|call|and|draft|a|"
                                   "e.g.,|it's|(see)|x-ray|50%|$100|a/b|\"quoted\"|end.|WWWW|iiii");
    QTest::newRow("accented") << pool("café|naïve|Größe|déjà-vu|señor|œuvre|ångström|façade|"
                                      "e\u0301te\u0301|Привет|Ωμέγα|—|…");
    QTest::newRow("CJK") << pool("日本語|東京都の|辞書|ひらがな|カタカナ|、|。|「引用」|Buy|"
                                 "dictionary|中文字符测试|한국어");
    QTest::newRow("long words") << pool(
        "short|antidisestablishmentarianism|"
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx|"
        "https://example.org/a/very/long/path/without/any/spaces/at/all/in/it/at/all|"
        "日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語日本語");
    QTest::newRow("tabs and spaces") << pool("col\tumn|\t|tab\t\there|word|  |   |a");
}

void TestReportEngine::lineCountsMatchTheDrawingLayout() {
    QFETCH(QStringList, words);
    TLineBreaker breaker(arial(13));
    // The fixed seed 11 makes the 1500 paragraphs the same on every run, so a failure can be
    // repeated.
    std::mt19937 random(11);
    int wrapped = 0;
    for (int i = 0; i < 1500; ++i) {
        QString paragraph;
        // A paragraph holds 0 to 39 words, so empty paragraphs are tested too.
        const int count = int(random() % 40);
        for (int w = 0; w < count; ++w) {
            if (w)
                paragraph += random() % 6 ? QStringLiteral(" ") : QStringLiteral("  ");
            paragraph += words[int(random() % words.size())];
        }
        if (random() % 8 == 0)
            paragraph += QStringLiteral("   "); // trailing spaces
        // Each paragraph is measured at three widths, so the same text is compared both wide and
        // tightly wrapped.
        for (const qreal width : {750.0, 333.0, 90.0}) {
            // countLines must give exactly the number of lines that layoutLines lays out. The
            // failure message names the paragraph and width, so the failing case can be rerun on
            // its own.
            const int layout = breaker.layoutLines(paragraph, width);
            QVERIFY2(breaker.countLines(paragraph, width) == layout,
                     qPrintable(QStringLiteral("%1 at %2").arg(paragraph).arg(width)));
            wrapped += layout > 1;
        }
    }
    // There are 1500 paragraphs times 3 widths, or 4500 checks. More than 1000 of them must wrap,
    // so a pool that rarely wraps cannot pass without testing wrapping.
    QVERIFY(wrapped > 1000);

    // A whole memo: its count and its drawn lines agree, trailing breaks included.
    TQRMemo memo;
    memo.setBounds(32, 24, 750, 25);
    memo.Font = arial(13);
    // The text is one long paragraph, then an empty line from the doubled break, then one word per
    // line ending in a break. This covers wrapping, empty lines and a trailing break in one memo.
    memo.setText(words.join(u' ').repeated(5) + QStringLiteral("\r\n\r\n") + words.join(u'\n') +
                 QStringLiteral("\r\n"));
    QCOMPARE(memo.LineCount(), memo.Lines().size());
}

void TestReportEngine::memoWrapsLongLines() {
    TQRMemo memo;
    memo.setBounds(32, 24, 750, 25);
    memo.Font = arial(13);
    // This is 60 copies of "wrapped words ", with the trailing space trimmed, so the paragraph is
    // much wider than 750.
    const QString words = QStringLiteral("wrapped words ").repeated(60).trimmed();
    const QString word = QStringLiteral("x").repeated(400); // no break opportunity
    memo.setText(words + QStringLiteral("\r\n") + word);

    const QStringList laidOut = memo.Lines();
    QCOMPARE(laidOut.size(), memo.LineCount());
    // The test expects both the long paragraph and the 400-character word to wrap, which gives at
    // least four lines.
    QVERIFY2(memo.LineCount() >= 4, qPrintable(QString::number(memo.LineCount())));
    // Widths are measured with memoLayoutFont(memo.Font), not memo.Font directly.
    const QFontMetricsF metrics(memoLayoutFont(memo.Font));
    QString joined;
    for (const QString& line : laidOut) {
        // Each line, trimmed of its edge spaces, must fit in 750, with half a pixel of slack for
        // rounding.
        QVERIFY2(metrics.horizontalAdvance(line.trimmed()) <= 750.5, qPrintable(line));
        joined += line;
    }
    QString expected = words + word;
    // Spaces are removed from both sides, so the check finds any character that wrapping lost or
    // doubled, whatever happens to the spaces at break points.
    QCOMPARE(joined.remove(QLatin1Char(' ')), expected.remove(QLatin1Char(' ')));
}

void TestReportEngine::pagesDrawTheirRecordsWithHeader() {
    Fixture f;
    for (int i = 0; i < 60; ++i)
        f.bodies << lines(3);
    QVERIFY(f.report.Prepare());
    QVERIFY2(f.report.PageCount() >= 3, qPrintable(QString::number(f.report.PageCount())));
    // asked counts the fixture's record requests. Prepare makes 61 of them for 60 bodies.
    QCOMPARE(f.asked, 61);
    QStringList records;
    for (int page = 0; page < f.report.PageCount(); ++page) {
        // texts(page) gives a page's drawn texts in order. The first two are the "Heading" and the
        // one-based page number.
        const QStringList texts = f.texts(page);
        QCOMPARE(texts.value(0), QStringLiteral("Heading"));
        QCOMPARE(texts.value(1), QString::number(page + 1));
        for (const QString& text : texts)
            if (text.startsWith(QLatin1String("Record")))
                records << text;
    }
    // Every record once, in order, and drawing asked for none.
    QCOMPARE(records.size(), 60);
    QCOMPARE(records.first(), QStringLiteral("Record 0"));
    QCOMPARE(records.last(), QStringLiteral("Record 59"));
    // Drawing every page left asked at 61, so the pages come from what Prepare stored, with no new
    // requests.
    QCOMPARE(f.asked, 61);

    // A second preparation asks again from the start and gives the same pages.
    const int pages = f.report.PageCount();
    QVERIFY(f.report.Prepare());
    QCOMPARE(f.report.PageCount(), pages);
    // A second Prepare makes 61 more requests, for a total of 122.
    QCOMPARE(f.asked, 122);
}

void TestReportEngine::bandsAreNeverSplit() {
    Fixture f;
    // Bands of varied heights, so page ends fall at different places in a band.
    for (int i = 0; i < 120; ++i)
        f.bodies << lines(1 + (i * 7) % 11);
    QVERIFY(f.report.Prepare());
    const qreal bottom = f.report.PageArea().bottom();
    int records = 0;
    for (int page = 0; page < f.report.PageCount(); ++page) {
        // record is reset on every page, so a memo line met before any caption on its page means a
        // band was split across pages.
        QString record;
        for (const DrawnText& d : f.drawn(page)) {
            // No text may have its baseline below the bottom of the page area.
            QVERIFY2(d.baseline.y() <= bottom, qPrintable(d.text));
            if (d.text.startsWith(QLatin1String("Record"))) {
                record = d.text;
                ++records;
            } else if (d.text.startsWith(QLatin1String("line"))) {
                // Every memo line follows its own record's caption on the same page.
                QVERIFY2(!record.isEmpty(), qPrintable(QStringLiteral("page %1").arg(page + 1)));
            }
        }
    }
    QCOMPARE(records, 120);
}

void TestReportEngine::bandTallerThanAPageGoesOnOverPages() {
    Fixture f;
    f.bodies << QStringLiteral("short") << lines(150, QStringLiteral("long"))
             << QStringLiteral("after");
    // The middle band has 150 lines, which is taller than one page, so it must run on over several
    // pages.
    QVERIFY(f.report.Prepare());
    QVERIFY(f.report.PageCount() >= 3);
    const QRectF area = f.report.PageArea();
    QStringList longLines;
    for (int page = 0; page < f.report.PageCount(); ++page) {
        const std::vector<DrawnText> drawn = f.drawn(page);
        QCOMPARE(drawn.front().text, QStringLiteral("Heading"));
        for (const DrawnText& d : drawn) {
            QVERIFY2(d.baseline.y() <= area.bottom(), qPrintable(d.text));
            const bool headerItem =
                d.text == QLatin1String("Heading") || d.text == QString::number(page + 1);
            // Apart from the header, each text must sit at least 97 units, times the report's
            // Scale, below the area's top. This applies even to the lines of the long band that
            // carry on onto a new page.
            QVERIFY2(headerItem || d.baseline.y() >= area.top() + 97 * f.report.Scale(),
                     qPrintable(d.text));
            if (d.text.startsWith(QLatin1String("long")))
                longLines << d.text;
        }
    }
    // All 150 long lines appear exactly once, and in order, across the pages.
    QCOMPARE(longLines, lines(150, QStringLiteral("long")).split(QStringLiteral("\r\n")));
    // The band after the tall one is on the last page.
    QVERIFY(f.texts(f.report.PageCount() - 1).contains(QStringLiteral("after")));
}

void TestReportEngine::relayoutOnOtherPaperAsksForNoRecords() {
    Fixture f;
    for (int i = 0; i < 80; ++i)
        f.bodies << lines(1 + i % 9) + (i % 10 == 0 ? QStringLiteral("\r\n") + lines(90) : "");
    // Every tenth body (i = 0, 10, ..., 70) has 90 more lines, so eight tall bands are mixed with
    // short ones.
    QVERIFY(f.report.Prepare());
    const int asked = f.asked;
    const int portrait = f.report.PageCount();
    const QStringList before = f.allTexts();

    // Landscape A4 is less tall, so the same bands need more pages. Relayout lays them out again
    // from what is stored.
    f.report.setPaperSize(A4.transposed());
    f.report.Relayout();
    // The unchanged asked count shows that relayout made no record requests.
    QCOMPARE(f.asked, asked);
    QVERIFY2(f.report.PageCount() > portrait, qPrintable(QString::number(f.report.PageCount())));
    QCOMPARE(f.report.PaperSize(), A4.transposed());
    QStringList after;
    for (int page = 0; page < f.report.PageCount(); ++page) {
        for (const DrawnText& d : f.drawn(page)) {
            QVERIFY2(d.baseline.y() <= f.report.PageArea().bottom(), qPrintable(d.text));
            if (d.text != QLatin1String("Heading") && d.text != QString::number(page + 1))
                after << d.text;
        }
    }
    // Header texts are dropped from the portrait list. Page numbers differ between the two
    // layouts, so any text made only of digits is dropped as well.
    QStringList withoutHeaders = before;
    withoutHeaders.removeIf([](const QString& t) {
        return t == QLatin1String("Heading") ||
               QRegularExpression(QStringLiteral("^\\d+$")).match(t).hasMatch();
    });
    // The body texts are the same, and in the same order, on both papers.
    QCOMPARE(after, withoutHeaders);
}

void TestReportEngine::emptyReportHasOnePage() {
    Fixture f;
    QVERIFY(f.report.Prepare());
    QCOMPARE(f.report.PageCount(), 1);
    QCOMPARE(f.texts(0), (QStringList{QStringLiteral("Heading"), QStringLiteral("1")}));
    // With no bodies, Prepare makes a single request, matching the 61 made for 60 bodies.
    QCOMPARE(f.asked, 1);
}

void TestReportEngine::autoSizedLabelTakesItsTextWidth() {
    TQRLabel fixed;
    // Without AutoSize, the given bounds stay as set, however wide the caption is.
    fixed.setBounds(31, 0, 50, 18);
    fixed.Font = arial(16);
    fixed.setCaption(QStringLiteral("A caption much wider than fifty pixels"));
    QCOMPARE(fixed.Width, 50);
    QCOMPARE(fixed.Height, 18);

    TQRLabel sized;
    sized.setBounds(32, 16, 85, 24);
    sized.Font = arial(21);
    sized.AutoSize = true;
    sized.setCaption(QStringLiteral("Quillbox 1.3"));
    const QFontMetricsF metrics(sized.Font);
    // With AutoSize, the width grows to at least the caption's advance in the label's font.
    QVERIFY(sized.Width >= metrics.horizontalAdvance(QStringLiteral("Quillbox 1.3")));
    QVERIFY(sized.Width > 85);
    // Left stays at 32, so the label grows to the right.
    QCOMPARE(sized.Left, 32);
}

void TestReportEngine::mixedScriptCaptionStaysInItsLabel_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qreal>("scale");
    QTest::newRow("Latin 1x") << QStringLiteral("Buy a dictionary") << 1.0;
    QTest::newRow("mixed 1x") << QStringLiteral("Buy 日本語 dictionary") << 1.0;
    // The 2x row draws through a scaled painter into a double-size image, so it checks the layout
    // at a high pixel ratio.
    QTest::newRow("mixed 2x") << QStringLiteral("Buy 日本語 dictionary") << 2.0;
}

void TestReportEngine::mixedScriptCaptionStaysInItsLabel() {
    QFETCH(QString, caption);
    QFETCH(qreal, scale);
    TQRLabel label;
    label.setBounds(10, 20, 370, 18);
    label.Font = arial(16);
    label.setCaption(caption);
    // The label covers rows 20..37 in label units, inside a 400x60 image scaled by `scale`.
    QImage image(QSize(400, 60) * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(scale, scale);
        label.draw(painter, 0, 1);
    }
    int topInk = image.height();
    int bottomInk = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel with gray below 160 counts as ink, which leaves out the faint anti-aliased
            // edges.
            if (qGray(image.pixel(x, y)) < 160) {
                topInk = std::min(topInk, y);
                bottomInk = std::max(bottomInk, y);
            }
        }
    }
    // All the ink inside the label's 18 pixels, and the CJK characters drawn in full height.
    QVERIFY2(topInk >= 20 * scale && bottomInk < 38 * scale,
             qPrintable(QStringLiteral("ink rows %1..%2").arg(topInk).arg(bottomInk)));
    // The ink must span at least 12 units, so glyphs are not clipped or squashed to fit.
    QVERIFY(bottomInk - topInk >= 12 * scale);
}

void TestReportEngine::printsEveryPageToPdf() {
    Fixture f;
    for (int i = 0; i < 35; ++i)
        f.bodies << lines(3);
    QVERIFY(f.report.Prepare());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("engine.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    const int asked = f.asked;
    // Printing gives one PDF page per prepared page (3), and asked stays the same, so printing
    // uses the stored records.
    QCOMPARE(f.report.PrintTo(printer), TPrintResult::Printed);
    QCOMPARE(pdfPages(pdf), 3);
    QCOMPARE(f.asked, asked);
    // The text keeps clear of the sheet's edges.
    const QString box =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    const QRegularExpression word(QStringLiteral(
        "xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    int words = 0;
    for (auto it = word.globalMatch(box); it.hasNext(); ++words) {
        const QRegularExpressionMatch m = it.next();
        const QString where = m.captured(0);
        // A4 is 595 x 842 points, and every word box must stay at least 28 points inside each
        // edge.
        QVERIFY2(m.captured(1).toDouble() >= 28 && m.captured(2).toDouble() >= 28,
                 qPrintable(where));
        QVERIFY2(m.captured(3).toDouble() <= 595 - 28 && m.captured(4).toDouble() <= 842 - 28,
                 qPrintable(where));
    }
    // Requiring more than 100 words makes sure the pattern actually matched the output.
    QVERIFY(words > 100);

    QPrinter bad(QPrinter::HighResolution);
    bad.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so QPainter::begin fails. The expected warning is ignored, and
    // PrintTo must report Failed.
    bad.setOutputFileName(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    QCOMPARE(f.report.PrintTo(bad), TPrintResult::Failed);
}

void TestReportEngine::printsPageRangeAndCopies_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("sheets"); // the page number on each printed sheet
    // A from of 0 sets no range, so the whole report prints. A range of 3..9 is cut to the last
    // page, 3. Collated copies repeat the range in order, while uncollated copies repeat each page
    // in turn.
    QTest::newRow("all") << 0 << 0 << 1 << true << QList<int>{1, 2, 3};
    QTest::newRow("pages 2 to 3") << 2 << 3 << 1 << true << QList<int>{2, 3};
    QTest::newRow("beyond the end") << 3 << 9 << 1 << true << QList<int>{3};
    QTest::newRow("two collated copies") << 1 << 2 << 2 << true << QList<int>{1, 2, 1, 2};
    QTest::newRow("two copies, not collated") << 1 << 2 << 2 << false << QList<int>{1, 1, 2, 2};
}

void TestReportEngine::printsPageRangeAndCopies() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, sheets);
    Fixture f;
    for (int i = 0; i < 35; ++i)
        f.bodies << lines(3);
    QVERIFY(f.report.Prepare());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("range.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    if (from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(from, to);
    }
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    QCOMPARE(f.report.PrintTo(printer), TPrintResult::Printed);
    // There is one PDF page for each entry in sheets.
    QCOMPARE(pdfPages(pdf), int(sheets.size()));
    for (int sheet = 1; sheet <= sheets.size(); ++sheet) {
        const QString n = QString::number(sheet);
        const QString text =
            run(QStringLiteral("pdftotext"),
                {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
        // The first record of the expected page must be on the sheet, and the record just before
        // it must not be. The "\n" keeps "Record 1" from matching inside "Record 10". For page 1,
        // first is 0, and "Record -1" never appears.
        const int first = f.report.PageRecords(sheets[sheet - 1] - 1).first;
        QVERIFY2(text.contains(QStringLiteral("Record %1\n").arg(first)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Record %1\n").arg(first - 1)), qPrintable(text));
    }
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"
