/*
 * Tests the store's data file end to end: fixtures and hand-built files are loaded, checked field
 * by field and saved back for a byte comparison, alongside damaged files, a folder or special file
 * in the file's place, and reads that cross the reader's buffer refill. Every test works in a
 * fresh ScratchDir, because Load and Save use the data file in the current directory. init routes
 * Screen->Apply into m_cursors before each test, so a test can check that a load or save showed
 * crHourGlass and then restored crDefault. The refill test judges the store against
 * reference::parse, a reader built from the format alone.
 */
#include "storetest.h"

#include "platform/screen.h"
#include "refreader.h"
#include "store/stream.h"

#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

Q_DECLARE_METATYPE(TLoadResult::Status)

namespace {
// The largest int32_t, 2147483647; the damaged-file rows announce this many records but supply
// only one, so the load must stop where the data ends and report the cut.
const int32_t Absurd = 2147483647;
} // namespace

// m_cursors holds every cursor the store applied during the current test, in the order applied.
class TestDataFile : public QObject {
    Q_OBJECT

    std::vector<TCursor> m_cursors;

private Q_SLOTS:
    // Runs before each test function, so each test sees only its own cursor changes.
    void init() {
        m_cursors.clear();
        // Replaces the screen's cursor setter with a recorder; a load or save that behaves records
        // exactly crHourGlass then crDefault.
        Screen->Apply = [this](TCursor c) {
            m_cursors.push_back(c);
        };
    }
    // Unhooks the recorder after each test, since the lambda captures this.
    void cleanup() { Screen->Apply = nullptr; }

    // Each row names a fixture and the note and category counts it holds; the test loads it, then
    // saves it back and expects the very same bytes.
    void fixturesBothWays_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("categories");
        QTest::newRow("one note") << "one-note.dat" << 1 << 1;
        QTest::newRow("empty store") << "empty.dat" << 0 << 0;
    }
    void fixturesBothWays() {
        QFETCH(QString, name);
        QFETCH(int, notes);
        QFETCH(int, categories);
        ScratchDir dir;
        const QByteArray original = fixture(name.toUtf8().constData());
        QVERIFY(writeAll(dir.file(), original));

        TData d;
        const TLoadResult r = d.Load();
        QCOMPARE(r.status, TLoadResult::Status::Loaded);
        QCOMPARE(r.notesRead, notes);
        QCOMPARE(r.categoriesRead, categories);
        // The path in the result is absolute, even though the store opens the file by its bare
        // name in the current directory.
        QCOMPARE(QString::fromStdString(r.path), QFileInfo(dir.file()).absoluteFilePath());
        QCOMPARE(m_cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
        // Only the one-note fixture has a record to inspect.
        if (notes) {
            const TNote& n = d.Notes.front();
            QCOMPARE(n.Id, 1);
            QCOMPARE(n.Title, std::string("A"));
            QCOMPARE(n.Category, std::string("Work"));
            QCOMPARE(n.Date, std::string("1/2/2000"));
            QCOMPARE(d.Categories.front().Name, std::string("Work"));
        }

        // Removing the file first shows that the saved bytes come from the store's memory and not
        // from the file left in place.
        QVERIFY(QFile::remove(dir.file()));
        // Cleared so that only the save's cursor changes are compared below.
        m_cursors.clear();
        const TSaveResult s = d.Save();
        QVERIFY2(s.ok, s.error.c_str());
        QCOMPARE(m_cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
        QCOMPARE(readAll(dir.file()), original);
    }

    // With nothing stored, a save writes only the header: version 13, note count 0 and category
    // count 0, four bytes each, 12 in all, as in empty.dat.
    void emptyStoreSavesTwelveBytes() {
        ScratchDir dir;
        TData d;
        QVERIFY(d.Save().ok);
        QCOMPARE(readAll(dir.file()), fixture("empty.dat"));
        QVERIFY2(QFileInfo(dir.file()).permissions().testFlag(QFile::ReadOwner) &&
                     QFileInfo(dir.file()).permissions().testFlag(QFile::WriteOwner),
                 "an ordinary readable and writable file");
    }

    // Without a data file, Load reports Missing with no problem text, leaves the store empty with
    // LastId 0, and creates no file.
    void missingFileIsSilent() {
        ScratchDir dir;
        TData d;
        const TLoadResult r = d.Load();
        QCOMPARE(r.status, TLoadResult::Status::Missing);
        QVERIFY(r.problem.empty());
        QVERIFY(d.Notes.empty() && d.Categories.empty());
        QCOMPARE(d.LastId, 0);
        QCOMPARE(Screen->Cursor(), crDefault);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 0);
    }

    // Everything a file may hold that the program itself would not write, loaded as it is.
    void unusualButWholeFilesLoadAsTheyAre() {
        // Version 99, a repeated category, notes out of id order, a negative id and a closed byte
        // of 7: all well formed, none what a save writes.
        ScratchDir dir;
        const QByteArray file = header(3, 3, 99) + counted("Work") + counted("Home") +
                                counted("Work") + noteRecord(3, "c", "Work", 7) +
                                noteRecord(-2, "a", "Home") + noteRecord(7, "b");
        QVERIFY(writeAll(dir.file(), file));
        // The category and note added before loading stay first; the loaded records are added to
        // them, and the earlier note holds id 1.
        TData d;
        d.AddCategory(TCategory("Before"));
        QVERIFY(d.AddNote("before", "None", 0, ""));
        const TLoadResult r = d.Load();
        QCOMPARE(r.status, TLoadResult::Status::Loaded);
        QCOMPARE(d.Categories.size(), std::size_t(4));
        QCOMPARE(d.Categories[0].Name, std::string("Before"));
        QCOMPARE(d.Categories[1].Name, std::string("Work"));
        QCOMPARE(d.Categories[2].Name, std::string("Home"));
        QCOMPARE(d.Categories[3].Name, std::string("Work"));
        // After loading, the notes are in id order, and LastId is the highest id, 7.
        QCOMPARE(ids(d), (std::vector<int>{-2, 1, 3, 7}));
        QCOMPARE(d.LastId, 7);
        // The closed byte keeps its value 7 rather than becoming 1, and still counts as closed.
        QCOMPARE(d.FindNote(3)->Closed, uint8_t(7));
        QVERIFY(d.FindNote(3)->IsClosed());

        // Drops the records that were there before loading, so the save holds exactly the file's
        // records.
        QVERIFY(d.Notes.removeAll(TNote(1)));
        d.Categories.erase(d.Categories.begin());
        QVERIFY(d.Save().ok);
        // The save writes version 13 in place of 99 and the notes in id order, and keeps the
        // duplicate category.
        const QByteArray sorted = header(3, 3) + counted("Work") + counted("Home") +
                                  counted("Work") + noteRecord(-2, "a", "Home") +
                                  noteRecord(3, "c", "Work", 7) + noteRecord(7, "b");
        QCOMPARE(readAll(dir.file()), sorted);
    }

    // A text is the bytes before the first zero byte among its N; what follows is not kept.
    void textEndsAtItsFirstZeroByte() {
        ScratchDir dir;
        // Five bytes with a zero in the middle; counted() makes N = 6 and appends a final zero.
        const QByteArray title("ab\0cd", 5);
        const QByteArray file = header(1, 0) + i32(1) + counted(title) + counted("Work") +
                                counted("1/2/2000") + QByteArray(1, '\0') + counted("body");
        QVERIFY(writeAll(dir.file(), file));
        // The independent reader finds the file whole but not canonical, since the bytes after the
        // first zero would not survive a round trip.
        const reference::File expected =
            reference::parse(file.constData(), std::size_t(file.size()));
        QVERIFY(expected.whole && !expected.canonical);
        TData d;
        QCOMPARE(d.Load().status, TLoadResult::Status::Loaded);
        QCOMPARE(d.Notes.front().Title, expected.notes.front().title);
        QCOMPARE(d.Notes.front().Title, std::string("ab"));
        QCOMPARE(d.Notes.front().Body, std::string("body"));
        QVERIFY(d.Save().ok);
        // The saved title is just "ab", counted as N = 3.
        QCOMPARE(readAll(dir.file()), header(1, 0) + noteRecord(1, "ab", "Work", 0, "body"));
    }

    // 40000 categories and 33000 notes, both above 32767, checked to come back in full; the notes
    // get ids 1 to 33000, so LastId ends at 33000.
    void noLimitOnRecordCounts() {
        ScratchDir dir;
        TData d;
        for (int i = 0; i < 40000; ++i)
            d.Categories.push_back(TCategory(std::to_string(i)));
        for (int i = 0; i < 33000; ++i)
            QVERIFY(d.AddNote("t", "", 0, ""));
        QVERIFY(d.Save().ok);
        TData back;
        const TLoadResult r = back.Load();
        QCOMPARE(r.status, TLoadResult::Status::Loaded);
        QCOMPARE(back.Categories.size(), std::size_t(40000));
        QCOMPARE(back.Notes.size(), std::size_t(33000));
        QCOMPARE(back.LastId, 33000);
    }

    // A counted text's N is 16 bits and includes the closing zero, so a saved text holds at most
    // 65534 bytes, and the cut must not split a UTF-8 character.
    void overlongTextsAreCutAndStillLoad() {
        ScratchDir dir;
        TData d;
        const std::string e = "\xc3\xa9";
        // "a" then 40000 two-byte characters makes 80001 bytes; the pairs start at odd offsets, so
        // a 65534-byte cut would end on the first byte of a pair, and the body comes back as 65533
        // bytes.
        std::string body = "a";
        for (int i = 0; i < 40000; ++i)
            body += e;
        // The 70000-byte title is plain ASCII, so it is cut at the full 65534 bytes.
        QVERIFY(d.AddNote(std::string(70000, 't'), "c", 0, body));
        QVERIFY(d.Save().ok);
        QCOMPARE(d.Notes.front().Body.size(), body.size()); // the store itself keeps the whole text
        TData back;
        QCOMPARE(back.Load().status, TLoadResult::Status::Loaded);
        QCOMPARE(back.Notes.front().Title, std::string(65534, 't'));
        QCOMPARE(back.Notes.front().Body, body.substr(0, 65533));
        // A round trip through QString leaves the cut body unchanged, which shows it is still
        // valid UTF-8.
        QVERIFY(QString::fromUtf8(back.Notes.front().Body).toUtf8().toStdString() ==
                back.Notes.front().Body);
    }

    // A save writes to whatever directory is current at that moment, not to the one where the
    // store was first saved.
    void eachSaveGoesToTheCurrentDirectory() {
        ScratchDir first;
        TData d;
        QVERIFY(d.AddNote("one", "", 0, ""));
        QVERIFY(d.Save().ok);
        const QByteArray firstBytes = readAll(first.file());
        {
            // The inner ScratchDir becomes the current directory, so the second save and the load
            // after it happen there.
            ScratchDir second;
            QVERIFY(d.AddNote("two", "", 0, ""));
            const TSaveResult s = d.Save();
            QVERIFY(s.ok);
            QCOMPARE(QString::fromStdString(s.path), QFileInfo(second.file()).absoluteFilePath());
            TData back;
            QCOMPARE(back.Load().notesRead, 2);
        }
        // The first directory's file still holds only the first save.
        QCOMPARE(readAll(first.file()), firstBytes);
    }

    // The file's two notes are out of id order, and SortChoice now throws; the exception passes
    // out of Load, yet the recorded cursors must still end with crDefault.
    void cursorComesBackWhenLoadThrows() {
        ScratchDir dir;
        QVERIFY(writeAll(dir.file(), header(2, 0) + noteRecord(2, "b") + noteRecord(1, "a")));
        TData d;
        d.SortChoice = []() -> int {
            throw std::runtime_error("no sort choice");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, d.Load());
        QCOMPARE(m_cursors, (std::vector<TCursor>{crHourGlass, crDefault}));
    }

    // Each row gives the file's bytes, the categories and notes the load must keep, and a piece of
    // text the problem description must contain.
    void damagedFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("notes");
        QTest::addColumn<QString>("problem");
        // counted("Work") is 7 bytes: N = 5 in two bytes, four letters and the zero.
        const QByteArray cats = counted("Work") + counted("Home");
        const QByteArray two =
            noteRecord(1, "first", "Work", 0, "body one") + noteRecord(2, "second");
        const QByteArray whole = header(2, 2) + cats + two;

        QTest::newRow("empty file")
            << QByteArray() << 0 << 0 << "ends inside the 12-byte header at byte 0";
        QTest::newRow("cut in the header")
            << whole.left(7) << 0 << 0 << "ends inside the 12-byte header";
        // The header is 12 bytes and the first category 7, so the second category starts at byte
        // 19, and a 20-byte file cuts it after one byte.
        QTest::newRow("cut in a category")
            << whole.left(12 + 8) << 1 << 0 << "ends inside category 2 of 2 at byte 19";
        // Note 2's body is empty, stored as 3 bytes (N = 1 and its zero), so chopping 3 ends the
        // file right after its closed byte, and one more byte ends it before that byte.
        QTest::newRow("cut in a note's body")
            << whole.chopped(3) << 2 << 1 << "ends inside note 2 of 2";
        QTest::newRow("cut after the closed byte")
            << whole.left(whole.size() - 3 - 1) << 2 << 1 << "note 2 of 2";
        // After note 1, an id and then two zero bytes: the title's count is N = 0, which the
        // reader rejects as it does in reference::Parser::text.
        QTest::newRow("text with N = 0")
            << header(2, 2) + cats + noteRecord(1, "first") + i32(2) + QByteArray(2, '\0') + "rest"
            << 2 << 1 << "note 2 of 2 at byte";
        // A count of 3 followed by "abc", so no zero byte falls inside the text's N bytes.
        QTest::newRow("text with no zero byte")
            << header(0, 2) + counted("Work") +
                   QByteArray("\x03\x00"
                              "abc",
                              5)
            << 1 << 0 << "category 2 of 2 at byte 19 holds a text with no closing zero byte";
        QTest::newRow("negative note count")
            << header(-1, 2) + cats + two << 2 << 0 << "negative number of notes (-1)";
        QTest::newRow("negative category count")
            << header(0, -3) << 0 << 0 << "negative number of categories (-3)";
        QTest::newRow("absurd note count") << header(Absurd, 0) + noteRecord(1, "only") << 0 << 1
                                           << "ends inside note 2 of 2147483647";
        QTest::newRow("absurd category count") << header(0, Absurd) + counted("only") << 1 << 0
                                               << "ends inside category 2 of 2147483647";
        // Every announced record reads whole, but 3 trailing bytes still make the file damaged.
        QTest::newRow("bytes after the last record")
            << whole + "xyz" << 2 << 2 << "3 bytes follow the last record";
    }
    // A damaged load keeps each record read whole before the fault and reports how many of each it
    // read.
    void damagedFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, categories);
        QFETCH(int, notes);
        QFETCH(QString, problem);
        ScratchDir dir;
        QVERIFY(writeAll(dir.file(), file));

        TData d;
        const TLoadResult r = d.Load();
        QCOMPARE(r.status, TLoadResult::Status::Damaged);
        QCOMPARE(r.categoriesRead, categories);
        QCOMPARE(r.notesRead, notes);
        QCOMPARE(int(d.Categories.size()), categories);
        QCOMPARE(int(d.Notes.size()), notes);
        QVERIFY2(QString::fromStdString(r.problem).contains(problem), r.problem.c_str());
        QCOMPARE(Screen->Cursor(), crDefault);
        // When any note survived, it is the first one, with id 1.
        QVERIFY(!notes || d.FindNote(1));

        // Starting on it changes nothing, however often: the original stays as it is.
        TData secondStart;
        // Loading the damaged file again changes nothing: same status, same bytes, and no other
        // file appears.
        QCOMPARE(secondStart.Load().status, TLoadResult::Status::Damaged);
        QCOMPARE(readAll(dir.file()), file);
        QCOMPARE(filesHere(), QStringList{TData::FileName});

        // The first save keeps the original aside before it replaces it, and writes a whole
        // file, which loads back as the store holds it.
        QVERIFY(d.AddNote("after", "Work", 0, ""));
        const TSaveResult s = d.Save();
        QVERIFY2(s.ok, s.error.c_str());
        // The first save keeps the damaged original as FileName.damaged and reports its absolute
        // path; a second save keeps nothing more.
        QCOMPARE(s.kept, TSaveResult::Kept::Damaged);
        QCOMPARE(QString::fromStdString(s.keptCopy),
                 QFileInfo(dir.file() + ".damaged").absoluteFilePath());
        QCOMPARE(readAll(dir.file() + ".damaged"), file);
        const TSaveResult next = d.Save();
        QCOMPARE(next.kept, TSaveResult::Kept::None);
        QCOMPARE(filesHere(),
                 (QStringList{TData::FileName, QString(TData::FileName) + ".damaged"}));
        TData back;
        const TLoadResult again = back.Load();
        QCOMPARE(again.status, TLoadResult::Status::Loaded);
        // The saved file loads cleanly with the surviving notes plus the one added after loading.
        QCOMPARE(again.notesRead, notes + 1);
        QCOMPARE(readAll(dir.file() + ".damaged"), file);
    }

    // The kept copy takes the first free name in the sequence .damaged, .damaged-2, .damaged-3,
    // and never overwrites an earlier copy.
    void damagedCopiesNeverOverwrite() {
        ScratchDir dir;
        QVERIFY(writeAll(dir.file() + ".damaged", "older copy"));
        QVERIFY(writeAll(dir.file() + ".damaged-2", "another"));
        // A header that announces one note, followed by only that note's id, 5.
        const QByteArray broken = header(1, 0) + i32(5);
        QVERIFY(writeAll(dir.file(), broken));
        TData d;
        QCOMPARE(d.Load().status, TLoadResult::Status::Damaged);
        const TSaveResult s = d.Save();
        QVERIFY(s.ok);
        QCOMPARE(QString::fromStdString(s.keptCopy),
                 QFileInfo(dir.file() + ".damaged-3").absoluteFilePath());
        QCOMPARE(readAll(dir.file() + ".damaged"), QByteArray("older copy"));
        QCOMPARE(readAll(dir.file() + ".damaged-2"), QByteArray("another"));
        QCOMPARE(readAll(dir.file() + ".damaged-3"), broken);
        // One copy per damaged original: saves after it do not make more.
        QVERIFY(d.Save().ok);
        QVERIFY(!QFile::exists(dir.file() + ".damaged-4"));
    }

    // A folder with the data file's name makes Load report Unreadable, mentioning a folder; a save
    // then fails with an error and the path, keeping the note in memory and the folder in place.
    void folderInPlaceOfTheFile() {
        ScratchDir dir;
        QVERIFY(QDir(dir.path()).mkdir(TData::FileName));
        TData d;
        const TLoadResult r = d.Load();
        QCOMPARE(r.status, TLoadResult::Status::Unreadable);
        QVERIFY2(QString::fromStdString(r.problem).contains("folder"), r.problem.c_str());
        QCOMPARE(Screen->Cursor(), crDefault);
        QVERIFY(d.AddNote("kept", "", 0, ""));
        const TSaveResult s = d.Save();
        QVERIFY(!s.ok);
        QVERIFY(!s.error.empty());
        QCOMPARE(QString::fromStdString(s.path), QFileInfo(dir.file()).absoluteFilePath());
        QCOMPARE(d.Notes.size(), std::size_t(1));
        QVERIFY(QFileInfo(dir.file()).isDir());
        QCOMPARE(Screen->Cursor(), crDefault);
    }

    // Nothing need ever write to a FIFO or a device in the file's place: start-up must not wait
    // for it, and no save replaces it.
    void specialFileInPlaceOfTheFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to a device") << "device";
    }
    // A FIFO made in the current directory or a link to /dev/zero. Opening a FIFO for reading can
    // block until a writer appears, and /dev/zero never runs out, so the store is driven in a
    // child that alarm() kills after 10 seconds, which inChild reports as a signal.
    void specialFileInPlaceOfTheFile() {
        QFETCH(QString, kind);
        ScratchDir dir;
        if (kind == "fifo")
            QVERIFY(::mkfifo(TData::FileName, 0644) == 0);
        else
            QVERIFY(QFile::link("/dev/zero", TData::FileName));
        const QString failure = inChild([]() -> std::string {
            ::alarm(10); // a hang fails the test instead of holding it
            TData d;
            const TLoadResult r = d.Load();
            CHILD_CHECK(r.status == TLoadResult::Status::Unreadable);
            CHILD_CHECK(r.problem == "it is not an ordinary file");
            d.AddCategory(TCategory("kept"));
            const TSaveResult s = d.Save();
            CHILD_CHECK(!s.ok);
            return {};
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QFileInfo info(dir.file());
        // Afterwards the FIFO or link is still in place and no other file has appeared.
        QVERIFY(kind == "fifo" ? !info.isFile() && info.exists() : info.isSymLink());
        QCOMPARE(filesHere(), QStringList{TData::FileName});
    }

    // A file larger than the reader's buffer, with one note placed so that the buffer's refill
    // falls inside the field named; every note must come back as the independent reader reads
    // it, and saving must give back the same bytes.
    void refillBoundary_data() {
        QTest::addColumn<int>("at");
        // Offsets in the straddling record: id 0-3, title count 4-5, title text 6-13 and its
        // zero byte, category 15-21, date 22-32, closed 33, body count 34-35, body text 36-635,
        // its zero byte 636.
        QTest::newRow("inside the id") << 2;
        QTest::newRow("between a text's count bytes") << 5;
        QTest::newRow("inside the title") << 10;
        QTest::newRow("at the closed byte") << 33;
        QTest::newRow("between the body's count bytes") << 35;
        QTest::newRow("inside the body") << 300;
        QTest::newRow("at the body's zero byte") << 636;
    }
    // boundary is the reader's buffer size; filler notes fill the file to within 5000 bytes of it,
    // then a padding note is sized so the straddling record starts exactly at bytes before the
    // boundary.
    void refillBoundary() {
        QFETCH(int, at);
        const qsizetype boundary = qsizetype(TReader::BufferSize);
        QByteArray notes;
        int32_t id = 0;
        const qsizetype fixed = 12 + 7; // the header and the one category
        // Bytes from '!' through 'z', never zero, so every text is canonical and the reference
        // reader's exact check holds.
        const auto text = [](int seed, int length) {
            QByteArray t(length, '\0');
            for (int i = 0; i < length; ++i)
                t[i] = char('!' + (seed * 31 + i * 7) % 90);
            return t;
        };
        while (fixed + notes.size() < boundary - 5000) {
            ++id;
            notes += noteRecord(id, text(id, 20 + id % 40), "Work", uint8_t(id % 2),
                                text(id + 1, 500 + id * 13 % 700));
        }
        // A padding note whose title ends its record exactly `at` bytes before the boundary.
        const qsizetype padRecord = boundary - at - (fixed + notes.size());
        // A note with an empty body and "Work" takes 4 (id) + title + 3 (its count and zero) + 7
        // (category) + 11 (date) + 1 (closed) + 3 (body), so the title gets what remains of
        // padRecord.
        const qsizetype padTitle = padRecord - 4 - 3 - 7 - 11 - 1 - 3;
        QVERIFY(padTitle > 0 && padTitle < 65534);
        ++id;
        notes += noteRecord(id, text(id, int(padTitle)));
        QCOMPARE(fixed + notes.size(), boundary - at);
        ++id;
        notes += noteRecord(id, "straddle", "Work", 1, text(id, 600));
        // Each pass writes id + 1 and then raises id, so the 200 notes take the ids after the
        // straddling one and id ends as the last id; since ids run from 1 without gaps, it is also
        // the note count, and id - 200 is the straddling note.
        for (int i = 0; i < 200; ++i, ++id)
            notes += noteRecord(id + 1, text(id, 30), "Work", 0, text(id, 900));
        const QByteArray file = header(id, 1) + counted("Work") + notes;
        // More than 100000 bytes follow the boundary, so the reader keeps going well past the
        // refill.
        QVERIFY(file.size() > boundary + 100000);

        const reference::File expected =
            reference::parse(file.constData(), std::size_t(file.size()));
        // Canonical input means the save below must reproduce the file byte for byte.
        QVERIFY(expected.canonical);
        ScratchDir dir;
        QVERIFY(writeAll(dir.file(), file));
        TData d;
        const TLoadResult r = d.Load();
        QCOMPARE(r.status, TLoadResult::Status::Loaded);
        QCOMPARE(d.Categories.size(), expected.categories.size());
        QCOMPARE(d.Categories.front().Name, expected.categories.front());
        QCOMPARE(d.Notes.size(), expected.notes.size());
        for (std::size_t i = 0; i < expected.notes.size(); ++i) {
            const TNote& got = d.Notes[i];
            const reference::Note& want = expected.notes[i];
            const QByteArray which = "note " + QByteArray::number(qsizetype(i));
            QVERIFY2(got.Id == want.id, which.constData());
            QVERIFY2(got.Title == want.title, which.constData());
            QVERIFY2(got.Category == want.category, which.constData());
            QVERIFY2(got.Date == want.date, which.constData());
            QVERIFY2(got.Closed == want.closed, which.constData());
            QVERIFY2(got.Body == want.body, which.constData());
        }
        QCOMPARE(QByteArray::fromStdString(d.FindNote(id - 200)->Title), QByteArray("straddle"));
        QVERIFY(d.Save().ok);
        QVERIFY(readAll(dir.file()) == file);
    }
};

// Builds main() for this test object without a GUI application, which these tests do not need.
QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
