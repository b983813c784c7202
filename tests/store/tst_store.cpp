/*
 * Checks the in-memory store TData: how AddNote numbers notes from LastId and refuses once ids run
 * out, how FindNote picks among notes with the same id and keeps returning the same stored note
 * while the list grows, shrinks and is sorted, how categories are added and deleted, and how
 * SortNotes orders notes by the key that SortChoice returns. The sort rows are checked against
 * std::stable_sort, so equal keys must keep their earlier order and one sort can be layered on
 * another.
 */
#include "storetest.h"

#include <QTest>

#include <algorithm>
#include <limits>
#include <random>
#include <string>

// Lets std::vector<int> serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
QByteArray b(const char* s) {
    return QByteArray(s);
}
} // namespace

class TestStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh store numbers its notes from 1.
    void idsCountUpAndAreNeverReissued() {
        ScratchDir dir;
        TData first;
        QVERIFY(first.AddNote("a", "None", 0, ""));
        QVERIFY(first.AddNote("b", "None", 0, ""));
        QCOMPARE(ids(first), (std::vector<int>{1, 2}));

        // A header announcing three notes and no categories, followed by notes whose ids are not
        // in order.
        QVERIFY(writeAll(dir.file(), header(3, 0) + noteRecord(3, "x") + noteRecord(7, "y") +
                                         noteRecord(5, "z")));
        TData d;
        QCOMPARE(d.Load().status, TLoadResult::Status::Loaded);
        // LastId becomes the largest id loaded, 7, not the last one read, 5.
        QCOMPARE(d.LastId, 7);
        QVERIFY(d.AddNote("new", "Work", 0, "body"));
        QCOMPARE(d.Notes.back().Id, 8);
        // Removing note 8 does not hand its id out again; the next note gets 9.
        QCOMPARE(d.Notes.removeAll(TNote(8)), std::size_t(1));
        QVERIFY(d.AddNote("again", "Work", 0, ""));
        QCOMPARE(d.Notes.back().Id, 9);
    }

    void addNoteStoresWhatItIsGiven() {
        TData d;
        // An empty title and a CR LF body are kept as given, and a date is still filled in.
        QVERIFY(d.AddNote("", "Cat", 1, "line\r\n"));
        const TNote& n = d.Notes.back();
        QVERIFY(n.Title.empty());
        QCOMPARE(n.Category, std::string("Cat"));
        QCOMPARE(n.Closed, uint8_t(1));
        QCOMPARE(n.Body, std::string("line\r\n"));
        QVERIFY(!n.Date.empty());
    }

    void idsRunOut() {
        TData d;
        // One id is left before the int32 maximum.
        d.LastId = std::numeric_limits<int32_t>::max() - 1;
        QVERIFY(d.AddNote("last", "", 0, ""));
        QCOMPARE(d.Notes.back().Id, std::numeric_limits<int32_t>::max());
        // Once the maximum is used, AddNote returns false, adds nothing, and LastId stays at the
        // maximum.
        QVERIFY(!d.AddNote("one too many", "", 0, ""));
        QCOMPARE(d.Notes.size(), std::size_t(1));
        QCOMPARE(d.LastId, std::numeric_limits<int32_t>::max());
    }

    void findNoteGivesTheFirstInListOrder() {
        TData d;
        // Ids 4 appear twice; the lookup must answer with the first of them in list order.
        d.Notes.push_back(TNote(4, "first", "", 0, ""));
        d.Notes.push_back(TNote(2, "other", "", 0, ""));
        d.Notes.push_back(TNote(4, "second", "", 0, ""));
        QCOMPARE(d.FindNote(4)->Title, std::string("first"));
        QCOMPARE(d.FindNote(5), nullptr);
        // The stored note itself, which callers may change in place.
        d.FindNote(2)->Title = "changed";
        QCOMPARE(d.Notes[1].Title, std::string("changed"));
        // Still the first after the list is reordered and after notes are added before a lookup.
        d.SortChoice = [] {
            return TData::SortTitle;
        };
        // Sorting by title keeps "first" ahead of "second", and the lookup still returns it.
        d.SortNotes();
        QCOMPARE(d.FindNote(4)->Title, std::string("first"));
        // A note pushed after earlier lookups is found without any explicit rebuild.
        d.Notes.push_back(TNote(6, "sixth", "", 0, ""));
        QCOMPARE(d.FindNote(6)->Title, std::string("sixth"));
    }

    // Lookups give the same answers whether the ids lie close together or far apart, and
    // when an added note's id lands far from the others.
    void findNoteWithIdsFarApart() {
        TData d;
        for (const int32_t id : {5, 6, 7})
            d.Notes.push_back(TNote(id, "near " + std::to_string(id), "", 0, ""));
        QCOMPARE(d.FindNote(6)->Title, std::string("near 6"));
        QCOMPARE(d.FindNote(9), nullptr);
        // Ids at both ends of the int32 range, and a second 7 after the first.
        d.Notes.push_back(TNote(std::numeric_limits<int32_t>::min(), "lowest", "", 0, ""));
        d.Notes.push_back(TNote(std::numeric_limits<int32_t>::max(), "highest", "", 0, ""));
        d.Notes.push_back(TNote(7, "second seven", "", 0, ""));
        QCOMPARE(d.FindNote(std::numeric_limits<int32_t>::min())->Title, std::string("lowest"));
        QCOMPARE(d.FindNote(std::numeric_limits<int32_t>::max())->Title, std::string("highest"));
        QCOMPARE(d.FindNote(7)->Title, std::string("near 7"));
        // removeAll removes every note equal to TNote(7), that is, both 7s.
        QCOMPARE(d.Notes.removeAll(TNote(7)), std::size_t(2));
        QCOMPARE(d.FindNote(7), nullptr);
        QCOMPARE(d.FindNote(5)->Title, std::string("near 5"));
        d.Notes.invalidateIndex(); // built again, now from ids far apart
        QCOMPARE(d.FindNote(std::numeric_limits<int32_t>::max())->Title, std::string("highest"));
        QCOMPARE(d.FindNote(6)->Title, std::string("near 6"));
        QCOMPARE(d.FindNote(0), nullptr);
    }

    // Notes handed out by a lookup stay where they are, with their texts, while notes over
    // several thousand are added, removed (their room taken again by later notes) and sorted.
    void notesKeepTheirPlaceWhileTheListChanges() {
        TData d;
        const auto title = [](int id) {
            return "note " + std::to_string(id) + std::string(std::size_t(id % 40), 'x');
        };
        // Titles vary in length with id % 40, so neighbouring notes hold texts of different sizes.
        for (int id = 1; id <= 2500; ++id)
            d.Notes.push_back(TNote(id, title(id), "Work", uint8_t(id % 2), "body"));
        // Ids at both ends of the list and on either side of 1024 and 2048.
        const std::vector<int> kept{1, 1024, 1025, 2048, 2500};
        std::vector<TNote*> held;
        for (const int id : kept)
            held.push_back(d.FindNote(id));
        for (const int id : {2, 1500, 2049, 2499})
            QCOMPARE(d.Notes.removeAll(TNote(id)), std::size_t(1));
        for (int id = 2501; id <= 3100; ++id)
            d.Notes.push_back(TNote(id, title(id), "Home", 0, std::string(100, 'b')));
        d.SortChoice = [] {
            return TData::SortTitle;
        };
        d.SortNotes();
        // 2500 - 4 + 600 gives 3096.
        QCOMPARE(d.Notes.size(), std::size_t(3096));
        for (std::size_t i = 0; i < kept.size(); ++i) {
            // The pointers handed out before the changes still give the same notes with their own
            // texts, so the sort rearranged the list without moving the notes.
            QCOMPARE(d.FindNote(kept[i]), held[i]);
            QCOMPARE(held[i]->Title, title(kept[i]));
            QCOMPARE(held[i]->Closed, uint8_t(kept[i] % 2));
        }
        for (const int id : {2, 1500, 2049, 2499})
            QCOMPARE(d.FindNote(id), nullptr);
        QCOMPARE(d.FindNote(2501)->Title, title(2501));
        QCOMPARE(d.FindNote(3100)->Body, std::string(100, 'b'));
        QVERIFY(std::is_sorted(d.Notes.begin(), d.Notes.end(),
                               [](const TNote& a, const TNote& b) { return a.Title < b.Title; }));
        // After clear, the list is usable again and lookups find new notes.
        d.Notes.clear();
        QVERIFY(d.Notes.empty());
        d.Notes.push_back(TNote(7, "after", "", 0, ""));
        QCOMPARE(d.FindNote(7)->Title, std::string("after"));
    }

    void categories() {
        TData d;
        d.AddCategory(TCategory("Work"));
        // An exact duplicate is not added, but "work" differs by case and is; the result keeps the
        // order added.
        d.AddCategory(TCategory("Work"));
        d.AddCategory(TCategory("work"));
        d.AddCategory(TCategory("Home"));
        QCOMPARE(d.Categories.size(), std::size_t(3));
        QCOMPARE(d.Categories[1].Name, std::string("work"));

        // Pushed straight into the list, bypassing AddCategory's duplicate check.
        d.Categories.push_back(TCategory("Work")); // a file can hold a name twice
        QVERIFY(d.AddNote("t", "Work", 0, ""));
        // Both entries named "Work" go, and notes keep their category text.
        d.DeleteCategory(TCategory("Work"));
        QCOMPARE(d.Categories.size(), std::size_t(2));
        QCOMPARE(d.Categories[0].Name, std::string("work"));
        QCOMPARE(d.Categories[1].Name, std::string("Home"));
        QCOMPARE(d.Notes.back().Category, std::string("Work"));
        // Deleting a name that is absent changes nothing.
        d.DeleteCategory(TCategory("Absent"));
        QCOMPARE(d.Categories.size(), std::size_t(2));
    }

    // Each row: the sort key, then (id, title, category) of the notes in list order, and the ids
    // in the order expected after the sort.
    void sortNotes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QList<QByteArray>>("titles");
        QTest::addColumn<QList<QByteArray>>("categories");
        QTest::addColumn<std::vector<int>>("idsIn");
        QTest::addColumn<std::vector<int>>("expected");
        // Byte order puts 'Z' (0x5A) before 'a' (0x61), so "Zebra" comes first.
        QTest::newRow("upper case before lower case")
            << TData::SortTitle << QList{b("apple"), b("Zebra"), b("banana")}
            << QList{b(""), b(""), b("")} << std::vector<int>{1, 2, 3} << std::vector<int>{2, 1, 3};
        // A prefix sorts before longer texts, so "" < "ab" < "abc" < "abcd" gives ids 4, 2, 1, 3.
        QTest::newRow("prefix first")
            << TData::SortTitle << QList{b("abc"), b("ab"), b("abcd"), b("")}
            << QList{b(""), b(""), b(""), b("")} << std::vector<int>{1, 2, 3, 4}
            << std::vector<int>{4, 2, 1, 3};
        // Compared as unsigned bytes, 0x7a < 0x7f < 0xe9, giving ids 2, 3, 1.
        QTest::newRow("bytes are unsigned")
            << TData::SortTitle << QList{b("\xe9t\xe9"), b("zoo"), b("\x7f")}
            << QList{b(""), b(""), b("")} << std::vector<int>{1, 2, 3} << std::vector<int>{2, 3, 1};
        // The three "same" titles keep their list order 9, 3, 5 after "a".
        QTest::newRow("equal titles keep their order")
            << TData::SortTitle << QList{b("same"), b("a"), b("same"), b("same")}
            << QList{b(""), b(""), b(""), b("")} << std::vector<int>{9, 1, 3, 5}
            << std::vector<int>{1, 9, 3, 5};
        // Home sorts before Work, and within each the list order holds: 2, 4, then 1, 3.
        QTest::newRow("category, titles already in order")
            << TData::SortCategory << QList{b("a"), b("b"), b("c"), b("d")}
            << QList{b("Work"), b("Home"), b("Work"), b("Home")} << std::vector<int>{1, 2, 3, 4}
            << std::vector<int>{2, 4, 1, 3};
        QTest::newRow("date is by signed id, not by date text")
            << TData::SortDate << QList{b(""), b(""), b(""), b("")}
            << QList{b(""), b(""), b(""), b("")}
            << std::vector<int>{3, -5, 1, std::numeric_limits<int32_t>::min()}
            << std::vector<int>{std::numeric_limits<int32_t>::min(), -5, 1, 3};
        // Key -1 leaves SortChoice unset, and the sort falls back to id order.
        QTest::newRow("no choice installed: date")
            << -1 << QList{b("b"), b("a")} << QList{b(""), b("")} << std::vector<int>{2, 1}
            << std::vector<int>{1, 2};
    }
    void sortNotes() {
        QFETCH(int, key);
        QFETCH(QList<QByteArray>, titles);
        QFETCH(QList<QByteArray>, categories);
        QFETCH(std::vector<int>, idsIn);
        QFETCH(std::vector<int>, expected);
        TData d;
        for (qsizetype i = 0; i < titles.size(); ++i) {
            TNote n(idsIn[i], titles[i].toStdString(), categories[i].toStdString(), 0, "");
            n.Date = "9/9/1999"; // later than every other date: the Date order must not read it
            d.Notes.push_back(n);
        }
        int asked = 0;
        // Only a key of 0 or more installs a choice, which counts how often it is asked.
        if (key >= 0)
            d.SortChoice = [&] {
                ++asked;
                return key;
            };
        d.SortNotes();
        QCOMPARE(ids(d), expected);
        // Sorting an already sorted list gives the same order again.
        d.SortNotes();
        QCOMPARE(ids(d), expected);
        QVERIFY(key < 0 || asked > 0);
    }

    // Each kind of text, for titles and categories alike, sorted by every key in turn; the order
    // must be exactly std::stable_sort's on the same keys (std::string's order is unsigned byte
    // order, a prefix first). Enough notes that long runs of equal key bytes occur.
    void sortMatchesStableSort_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("random bytes and lengths") << 0;
        QTest::newRow("long shared prefixes") << 1;
        QTest::newRow("few distinct texts, many equal") << 2;
        QTest::newRow("bytes above 0x7F") << 3;
        QTest::newRow("empty texts, prefixes and zero bytes") << 4;
    }
    void sortMatchesStableSort() {
        QFETCH(int, kind);
        // Seeded by kind, so each row sorts the same notes on every run.
        std::mt19937 rng(uint32_t(kind) + 1);
        const auto pick = [&](std::size_t n) {
            return std::size_t(rng() % n);
        };
        const auto text = [&]() -> std::string {
            static const std::string few[] = {"",
                                              "a",
                                              "ab",
                                              "abcdefgh",
                                              "abcdefghi",
                                              std::string("abcdefgh\0", 9),
                                              std::string(1, '\0'),
                                              "abcdefghabcdefgh"};
            std::string t;
            switch (kind) {
            case 0:
                // Up to 39 bytes, each from 1 to 255, so no zero bytes occur.
                for (std::size_t i = pick(40); i > 0; --i)
                    t += char(1 + pick(255));
                return t;
            case 1:
                // Runs of 37 or 100 'x' followed by up to 19 letters a or b: long shared prefixes.
                t.assign(pick(4) == 0 ? 37 : 100, 'x');
                for (std::size_t i = pick(20); i > 0; --i)
                    t += "ab"[pick(2)];
                return t;
            case 2:
                // Only lengths 8, 16 and 24, so three distinct texts.
                return std::string(8 + pick(3) * 8, 'q');
            case 3:
                for (std::size_t i = pick(12); i > 0; --i)
                    t += "\x41\x7f\x80\xe9\xff"[pick(5)];
                return t;
            default:
                return few[pick(std::size(few))];
            }
        };
        TData d;
        for (int i = 0; i < 5000; ++i) {
            // Mostly ids from -2000 to 1999, one in 50 within 2 of the int32 minimum; with 5000
            // notes many ids repeat.
            const int32_t id = pick(50) == 0
                                   ? std::numeric_limits<int32_t>::min() + int32_t(pick(3))
                                   : int32_t(pick(4000)) - 2000;
            d.Notes.push_back(TNote(id, text(), text(), 0, ""));
        }
        int key = TData::SortTitle;
        d.SortChoice = [&] {
            return key;
        };
        // Each key sorts the result of the one before, so ties show the earlier order, which
        // std::stable_sort keeps the same way.
        for (const int k : {TData::SortTitle, TData::SortCategory, TData::SortDate,
                            TData::SortTitle, TData::SortDate, TData::SortCategory}) {
            std::vector<const TNote*> expected;
            // Holding pointers in the current list order compares note identity, not just equal
            // keys.
            for (const TNote& n : d.Notes)
                expected.push_back(&n);
            std::stable_sort(expected.begin(), expected.end(), [k](const TNote* a, const TNote* b) {
                return k == TData::SortTitle      ? a->Title < b->Title
                       : k == TData::SortCategory ? a->Category < b->Category
                                                  : a->Id < b->Id;
            });
            key = k;
            d.SortNotes();
            std::vector<const TNote*> sorted;
            for (const TNote& n : d.Notes)
                sorted.push_back(&n);
            QVERIFY2(sorted == expected, qPrintable(QStringLiteral("by key %1").arg(k)));
        }
    }

    void titleThenCategoryListsTitlesInOrderWithinEachCategory() {
        TData d;
        int choice = TData::SortTitle;
        d.SortChoice = [&] {
            return choice;
        };
        const std::pair<const char*, const char*> notes[] = {
            {"d", "Work"}, {"a", "Home"}, {"c", "Home"}, {"b", "Work"}};
        for (const auto& [title, category] : notes)
            QVERIFY(d.AddNote(title, category, 0, ""));
        d.SortNotes();
        choice = TData::SortCategory;
        d.SortNotes();
        // Within each category the earlier title order stays: Home gives 2 (a), 3 (c), Work gives
        // 4 (b), 1 (d).
        QCOMPARE(ids(d), (std::vector<int>{2, 3, 4, 1}));

        // A note added now stays last until the next sort.
        QVERIFY(d.AddNote("0", "Alpha", 0, ""));
        QCOMPARE(d.Notes.back().Id, 5);
        d.SortNotes();
        QCOMPARE(d.Notes.front().Id, 5);
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "tst_store.moc"
