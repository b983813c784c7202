/*
 * Checks the record layer of the store: the date text a note takes from the replaceable Clock,
 * equality of notes and categories, the exact bytes of header, category and note records against a
 * fixture file, the length-counted text encoding, and where CutText shortens over-long texts.
 * initTestCase fixes the time zone and time locale before any row runs, and cleanup clears Clock
 * after each test function, so a clock installed by one test never reaches the next.
 */
#include "storetest.h"

#include "store/datetime.h"
#include "store/records.h"
#include "store/stream.h"

#include <QTest>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace {
// Builds a time_t from calendar fields read as UTC, whatever TZ says; utc(2000, 1, 2, 0, 0, 0) is
// 946771200, one day after 946684800.
std::time_t utc(int year, int month, int day, int h, int m, int s) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, hence the offsets.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return timegm(&t);
}

std::string bytesOf(const QByteArray& b) {
    return b.toStdString();
}
} // namespace

class TestRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Setting TZ and calling tzset makes any local-time conversion in the process agree with the
    // UTC times utc() builds; the "C" LC_TIME locale keeps formatted dates independent of the
    // machine's settings.
    void initTestCase() {
        qputenv("TZ", "UTC");
        tzset();
        std::setlocale(LC_TIME, "C");
    }
    void cleanup() { Clock = nullptr; }

    // A time exactly at midnight gives the date alone, any other time adds hh:mm:ss; the year is
    // cut to two digits, so 1999 gives "99".
    void dateText_data() {
        QTest::addColumn<qint64>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight: date only") << qint64(utc(2000, 1, 2, 0, 0, 0)) << "01/02/00";
        QTest::newRow("a second later") << qint64(utc(2000, 1, 2, 0, 0, 1)) << "01/02/00 00:00:01";
        QTest::newRow("noon") << qint64(utc(2026, 12, 11, 12, 0, 0)) << "12/11/26 12:00:00";
        QTest::newRow("last second")
            << qint64(utc(1999, 12, 31, 23, 59, 59)) << "12/31/99 23:59:59";
    }
    void dateText() {
        QFETCH(qint64, when);
        QFETCH(QString, text);
        // The lambda copies when by value, so it stays valid after this function returns and until
        // cleanup clears Clock.
        Clock = [when] {
            return std::time_t(when);
        };
        QCOMPARE(QString::fromStdString(TNote().Date), text);
        // Both the default constructor and the full one take their Date from Clock.
        QCOMPARE(QString::fromStdString(TNote(4, "t", "c", 0, "b").Date), text);
    }

    // A note added to the store is dated by the clock, in the same text the date column shows.
    void addedNoteIsDatedByTheClock() {
        Clock = [] {
            return utc(2026, 12, 11, 12, 0, 0);
        };
        TData store;
        QVERIFY(store.AddNote("Title", "Work", 1, "line\r\nline"));
        QCOMPARE(store.Notes.back().Date, std::string("12/11/26 12:00:00"));
    }

    // Equality looks at Id alone: equal ids with every other field different compare equal, and
    // equal fields with different ids do not.
    void noteEqualityIsById() {
        QVERIFY(TNote(7) == TNote(7, "a", "b", 1, "c"));
        QVERIFY(TNote(7, "same", "same", 0, "same") != TNote(8, "same", "same", 0, "same"));
    }

    // Category names compare byte for byte: no case folding, no trimming, and two different byte
    // spellings of one letter are unequal.
    void categoryEquality_data() {
        QTest::addColumn<QByteArray>("a");
        QTest::addColumn<QByteArray>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << QByteArray("Work") << QByteArray("Work") << true;
        QTest::newRow("letter case") << QByteArray("Work") << QByteArray("work") << false;
        QTest::newRow("trailing blank") << QByteArray("Work") << QByteArray("Work ") << false;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("accent bytes")
            << QByteArray("Caf\xe9") << QByteArray("Caf\xc3\xa9") << false;
    }
    void categoryEquality() {
        QFETCH(QByteArray, a);
        QFETCH(QByteArray, b);
        QFETCH(bool, equal);
        QCOMPARE(TCategory(bytesOf(a)) == TCategory(bytesOf(b)), equal);
    }

    // The example data file, record by record, in both directions.
    void recordsMatchTheExampleBytes() {
        const QByteArray file = fixture("one-note.dat");
        // Checking the size first makes a changed fixture fail here, before the byte comparison.
        QCOMPARE(file.size(), 49);

        TWriter out;
        THeader header;
        header.Version = 13;
        header.NoteCount = 1;
        header.CategoryCount = 1;
        TNote note(1, "A", "Work", 0, "");
        // Date is set after construction, replacing the Clock's text; the record keeps whatever
        // text it is given.
        note.Date = "1/2/2000";
        // Header, category and note are written in the order they lie in the file.
        header.Write(out);
        TCategory("Work").Write(out);
        note.Write(out);
        QCOMPARE(QByteArray::fromStdString(out.bytes()), file);

        TReader in(file.constData(), std::size_t(file.size()));
        THeader h;
        TCategory c("old");
        // Every field starts from a value unlike the file's, Id 99 and Closed 7 included.
        TNote n(99, "old title", "old category", 7, "old body");
        n.Date = "old date";
        h.Read(in);
        c.Read(in);
        n.Read(in);
        QVERIFY(in.ok());
        // An offset of exactly 49 shows the three reads consumed the whole file and nothing past
        // it.
        QCOMPARE(in.offset(), uint64_t(49));
        QVERIFY(h.Version == 13 && h.NoteCount == 1 && h.CategoryCount == 1);
        QCOMPARE(c.Name, std::string("Work"));
        // Every field is replaced, the empty body and the open flag included.
        QCOMPARE(n.Id, 1);
        QCOMPARE(n.Title, std::string("A"));
        QCOMPARE(n.Category, std::string("Work"));
        QCOMPARE(n.Date, std::string("1/2/2000"));
        QCOMPARE(n.Closed, uint8_t(0));
        QCOMPARE(n.Body, std::string());
    }

    void textRoundTrip_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("CR LF kept") << QByteArray("one\r\ntwo\r\n");
        QTest::newRow("Windows-1252 bytes") << QByteArray("caf\xe9 \x80 \xff");
        // 65534 bytes is the longest text kept whole; cutText_data shows 65535 is cut.
        QTest::newRow("longest") << QByteArray(65534, 'x');
    }
    void textRoundTrip() {
        QFETCH(QByteArray, text);
        TWriter out;
        out.writeText(bytesOf(text));
        QCOMPARE(QByteArray::fromStdString(out.bytes()), counted(text));
        // back starts non-empty, so the empty row proves readText replaces the text rather than
        // appending to it.
        TText back = "previous";
        TReader in(out.bytes().data(), out.bytes().size());
        in.readText(back);
        QVERIFY(in.ok());
        QCOMPARE(QByteArray::fromStdString(back), text);
    }

    // Over-long texts are cut where a whole character ends, so the file loads back as UTF-8.
    void cutText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kept");
        const QByteArray e = "\xc3\xa9";            // 2 bytes
        const QByteArray euro = "\xe2\x82\xac";     // 3 bytes
        const QByteArray face = "\xf0\x9f\x98\x80"; // 4 bytes
        QTest::newRow("one over, ASCII") << QByteArray(65535, 'a') << 65534;
        QTest::newRow("2-byte pairs end on the limit") << e.repeated(40000) << 65534;
        // With one leading byte, byte 65533 is the first of a pair, so the cut steps back one byte
        // to 65533.
        QTest::newRow("2-byte split by the limit") << ("a" + e.repeated(40000)) << 65533;
        // The limit keeps only the first of the three bytes, so all three are dropped.
        QTest::newRow("3-byte split after 1") << (QByteArray(65533, 'a') + euro) << 65533;
        QTest::newRow("3-byte split after 2") << (QByteArray(65532, 'a') + euro + "b") << 65532;
        QTest::newRow("4-byte split after 3") << (QByteArray(65531, 'a') + face) << 65531;
        QTest::newRow("4-byte ends on the limit") << (QByteArray(65530, 'a') + face + "b") << 65534;
        // A run of 0x80 bytes holds no place where a character starts, so the cut falls at the
        // 65534-byte limit itself.
        QTest::newRow("not UTF-8: cut at the limit") << QByteArray(70000, '\x80') << 65534;
    }
    void cutText() {
        QFETCH(QByteArray, text);
        QFETCH(int, kept);
        const std::string s = bytesOf(text);
        // CutText returns the number of bytes kept; writeText is then shown to apply the same cut,
        // so reading back gives exactly that prefix.
        QCOMPARE(int(CutText(s)), kept);

        TWriter out;
        out.writeText(s);
        TText back;
        TReader in(out.bytes().data(), out.bytes().size());
        in.readText(back);
        QVERIFY(in.ok());
        QCOMPARE(QByteArray::fromStdString(back), text.left(kept));
    }
};

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
