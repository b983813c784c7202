/*
 * Tests the string grid: a table whose cells are set and read as byte strings by column then row,
 * and shown through a Qt item model in which row 0 becomes the horizontal header once it is fixed.
 * The fill helper writes a title row T0..T4 and data rows holding "row:column", and most tests
 * then fix row 0, so a model row is always the grid row minus one. Rows may also be bound to item
 * ids and read through a cell source function. The tests drive the grid by calls, key presses and
 * mouse clicks, and check row counts, the current row, the Click and TitleClick signals,
 * selection, scrolling, read-only cells and text decoding.
 */
#include "platform/stringgrid.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

class TestStringGrid : public QObject {
    Q_OBJECT

    static void fill(TStringGrid& grid, int rows) {
        // There is one row more than the data rows, because row 0 holds the titles T0..T4.
        grid.setRowCount(rows + 1);
        for (int c = 0; c < 5; ++c)
            grid.setCells(c, 0, "T" + std::to_string(c));
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < 5; ++c)
                grid.setCells(c, r, std::to_string(r) + ":" + std::to_string(c));
    }

private Q_SLOTS:
    // The model stays consistent through every change the note list makes.
    void modelIsConsistent() {
        TStringGrid grid;
        // The tester checks every change signal of the model. The const_cast is needed because
        // CellModel gives a const pointer.
        QAbstractItemModelTester tester(const_cast<QAbstractItemModel*>(grid.CellModel()),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        fill(grid, 20);
        grid.setFixedRows(1);
        // The grid has 21 rows and one is fixed, so the model shows 20. Header text comes from row
        // 0, so column 1 reads "T1".
        QCOMPARE(grid.CellModel()->rowCount(), 20);
        QCOMPARE(grid.CellModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("T1"));
        grid.setRow(7);
        // Shrinking to one row drops the fixed row even while row 7 is current, so the only row
        // left becomes an ordinary row.
        grid.setRowCount(1);
        QCOMPARE(grid.FixedRows(), 0);
        QCOMPARE(grid.CellModel()->rowCount(), 1);
        // Rows are grown one at a time between BeginUpdate and EndUpdate, and the tester must
        // still find the model consistent afterwards.
        grid.BeginUpdate();
        grid.setRowCount(1);
        for (int r = 1; r <= 5; ++r) {
            grid.setRowCount(grid.RowCount() + 1);
            grid.setCells(1, r, "x");
        }
        grid.EndUpdate();
        grid.setFixedRows(1);
        QCOMPARE(grid.CellModel()->columnCount(), 5);
        QCOMPARE(grid.Cells(1, 5), std::string("x"));
        grid.setCells(0, 2, "changed");
        // With row 0 fixed, grid row 2 is model row 1.
        QCOMPARE(grid.CellModel()->index(1, 0).data().toString(), QStringLiteral("changed"));
    }

    // Rows that refer to items read their cells from the source whenever asked, answer like
    // rows holding their own cells, and hold their own once a cell of theirs is set.
    void itemRows() {
        TStringGrid grid;
        QAbstractItemModelTester tester(const_cast<QAbstractItemModel*>(grid.CellModel()),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        std::vector<std::string> items = {"zero", "one", "two"};
        // The source gives "name:column" for ids it knows and an empty string for any other id.
        grid.setCellSource([&items](uint32_t item, int col) {
            return item < items.size() ? items[item] + ":" + std::to_string(col) : std::string();
        });
        grid.BeginUpdate();
        grid.setRowCount(1);
        grid.setCells(0, 0, "T0");
        // Rows for ids 2 and 0 are added after the title row, becoming grid rows 1 and 2. For
        // example, Cells(4, 2) reads item 0 at column 4 and gives "zero:4".
        grid.AddItemRows({2, 0});
        grid.EndUpdate();
        grid.setFixedRows(1);
        QCOMPARE(grid.RowCount(), 3);
        QCOMPARE(grid.Cells(1, 1), std::string("two:1"));
        QCOMPARE(grid.Cells(4, 2), std::string("zero:4"));
        QCOMPARE(grid.CellModel()->index(0, 1).data().toString(), QStringLiteral("two:1"));
        QCOMPARE(grid.CellModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("T0"));

        items[2] = "TWO";
        // Item rows read the source on every request, so a change to items shows at once.
        QCOMPARE(grid.Cells(0, 1), std::string("TWO:0"));
        // Setting one cell makes the row keep its own cells. Column 0 keeps the "TWO:0" it read at
        // that moment, even after the item changes.
        grid.setCells(1, 1, "own");
        items[2] = "gone";
        QCOMPARE(grid.Cells(0, 1), std::string("TWO:0"));
        QCOMPARE(grid.Cells(1, 1), std::string("own"));

        grid.AddItemRows({1, 7});
        QCOMPARE(grid.RowCount(), 5);
        // The grid has 5 rows counting the title, and the model shows the 4 data rows. Id 7 gets a
        // row even though the source does not know it.
        QCOMPARE(grid.CellModel()->rowCount(), 4);
        QCOMPARE(grid.Cells(2, 3), std::string("one:2"));
        QCOMPARE(grid.Cells(2, 4), std::string()); // an item the source does not know
        grid.setRow(4);
        grid.setRowCount(2);
        // Shrinking to two rows moves the current row from 4 to 1, the only data row left.
        QCOMPARE(grid.Row(), 1);
        QCOMPARE(grid.Cells(1, 1), std::string("own"));
        QCOMPARE(grid.Cells(0, 1), std::string("TWO:0"));
        grid.setRowCount(3);
        // A row grown back is empty. It does not bring back its old item.
        QCOMPARE(grid.Cells(0, 2), std::string());
    }

    // Row 0 is the header while fixed and an ordinary, current row when it is the only row.
    void titleRowRules() {
        TStringGrid grid;
        grid.show();
        fill(grid, 3);
        // fill does not fix row 0, so the header stays hidden and "T0" is shown as data.
        QCOMPARE(grid.FixedRows(), 0);
        QVERIFY(grid.horizontalHeader()->isHidden());
        QCOMPARE(grid.CellModel()->index(0, 0).data().toString(), QStringLiteral("T0"));

        grid.setFixedRows(1);
        // Fixing row 0 makes grid row 1 current, which is model row 0.
        QCOMPARE(grid.Row(), 1);
        QVERIFY(!grid.horizontalHeader()->isHidden());
        QCOMPARE(grid.currentIndex().row(), 0);

        grid.setRow(0); // the fixed row can't be made current
        QCOMPARE(grid.Row(), 1);

        grid.setRowCount(1);
        QCOMPARE(grid.FixedRows(), 0);
        QCOMPARE(grid.Row(), 0);
        QVERIFY(grid.horizontalHeader()->isHidden());
        QCOMPARE(grid.currentIndex().row(), 0);

        grid.setFixedRows(1); // a grid keeps one ordinary row
        QCOMPARE(grid.FixedRows(), 0);
    }

    // Click is raised when the program makes a different row current, never for the same row
    // and never for the move to row 1 that fixing the title row makes; a row the user picks
    // raises it even when it was current already.
    void clickEvent() {
        TStringGrid grid;
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        fill(grid, 6);
        QSignalSpy clicks(&grid, &TStringGrid::Click);
        // Fixing the title row moves the current row to 1 without raising Click.
        grid.setFixedRows(1);
        QCOMPARE(clicks.count(), 0);
        grid.setRow(1);
        QCOMPARE(clicks.count(), 0);
        grid.setRow(4);
        QCOMPARE(clicks.count(), 1);
        // A row beyond the last one is ignored: the row stays at 4 and no Click is raised.
        grid.setRow(99);
        QCOMPARE(grid.Row(), 4);
        QCOMPARE(clicks.count(), 1);

        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.Row(), 5);
        QCOMPARE(clicks.count(), 2);

        // Model row 1 is grid row 2.
        const QRect second = grid.visualRect(grid.CellModel()->index(1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(grid.Row(), 2);
        QCOMPARE(clicks.count(), 3);
        // A second click on the row that is already current raises Click again.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(clicks.count(), 4);
        QCOMPARE(grid.Row(), 2);
    }

    // Each pick by the user raises Click once, whether or not the row changes; keys that move
    // nothing sideways raise nothing.
    void userPicks_data() {
        QTest::addColumn<int>("startRow");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("clicks");
        QTest::newRow("click on the current row") << 3 << "click 3" << 3 << 1;
        QTest::newRow("Ctrl+click on the current row") << 3 << "ctrl-click 3" << 3 << 1;
        QTest::newRow("click on another row") << 3 << "click 5" << 5 << 1;
        // With 6 data rows, RowCount is 7. A target of 9 is past the end, so the click lands three
        // row heights below the last row, in empty space.
        QTest::newRow("click below the last row") << 3 << "click 9" << 3 << 0;
        QTest::newRow("Ctrl+click below the last row") << 3 << "ctrl-click 9" << 3 << 0;
        // Up on the first row and Down on the last row move nothing, yet each still raises one
        // Click.
        QTest::newRow("Up on the first row") << 1 << "Up" << 1 << 1;
        QTest::newRow("Down on the last row") << 6 << "Down" << 6 << 1;
        QTest::newRow("Down") << 3 << "Down" << 4 << 1;
        QTest::newRow("End") << 2 << "End" << 6 << 1;
        QTest::newRow("Home") << 4 << "Home" << 1 << 1;
        QTest::newRow("Home on the first row") << 1 << "Home" << 1 << 1;
        // Right, Left and Ctrl+Space raise no Click.
        QTest::newRow("Right") << 3 << "Right" << 3 << 0;
        QTest::newRow("Left") << 3 << "Left" << 3 << 0;
        QTest::newRow("Ctrl+Space") << 3 << "ctrl-Space" << 3 << 0;
    }
    void userPicks() {
        QFETCH(int, startRow);
        QFETCH(QString, input);
        QFETCH(int, row);
        QFETCH(int, clicks);
        TStringGrid grid;
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        fill(grid, 6);
        grid.setFixedRows(1);
        grid.setRow(startRow);
        grid.setFocus();
        QSignalSpy spy(&grid, &TStringGrid::Click);
        const QStringList words = input.split(QLatin1Char(' '));
        const Qt::KeyboardModifiers ctrl =
            words[0].startsWith(QStringLiteral("ctrl-")) ? Qt::ControlModifier : Qt::NoModifier;
        if (words[0].endsWith(QStringLiteral("click"))) {
            const int at = words[1].toInt();
            // The last data row is grid row RowCount - 1, which is model row RowCount - 2.
            const QRect last = grid.visualRect(grid.CellModel()->index(grid.RowCount() - 2, 2));
            // A row inside the grid is clicked at the centre of its column 2 cell. Otherwise the
            // click goes three row heights below the last row.
            const QPoint point = at < grid.RowCount()
                                     ? grid.visualRect(grid.CellModel()->index(at - 1, 2)).center()
                                     : last.center() + QPoint(0, 3 * last.height());
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, ctrl, point);
        } else {
            // The "ctrl-" prefix is five characters long, so it is cut off before the key is
            // looked up.
            const QString key = words[0].mid(ctrl ? 5 : 0);
            const QHash<QString, Qt::Key> keys = {{"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},
                                                  {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
                                                  {"Right", Qt::Key_Right}, {"Left", Qt::Key_Left},
                                                  {"Space", Qt::Key_Space}};
            QTest::keyClick(&grid, keys.value(key), ctrl);
        }
        QCOMPARE(grid.Row(), row);
        QCOMPARE(spy.count(), clicks);
        // The current row stays shown selected, whole.
        const QModelIndexList selected = grid.selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // The selection and current index use model rows, which are one less than Row().
        QCOMPARE(selected.front().row(), row - 1);
        QCOMPARE(grid.currentIndex().row(), row - 1);
    }

    // Columns beyond the right edge never scroll into view, by keys or a sideways wheel.
    void noSidewaysScroll() {
        TStringGrid grid;
        grid.resize(300, 120);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        fill(grid, 20);
        grid.setFixedRows(1);
        // Four columns of 80 take 320 pixels, more than the 300-wide grid, so column 4 starts past
        // the right edge of the viewport.
        for (int c = 0; c < 4; ++c)
            grid.setColWidths(c, 80);
        grid.setColWidths(4, 30);
        const auto hidden = [&grid] {
            return grid.columnViewportPosition(4) >= grid.viewport()->width();
        };
        QVERIFY(hidden());
        grid.setFocus();
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_End,
                            Qt::Key_Home})
            QTest::keyClick(&grid, key);
        QVERIFY(hidden());
        QCOMPARE(grid.Row(), 1);
        const QPoint at = grid.viewport()->rect().center();
        // This is a sideways wheel turn of -240, two standard notches of 120, which must not
        // scroll the columns.
        QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(-240, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        QVERIFY(hidden());
        // Even asking directly to scroll to column 4 leaves the header offset at 0.
        grid.scrollTo(grid.CellModel()->index(3, 4));
        QVERIFY(hidden());
        QCOMPARE(grid.horizontalHeader()->offset(), 0);
    }

    // A click on a column's title is told with its column, and leaves the current row alone.
    void titleClick() {
        TStringGrid grid;
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        fill(grid, 4);
        grid.setFixedRows(1);
        grid.setRow(3);
        QSignalSpy titles(&grid, &TStringGrid::TitleClick);
        QSignalSpy clicks(&grid, &TStringGrid::Click);
        QHeaderView* header = grid.horizontalHeader();
        // The click lands 5 pixels into the title of column 2.
        const QPoint title(header->sectionViewportPosition(2) + 5, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(titles.count(), 1);
        // The signal's first argument is the column that was clicked, which is 2 here.
        QCOMPARE(titles.front().front().toInt(), 2);
        QCOMPARE(grid.Row(), 3);
        QCOMPARE(clicks.count(), 0);
        // The current row is still selected, and it is the only one selected.
        QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);
    }

    void cellsAreReadOnly() {
        TStringGrid grid;
        grid.show();
        fill(grid, 2);
        grid.setFixedRows(1);
        const QModelIndex cell = grid.CellModel()->index(0, 1);
        QVERIFY(!(grid.CellModel()->flags(cell) & Qt::ItemIsEditable));
        // Neither F2 nor typing changes the cell, because cells carry no editable flag.
        QTest::keyClick(&grid, Qt::Key_F2);
        QTest::keyClicks(&grid, "zz");
        QCOMPARE(grid.Cells(1, 1), std::string("1:1"));
        QCOMPARE(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    }

    void cellsOutOfRange() {
        TStringGrid grid;
        fill(grid, 2);
        // Cells takes the column first. Column 5 lies past the five columns, row 3 lies past the
        // three rows, and a negative column is out of range; each gives an empty string.
        QCOMPARE(grid.Cells(5, 1), std::string());
        QCOMPARE(grid.Cells(0, 3), std::string());
        QCOMPARE(grid.Cells(-1, 0), std::string());
        // Setting a cell outside the rows is ignored and does not add rows.
        grid.setCells(0, 3, "ignored");
        QCOMPARE(grid.RowCount(), 3);
        grid.setRowCount(0);
        // The row count never drops below one.
        QCOMPARE(grid.RowCount(), 1);
    }

    void textIsDecodedAtTheView() {
        TStringGrid grid;
        grid.setCells(1, 0, "caf\xC3\xA9");
        // These bytes are not valid UTF-8. The view still shows them as "café €", while Cells
        // gives back the same bytes that were stored.
        grid.setCells(2, 0, "caf\xE9 \x80");
        QCOMPARE(grid.CellModel()->index(0, 1).data().toString(), QStringLiteral(u"café"));
        QCOMPARE(grid.CellModel()->index(0, 2).data().toString(), QStringLiteral(u"café €"));
        QCOMPARE(grid.Cells(2, 0), std::string("caf\xE9 \x80"));
    }

    void columnWidths() {
        TStringGrid grid;
        grid.setColWidths(1, 262);
        // A negative width is stored as 0.
        grid.setColWidths(4, -3);
        QCOMPARE(grid.ColWidths(1), 262);
        QCOMPARE(grid.ColWidths(4), 0);
        // The horizontal scroll bar is always off.
        QCOMPARE(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
};

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
