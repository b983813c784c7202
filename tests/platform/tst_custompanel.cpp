/*
 * Tests TPanel: how its inner and outer bevel settings turn into a QFrame frame width and shadow,
 * and that its OnResize and mouse callbacks fire with the panel as sender. Mouse positions must be
 * relative to the panel. Each test builds its own panel, sets the callbacks before showing it, and
 * waits for the window to be exposed before checking.
 */
#include "platform/custompanel.h"

#include <QMouseEvent>
#include <QTest>

// The panel's bevels and its events.
class TestCustomPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One frame line per bevel, raised or sunken as the outer one says.
    void bevels_data() {
        QTest::addColumn<int>("outer");
        QTest::addColumn<int>("inner");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shadow");
        QTest::newRow("raised") << int(bvRaised) << int(bvNone) << 1 << int(QFrame::Raised);
        QTest::newRow("two lines") << int(bvRaised) << int(bvLowered) << 2 << int(QFrame::Raised);
        // With no outer bevel, the inner one decides the shadow.
        QTest::newRow("inner only") << int(bvNone) << int(bvLowered) << 1 << int(QFrame::Sunken);
        QTest::newRow("none") << int(bvNone) << int(bvNone) << 0 << 0;
    }
    void bevels() {
        QFETCH(int, outer);
        QFETCH(int, inner);
        QFETCH(int, width);
        QFETCH(int, shadow);
        TPanel panel;
        panel.setBevelOuter(TBevelCut(outer));
        panel.setBevelInner(TBevelCut(inner));
        QCOMPARE(panel.frameWidth(), width);
        QCOMPARE(int(panel.frameShadow()), shadow);
    }

    void reportsResize() {
        TPanel panel;
        QSize seen;
        QObject* sender = nullptr;
        panel.OnResize = [&](QObject* s) {
            sender = s;
            seen = panel.size();
        };
        panel.resize(120, 80);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // The resize reached the callback with the panel itself as sender.
        QCOMPARE(sender, &panel);
        QCOMPARE(seen, QSize(120, 80));
    }

    void reportsMouseInPanelCoordinates() {
        QWidget form;
        auto* panel = new TPanel(&form);
        panel->setGeometry(10, 20, 100, 50);
        QList<QList<int>> events;
        panel->OnMouseDown = [&](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                 int y) {
            events.append({1, int(button), x, y});
        };
        panel->OnMouseMove = [&](QObject*, Qt::KeyboardModifiers, int x, int y) {
            events.append({2, 0, x, y});
        };
        panel->OnMouseUp = [&](QObject*, Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                               int y) {
            events.append({3, int(button), x, y});
        };
        form.resize(200, 200);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The window point (15, 25) minus the panel's origin (10, 20) gives (5, 5).
        QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(15, 25));
        // (40, 150) lies below the 50-pixel-high panel. The move and release still reach it
        // because Qt sends them to the widget that took the press, and they arrive as (30, 130).
        QTest::mouseMove(form.windowHandle(), QPoint(40, 150));
        QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(40, 150));
        const QList<QList<int>> expected{
            {1, Qt::LeftButton, 5, 5}, {2, 0, 30, 130}, {3, Qt::LeftButton, 30, 130}};
        QCOMPARE(events, expected);
    }
};

QTEST_MAIN(TestCustomPanel)
#include "tst_custompanel.moc"
