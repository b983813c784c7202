// The preview control over a prepared report: page number, page keys, zoom, and drawing only
// the page shown.
#include "platform/qrpreview.h"
#include "platform/report.h"
#include "reportenginefixture.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace enginetest;
using support::DrawnText;

class TestQRPreview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void previewPageNumber_data();
    void previewPageNumber();
    void previewKeys_data();
    void previewKeys();
    void previewZoomSizesThePage();
    void previewDrawsOnlyThePageShown();
};

// Each row shows page `from`, then asks for page `to` and expects `shown`. The report has three
// pages, so 0, -1 and 4 fall outside 1..3 and leave page 2 in place, as does asking for the page
// already shown.
void TestQRPreview::previewPageNumber_data() {
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("shown");
    QTest::newRow("next") << 1 << 2 << 2;
    QTest::newRow("last") << 1 << 3 << 3;
    QTest::newRow("back") << 3 << 2 << 2;
    QTest::newRow("zero ignored") << 2 << 0 << 2;
    QTest::newRow("negative ignored") << 2 << -1 << 2;
    QTest::newRow("beyond ignored") << 2 << 4 << 2;
    QTest::newRow("same ignored") << 2 << 2 << 2;
}

void TestQRPreview::previewPageNumber() {
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, shown);
    Fixture f;
    // Thirty-five three-line bodies are expected to fill exactly three pages, and the next
    // comparisons check this before any row relies on it.
    for (int i = 0; i < 35; ++i)
        f.bodies << lines(3);
    QVERIFY(f.report.Prepare());
    QCOMPARE(f.report.PageCount(), 3);
    TQRPreview preview;
    preview.setReport(&f.report);
    QCOMPARE(preview.PageNumber(), 1);
    preview.setPageNumber(from);
    preview.setPageNumber(to);
    QCOMPARE(preview.PageNumber(), shown);

    // A new report starts at its first page.
    preview.setReport(&f.report);
    QCOMPARE(preview.PageNumber(), 1);
}

// Each key is checked against the page after it. PageDown, Right and Down go forward, PageUp, Left
// and Up go back, and End and Home jump to 3 and 1. A step past either end holds the page: the
// third PageDown stays at 3 and the second Up stays at 1.
void TestQRPreview::previewKeys_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QList<int>>("pages");
    QTest::newRow("page down and up")
        << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp}
        << QList<int>{2, 3, 3, 2};
    QTest::newRow("arrows") << QList<int>{Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up,
                                          Qt::Key_Up}
                            << QList<int>{2, 3, 2, 1, 1};
    QTest::newRow("home and end") << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_End}
                                  << QList<int>{3, 1, 3};
}

void TestQRPreview::previewKeys() {
    QFETCH(QList<int>, keys);
    QFETCH(QList<int>, pages);
    Fixture f;
    for (int i = 0; i < 35; ++i)
        f.bodies << lines(3);
    QVERIFY(f.report.Prepare());
    TQRPreview preview;
    preview.setReport(&f.report);
    // The spy is made after setReport, so only the key presses can add to it.
    QSignalSpy changed(&preview, &TQRPreview::PageChanged);
    for (int i = 0; i < keys.size(); ++i) {
        QTest::keyClick(&preview, Qt::Key(keys[i]));
        QCOMPARE(preview.PageNumber(), pages[i]);
    }
    // There is one PageChanged for each key, even for the presses that stay on an end page. In the
    // first row, four keys give four signals, although the third press leaves page 3 as it was.
    QCOMPARE(changed.size(), keys.size());
}

void TestQRPreview::previewZoomSizesThePage() {
    Fixture f;
    QVERIFY(f.report.Prepare());
    TQRPreview preview;
    preview.setReport(&f.report);
    // The widget's size is the A4 size scaled by the zoom percent and rounded. At 75, a width w
    // becomes qRound(w * 0.75).
    for (int zoom : {25, 75, 100, 200}) {
        preview.setZoom(zoom);
        QCOMPARE(preview.Zoom(), zoom);
        QCOMPARE(preview.widget()->width(), qRound(A4.width() * zoom / 100.0));
        QCOMPARE(preview.widget()->height(), qRound(A4.height() * zoom / 100.0));
    }
}

void TestQRPreview::previewDrawsOnlyThePageShown() {
    Fixture f;
    for (int i = 0; i < 40; ++i)
        f.bodies << lines(3);
    QVERIFY(f.report.Prepare());
    QList<int32_t> fetched;
    // Each record the report asks for while drawing is logged and then filled through the fixture,
    // so the test sees which ids drawing needs.
    f.report.OnFetchRecord = [&](QObject*, int32_t id) {
        fetched << id;
        f.fill(id);
    };
    TQRPreview preview;
    preview.resize(600, 400);
    preview.setReport(&f.report);
    preview.setZoom(50);
    for (const int page : {2, 3}) {
        preview.setPageNumber(page);
        // The log is cleared after the page change and before grab(), so only the fetches made
        // while rendering that page are counted.
        fetched.clear();
        preview.widget()->grab();
        // Only the records of the page shown are filled in to be drawn.
        const auto [first, last] = f.report.PageRecords(page - 1);
        QVERIFY(!fetched.isEmpty());
        for (const int32_t id : fetched)
            QVERIFY2(id >= first && id <= last, qPrintable(QString::number(id)));
    }
}

QTEST_MAIN(TestQRPreview)
#include "tst_qrpreview.moc"
