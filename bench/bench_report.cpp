// The printed report at scale, each against a baseline measured in the same run: preparing the
// report of the listed notes against laying out the same memos with QTextLayout; the memory
// Print adds, in a fresh process, against the data file's size; showing the preview's first
// page against drawing that page alone.
#include "output/reportform.h"
#include "platform/application.h"
#include "platform/linebreaker.h"
#include "platform/progress.h"
#include "platform/qrpreview.h"
#include "platform/qrprinter.h"
#include "platform/report.h"
#include "platform/stringgrid.h"
#include "platform/text.h"
#include "store/data.h"
#include "ui/forms.h"
#include "ui/gridnotes.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include "benchsupport.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using bench::Clock;
using bench::seconds;

const char* const words[] = {"meeting", "notes", "the",    "garden", "budget", "review", "call",
                             "and",     "draft", "report", "of",     "a",      "plan",   "tickets",
                             "for",     "week",  "list",   "ideas",  "to",     "buy"};

std::string sentence(std::mt19937& random, int minWords, int maxWords) {
    std::string text;
    const int count = std::uniform_int_distribution<int>(minWords, maxWords)(random);
    for (int i = 0; i < count; ++i) {
        if (i)
            text += ' ';
        text += words[random() % std::size(words)];
    }
    return text;
}

// The store holds `count` notes with bodies of up to five lines, all listed by the note list's
// own fill, and the report is made of them as printing makes it.
void listNotes(int count) {
    if (MainForm->StringGrid1->RowCount() == count + 1)
        return;
    ShutDown();
    StartUp();
    std::mt19937 random(7);
    for (int i = 0; i < count; ++i) {
        std::string body;
        const int lines = std::uniform_int_distribution<int>(0, 5)(random);
        for (int l = 0; l < lines; ++l)
            body += (l ? "\r\n" : "") + sentence(random, 3, 30);
        Data->AddNote(sentence(random, 2, 6), "Work", i % 3 == 0, body);
    }
    Data->RefreshCategoryPickers();
    MainForm->CheckBox1->setChecked(true);
    MainForm->CheckBox2->setChecked(true);
    Data->FillGrid();
    static std::optional<TGridNotes> listed;
    listed.emplace(*MainForm->StringGrid1, *Data);
    ReportForm->setNotes(&*listed);
}

// The baseline: each listed body laid out at the memo's width in the font it is drawn in.
int layOutMemos() {
    const TQRMemo& memo = *ReportForm->QRMemo1;
    const QFont font = memoLayoutFont(memo.Font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    int lines = 0;
    for (const TNote& note : Data->Notes) {
        const QStringList paragraphs = ToQString(note.Body).split(QStringLiteral("\r\n"));
        for (const QString& paragraph : paragraphs) {
            QTextLayout layout(paragraph, font);
            layout.setTextOption(option);
            layout.setCacheEnabled(false);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(memo.Width);
                ++lines;
            }
            layout.endLayout();
        }
    }
    return lines;
}

void BM_PrepareReport(benchmark::State& state) {
    const int count = int(state.range(0));
    listNotes(count);
    TQuickReport& report = *ReportForm->QuickReport1;
    ProgressDelayMs = 1 << 30;
    double prepare = 0;
    double baseline = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        report.Prepare();
        const double took = seconds(start);
        state.SetIterationTime(took);
        prepare += took;

        start = Clock::now();
        benchmark::DoNotOptimize(layOutMemos());
        baseline += seconds(start);
    }
    if (report.RecordCount() != count)
        state.SkipWithError("the report does not hold every listed note");
    state.SetLabel("vs QTextLayout");
    state.counters["notes"] = count;
    state.counters["pages"] = report.PageCount();
    state.counters["baseline_ms"] = 1000 * baseline / double(state.iterations());
    state.counters["ratio"] = prepare / baseline;
    report.ClearPages();
}

void BM_PreviewFirstPage(benchmark::State& state) {
    const int count = int(state.range(0));
    listNotes(count);
    TQuickReport& report = *ReportForm->QuickReport1;
    ProgressDelayMs = 1 << 30;
    report.Prepare();
    TQRPreview preview;
    preview.resize(608, 344);
    double shown = 0;
    double baseline = 0;
    for (auto _ : state) {
        // Showing: the preview takes the report and paints the page in view.
        auto start = Clock::now();
        preview.setReport(&report);
        preview.setZoom(75);
        const QImage image = preview.widget()->grab().toImage();
        benchmark::DoNotOptimize(image.constBits());
        const double took = seconds(start);
        state.SetIterationTime(took);
        shown += took;
        preview.setZoom(100);

        // The baseline: the first page alone drawn at the same size.
        start = Clock::now();
        QImage page(preview.widget()->size() * 3 / 4, QImage::Format_ARGB32_Premultiplied);
        page.fill(Qt::white);
        QPainter painter(&page);
        painter.scale(0.75, 0.75);
        report.DrawPage(painter, 0);
        painter.end();
        baseline += seconds(start);
    }
    state.SetLabel("vs drawing the page alone");
    state.counters["notes"] = count;
    state.counters["pages"] = report.PageCount();
    state.counters["ratio"] = shown / baseline;
    report.ClearPages();
}

// Printing every page of the report to a PDF file, as Print does on the report printer, against
// drawing the same pages alone to an image at the preview's 100%.
void BM_PrintPages(benchmark::State& state) {
    const int count = int(state.range(0));
    listNotes(count);
    TQuickReport& report = *ReportForm->QuickReport1;
    ProgressDelayMs = 1 << 30;
    QTemporaryDir dir;
    QPrinter& printer = QRPrinter->Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("report.pdf")));
    report.Prepare();
    double printing = 0;
    double drawing = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        if (report.PrintTo(printer) != TPrintResult::Printed) {
            state.SkipWithError("the report could not be printed");
            return;
        }
        const double took = seconds(start);
        state.SetIterationTime(took);
        printing += took;

        start = Clock::now();
        QImage page(report.PaperSize().toSize(), QImage::Format_ARGB32_Premultiplied);
        for (int p = 0; p < report.PageCount(); ++p) {
            page.fill(Qt::white);
            QPainter painter(&page);
            report.DrawPage(painter, p);
        }
        benchmark::DoNotOptimize(page.constBits());
        drawing += seconds(start);
    }
    printer.setOutputFileName({});
    state.SetLabel("vs drawing the pages to an image");
    state.counters["notes"] = count;
    state.counters["pages"] = report.PageCount();
    state.counters["pages_per_s"] = report.PageCount() * double(state.iterations()) / printing;
    state.counters["ratio"] = printing / drawing;
    report.ClearPages();
}

// In a fresh process: `count` notes saved and listed, then File > Print with a preview that
// draws its first page. Prints the growth of the peak resident size over the size before
// Print (KiB), the data file's size (bytes) and how long closing the preview took (ms).
int measurePrintMemory(int count, const char* folder) {
    if (::chdir(folder) != 0)
        return 1;
    int argc = 1;
    char name[] = "bench_report";
    char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application = new TApplication(&app);
    StartUp();
    listNotes(count);
    if (!Data->Save().ok)
        return 1;
    struct stat st;
    ::stat(TData::FileName, &st);
    ProgressDelayMs = 1 << 30;
    // The store's index by id, which showing the current row's body has built by the time the
    // user can print.
    Data->FindNote(Data->LastId);

    double closeMs = 0;
    Clock::time_point closing;
    QRPrinter->OnPreview = [&] {
        QImage page(QSize(794, 1123) * 3 / 4, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&page);
        painter.scale(0.75, 0.75);
        ReportForm->QuickReport1->DrawPage(painter, 0);
        closing = Clock::now();
    };
    ::malloc_trim(0);
    const long before = bench::statusKiB("VmRSS:");
    const int reset = ::open("/proc/self/clear_refs", O_WRONLY);
    if (reset < 0 || ::write(reset, "5", 1) != 1)
        return 1;
    ::close(reset);
    MainForm->Print1Click();
    closeMs = 1000 * seconds(closing);
    std::printf("%ld %lld %.3f\n", bench::statusKiB("VmHWM:") - before, (long long)st.st_size,
                closeMs);
    ShutDown();
    return 0;
}

void BM_PrintMemory(benchmark::State& state) {
    const int count = int(state.range(0));
    QTemporaryDir folder;
    double growthKiB = 0;
    double fileBytes = 1;
    double closeMs = 0;
    for (auto _ : state) {
        const std::string out = bench::outputOfFreshRun(
            {"bench_report", "--print-memory", std::to_string(count), folder.path().toStdString()});
        if (std::sscanf(out.c_str(), "%lf %lf %lf", &growthKiB, &fileBytes, &closeMs) != 3)
            std::abort();
        state.SetIterationTime(1);
    }
    state.SetLabel("vs file size");
    state.counters["ratio"] = growthKiB * 1024 / fileBytes;
    state.counters["notes"] = count;
    state.counters["file_MiB"] = fileBytes / (1 << 20);
    state.counters["close_ms"] = closeMs;
}

} // namespace

BENCHMARK(BM_PrepareReport)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPage)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPages)->Arg(10000)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintMemory)->Arg(100000)->Arg(1000000)->UseManualTime()->Iterations(1);

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--print-memory") == 0)
        return measurePrintMemory(std::atoi(argv[2]), argv[3]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application = new TApplication(&app);
    StartUp();
    const int rc = bench::run(argc, argv);
    ShutDown();
    return rc;
}
