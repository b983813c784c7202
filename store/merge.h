#pragma once

#include "store/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class TData;

// A note's fields (id, title, category, date, status, body) as one number: notes with the same
// fields give the same number. Only ever compared within one run.
uint64_t NoteHash(const TNote& note);

// What the data file held when the store last read or wrote it: a hash of each note's fields
// by id, and the category names. Enough to tell, note by note, which side of a merge changed
// what, at 12 bytes a note instead of a second copy of the notes.
class TMergeBase {
public:
    void Take(const TData& data);
    // Hashes already sorted by id, each id once.
    void Assign(std::vector<std::pair<int32_t, uint64_t>> byId,
                const std::vector<TCategory>& categories);
    void Clear();
    // The hash of the note with that id, or nullptr when the file held none. A repeated id
    // counts as its first note.
    const uint64_t* Find(int32_t id) const;
    bool HasCategory(const TText& name) const;
    int32_t HighestId() const; // 0 when there is none
    std::size_t size() const { return m_notes.size(); }

private:
    std::vector<std::pair<int32_t, uint64_t>> m_notes; // sorted by id
    std::vector<TText> m_categories;                   // sorted
};

// How a version to merge came about.
enum class TMergeKind {
    // The data file as another program left it: it follows from the base, so a note missing
    // from it was deleted there.
    File,
    // A copy a sync tool kept aside in a conflict, or Quillbox's own `.changed` copy: a version
    // of unknown descent, so nothing is deleted because it lacks it, and a note it holds in
    // another form than this side is kept as a conflict unless it is the form the base held.
    Copy
};

// What a merge did, for the user.
struct TMergeReport {
    int taken = 0;      // notes added or changed on the other side, taken in
    int removed = 0;    // notes deleted on the other side and unchanged here, removed here
    int conflicts = 0;  // notes changed differently on both sides: both kept
    int renumbered = 0; // notes given a new id, since another note took theirs
    bool changed() const { return taken + removed + conflicts + renumbered > 0; }
};

// The title of the second of two versions of a note changed differently on both sides ends so.
inline constexpr const char* ConflictSuffix = " (conflict)";

// Merges the other version's notes and categories into the store's, note by note over the
// base. The result does not depend on which version is the store's: a note kept twice is
// decided by the notes' contents (the version whose fields come first, compared byte by byte,
// keeps the id; the other gets a new id and, when both are versions of one note (the file held
// it, and both bear the date it was written), its title ends with ConflictSuffix), and the merged list is in id order, then in the store's sort. Categories
// are merged as a set, and every category a merged note uses is kept. Returns false, changing
// nothing, when new ids are needed and none are left. `other` is emptied when the merge is made;
// `otherBase`, if given, receives what `other` held, as a base.
bool MergeNotes(TData& data, TData& other, const TMergeBase& base, TMergeKind kind,
                TMergeReport& report, TMergeBase* otherBase = nullptr);

// Whether a file in the data file's folder is a copy of the data file kept aside by a sync tool
// in a conflict (Syncthing's `Quillbox.sync-conflict-<date>-<time>-<device>.dat`, Nextcloud's
// `Quillbox (conflicted copy <date> <time>).dat`, Dropbox's
// `Quillbox (<host>'s conflicted copy <date>).dat`, ownCloud's `Quillbox_conflict-<date>-<time>.dat`)
// or by Quillbox (`Quillbox.dat.changed`, `Quillbox.dat.changed-<n>`).
bool IsKeptCopyName(const std::string& name);
