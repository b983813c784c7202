// Load over arbitrary bytes must never crash, hang or over-allocate. Whatever it keeps must save
// as a whole file that loads back as the same store; a whole file must load as the independent
// reader of the tests reads it, and one that is exactly what a save writes must save back byte
// for byte.

#include "refreader.h" // the independent reader of the store tests
#include "store/data.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
bool sameNotes(const TData& a, const TData& b) {
    if (a.Notes.size() != b.Notes.size())
        return false;
    for (std::size_t i = 0; i < a.Notes.size(); ++i) {
        const TNote& x = a.Notes[i];
        const TNote& y = b.Notes[i];
        if (x.Id != y.Id || x.Title != y.Title || x.Category != y.Category || x.Date != y.Date ||
            x.Body != y.Body || x.Closed != y.Closed)
            return false;
    }
    return true;
}

// The store after a load of a whole file: the categories in file order, the notes in id order
// (a stable sort, as Load leaves them).
bool matchesReference(const TData& d, reference::File expected) {
    if (d.Categories.size() != expected.categories.size() ||
        d.Notes.size() != expected.notes.size())
        return false;
    for (std::size_t i = 0; i < d.Categories.size(); ++i)
        if (d.Categories[i].Name != expected.categories[i])
            return false;
    std::stable_sort(
        expected.notes.begin(), expected.notes.end(),
        [](const reference::Note& a, const reference::Note& b) { return a.id < b.id; });
    for (std::size_t i = 0; i < d.Notes.size(); ++i) {
        const TNote& x = d.Notes[i];
        const reference::Note& y = expected.notes[i];
        if (x.Id != y.id || x.Title != y.title || x.Category != y.category || x.Date != y.date ||
            x.Closed != y.closed || x.Body != y.body)
            return false;
    }
    return true;
}

std::string readFile(const char* name) {
    std::string bytes;
    FILE* f = std::fopen(name, "rb");
    if (!f)
        std::abort();
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    std::fclose(f);
    return bytes;
}

void removeDamagedCopies() {
    std::remove("Quillbox.dat.damaged");
}

std::string scratch;

void removeScratch() {
    std::remove(TData::FileName);
    removeDamagedCopies();
    rmdir(scratch.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A memory-backed scratch folder, so the saves' syncs cost nothing. Inputs and artifacts are
    // named by absolute paths, since this changes the current directory.
    char shm[] = "/dev/shm/quillbox-fuzz-XXXXXX";
    char tmp[] = "/tmp/quillbox-fuzz-XXXXXX";
    const char* dir = mkdtemp(shm);
    if (!dir)
        dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0)
        std::abort();
    scratch = dir;
    std::atexit(removeScratch);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // A fresh file each time: a store that read it may replace it without keeping it aside.
    std::remove(TData::FileName);
    FILE* f = std::fopen(TData::FileName, "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0)
        std::abort();
    const reference::File expected = reference::parse(reinterpret_cast<const char*>(data), size);

    TData loaded;
    const TLoadResult r = loaded.Load();
    if (r.status == TLoadResult::Status::Missing || r.status == TLoadResult::Status::Unreadable)
        std::abort();
    if (std::size_t(r.notesRead) != loaded.Notes.size() ||
        std::size_t(r.categoriesRead) != loaded.Categories.size())
        std::abort();
    if ((r.status == TLoadResult::Status::Damaged) != !r.problem.empty())
        std::abort();
    if ((r.status == TLoadResult::Status::Loaded) != expected.whole)
        std::abort();
    if (expected.whole && !matchesReference(loaded, expected))
        std::abort();
    if (r.notesRead > 0 && loaded.FindNote(loaded.Notes[0].Id) == nullptr)
        std::abort();

    const TSaveResult saved = loaded.Save();
    if (!saved.ok)
        std::abort();
    // The damaged original is kept aside, whole, before the save replaces it.
    if (r.status == TLoadResult::Status::Damaged &&
        (saved.kept != TSaveResult::Kept::Damaged ||
         readFile("Quillbox.dat.damaged") !=
             std::string(reinterpret_cast<const char*>(data), size)))
        std::abort();
    if (expected.canonical &&
        readFile(TData::FileName) != std::string(reinterpret_cast<const char*>(data), size))
        std::abort();

    TData again;
    const TLoadResult back = again.Load();
    if (back.status != TLoadResult::Status::Loaded || again.Categories != loaded.Categories ||
        !sameNotes(again, loaded) || again.LastId != loaded.LastId)
        std::abort();

    removeDamagedCopies();
    return 0;
}
