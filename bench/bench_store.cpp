// The note store's costs against plain file work on the same bytes, measured in the same run:
// Load against reading the file into memory, Save against writing and syncing the same bytes to
// a new file and renaming it, FindNote of every id against a walk over the same notes, reloading
// a changed file and merging another machine's version against start-up's load, and the memory a
// loaded store takes against the file's size.

#include "store/data.h"

#include "benchsupport.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Realistic sizes: titles about 40 bytes, bodies about 400 with CR LF lines, 20 categories.
void fill(TData& d, int notes) {
    for (int c = 0; c < 20; ++c)
        d.Categories.push_back(TCategory("Category " + std::to_string(c)));
    const std::string line =
        "Some words of a note body, typed on one line of the editor.\r\n"; // 62 bytes
    for (int i = 0; i < notes; ++i) {
        std::string title = "Note " + std::to_string(i) + " about the things to be done";
        title.resize(40, '.');
        std::string body;
        body.reserve(420);
        for (int l = 0; l < 6; ++l)
            body += line;
        body += std::to_string(int64_t(i) * 7919 % 100003);
        TNote note(i + 1, std::move(title), "Category " + std::to_string(i % 20),
                   uint8_t(i % 4 == 0), std::move(body));
        note.Date = "12/11/26 14:23:" + std::to_string(10 + i % 50);
        d.Notes.push_back(std::move(note));
    }
    d.LastId = notes;
}

// One folder per note count, each holding the data file of that many notes.
struct Files {
    QTemporaryDir root;
    std::map<int, std::string> folders;

    const std::string& folder(int notes) {
        auto it = folders.find(notes);
        if (it != folders.end())
            return it->second;
        const QString path = root.filePath(QString::number(notes));
        QDir().mkpath(path);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(path);
        {
            TData d;
            fill(d, notes);
            if (!d.Save().ok)
                std::abort();
        }
        QDir::setCurrent(previous);
        return folders.emplace(notes, path.toStdString()).first->second;
    }
};

Files& files() {
    static Files f;
    return f;
}

struct Bytes {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
    bool operator==(const Bytes& o) const {
        return size == o.size && std::memcmp(data.get(), o.data.get(), size) == 0;
    }
};

Bytes readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        std::abort();
    Bytes bytes{std::make_unique_for_overwrite<char[]>(std::size_t(st.st_size)),
                std::size_t(st.st_size)};
    std::size_t done = 0;
    while (done < bytes.size) {
        const ssize_t n = ::read(fd, bytes.data.get() + done, bytes.size - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    ::close(fd);
    return bytes;
}

void writeSyncRename(const Bytes& bytes, const std::string& folder) {
    const std::string temp = folder + "/baseline.tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data.get(), bytes.size) != ssize_t(bytes.size) ||
        ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(temp.c_str(), (folder + "/baseline.dat").c_str()) != 0)
        std::abort();
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    ::fsync(dir);
    ::close(dir);
}

class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path) : m_previous(QDir::currentPath()) {
        QDir::setCurrent(QString::fromStdString(path));
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

void BM_Load(benchmark::State& state) {
    const int notes = int(state.range(0));
    const std::string& folder = files().folder(notes);
    const CurrentFolder here(folder);
    double load = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(readWhole(folder + "/" + TData::FileName));
        const auto t1 = Clock::now();
        auto d = std::make_unique<TData>();
        if (d->Load().status != TLoadResult::Status::Loaded)
            std::abort();
        const auto t2 = Clock::now();
        baseline += seconds(t1 - t0);
        load += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
        d.reset();
    }
    state.counters["ratio"] = load / baseline;
    state.counters["notes"] = notes;
}

void BM_Save(benchmark::State& state) {
    const int notes = int(state.range(0));
    const std::string& folder = files().folder(notes);
    const CurrentFolder here(folder);
    TData d;
    if (d.Load().status != TLoadResult::Status::Loaded)
        std::abort();
    const Bytes bytes = readWhole(folder + "/" + TData::FileName);
    double save = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        writeSyncRename(bytes, folder);
        const auto t1 = Clock::now();
        if (!d.Save().ok)
            std::abort();
        const auto t2 = Clock::now();
        baseline += seconds(t1 - t0);
        save += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    if (!(readWhole(folder + "/" + TData::FileName) == bytes))
        std::abort();
    ::unlink((folder + "/baseline.dat").c_str());
    state.counters["ratio"] = save / baseline;
    state.counters["notes"] = notes;
}

// Every id looked up in list order, the index rebuilt each time as after a sort; against a walk
// that reads every note's id. The time per note stays flat as the count grows.
void BM_FindNote(benchmark::State& state) {
    const int notes = int(state.range(0));
    TData d;
    fill(d, notes);
    double find = 0, baseline = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        int64_t sum = 0;
        for (const TNote& n : d.Notes)
            sum += n.Id;
        benchmark::DoNotOptimize(sum);
        const auto t1 = Clock::now();
        d.Notes.invalidateIndex();
        for (const TNote& n : d.Notes)
            benchmark::DoNotOptimize(d.FindNote(n.Id));
        const auto t2 = Clock::now();
        baseline += seconds(t1 - t0);
        find += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1));
    }
    state.counters["ratio"] = find / baseline;
    state.counters["notes"] = notes;
    state.counters["ns_per_note"] = find / double(state.iterations()) / notes * 1e9;
}

// Another machine's version of a folder's data file, beside it in a folder of its own: every
// 50th note retitled, every 97th deleted, and a thousand notes added after the last id.
const std::string& otherVersion(int notes) {
    static std::map<int, std::string> folders;
    if (const auto it = folders.find(notes); it != folders.end())
        return it->second;
    const std::string folder = files().folder(notes) + "-other";
    QDir().mkpath(QString::fromStdString(folder));
    TData d;
    fill(d, notes);
    for (int i = 0; i < notes; i += 50)
        d.Notes[std::size_t(i)].Title += " (changed there)";
    for (int i = notes - 1; i >= 0; i -= 97)
        d.Notes.removeAll(TNote(i + 1));
    for (int i = 0; i < 1000; ++i)
        d.AddNote("Written there " + std::to_string(i), "Category 1", 0, "A body");
    const CurrentFolder there(folder);
    if (!d.Save().ok)
        std::abort();
    return folders.emplace(notes, folder).first->second;
}

// This thread's processor time in seconds: the machine is shared, and wall time there counts
// other programs' turns.
double threadNow() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Reloading a data file another program changed, as the running program does: read whole on a
// thread of its own into a store of its own and taken over by the store in use, against
// start-up's load of the same file (`ratio`); the old notes then go on another thread
// (`ratio_with_freeing` counts that too).
void BM_Reload(benchmark::State& state) {
    const int notes = int(state.range(0));
    const std::string& folder = files().folder(notes);
    const CurrentFolder here(folder);
    auto current = std::make_unique<TData>();
    if (current->Load().status != TLoadResult::Status::Loaded)
        std::abort();
    double reload = 0, baseline = 0, freeing = 0;
    for (auto _ : state) {
        const auto t0 = threadNow();
        auto started = std::make_unique<TData>();
        if (started->Load().status != TLoadResult::Status::Loaded)
            std::abort();
        const auto t1 = threadNow();
        auto loaded = std::make_unique<TData>();
        std::string problem;
        if (!loaded->ReadWhole(TData::FileName, problem))
            std::abort();
        loaded->Base.Take(*loaded);
        current->Adopt(*loaded);
        const auto t2 = threadNow();
        loaded.reset();
        const auto t3 = threadNow();
        baseline += (t1 - t0);
        reload += (t2 - t1);
        freeing += (t3 - t2);
        state.SetIterationTime((t2 - t1));
    }
    state.counters["ratio"] = reload / baseline;
    state.counters["ratio_with_freeing"] = (reload + freeing) / baseline;
    state.counters["notes"] = notes;
}

// Merging another machine's version into the notes with a change of their own (every 30th body
// edited, a thousand notes added under the same ids as the other's): reading that version whole
// and merging note by note over the base. Against start-up's load of the same file.
void BM_Merge(benchmark::State& state) {
    const int notes = int(state.range(0));
    const std::string& folder = files().folder(notes);
    const std::string& other = otherVersion(notes);
    double merge = 0, baseline = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto ours = std::make_unique<TData>();
        {
            const CurrentFolder here(folder);
            if (ours->Load().status != TLoadResult::Status::Loaded)
                std::abort();
        }
        for (int i = 0; i < notes; i += 30)
            ours->Notes[std::size_t(i)].Body += " (changed here)";
        for (int i = 0; i < 1000; ++i)
            ours->AddNote("Written here " + std::to_string(i), "Category 2", 0, "A body");
        state.ResumeTiming();
        const CurrentFolder there(other);
        const auto t0 = threadNow();
        auto started = std::make_unique<TData>();
        if (started->Load().status != TLoadResult::Status::Loaded)
            std::abort();
        const auto t1 = threadNow();
        TData theirs;
        std::string problem;
        TMergeReport report;
        if (!theirs.ReadWhole(TData::FileName, problem) || !ours->MergeFile(theirs, report) ||
            report.renumbered != 1000)
            std::abort();
        const auto t2 = threadNow();
        baseline += (t1 - t0);
        merge += (t2 - t1);
        state.SetIterationTime((t2 - t1));
        state.PauseTiming();
        started.reset();
        ours.reset();
        state.ResumeTiming();
    }
    state.counters["ratio"] = merge / baseline;
    state.counters["notes"] = notes;
}

// Peak memory of loading, measured in a fresh process so no earlier heap is reused: the growth of
// its peak resident size over its size before the load, against the data file's size.
void BM_LoadMemory(benchmark::State& state) {
    const int notes = int(state.range(0));
    const std::string& folder = files().folder(notes);
    struct stat st;
    ::stat((folder + "/" + TData::FileName).c_str(), &st);
    double growthKiB = 0;
    for (auto _ : state) {
        const std::string out = bench::outputOfFreshRun({"bench_store", "--load-memory", folder});
        growthKiB = std::strtod(out.c_str(), nullptr);
        state.SetIterationTime(1);
    }
    state.counters["ratio"] = growthKiB * 1024 / double(st.st_size);
    state.counters["notes"] = notes;
    state.counters["file_MiB"] = double(st.st_size) / (1 << 20);
}

int measureLoadMemory(const char* folder) {
    if (::chdir(folder) != 0)
        return 1;
    const long before = bench::statusKiB("VmRSS:");
    TData d;
    if (d.Load().status != TLoadResult::Status::Loaded)
        return 1;
    std::printf("%ld\n", bench::statusKiB("VmHWM:") - before);
    return 0;
}

void counts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Load)->Apply(counts)->MinTime(2);
BENCHMARK(BM_Save)->Apply(counts)->MinTime(2);
BENCHMARK(BM_FindNote)->Apply(counts)->MinTime(1);
BENCHMARK(BM_Reload)->Apply(counts)->MinTime(2);
BENCHMARK(BM_Merge)->Apply(counts)->MinTime(2);
BENCHMARK(BM_LoadMemory)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--load-memory") == 0)
        return measureLoadMemory(argv[2]);
    return bench::run(argc, argv);
}
