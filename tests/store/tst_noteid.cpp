/*
 * Tests NoteIdFromCell, which reads a whole cell as a signed 32-bit decimal id. An empty cell
 * reads as 0. Anything else but an optional minus sign and digits, or a value outside int32, gives
 * no id.
 */
#include "store/noteid.h"

#include <QTest>

// The one reading of a list row's id cell, shared by the selected note, the page and the report.
class TestNoteId : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void idFromCell_data() {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<bool>("names");
        QTest::addColumn<int>("id");
        QTest::newRow("plain") << QByteArray("3") << true << 3;
        QTest::newRow("negative") << QByteArray("-7") << true << -7;
        QTest::newRow("empty reads as 0") << QByteArray("") << true << 0;
        QTest::newRow("largest") << QByteArray("2147483647") << true << 2147483647;
        // INT32_MIN, the one negative value with no positive counterpart in 32 bits.
        QTest::newRow("smallest") << QByteArray("-2147483648") << true << int(INT32_MIN);
        QTest::newRow("just beyond 32 bits") << QByteArray("2147483648") << false << 0;
        QTest::newRow("far too large") << QByteArray("99999999999999999999") << false << 0;
        QTest::newRow("digits then text") << QByteArray("12abc") << false << 0;
        QTest::newRow("leading blank") << QByteArray(" 3") << false << 0;
        QTest::newRow("plus sign") << QByteArray("+3") << false << 0;
        QTest::newRow("no digits") << QByteArray("abc") << false << 0;
        // Built with an explicit size so that the nul byte is part of the cell.
        QTest::newRow("a nul inside") << QByteArray("1\0002", 3) << false << 0;
    }
    void idFromCell() {
        QFETCH(QByteArray, cell);
        QFETCH(bool, names);
        QFETCH(int, id);
        // The view is given the array's size, so bytes after a nul are seen.
        const std::optional<std::int32_t> read =
            NoteIdFromCell(std::string_view(cell.constData(), std::size_t(cell.size())));
        QCOMPARE(read.has_value(), names);
        // The id is compared only when one was read. The 0 in failing rows is not used.
        if (names)
            QCOMPARE(*read, id);
    }
};

QTEST_MAIN(TestNoteId)
#include "tst_noteid.moc"
