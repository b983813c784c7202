// Two versions of the notes merged note by note over what the file held before, as when a sync
// tool brings another machine's file: who wins, what is kept twice, and that the result is the
// same whichever version is this machine's.

#include "storetest.h"
#include "store/stream.h"

#include <QTest>

#include <limits>

namespace {

// "1=A 2=B@Home 3=C!": notes by id and title ("_" for a space), in category Work unless another
// follows the @.
void addNotes(TData& d, const QString& described) {
    // Items are split on spaces, with empty ones skipped, so the order of the string is the order
    // in which the notes are pushed into Notes.
    for (const QString& item : described.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // An underscore stands for a space, so "2=X_(conflict)" gives the title "X (conflict)":
        // the same title the merge gives a conflicting note.
        QString title = item.mid(eq + 1).replace(QLatin1Char('_'), QLatin1Char(' '));
        // A "!" after the title: a note written at another time than the others.
        const bool later = title.endsWith(QLatin1Char('!'));
        if (later)
            title.chop(1);
        QString category = QStringLiteral("Work");
        // Everything after the first "@" is the category, and the title is cut back to what
        // precedes it.
        if (const qsizetype at = title.indexOf(QLatin1Char('@')); at >= 0) {
            category = title.mid(at + 1);
            title.truncate(at);
        }
        // The id is the integer before the "=", so "7=A" gives note 7.
        TNote note(item.left(eq).toInt(), title.toStdString(), category.toStdString(), 0,
                   "a body");
        // Only these two dates occur. The rows show why the date matters: a note under a base id
        // with a new title and the same date is a conflict ("1=X" in a copy), while one with the
        // other date is a note of its own and is renumbered ("2=X!").
        note.Date = later ? "3/4/2000 11:00:00" : "1/2/2000 10:00:00";
        d.Notes.push_back(std::move(note));
    }
}

// Categories are comma separated and kept in the given order.
void addCategories(TData& d, const QString& described) {
    for (const QString& name : described.split(QLatin1Char(','), Qt::SkipEmptyParts))
        d.Categories.emplace_back(name.toStdString());
}

// Writes notes back as "id=title@category", leaving out "@Work" and any date. So "4=B!" comes back
// as "4=B", and a conflict keeps its space: "3=Y (conflict)".
QString notesOf(const TData& d) {
    QStringList out;
    for (const TNote& n : d.Notes)
        out << QStringLiteral("%1=%2%3")
                   .arg(n.Id)
                   .arg(QString::fromStdString(n.Title))
                   .arg(n.Category == "Work" ? QString()
                                             : QStringLiteral("@") + QString::fromStdString(n.Category));
    return out.join(QLatin1Char(' '));
}

// Category names in Categories order, joined by commas, for comparing with the mergedCats column.
QString categoriesOf(const TData& d) {
    QStringList out;
    for (const TCategory& c : d.Categories)
        out << QString::fromStdString(c.Name);
    return out.join(QLatin1Char(','));
}

// The records as WriteRecords serializes them, so two merges can be compared byte for byte,
// including order and ids.
QByteArray bytesOf(const TData& d) {
    TWriter out;
    d.WriteRecords(out);
    return QByteArray::fromStdString(out.bytes());
}

// The three inputs of one merge: what the file held before (base), this machine's notes (ours) and
// the other version (theirs).
struct Versions {
    TMergeBase base;
    TData ours;
    TData theirs;
};

// The parameter order pairs each version with its categories, unlike the column order of
// merge_data. The caller must pass the columns in this order.
void build(Versions& v, const QString& baseNotes, const QString& baseCats, const QString& ours,
           const QString& ourCats, const QString& theirs, const QString& theirCats) {
    TData base;
    addNotes(base, baseNotes);
    addCategories(base, baseCats);
    // The base is built as a full TData and then handed to TMergeBase through Take. Ours and
    // theirs are filled directly.
    v.base.Take(base);
    addNotes(v.ours, ours);
    addCategories(v.ours, ourCats);
    addNotes(v.theirs, theirs);
    addCategories(v.theirs, theirCats);
}

} // namespace

// Table-driven merges: each row gives three versions in addNotes and addCategories form, the
// expected merged notes and categories, and the report counts.
class TestMerge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void merge_data() {
        QTest::addColumn<bool>("copy"); // the other version is a kept copy, not the data file
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("ours");
        QTest::addColumn<QString>("theirs");
        QTest::addColumn<QString>("baseCats");
        QTest::addColumn<QString>("ourCats");
        QTest::addColumn<QString>("theirCats");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("mergedCats");
        QTest::addColumn<QString>("report"); // taken, removed, conflicts, renumbered

        // Most rows only need the single category Work in every version.
        const QString w = QStringLiteral("Work");
        // Base "1=A". Ours adds 2 and theirs adds 3, so all three are kept. Taken is 1, for 3=C
        // brought in from theirs.
        QTest::newRow("added on both sides")
            << false << "1=A" << "1=A 2=B" << "1=A 3=C" << w << w << w << "1=A 2=B 3=C" << w
            << "1 0 0 0";
        QTest::newRow("edited there") << false << "1=A 2=B" << "1=A 2=B 3=N" << "1=A2 2=B" << w
                                      << w << w << "1=A2 2=B 3=N" << w << "1 0 0 0";
        QTest::newRow("edited the same way on both sides")
            << false << "1=A" << "1=X" << "1=X" << w << w << w << "1=X" << w << "0 0 0 0";
        // Theirs dropped 2 and ours left it as in the base, so it goes and removed is 1. In the
        // next row ours edited it, and the edit keeps it.
        QTest::newRow("deleted there, unchanged here")
            << false << "1=A 2=B" << "1=A 2=B 3=N" << "1=A" << w << w << w << "1=A 3=N" << w
            << "0 1 0 0";
        QTest::newRow("deleted there, edited here")
            << false << "1=A 2=B" << "1=A 2=B2" << "1=A" << w << w << w << "1=A 2=B2" << w
            << "0 0 0 0";
        QTest::newRow("deleted on both sides")
            << false << "1=A 2=B" << "1=A" << "1=A" << w << w << w << "1=A" << w << "0 0 0 0";
        // Both sides changed note 1. Theirs keeps id 1 ("X"), and ours' "Y" moves to the next free
        // id, 3, with " (conflict)" added. Taken 1, conflicts 1.
        QTest::newRow("edited differently on both sides")
            << false << "1=A 2=B" << "1=Y 2=B" << "1=X 2=B" << w << w << w
            << "1=X 2=B 3=Y (conflict)" << w << "1 0 1 0";
        // Both sides added an id 2. Theirs keeps 2, and ours' 2=C is renumbered to 3. Renumbered
        // is 1.
        QTest::newRow("the same id taken on both sides")
            << false << "1=A" << "1=A 2=C" << "1=A 2=B" << w << w << w << "1=A 2=B 3=C" << w
            << "1 0 0 1";
        // A second note with id 1 within ours is given the next free id, 2.
        QTest::newRow("an id repeated in one version")
            << false << "1=A" << "1=A 1=D" << "1=A" << w << w << w << "1=A 2=D" << w
            << "0 0 0 1";
        // Home is gone from theirs and unchanged in ours, so it is dropped. Garden (ours) and
        // Music (theirs) are both added, ours first.
        QTest::newRow("categories added on each side, one deleted")
            << false << "1=A" << "1=A" << "1=A" << "Work,Home" << "Work,Home,Garden"
            << "Work,Music" << "1=A" << "Work,Garden,Music" << "0 0 0 0";
        // Ours deleted Home, but theirs brings a note in Home, so the category stays.
        QTest::newRow("a category in use is never lost")
            << false << "1=A" << "1=A" << "1=A 2=B@Home" << "Work,Home" << "Work" << "Work,Home"
            << "1=A 2=B@Home" << "Work,Home" << "1 0 0 0";

        // A copy kept aside in a conflict: a version of unknown descent.
        QTest::newRow("copy: a note it lacks stays")
            << true << "1=A 2=B" << "1=A 2=B" << "1=A" << w << w << w << "1=A 2=B" << w
            << "0 0 0 0";
        // A copy holding note 1 exactly as the base did does not override ours' edit to A2.
        QTest::newRow("copy: its note as the base held it yields to the note here")
            << true << "1=A" << "1=A2" << "1=A" << w << w << w << "1=A2" << w << "0 0 0 0";
        QTest::newRow("copy: a note it holds otherwise is kept as a conflict")
            << true << "1=A" << "1=A" << "1=X" << w << w << w << "1=A 2=X (conflict)" << w
            << "1 0 1 0";
        QTest::newRow("copy: a note of its own under an id taken here")
            << true << "1=A 2=B" << "1=A 2=B" << "1=A 2=X!" << w << w << w << "1=A 2=B 3=X" << w
            << "1 0 0 1";
        QTest::newRow("a note written there under an id whose note was edited here")
            << false << "1=A 2=B" << "1=A 2=B2" << "1=A 2=X!" << w << w << w << "1=A 2=B2 3=X"
            << w << "1 0 0 1";
        // The copy's 1=B! has the title and date of ours' 4=B!, so it is recognised as already
        // merged and nothing is added.
        QTest::newRow("copy: a note here under another id, merged before")
            << true << "1=A 4=B!" << "1=A 4=B!" << "1=B!" << w << w << w << "1=A 4=B" << w
            << "0 0 0 0";
        QTest::newRow("copy: a conflict merged before")
            << true << "1=A 2=X_(conflict)" << "1=A 2=X_(conflict)" << "1=X" << w << w << w
            << "1=A 2=X (conflict)" << w << "0 0 0 0";
        QTest::newRow("copy: a note deleted here since the base stays deleted")
            << true << "1=A 2=B" << "1=A" << "1=A 2=B" << w << w << w << "1=A" << w << "0 0 0 0";
        // The copy's 4=F is free and keeps its id, while 2=D and 3=E clash with ours and become 5
        // and 6. Taken 3, renumbered 2.
        QTest::newRow("copy: notes it added under ids taken here")
            << true << "1=A" << "1=A 2=B 3=C" << "1=A 2=D 3=E 4=F" << w << w << w
            << "1=A 2=B 3=C 4=F 5=D 6=E" << w << "3 0 0 2";
        QTest::newRow("copy: a category deleted here since the base stays deleted")
            << true << "1=A" << "1=A" << "1=A" << "Work,Home" << "Work,Garden" << "Work,Home,Music"
            << "1=A" << "Work,Garden,Music" << "0 0 0 0";
    }

    // Fetches the row, merges theirs into ours in place, and checks the merged notes, the
    // categories and the four report counts.
    void merge() {
        QFETCH(bool, copy);
        QFETCH(QString, base);
        QFETCH(QString, ours);
        QFETCH(QString, theirs);
        QFETCH(QString, baseCats);
        QFETCH(QString, ourCats);
        QFETCH(QString, theirCats);
        const TMergeKind kind = copy ? TMergeKind::Copy : TMergeKind::File;

        Versions v;
        build(v, base, baseCats, ours, ourCats, theirs, theirCats);
        TMergeReport report;
        // MergeNotes writes the result into v.ours and returns true when the merge could be done.
        QVERIFY(MergeNotes(v.ours, v.theirs, v.base, kind, report));
        QTEST(notesOf(v.ours), "merged");
        QTEST(categoriesOf(v.ours), "mergedCats");
        QTEST(QStringLiteral("%1 %2 %3 %4")
                  .arg(report.taken)
                  .arg(report.removed)
                  .arg(report.conflicts)
                  .arg(report.renumbered),
              "report");
        // The merge leaves theirs with no notes.
        QVERIFY(v.theirs.Notes.empty());

        // Two machines merging the same two versions write the same bytes.
        if (!copy) {
            // The same row with ours and theirs swapped, as the other machine would merge it. Only
            // file merges are checked this way. The report from this second merge is not checked.
            Versions other;
            build(other, base, baseCats, theirs, theirCats, ours, ourCats);
            QVERIFY(MergeNotes(other.ours, other.theirs, other.base, kind, report));
            // Byte equality means both machines end with the same notes, ids and order.
            QCOMPARE(bytesOf(other.ours), bytesOf(v.ours));
        }
    }

    // With no id left to give, nothing is merged and nothing changes.
    void noIdLeft() {
        // INT32_MAX is the highest id, so a conflict here has no next id to move to.
        const QString top = QString::number(std::numeric_limits<int32_t>::max());
        Versions v;
        // Both sides edited the same note under the top id, which would need a new id for the
        // conflict copy.
        build(v, top + "=A", "Work", top + "=X", "Work", top + "=Y", "Work");
        TMergeReport report;
        // The merge reports failure and leaves ours exactly as it was, "X" under the top id.
        QVERIFY(!MergeNotes(v.ours, v.theirs, v.base, TMergeKind::File, report));
        QCOMPARE(notesOf(v.ours), top + "=X");
    }

    // Only a whole version is merged: a copy that ends early, holds an impossible record or
    // has bytes after its last one is not read.
    void readWhole_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        // Two complete note records after a header for two notes and the counted "Work", the only
        // row that must read.
        const QByteArray file = header(2, 1) + counted("Work") + noteRecord(1, "A") +
                                noteRecord(2, "B");
        QTest::newRow("whole") << file << true;
        QTest::newRow("ends inside a note") << file.left(file.size() - 3) << false;
        QTest::newRow("ends after the header") << header(2, 1) << false;
        QTest::newRow("bytes after the last note") << file + "xyz" << false;
        // A header for one note followed by a record whose text count is zero.
        QTest::newRow("a text counted as 0")
            << header(1, 0) + i32(1) + QByteArray("\0\0", 2) << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    // Writes the bytes under a conflict-copy name in a scratch folder and reads them by that
    // relative name. A problem text must be set exactly when ReadWhole fails.
    void readWhole() {
        QFETCH(QByteArray, bytes);
        ScratchDir dir;
        const QString name = QStringLiteral("Quillbox.sync-conflict-20260101-101010-ABCDEFG.dat");
        // The result of writeAll is not checked here.
        writeAll(dir.file(name), bytes);
        TData copy;
        std::string problem;
        QFETCH(bool, whole);
        QCOMPARE(copy.ReadWhole(name.toStdString(), problem), whole);
        QCOMPARE(problem.empty(), whole);
    }

    // Names from several sync tools' conflict copies and the store's own ".changed" copies count
    // as kept copies. The data file itself, its ".saving" and ".damaged" files, a sync tool's file
    // in progress and another file's conflict do not.
    void keptCopyNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("kept");
        QTest::newRow("Syncthing") << "Quillbox.sync-conflict-20261213-061502-7QX3XYZ.dat" << true;
        QTest::newRow("Nextcloud") << "Quillbox (conflicted copy 2026-12-13 061502).dat" << true;
        QTest::newRow("Dropbox") << "Quillbox (laptop's conflicted copy 2026-12-13).dat" << true;
        QTest::newRow("Dropbox, second") << "Quillbox (laptop's conflicted copy 2026-12-13 (1)).dat"
                                         << true;
        QTest::newRow("ownCloud") << "Quillbox_conflict-20261213-061502.dat" << true;
        QTest::newRow("Quillbox's own") << "Quillbox.dat.changed" << true;
        QTest::newRow("Quillbox's own, later") << "Quillbox.dat.changed-12" << true;
        QTest::newRow("the data file") << "Quillbox.dat" << false;
        QTest::newRow("a save in progress") << "Quillbox.dat.saving" << false;
        QTest::newRow("the damaged original") << "Quillbox.dat.damaged" << false;
        QTest::newRow("a sync tool's file in progress") << ".syncthing.Quillbox.dat.tmp" << false;
        QTest::newRow("another file's conflict") << "Notes.sync-conflict-20261213-061502-7QX3XYZ.dat"
                                                 << false;
    }

    void keptCopyNames() {
        QFETCH(QString, name);
        // IsKeptCopyName is judged on the file name alone, with no file present.
        QTEST(IsKeptCopyName(name.toStdString()), "kept");
    }
};

// A Qt test entry point without a GUI application.
QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
