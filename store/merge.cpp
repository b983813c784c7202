/*
 * Merges two sets of notes three ways against a base, reads a whole store file, and keeps the
 * state that shows whether the file changed since it was read. The base (TMergeBase) holds a hash
 * per note id and a sorted list of category names. MergeNotes walks both sides' notes in id order
 * next to the base. It keeps each side's one-sided change, and keeps both copies of a note changed
 * on both sides. The losing copies get new ids after every id already known, and renumbered copies
 * already present are dropped. It then rebuilds the category list. TData::MergeFile runs this in
 * file mode and makes the other side's hashes the new base; ReadWhole fills a TData from one file
 * and records its identity for FileChanged.
 */
#include "store/merge.h"

#include "store/data.h"
#include "store/stream.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <unistd.h>

namespace {

// Folds v into h: xor, multiply by a fixed odd constant, then xor the high half into the low half,
// so that chained calls depend on the order of the values.
uint64_t mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 0xff51afd7ed558ccdULL;
    return h ^ (h >> 32);
}

uint64_t textHash(const TText& text) {
    return std::hash<std::string_view>()(std::string_view(text));
}

// The order in which the contents of two notes are told apart: fields first, the id last.
int compareNotes(const TNote& a, const TNote& b) {
    // Reduces compare() to -1, 0 or 1 so each step can return its sign directly.
    const auto three = [](const TText& x, const TText& y) {
        const int c = x.compare(y);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    };
    if (int c = three(a.Title, b.Title))
        return c;
    if (int c = three(a.Category, b.Category))
        return c;
    if (int c = three(a.Date, b.Date))
        return c;
    // An open note (Closed false) orders before a closed one.
    if (a.Closed != b.Closed)
        return a.Closed < b.Closed ? -1 : 1;
    if (int c = three(a.Body, b.Body))
        return c;
    // The id comes last, so notes with equal fields still get one fixed order.
    return a.Id < b.Id ? -1 : a.Id > b.Id ? 1 : 0;
}

// Confirms a hash match field by field, since two different notes can share a hash; the id is not
// compared.
bool sameFields(const TNote& a, const TNote& b) {
    return a.Closed == b.Closed && a.Title == b.Title && a.Category == b.Category &&
           a.Date == b.Date && a.Body == b.Body;
}

// A note's fields but its id as one number.
uint64_t fieldsHash(const TNote& note) {
    // The order of the mixes matters: the same texts in other fields give another value.
    uint64_t h = mix(0x51ed27a5u, note.Closed);
    h = mix(h, textHash(note.Title));
    h = mix(h, textHash(note.Category));
    h = mix(h, textHash(note.Date));
    return mix(h, textHash(note.Body));
}

// NoteHash is withId(fieldsHash(note), note.Id); keeping both values lets a note that is given a
// new id still be matched by its fields alone.
uint64_t withId(uint64_t fields, int32_t id) {
    return mix(fields, uint32_t(id));
}

// note points into the side's note list, so that list must not change while entries are in use;
// hash includes the id, fields does not.
struct Entry {
    int32_t id;
    uint64_t fields;
    uint64_t hash;
    TNote* note;
};

// One side's notes by id, the first of a repeated id in front; the later ones of a repeated id
// go to `repeated`.
std::vector<Entry> byId(TNoteList& notes, std::vector<TNote*>& repeated) {
    std::vector<Entry> entries;
    entries.reserve(notes.size());
    for (TNote& note : notes) {
        const uint64_t fields = fieldsHash(note);
        entries.push_back({note.Id, fields, withId(fields, note.Id), &note});
    }
    const auto byIdOnly = [](const Entry& a, const Entry& b) {
        return a.id < b.id;
    };
    // Sorting is skipped when the list is already in id order; the sort is stable, so for a
    // repeated id the note earlier in the list stays in front.
    if (!std::is_sorted(entries.begin(), entries.end(), byIdOnly))
        std::stable_sort(entries.begin(), entries.end(), byIdOnly);
    std::size_t kept = 0;
    // Compacts in place: ids 1,2,2,3 leave entries 1,2,3, and the second note with id 2 goes to
    // repeated.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (kept > 0 && entries[kept - 1].id == entries[i].id)
            repeated.push_back(entries[i].note);
        else
            entries[kept++] = entries[i];
    }
    entries.resize(kept);
    return entries;
}

// The title with the conflict mark, cut where it must be to stay within a text's room, at a
// character's start.
void markConflict(TText& title) {
    const std::size_t suffix = std::strlen(ConflictSuffix);
    // room keeps space for the suffix, so the marked title fits MaxTextBytes.
    const std::size_t room = TWriter::MaxTextBytes - suffix;
    if (title.size() > room) {
        std::size_t cut = room;
        // Steps back over UTF-8 continuation bytes (10xxxxxx); title[cut] is in range because the
        // title is longer than room.
        while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80)
            --cut;
        title.resize(cut);
    }
    title += ConflictSuffix;
}

std::vector<TText> names(const std::vector<TCategory>& categories) {
    std::vector<TText> list;
    list.reserve(categories.size());
    for (const TCategory& c : categories)
        list.push_back(c.Name);
    return list;
}

// The list must be sorted, since this is a binary search.
bool contains(const std::vector<TText>& sorted, const TText& name) {
    return std::binary_search(sorted.begin(), sorted.end(), name);
}

std::vector<TText> sortedCopy(std::vector<TText> list) {
    std::sort(list.begin(), list.end());
    return list;
}

// The categories both keep, those one side added, and every one a merged note uses that
// either side or the base listed. In the order of whichever side's list comes first byte by
// byte, then the other's, then the rest in byte order: the same whichever side is the store.
std::vector<TCategory> mergeCategories(const std::vector<TCategory>& ours,
                                       const std::vector<TCategory>& theirs,
                                       const TMergeBase& base, TMergeKind kind,
                                       const std::vector<TText>& used) {
    // o and t keep each side's order for the output; os and ts are sorted copies for lookups.
    const std::vector<TText> o = names(ours), t = names(theirs);
    const std::vector<TText> os = sortedCopy(o), ts = sortedCopy(t);
    // A name on both sides is kept. A name on one side only is kept if the base lacks it, meaning
    // that side added it. Otherwise the other side removed it, except that ours is always kept in
    // Copy mode.
    const auto keep = [&](const TText& name) {
        const bool inO = contains(os, name), inT = contains(ts, name);
        if (inO && inT)
            return true;
        if (inO)
            return kind == TMergeKind::Copy || !base.HasCategory(name);
        return inT && !base.HasCategory(name);
    };
    std::vector<TText> result;
    std::vector<TText> seen;
    // seen stays sorted to find duplicates; result keeps the order of first addition.
    const auto add = [&](const TText& name) {
        const auto at = std::lower_bound(seen.begin(), seen.end(), name);
        if (at != seen.end() && *at == name)
            return;
        seen.insert(at, name);
        result.push_back(name);
    };
    // Comparing the two lists as a whole makes the order independent of which side is data: ours
    // {"b"} and theirs {"a","c"} puts theirs first.
    const bool oFirst = o <= t;
    for (const std::vector<TText>* list : {oFirst ? &o : &t, oFirst ? &t : &o})
        for (const TText& name : *list)
            if (keep(name))
                add(name);
    // A category that a merged note uses comes back even if keep dropped it, but only if some side
    // or the base listed it; it is added after the others, in byte order.
    std::vector<TText> missing;
    for (const TText& name : used)
        if (!contains(seen, name) &&
            (contains(os, name) || contains(ts, name) || base.HasCategory(name)))
            missing.push_back(name);
    std::sort(missing.begin(), missing.end());
    for (const TText& name : missing)
        add(name);
    std::vector<TCategory> categories;
    categories.reserve(result.size());
    for (TText& name : result)
        categories.emplace_back(std::move(name));
    return categories;
}

} // namespace

uint64_t NoteHash(const TNote& note) {
    return withId(fieldsHash(note), note.Id);
}

// Stores id and full hash per note, stably sorted by id, with only the first note of a repeated id
// kept, as byId does.
void TMergeBase::Take(const TData& data) {
    m_notes.clear();
    m_notes.reserve(data.Notes.size());
    for (const TNote& note : data.Notes)
        m_notes.emplace_back(note.Id, NoteHash(note));
    const auto byId = [](const auto& a, const auto& b) {
        return a.first < b.first;
    };
    if (!std::is_sorted(m_notes.begin(), m_notes.end(), byId))
        std::stable_sort(m_notes.begin(), m_notes.end(), byId);
    m_notes.erase(std::unique(m_notes.begin(), m_notes.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  m_notes.end());
    m_notes.shrink_to_fit();
    m_categories = sortedCopy(names(data.Categories));
}

// byId must already be sorted by id with unique ids, as Find and HighestId rely on it; MergeNotes
// passes entries that are.
void TMergeBase::Assign(std::vector<std::pair<int32_t, uint64_t>> byId,
                        const std::vector<TCategory>& categories) {
    m_notes = std::move(byId);
    m_categories = sortedCopy(names(categories));
}

void TMergeBase::Clear() {
    m_notes.clear();
    m_notes.shrink_to_fit();
    m_categories.clear();
}

// Returns a pointer into m_notes, or nullptr when the base has no such id; the pointer is valid
// until the base changes.
const uint64_t* TMergeBase::Find(int32_t id) const {
    const auto at = std::lower_bound(m_notes.begin(), m_notes.end(), id,
                                     [](const auto& entry, int32_t key) { return entry.first < key; });
    return at != m_notes.end() && at->first == id ? &at->second : nullptr;
}

bool TMergeBase::HasCategory(const TText& name) const {
    return contains(m_categories, name);
}

int32_t TMergeBase::HighestId() const {
    // The last entry holds the highest id because m_notes is sorted; an empty base gives 0.
    return m_notes.empty() ? 0 : m_notes.back().first;
}

// data is our side and receives the result; other is emptied. On false (new ids would pass the
// int32 range) data, other and report are left unchanged, though otherBase may already be set.
bool MergeNotes(TData& data, TData& other, const TMergeBase& base, TMergeKind kind,
                TMergeReport& report, TMergeBase* otherBase) {
    TMergeReport counted;
    std::vector<TNote*> repeatedOurs, repeatedTheirs;
    const std::vector<Entry> ours = byId(data.Notes, repeatedOurs);
    const std::vector<Entry> theirs = byId(other.Notes, repeatedTheirs);
    // Theirs is recorded before anything changes, since its notes are later moved out and
    // renumbered.
    if (otherBase) {
        std::vector<std::pair<int32_t, uint64_t>> hashes;
        hashes.reserve(theirs.size());
        for (const Entry& entry : theirs)
            hashes.emplace_back(entry.id, entry.hash);
        otherBase->Assign(std::move(hashes), other.Categories);
    }

    // Each note of the result, with whether it needs a new id and whether it is the second
    // version of a note changed on both sides.
    struct Out {
        TNote* note;
        uint64_t fields;
        bool renumber;
        bool conflict;
        bool taken = false; // counted as taken in
        // Set when a renumbered note turns out to be present already; such entries are removed
        // before ids are given.
        bool dropped = false;
    };
    std::vector<Out> out;
    out.reserve(std::max(ours.size(), theirs.size()) + 16);
    // Starting from the base's highest id means no new id reuses one the base knew.
    int32_t highest = std::max(base.HighestId(), 0);

    std::size_t i = 0, j = 0;
    while (i < ours.size() || j < theirs.size()) {
        const Entry* o = i < ours.size() ? &ours[i] : nullptr;
        const Entry* t = j < theirs.size() ? &theirs[j] : nullptr;
        // Merge join: when ids differ, only the smaller one is handled this round and only its
        // side advances.
        if (o && t && o->id != t->id) {
            if (o->id < t->id)
                t = nullptr;
            else
                o = nullptr;
        }
        if (o)
            ++i;
        if (t)
            ++j;
        const int32_t id = o ? o->id : t->id;
        highest = std::max(highest, id);
        const uint64_t* b = base.Find(id);
        if (o && t) {
            // Identical on both sides, so our copy is kept.
            if (o->hash == t->hash && sameFields(*o->note, *t->note)) {
                out.push_back({o->note, o->fields, false, false});
            } else if (b && *b == o->hash && kind == TMergeKind::File) {
                out.push_back({t->note, t->fields, false, false}); // changed there only
                ++counted.taken;
            } else if (b && *b == t->hash) {
                out.push_back({o->note, o->fields, false, false}); // changed here only
            } else {
                // Both changed it, or each side gave the id to a note of its own (told apart by
                // the date a note was written, which an edit keeps): both kept, the one whose
                // fields come first keeps the id.
                const bool oFirst = compareNotes(*o->note, *t->note) < 0;
                // A conflict mark applies only when the base knew the id and both copies share the
                // date. Otherwise the two are separate notes that happen to share an id, and one
                // is renumbered without a mark.
                const bool versions = b && o->note->Date == t->note->Date;
                const Entry* first = oFirst ? o : t;
                const Entry* second = oFirst ? t : o;
                out.push_back({first->note, first->fields, false, false});
                // The fifth value sets taken, so the count can be undone if this copy is later
                // dropped.
                out.push_back({second->note, second->fields, true, versions, true});
                ++(versions ? counted.conflicts : counted.renumbered);
                ++counted.taken;
            }
        } else if (o) {
            // In File mode a note that is missing there and still matches the base was deleted
            // there; in Copy mode it is kept.
            if (kind == TMergeKind::File && b && *b == o->hash)
                ++counted.removed; // deleted there, unchanged here
            else
                out.push_back({o->note, o->fields, false, false});
        } else {
            // Missing here yet matching the base means we deleted it; that holds in both modes and
            // is not counted.
            if (b && *b == t->hash)
                continue; // deleted here, unchanged there
            out.push_back({t->note, t->fields, false, false});
            ++counted.taken;
        }
    }

    // Later notes of a repeated id: each different one kept once, under a new id.
    std::vector<TNote*> repeated = std::move(repeatedOurs);
    repeated.insert(repeated.end(), repeatedTheirs.begin(), repeatedTheirs.end());
    // Sorting by contents puts notes with equal fields next to each other, since the id is
    // compared last, so unique removes every duplicate.
    std::sort(repeated.begin(), repeated.end(),
              [](const TNote* a, const TNote* b) { return compareNotes(*a, *b) < 0; });
    repeated.erase(std::unique(repeated.begin(), repeated.end(),
                               [](const TNote* a, const TNote* b) { return sameFields(*a, *b); }),
                   repeated.end());
    for (TNote* note : repeated) {
        // Their old ids count toward highest even though these notes are renumbered.
        highest = std::max(highest, note->Id);
        out.push_back({note, fieldsHash(*note), true, false});
    }

    // New ids follow every id either side or the base knows, given in the order of the notes'
    // contents.
    std::vector<Out*> renumbered;
    for (Out& entry : out)
        if (entry.renumber)
            renumbered.push_back(&entry);
    // Checked before anything changes: with highest at INT32_MAX - 1 and two notes to renumber,
    // the merge fails.
    if (int64_t(highest) + int64_t(renumbered.size()) > std::numeric_limits<int32_t>::max())
        return false;
    std::sort(renumbered.begin(), renumbered.end(), [](const Out* a, const Out* b) {
        if (const int c = compareNotes(*a->note, *b->note))
            return c < 0;
        return a->conflict < b->conflict;
    });
    // Repeated notes are counted here and uncounted if dropped below.
    counted.renumbered += int(repeated.size());

    // From here on the store changes.
    for (Out* entry : renumbered)
        if (entry->conflict)
            markConflict(entry->note->Title);
    // A note to be kept under a new id that is there already under another, as it is or as its
    // conflict (a version merged before, its id since changed), is there once: merging the same
    // versions again adds nothing.
    if (!renumbered.empty()) {
        // Each renumbered note is looked up under both its hash before the mark (entry->fields)
        // and after it.
        std::unordered_set<uint64_t> wanted;
        for (const Out* entry : renumbered) {
            wanted.insert(entry->fields);
            wanted.insert(fieldsHash(*entry->note));
        }
        // Only notes keeping their id whose field hash is wanted are candidates.
        std::unordered_multimap<uint64_t, const TNote*> there;
        for (const Out& entry : out)
            if (!entry.renumber && wanted.count(entry.fields))
                there.emplace(entry.fields, entry.note);
        TNote unmarked;
        for (Out* entry : renumbered) {
            const auto matches = [&](uint64_t fields, const TNote& note) {
                const auto [from, to] = there.equal_range(fields);
                return std::any_of(from, to, [&](const auto& kept) {
                    return sameFields(*kept.second, note);
                });
            };
            // entry->fields still holds the hash from before markConflict, so the marked hash is
            // computed again.
            const uint64_t marked = fieldsHash(*entry->note);
            bool dup = matches(marked, *entry->note);
            // A conflict copy also matches a kept note that equals it without the mark. Cutting
            // may have shortened the title, so both the old hash and the hash of the stripped
            // title are tried.
            if (!dup && entry->conflict) {
                unmarked = *entry->note;
                unmarked.Title.resize(unmarked.Title.size() - std::strlen(ConflictSuffix));
                dup = matches(entry->fields, unmarked) || matches(fieldsHash(unmarked), unmarked);
            }
            if (dup) {
                entry->dropped = true;
                // Undoes the counts made when this entry was added.
                --(entry->conflict ? counted.conflicts : counted.renumbered);
                counted.taken -= entry->taken ? 1 : 0;
                continue;
            }
            // A kept renumbered note joins the candidates, so a later one with the same fields is
            // dropped.
            there.emplace(marked, entry->note);
        }
        std::erase_if(renumbered, [](const Out* entry) { return entry->dropped; });
        std::erase_if(out, [](const Out& entry) { return entry.dropped; });
        // Erasing from out moves its elements, so the pointers are gathered again and sorted by
        // the now-marked contents.
        renumbered.clear();
        for (Out& entry : out)
            if (entry.renumber)
                renumbered.push_back(&entry);
        std::sort(renumbered.begin(), renumbered.end(), [](const Out* a, const Out* b) {
            if (const int c = compareNotes(*a->note, *b->note))
                return c < 0;
            return a->conflict < b->conflict;
        });
    }
    for (Out* entry : renumbered)
        entry->note->Id = ++highest;
    std::sort(out.begin(), out.end(),
              [](const Out& a, const Out& b) { return a.note->Id < b.note->Id; });

    // The distinct categories of the merged notes; pointers are sorted so no name is copied before
    // its duplicates are removed.
    std::vector<TText> used;
    {
        std::vector<const TText*> seen;
        for (const Out& entry : out)
            seen.push_back(&entry.note->Category);
        std::sort(seen.begin(), seen.end(),
                  [](const TText* a, const TText* b) { return *a < *b; });
        for (const TText* name : seen)
            if (used.empty() || used.back() != *name)
                used.push_back(*name);
    }
    // Worked out before any list changes, while both sides' category lists are still intact.
    std::vector<TCategory> categories =
        mergeCategories(data.Categories, other.Categories, base, kind, used);

    TNoteList merged;
    // Notes move out of both sides' lists, which is why other is cleared afterwards.
    for (const Out& entry : out)
        merged.push_back(std::move(*entry.note));
    data.Notes.swap(merged);
    data.Categories = std::move(categories);
    // LastId never goes down.
    data.LastId = std::max(data.LastId, highest);
    other.Notes.clear();
    other.Categories.clear();
    data.SortNotes();
    report = counted;
    return true;
}

bool IsKeptCopyName(const std::string& name) {
    // Matches the whole name, as UTF-8, against the name patterns of a kept copy of the store
    // file; the static expression is built once.
    static const QRegularExpression kept(QStringLiteral(
        "^(?:Quillbox\\.sync-conflict-\\d{8}-\\d{6}-[A-Z0-9]+\\.dat"
        "|Quillbox \\((?:.*'s )?conflicted copy [^/]*\\)\\.dat"
        "|Quillbox_conflict-\\d{8}-\\d{6}\\.dat"
        "|Quillbox\\.dat\\.changed(?:-\\d+)?)$"));
    return kept.match(QString::fromUtf8(name.data(), qsizetype(name.size()))).hasMatch();
}

bool TData::FileChanged() const {
    // A file that could not be read at the start stays out of this run, whatever becomes of it.
    if (!m_seen || m_unread)
        return false;
    // A failed stat or a path that is not a regular file gives false.
    struct stat st;
    if (::stat(FileName, &st) != 0 || !S_ISREG(st.st_mode))
        return false; // gone, or not a file: the next save says what it must
    // No file was seen at the start and a regular file exists now.
    if (!m_seenExists)
        return true;
    return !(TFileIdentity::Of(st) == m_seenIdentity);
}

bool TData::ReadWhole(const std::string& path, std::string& problem) {
    // O_NONBLOCK keeps open from waiting on a FIFO or device; it is cleared below once the path is
    // known to be a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = std::strerror(errno);
        return false;
    }
    // Closes the descriptor on every return path.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat before;
    if (::fstat(fd, &before) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(before.st_mode)) {
        problem = "it is not an ordinary file";
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    // The reader is bounded by the size found at the start.
    TReader in(fd, uint64_t(before.st_size));
    THeader header;
    header.Read(in);
    // Counts are only checked when the header itself was read.
    if (in.ok() && (header.CategoryCount < 0 || header.NoteCount < 0)) {
        problem = "its header gives a negative count";
        return false;
    }
    for (int32_t i = 0; in.ok() && i < header.CategoryCount; ++i) {
        TCategory category;
        if (category.Read(in).ok())
            Categories.push_back(std::move(category));
    }
    TNote note(0);
    // LastId keeps the highest note id read.
    for (int32_t i = 0; in.ok() && i < header.NoteCount; ++i) {
        if (!note.Read(in).ok())
            break;
        LastId = std::max(LastId, note.Id);
        Notes.push_back(std::move(note));
    }
    if (!in.ok()) {
        // An I/O failure gives the system's message; a short or malformed file gives the byte
        // offset reached.
        problem = in.fault() == TReader::Fault::Io
                      ? "reading it failed: " + in.ioError()
                      : "it ends early or holds an impossible record at byte " +
                            std::to_string(in.offset());
        return false;
    }
    // Any byte after the last record fails the read.
    if (in.drainRemaining() != 0) {
        problem = "bytes follow its last record";
        return false;
    }
    struct stat after;
    // A changed size or modification time between the two fstat calls means another writer was
    // active.
    if (::fstat(fd, &after) != 0 || after.st_size != before.st_size ||
        after.st_mtim.tv_sec != before.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
        problem = "it was being written while it was read";
        return false;
    }
    // The header and the file identity are recorded only once the whole file has passed every
    // check.
    Header = header;
    SortNotes();
    const TFileIdentity identity = TFileIdentity::Of(before);
    remember(&identity);
    return true;
}

// The lists are swapped, so loaded receives this object's old notes and categories; the other
// fields are copied and Base is moved.
void TData::Adopt(TData& loaded) {
    Notes.swap(loaded.Notes);
    Categories.swap(loaded.Categories);
    Header = loaded.Header;
    LastId = loaded.LastId;
    Base = std::move(loaded.Base);
    m_seen = loaded.m_seen;
    m_seenExists = loaded.m_seenExists;
    m_seenIdentity = loaded.m_seenIdentity;
    m_damagedPending = loaded.m_damagedPending;
    m_unread = loaded.m_unread;
    m_unreadKnown = loaded.m_unreadKnown;
    m_unreadDevice = loaded.m_unreadDevice;
    m_unreadInode = loaded.m_unreadInode;
    m_unreadPath = loaded.m_unreadPath;
    m_unreadProblem = loaded.m_unreadProblem;
    m_journal = loaded.m_journal;
}

// On success the other side's note hashes become the new base and its file state is taken over,
// with the damaged and unread flags cleared; on failure this object is unchanged.
bool TData::MergeFile(TData& theirs, TMergeReport& report) {
    TMergeBase theirBase;
    if (!MergeNotes(*this, theirs, Base, TMergeKind::File, report, &theirBase))
        return false;
    Base = std::move(theirBase);
    m_seen = theirs.m_seen;
    m_seenExists = theirs.m_seenExists;
    m_seenIdentity = theirs.m_seenIdentity;
    m_damagedPending = false;
    m_unread = false;
    m_unreadKnown = false;
    m_unreadPath.clear();
    m_unreadProblem.clear();
    return true;
}
