// Publishing the listed notes against writing and syncing the same number of bytes, in the same
// run. The program is started as start-up starts it; the notes are listed by the note list's
// own fill, every note listed, sorted by title so that the rows meet the notes scattered through
// memory. Bodies are short (about 200 bytes) or realistic (50 to 2,000 bytes, about 540 on
// average, half the categories written in Windows-1252 by the program this one succeeds).
// `ratio` is publishing's wall time over the baseline's: the same number of bytes written to a
// temporary file, synced and renamed over the last (QSaveFile), as a page is written.
#include "output/publish.h"
#include "platform/application.h"
#include "platform/progress.h"
#include "platform/stringgrid.h"
#include "store/data.h"
#include "ui/forms.h"
#include "ui/gridnotes.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include "benchsupport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using bench::Clock;
using bench::seconds;

const char* const Pool[] = {"meeting", "notes",  "draft", "budget",  "call", "review",
                            "plan",    "ideas",  "list",  "follow",  "up",   "report",
                            "client",  "design", "fix",   "release", "&",    "<b>"};

// Categories as the notes name them: the accented ones in Windows-1252.
const char* const Categories[] = {"Work", "Home", "B\xFCro", "Projects", "Caf\xE9", "R\xE9sum\xE9"};

std::string words(std::mt19937& rng, std::size_t length) {
    return bench::words(rng, length, Pool);
}

// The program, started once in a temporary folder, its store refilled for each case.
struct Program {
    QTemporaryDir dir;
    int notes = -1;
    bool realistic = false;

    void use(int count, bool realisticBodies) {
        if (!MainForm) {
            QDir::setCurrent(dir.path());
            StartUp();
            MainForm->CheckBox1->setChecked(true);
            MainForm->CheckBox2->setChecked(true);
        }
        if (notes == count && realistic == realisticBodies)
            return;
        Data->Notes.clear();
        Data->Categories.clear();
        Data->LastId = 0;
        std::mt19937 rng(42);
        for (const char* c : Categories)
            Data->AddCategory(TCategory(c));
        for (int i = 0; i < count; ++i) {
            // Most notes short, a few long: 50 + 1950 u^3 for a uniform u averages 537.
            const double u = std::uniform_real_distribution<double>(0, 1)(rng);
            const std::size_t length = realisticBodies ? 50 + std::size_t(1950 * u * u * u) : 200;
            Data->AddNote(words(rng, 30), Categories[rng() % std::size(Categories)],
                          uint8_t(rng() % 4 == 0), words(rng, length));
        }
        Data->RefreshCategoryPickers();
        MainForm->RadioGroup1->setItemIndex(TData::SortTitle);
        Data->SortNotes();
        Data->FillGrid();
        notes = count;
        realistic = realisticBodies;
    }
};

Program& program() {
    static Program p;
    return p;
}

// What File > Publish does once the name is chosen.
TPublishResult publishListed(const std::string& path) {
    return PublishPage(TGridNotes(*MainForm->StringGrid1, *Data), path);
}

// Writes `bytes` bytes to `path` the way a page is written: a temporary file beside it, in
// pieces, synced and renamed over it.
bool syncedWrite(const QString& path, qint64 bytes) {
    static const QByteArray piece(4 << 20, 'x');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (qint64 left = bytes; left > 0; left -= piece.size()) {
        const qint64 n = std::min<qint64>(left, piece.size());
        if (file.write(piece.constData(), n) != n)
            return false;
    }
    return file.commit();
}

void BM_Publish(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool realistic = state.range(1) != 0;
    program().use(count, realistic);
    ProgressDelayMs = 1 << 30; // no dialog: nothing to click in a benchmark
    QTemporaryDir dir;
    const QString pagePath = dir.filePath("notes.htm");
    const QString copyPath = dir.filePath("copy.htm");

    double publishing = 0, baseline = 0;
    qint64 pageBytes = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        const TPublishResult result = publishListed(pagePath.toStdString());
        const double took = seconds(start);
        if (!result.ok) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        pageBytes = QFileInfo(pagePath).size();

        start = Clock::now();
        if (!syncedWrite(copyPath, pageBytes)) {
            state.SkipWithError("cannot write the copy");
            return;
        }
        baseline += seconds(start);
        publishing += took;
        state.SetIterationTime(took);
    }
    state.SetLabel(realistic ? "vs synced write of as many bytes, bodies of ~540 bytes"
                             : "vs synced write of as many bytes, bodies of 200 bytes");
    state.counters["notes"] = count;
    state.counters["page_MiB"] = double(pageBytes) / (1 << 20);
    state.counters["baseline_ms"] = 1000 * baseline / double(state.iterations());
    state.counters["ratio"] = publishing / baseline;
}

BENCHMARK(BM_Publish)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Publish)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application = new TApplication(&app);
    const int rc = bench::run(argc, argv);
    ShutDown();
    return rc;
}
