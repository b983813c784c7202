#pragma once

#include "store/merge.h"
#include "store/notelist.h"
#include "store/records.h"

class TWriter;

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

// What Load found. Everything it read whole is in the store whatever the status.
struct TLoadResult {
    enum class Status {
        Loaded,     // the file was read whole
        Missing,    // no data file: the first run
        Unreadable, // the file exists but could not be opened or read (permissions, I/O)
        Damaged     // the file ended early or held an impossible record
    };
    Status status = Status::Missing;
    int notesRead = 0;
    int categoriesRead = 0;
    std::string path;    // full path of the data file
    std::string problem; // for Unreadable and Damaged: what went wrong, in words
    // An earlier rewrite in place was cut short: the notes it was writing, kept whole, were read
    // instead of the incomplete file, which the next save completes.
    bool unfinished = false;
};

// What Save did. On failure the store keeps every change, and the old file is untouched unless
// it had to be written in place.
struct TSaveResult {
    // Why the file found on disk was kept aside before it was replaced.
    enum class Kept {
        None,
        Changed, // another program changed, replaced or created it since the store last saw it
        Damaged  // it is the damaged original that Load read as far as it was whole
    };
    bool ok = true;
    std::string path;  // full path of the data file
    std::string error; // why it failed, in words
    Kept kept = Kept::None;
    std::string keptCopy; // full path of the copy kept aside, also when the save then failed
    bool unread = false;  // refused because Load could not read the file: only a restart helps
    bool inPlace = false; // rewritten in place, since its folder takes no new file
};

// The one note store: every note and category, in memory, mirrored by the data file.
struct stat;

class TData {
public:
    static constexpr const char* FileName = "Quillbox.dat";
    static constexpr int SortTitle = 0;
    static constexpr int SortCategory = 1;
    static constexpr int SortDate = 2;

    int32_t LastId = 0;
    THeader Header;
    TNoteList Notes;
    std::vector<TCategory> Categories; // in the order added, never sorted

    // Notes and categories (store/data.cpp).
    // AddNote refuses, returning false and adding nothing, once ids are used up.
    bool AddNote(const TText& title, const TText& category, uint8_t closed, const TText& body);
    void AddCategory(const TCategory& category);
    void DeleteCategory(const TCategory& category);
    TNote* FindNote(int32_t id);

    // The data file, relative to the current directory at each call (store/datafile.cpp).
    // Once the store has read or written the file, Save keeps aside whatever it finds there that
    // it did not see (a changed file, or the damaged original at the first save), and it never
    // replaces a file that Load could not read.
    TLoadResult Load();
    TSaveResult Save();
    // The store in the data file's form: the header (version 13 and the counts), every category,
    // every note. Changes nothing.
    void WriteRecords(TWriter& out) const;

    // Beside the data file while a save writes it; one left by a killed save is removed by the
    // next.
    static constexpr const char* TempSuffix = ".saving";

    // Keeping in step with other programs that change the data file, such as a sync tool
    // carrying it from another machine (store/merge.cpp).
    // What the file held when the store last read or wrote it.
    TMergeBase Base;
    // Whether the data file now there is another than the one the store last read or wrote. A
    // file that is gone is not: the next save writes it again; nor is anything in the place of a
    // file Load could not read, which stays out of this run.
    bool FileChanged() const;
    // Reads the file at `path` whole into this empty store, with no cursor and no message, so on
    // any thread, and takes it as the file seen (the base is left to the caller: Base.Take).
    // False, with the reason, when it cannot be read or is not whole, which leaves the store to
    // be thrown away.
    bool ReadWhole(const std::string& path, std::string& problem);
    // Takes over the notes, categories, base and file seen of a store that read the data file
    // (by Load or ReadWhole), as if this store had read it.
    void Adopt(TData& loaded);
    // Merges in the data file as another program changed it, read by `theirs` (ReadWhole), over
    // the base; that file becomes the one seen and the base. False when no merge can be made.
    bool MergeFile(TData& theirs, TMergeReport& report);
    // Every later save fails with this reason, in words, until the end of the run (no lock
    // could keep a second Quillbox off the file).
    void RefuseSaving(std::string why) { m_refusal = std::move(why); }

    // Ordering (store/sort.cpp): a stable sort by the sort choice, read once as the sort starts.
    // The main window installs SortChoice; without it the choice is Date.
    void SortNotes();
    std::function<int()> SortChoice;

    // The note list view on the main window (ui/notelistview.cpp).
    void FillGrid();
    void SearchNotes(const TText& text);
    TNote* SelectedNote();
    void DeleteSelectedNote();

    // The category pickers (ui/categoryform.cpp).
    void RefreshCategoryPickers();

    // What the file was when the store last read or wrote it.
    struct TFileIdentity {
        uint64_t device = 0;
        uint64_t inode = 0;
        uint64_t size = 0;
        int64_t mtimeSec = 0;
        int64_t mtimeNsec = 0;
        // No program can set the change time back: a rewrite that restores the size and the
        // modification time still shows here.
        int64_t ctimeSec = 0;
        int64_t ctimeNsec = 0;
        bool operator==(const TFileIdentity&) const = default;
        static TFileIdentity Of(const struct stat& st);
    };

private:
    bool m_seen = false;       // the store has read or written the data file
    bool m_seenExists = false; // false: there was no file there
    TFileIdentity m_seenIdentity;
    bool m_damagedPending = false; // the file seen is a damaged original not yet kept aside
    // A file Load could not read is never replaced in this run: known by its device and inode
    // wherever its folder moves, by its path only where it could not even be looked at.
    bool m_unread = false;
    bool m_unreadKnown = false;
    uint64_t m_unreadDevice = 0;
    uint64_t m_unreadInode = 0;
    std::string m_unreadPath;
    std::string m_unreadProblem;
    std::string m_refusal;

    std::string readRecords(int fd, uint64_t size, TLoadResult& result, bool& ioFault);

    void readJournal(int fd, uint64_t size, const TFileIdentity& identity, TLoadResult& result,
                     std::string& problems, bool& ioFault);
    void remember(const TFileIdentity* identity);
    TSaveResult& write(TSaveResult& result, const std::string& target, bool exists, unsigned mode);
    TSaveResult& writeInPlace(TSaveResult& result, const std::string& target);
    bool journal(const std::string& path, std::string& error) const;
    void keepSwappedOut(TSaveResult& result, const std::string& temp, const std::string& target,
                        const timespec& before);
    bool keepFound(TSaveResult& result, const std::string& target, bool& exists);
    void dropJournal();
    std::string m_journal; // the journal of an in-place rewrite not yet completed
    THeader fileHeader() const;
};

extern TData* Data;
