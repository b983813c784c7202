// The note list against the least work that gives the same answers, measured in the same run:
// filling the grid against one pass applying the same status and category tests, the find
// against a plain byte-substring scan of the same texts, sorting against gathering every note's
// sort key into one contiguous buffer, start-up against its necessary parts measured alone
// (reading the file, parsing it into a store, the first fill), and the real program's peak
// memory, measured from outside, against the data file's size.
// Each reports `ratio` (operation over baseline) and `notes`; the label names the baseline.
#include "platform/application.h"
#include "platform/stringgrid.h"
#include "platform/text.h"
#include "store/data.h"
#include "store/stream.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// This thread's processor time. The machine is shared, and wall time would count other
// programs' turns against whichever side of a ratio they fell in.
double cpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

const char* const Pool[] = {"meeting", "notes", "draft",   "budget", "call",   "review",
                            "plan",    "ideas", "list",    "follow", "up",     "report",
                            "client",  "fix",   "release", "garden", "travel", "book"};

std::string words(std::mt19937& rng, std::size_t length) {
    return bench::words(rng, length, Pool);
}

const char* const Categories[] = {"Work", "Home", "Projects", "Ideas", "Reading", "Travel"};

// Titles of about 30 bytes, bodies of about 200 unless asked; one note in ten mentions
// "invoice" and one in 100,000 "zeppelin".
void makeNotes(TData& data, int count, std::size_t bodyLength = 200) {
    std::mt19937 rng(7);
    for (const char* c : Categories)
        data.AddCategory(TCategory(c));
    for (int i = 1; i <= count; ++i) {
        std::string body = words(rng, bodyLength);
        if (i % 10 == 0)
            body += " invoice";
        if (i % 100000 == 50000)
            body += " zeppelin";
        data.AddNote(words(rng, 30), Categories[rng() % std::size(Categories)],
                     uint8_t(rng() % 4 == 0), body);
    }
}

// One folder per note count and body length holding the data file of those notes, and one
// empty folder.
struct Files {
    QTemporaryDir root;
    std::map<std::pair<int, std::size_t>, std::string> folders;

    const std::string& folder(int notes, std::size_t bodyLength = 200) {
        auto it = folders.find({notes, bodyLength});
        if (it != folders.end())
            return it->second;
        const QString path =
            root.filePath(QStringLiteral("%1-%2").arg(notes).arg(qulonglong(bodyLength)));
        QDir().mkpath(path);
        const QString previous = QDir::currentPath();
        QDir::setCurrent(path);
        if (notes > 0) {
            TData data;
            makeNotes(data, notes, bodyLength);
            if (!data.Save().ok)
                std::abort();
        }
        QDir::setCurrent(previous);
        return folders.emplace(std::pair(notes, bodyLength), path.toStdString()).first->second;
    }
};

Files& files() {
    static Files f;
    return f;
}

// The program started in a temporary folder without a data file; the store refilled for
// each size.
struct Program {
    QTemporaryDir dir;
    int notes = -1;

    void use(int count) {
        if (!MainForm) {
            QDir::setCurrent(dir.path());
            StartUp();
            MainForm->show();
            (void)QTest::qWaitForWindowExposed(MainForm);
            MainForm->CheckBox2->setChecked(true); // every note listed
            notes = -1;
        }
        if (notes == count)
            return;
        Data->Notes.clear();
        Data->Categories.clear();
        Data->LastId = 0;
        makeNotes(*Data, count);
        Data->RefreshCategoryPickers();
        notes = count;
    }
};

Program& program(int count = -1) {
    static Program p;
    if (count >= 0)
        p.use(count);
    return p;
}

void report(benchmark::State& state, double op, double base) {
    state.counters["ratio"] = op / base;
    state.counters["notes"] = double(state.range(0));
}

// The grid filled with every note, against one pass over the notes with the same tests.
void BM_FillGrid(benchmark::State& state) {
    program(int(state.range(0)));
    state.SetLabel("vs filtering pass");
    Data->FillGrid(); // the grid starts from this size's list, not the last benchmark's
    double op = 0, base = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        Data->FillGrid();
        const double o = (cpuSeconds() - t0);
        const double t1 = cpuSeconds();
        const bool showOpen = MainForm->CheckBox1->isChecked();
        const bool showClosed = MainForm->CheckBox2->isChecked();
        const std::string filter = FromQString(MainForm->ComboBox1->currentText());
        const bool all = filter == "All";
        int closed = 0;
        int shown = 0;
        for (const TNote& n : Data->Notes) {
            closed += n.IsClosed();
            const bool status = (showOpen && !n.IsClosed()) || (showClosed && n.IsClosed());
            shown += status && (all || filter == n.Category);
        }
        benchmark::DoNotOptimize(closed);
        benchmark::DoNotOptimize(shown);
        base += (cpuSeconds() - t1);
        op += o;
        state.SetIterationTime(o);
    }
    report(state, op, base);
}

// Sorts by one key from the order of another (Date from Title, the others from Date), against
// one pass copying every note's key into one contiguous buffer.
void BM_SortNotes(benchmark::State& state) {
    program(int(state.range(0)));
    const int key = int(state.range(1));
    const int from = key == TData::SortDate ? TData::SortTitle : TData::SortDate;
    state.SetLabel(std::string("vs gathering keys, ") + (key == 0   ? "Title"
                                                         : key == 1 ? "Category"
                                                                    : "Date"));
    std::string texts;
    std::vector<uint32_t> ends;
    std::vector<int32_t> ids;
    double op = 0, base = 0;
    for (auto _ : state) {
        MainForm->RadioGroup1->setItemIndex(from);
        Data->SortNotes();
        // The keys are gathered in the order the sort starts from; the buffers keep their
        // capacity from the first round, so the baseline only copies.
        const double t1 = cpuSeconds();
        texts.clear();
        ends.clear();
        ids.clear();
        for (const TNote& n : Data->Notes) {
            if (key == TData::SortDate) {
                ids.push_back(n.Id);
            } else {
                texts += key == TData::SortTitle ? n.Title : n.Category;
                ends.push_back(uint32_t(texts.size()));
            }
        }
        benchmark::DoNotOptimize(texts.data());
        benchmark::DoNotOptimize(ids.data());
        base += (cpuSeconds() - t1);
        MainForm->RadioGroup1->setItemIndex(key);
        const double t0 = cpuSeconds();
        Data->SortNotes();
        const double o = (cpuSeconds() - t0);
        op += o;
        state.SetIterationTime(o);
    }
    MainForm->RadioGroup1->setItemIndex(TData::SortDate);
    Data->SortNotes();
    report(state, op, base);
}

void BM_SearchNotes(benchmark::State& state) {
    program(int(state.range(0)));
    const std::string text = state.range(1) ? "invoice" : "zeppelin";
    state.SetLabel(state.range(1) ? "vs plain scan, common (1 in 10)"
                                  : "vs plain scan, rare (1 in 100k)");
    Data->SearchNotes(text); // the grid starts from this search's rows, not the last benchmark's
    double op = 0, base = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        Data->SearchNotes(text);
        const double o = (cpuSeconds() - t0);
        const double t1 = cpuSeconds();
        std::size_t found = 0;
        for (const TNote& n : Data->Notes)
            found +=
                n.Title.find(text) != std::string::npos || n.Body.find(text) != std::string::npos;
        benchmark::DoNotOptimize(found);
        base += (cpuSeconds() - t1);
        op += o;
        state.SetIterationTime(o);
    }
    report(state, op, base);
}

std::string readWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0)
        std::abort();
    std::string bytes(std::size_t(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            std::abort();
        done += std::size_t(n);
    }
    ::close(fd);
    return bytes;
}

// The records of the file's bytes appended to a store, as loading does.
void parseInto(TData& data, const std::string& bytes) {
    TReader in(bytes.data(), bytes.size());
    data.Header.Read(in);
    for (int32_t i = 0; i < data.Header.CategoryCount && in.ok(); ++i) {
        TCategory category;
        category.Read(in);
        data.Categories.push_back(std::move(category));
    }
    TNote note(0);
    for (int32_t i = 0; i < data.Header.NoteCount && in.ok(); ++i) {
        note.Read(in);
        data.LastId = std::max(data.LastId, note.Id);
        data.Notes.push_back(std::move(note));
    }
    if (!in.ok())
        std::abort();
}

// From nothing to the main window shown with its list filled, against the sum of the parts it
// cannot do without, each measured alone: reading the data file into memory, parsing those
// bytes into a store, and the first fill of the shown window.
void BM_StartUp(benchmark::State& state) {
    const int count = int(state.range(0));
    state.SetLabel("vs its parts");
    if (MainForm)
        ShutDown();
    const std::string& folder = files().folder(count);
    QDir::setCurrent(QString::fromStdString(folder));
    double op = 0, read = 0, parse = 0, fill = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        StartUp();
        MainForm->show();
        (void)QTest::qWaitForWindowExposed(MainForm);
        QApplication::processEvents();
        const double o = (cpuSeconds() - t0);

        // The first fill again, from the state start-up left before it: an empty grid and a
        // store whose id index is not built yet.
        MainForm->StringGrid1->setRowCount(1);
        Data->Notes.invalidateIndex();
        QApplication::processEvents();
        const double t1 = cpuSeconds();
        Data->FillGrid();
        QApplication::processEvents();
        fill += (cpuSeconds() - t1);
        ShutDown();

        const double t2 = cpuSeconds();
        const std::string bytes = readWhole(folder + "/" + TData::FileName);
        read += (cpuSeconds() - t2);
        {
            auto data = std::make_unique<TData>();
            const double t3 = cpuSeconds();
            parseInto(*data, bytes);
            parse += (cpuSeconds() - t3);
        }
        op += o;
        state.SetIterationTime(o);
    }
    QDir::setCurrent(program().dir.path());
    report(state, op, read + parse + fill);
    const double n = double(state.iterations()) / 1000;
    state.counters["read_ms"] = read / n;
    state.counters["parse_ms"] = parse / n;
    state.counters["fill_ms"] = fill / n;
}

long cpuTicks(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = std::fopen(path.c_str(), "r");
    char text[1024] = {};
    if (f) {
        (void)!std::fread(text, 1, sizeof text - 1, f);
        std::fclose(f);
    }
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const char* p = std::strrchr(text, ')');
    long utime = 0, stime = 0;
    if (p)
        std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %ld %ld", &utime, &stime);
    return utime + stime;
}

// The real program started in the folder, left until it has been idle for a second (its
// window filled), then stopped; its peak resident size in KiB, read from /proc.
long programPeakKiB(const std::string& folder) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        std::abort();
    self[n] = '\0';
    const std::string program = std::string(self, std::strrchr(self, '/')) + "/../quillbox";
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0)
            ::_exit(127);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::execl(program.c_str(), "quillbox", nullptr);
        ::_exit(127);
    }
    long last = -1;
    int idle = 0;
    while (idle < 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const long ticks = cpuTicks(pid);
        idle = ticks == last ? idle + 1 : 0;
        last = ticks;
    }
    const long peak = bench::statusKiB("VmHWM:", std::to_string(pid));
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return peak;
}

// The real program's peak memory with the data file over its peak without one, against the
// file's size; the second argument is the bodies' length.
void BM_ProgramMemory(benchmark::State& state) {
    const int count = int(state.range(0));
    const auto bodyLength = std::size_t(state.range(1));
    state.SetLabel("peak memory vs file size, bodies of " + std::to_string(bodyLength) + " bytes");
    const std::string& with = files().folder(count, bodyLength);
    const std::string& without = files().folder(0);
    struct stat st;
    ::stat((with + "/" + TData::FileName).c_str(), &st);
    double growthKiB = 0;
    for (auto _ : state) {
        growthKiB = double(programPeakKiB(with) - programPeakKiB(without));
        state.SetIterationTime(1);
    }
    state.counters["ratio"] = growthKiB * 1024 / double(st.st_size);
    state.counters["notes"] = count;
    state.counters["file_MiB"] = double(st.st_size) / (1 << 20);
}

BENCHMARK(BM_FillGrid)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortNotes)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNotes)
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramMemory)
    ->Args({100000, 200})
    ->Args({1000000, 200})
    ->Args({1000000, 1000})
    ->Iterations(1)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    Application = new TApplication(&app);
    return bench::run(argc, argv);
}
