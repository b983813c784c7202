/*
 * Watches the current folder and the data file, and takes in what other programs change there.
 * Every watcher event re-arms the watch and restarts a 300 ms timer, and the change is acted on
 * only once two folder samples taken an interval apart agree. Then a pending save of ours merges
 * the changed file in, or a changed data file is read whole on a worker thread and adopted on the
 * UI thread, or, with the file unchanged, kept copies are merged into it and removed. Samples of
 * damaged, given-up and unmerged files stop the same unchanged file from being retried or reported
 * again.
 */
#include "ui/filewatch.h"

#include "platform/application.h"
#include "platform/text.h"
#include "store/data.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/savecommand.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// How long the folder must be still before a change in it is taken in.
constexpr int SettleMs = 300;
// How long a data file that does not load whole is given to be completed.
constexpr int CompleteMs = 2000;

// A file's size, identity and time, or "-" when there is none.
std::string sampleOf(const std::string& name) {
    // Device and inode are part of the sample, so a file renamed over the data file counts as new
    // even when its size and time are equal.
    struct stat st;
    if (::stat(name.c_str(), &st) != 0)
        return "-";
    return std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
           std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
           std::to_string(st.st_mtim.tv_nsec);
}

// The data file's own sample followed by name:size:mtime of each file, in name order; any file
// added, removed, grown or touched changes the string.
QString folderSample() {
    QString sample = QString::fromStdString(sampleOf(TData::FileName));
    const QDir folder(QStringLiteral("."));
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        sample += QLatin1Char('/') + entry.fileName() + QLatin1Char(':') +
                  QString::number(entry.size()) + QLatin1Char(':') +
                  QString::number(entry.lastModified().toMSecsSinceEpoch());
    return sample;
}

void say(const QString& text) {
    if (MainForm)
        MainForm->StatusBar1->setPanelText(1, text);
}

// For example 1 gives "1 note" and 3 gives "3 notes".
QString notesCount(int n) {
    return n == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(n);
}

// What a merge did, in words, or empty when it took nothing in.
QString mergeSummary(const TMergeReport& report) {
    // For taken 2 and renumbered 1 this gives "2 notes taken in, 1 note given a new number".
    QStringList parts;
    if (report.taken > 0)
        parts << notesCount(report.taken) + QStringLiteral(" taken in");
    if (report.removed > 0)
        parts << notesCount(report.removed) + QStringLiteral(" deleted there removed");
    if (report.conflicts > 0)
        parts << notesCount(report.conflicts) +
                     QStringLiteral(" changed on both sides kept twice (the second title ends "
                                    "in \"%1\")")
                         .arg(QString::fromLatin1(ConflictSuffix).trimmed());
    if (report.renumbered > 0)
        parts << notesCount(report.renumbered) + QStringLiteral(" given a new number");
    return parts.join(QStringLiteral(", "));
}

// Sums the reports of several copies, so one status line can cover them all.
void addUp(TMergeReport& total, const TMergeReport& report) {
    total.taken += report.taken;
    total.removed += report.removed;
    total.conflicts += report.conflicts;
    total.renumbered += report.renumbered;
}

// Runs a change to the store's notes and shows the list again as the user left it: the same
// filter where its category is still there, the same find, the same note selected (by id) and
// the same scroll position. The note editor, if open, keeps its category.
void refreshKeepingView(const std::function<void()>& change) {
    TMainForm& form = *MainForm;
    // The state is read before the change, because the change may replace the notes that the
    // selection points into.
    const TNote* selected = Data->SelectedNote();
    const bool hadSelected = selected != nullptr;
    const int32_t id = selected ? selected->Id : 0;
    const int scroll = form.StringGrid1->verticalScrollBar()->value();
    const int filterIndex = form.ComboBox1->currentIndex();
    const QVariant filter = form.ComboBox1->currentData();
    const QString found = form.FoundText;
    const bool editing = NoteForm && NoteForm->isVisible();
    const bool editorPicked = editing && NoteForm->ComboBox1->currentIndex() >= 0;
    const TText editorCategory = editorPicked ? NoteForm->Category() : TText();
    // Index 0 is the "None" entry; -1 means nothing is picked.
    const int editorIndex = editing ? NoteForm->ComboBox1->currentIndex() : 0;

    change();

    Data->RefreshCategoryPickers();
    // Index 0 ("All") or -1 both fall back to "All"; otherwise the category is found again by its
    // bytes, and when it is gone, findData's -1 becomes 0, which is "All" as well.
    const int index = filterIndex <= 0 ? 0 : int(form.ComboBox1->findData(filter));
    form.ComboBox1->setCurrentIndex(std::max(index, 0));
    if (editing) {
        // When the editor showed "None" or nothing, that same index is restored as it was, since
        // there is no name to look up.
        if (editorIndex == 0 || !editorPicked) {
            NoteForm->ComboBox1->setCurrentIndex(editorIndex);
        } else {
            NoteForm->selectCategory(editorCategory);
            // A category the other side removed stays the edit's own.
            if (NoteForm->ComboBox1->currentIndex() < 0) {
                // The added entry carries the name's bytes as its data, like the entries that
                // RefreshCategoryPickers adds.
                NoteForm->ComboBox1->addItem(
                    ToQString(editorCategory),
                    QByteArray(editorCategory.data(), qsizetype(editorCategory.size())));
                NoteForm->ComboBox1->setCurrentIndex(NoteForm->ComboBox1->count() - 1);
            }
        }
    }

    Data->FillGrid();
    if (!found.isEmpty()) {
        Data->SearchNotes(FromQString(found));
        // FoundText is set back after the search, so it holds the find that the user had.
        form.FoundText = found;
    }
    TStringGrid& grid = *form.StringGrid1;
    if (hadSelected) {
        // The id is matched as text in column 4, from row 1 on; for id 42, the row whose cell
        // reads "42" is picked.
        const std::string cell = std::to_string(id);
        for (int row = 1; row < grid.RowCount(); ++row)
            if (grid.Cells(4, row) == cell) {
                grid.setRow(row);
                break;
            }
    }
    // The old scroll position comes first; scrollTo then brings the picked row back into view if
    // the refill moved it out.
    grid.verticalScrollBar()->setValue(scroll);
    grid.scrollTo(grid.currentIndex());
    // The click handler runs only when there is a note row below the title row.
    if (grid.RowCount() > 1)
        form.StringGrid1Click();
}

// Does nothing when every copy merged or the main window is gone.
void tellNotMerged(const QStringList& copies) {
    if (copies.isEmpty() || !MainForm)
        return;
    say(QStringLiteral("Not merged: %1").arg(copies.join(QStringLiteral("; "))));
    // Not modal: nothing waits on it, but the user must know that notes may be missing.
    auto* box = new QMessageBox(QMessageBox::Warning, MainForm->windowTitle(),
                                QStringLiteral("These copies of the data file in the folder "
                                               "\"%1\" could not be read whole, so their notes "
                                               "were not merged into yours. They are left as "
                                               "they are.\n\n%2")
                                    .arg(QDir::toNativeSeparators(QDir::currentPath()),
                                         copies.join(QLatin1Char('\n'))),
                                QMessageBox::Ok, MainForm);
    box->setObjectName(QStringLiteral("NotMerged"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

} // namespace

// The timer is single-shot, so each Check pushes the settle 300 ms further out; settle runs under
// Guard so an exception from it is shown rather than escaping the event loop.
TFileWatch::TFileWatch(QObject* parent) : QObject(parent) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { Application->Guard([this] { settle(); }); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &TFileWatch::Check);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &TFileWatch::Check);
    arm();
    // Copies left from before this run are taken in at once.
    Check();
}

// The worker writes m_loadedWhole and m_loadProblem and reads the loaded store, so it must finish
// before these members go.
TFileWatch::~TFileWatch() {
    if (m_worker)
        m_worker->wait();
}

// The file is watched again each time: a replaced file is a new one to the system.
void TFileWatch::arm() {
    // The folder is added once; the file watch is dropped and set again, and only while the file
    // exists.
    const QString folder = QDir::currentPath();
    const QString file = QDir(folder).filePath(QString::fromLatin1(TData::FileName));
    if (!m_watcher.directories().contains(folder))
        m_watcher.addPath(folder);
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    if (QFile::exists(file))
        m_watcher.addPath(file);
}

// Called from both watcher signals, from the constructor, and after each action, so the folder is
// sampled once more after our own writes.
void TFileWatch::Check() {
    arm();
    m_settle.start();
}

// For a writer appending for one second, each timeout sees a new sample and waits again, so act
// runs once, 300 ms after the last change.
void TFileWatch::settle() {
    const QString sample = folderSample();
    if (sample != m_lastSample) {
        m_lastSample = sample;
        m_settle.start();
        return;
    }
    act();
}

void TFileWatch::act() {
    // Only one reload runs at a time; a Check that arrives meanwhile is answered after reloaded,
    // which calls Check again.
    if (m_worker || !Data || !MainForm)
        return;
    if (Data->FileChanged()) {
        const std::string sample = sampleOf(TData::FileName);
        // The first case is the 2 s grace given to an incomplete file; the second is a file
        // already reported unreadable, which is left alone until its sample changes.
        if ((m_waiting && sample == m_damagedSample) || sample == m_givenUp)
            return; // given time to be completed, or told already and left until it changes
        if (SavePending()) {
            // A change of ours waits: the save merges the file in.
            refreshKeepingView([] { SaveData(); });
            // The folder is sampled again after the save, because the save itself wrote the file.
            Check();
            return;
        }
        startReload();
        return;
    }
    mergeCopies();
}

void TFileWatch::startReload() {
    m_loaded = std::make_unique<TData>();
    m_sortChoice = Data->SortChoice ? Data->SortChoice() : TData::SortDate;
    // The choice is held by value, so the loaded store never calls back into the live Data from
    // the worker thread.
    m_loaded->SortChoice = [choice = m_sortChoice] {
        return choice;
    };
    m_loadedWhole = false;
    m_loadProblem.clear();
    TData* loaded = m_loaded.get();
    m_worker.reset(QThread::create(
        [this, loaded] {
            // Runs on the worker thread; Base is filled only from a whole read.
            m_loadedWhole = loaded->ReadWhole(TData::FileName, m_loadProblem);
            if (m_loadedWhole)
                loaded->Base.Take(*loaded);
        }));
    // finished is emitted on the worker thread and queued to this object, so reloaded runs on the
    // UI thread.
    connect(m_worker.get(), &QThread::finished, this,
            [this] { Application->Guard([this] { reloaded(); }); });
    m_worker->start();
}

void TFileWatch::reloaded() {
    // Waiting ensures the thread has ended before reset deletes it.
    m_worker->wait();
    m_worker.reset();
    std::unique_ptr<TData> loaded = std::move(m_loaded);
    if (!Data || !MainForm)
        return;

    if (!m_loadedWhole) {
        // Being written, or damaged: given time to be completed, then read as start-up reads
        // a damaged file, every whole record, and kept aside before anything replaces it.
        const std::string sample = sampleOf(TData::FileName);
        // First failure for this sample: remember it and wait 2 s. If the same file fails again
        // after that, act reads it anew, the sample now matches, and the code goes on to Load's
        // record-by-record read.
        if (sample != m_damagedSample) {
            m_damagedSample = sample;
            m_waiting = true;
            QTimer::singleShot(CompleteMs, this, [this] {
                m_waiting = false;
                Check();
            });
            return;
        }
        TData fresh;
        fresh.SortChoice = Data->SortChoice;
        const TLoadResult result = fresh.Load();
        // This sample is given up, so act skips the file until it changes again.
        if (result.status == TLoadResult::Status::Unreadable) {
            m_givenUp = sample;
            say(QStringLiteral("Another program changed the data file, and it could not be read "
                               "(%1): the notes shown are those read before.")
                    .arg(ToQString(result.problem)));
            return;
        }
        m_damagedSample.clear();
        refreshKeepingView([&] { Data->Adopt(fresh); });
        say(QStringLiteral("The notes were reloaded: another program changed the data file."));
        MainForm->ReportLoad(result);
        Check();
        return;
    }
    m_damagedSample.clear();
    // Something came between: a save of ours, a newer file. Look again.
    if (SavePending() || !Data->FileChanged() || loaded->FileChanged()) {
        Check();
        return;
    }
    refreshKeepingView([&] {
        Data->Adopt(*loaded);
        // The worker sorted by the choice held when it started; if the user changed it meanwhile,
        // the adopted notes are sorted again.
        if (Data->SortChoice && Data->SortChoice() != m_sortChoice)
            Data->SortNotes();
    });
    // The notes shown before go on a thread of their own: a million take a while to free.
    QThread* freeing = QThread::create([old = std::shared_ptr<TData>(std::move(loaded))]() mutable {
        old.reset();
    });
    // The thread deletes itself through the event loop once the old notes are freed.
    connect(freeing, &QThread::finished, freeing, &QObject::deleteLater);
    freeing->start();
    say(QStringLiteral("The notes were reloaded: another program changed the data file."));
    // Copies kept aside with this file come next.
    Check();
}

void TFileWatch::mergeCopies() {
    // A pending save goes first; its later Check brings the copies back here.
    if (SavePending())
        return;
    std::vector<std::string> copies;
    const QDir folder(QStringLiteral("."));
    // Names are turned into file-system bytes, so IsKeptCopyName and the later reads and unlinks
    // see the names as they are stored.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        std::string bytes = QFile::encodeName(name).toStdString();
        if (IsKeptCopyName(bytes))
            copies.push_back(std::move(bytes));
    }
    if (copies.empty())
        return;
    // Sorting by name makes the merge order the same from run to run.
    std::sort(copies.begin(), copies.end());

    std::vector<std::string> merged;
    QStringList notMerged;
    TMergeReport total;
    bool saved = true;
    refreshKeepingView([&] {
        for (const std::string& name : copies) {
            const std::string sample = sampleOf(name);
            // A copy that failed before and has the same sample now is skipped, so it is neither
            // retried nor reported twice.
            if (const auto it = m_unmerged.find(name); it != m_unmerged.end() && it->second == sample)
                continue;
            TData copy;
            std::string problem;
            TMergeReport report;
            if (!copy.ReadWhole(name, problem) ||
                !MergeNotes(*Data, copy, Data->Base, TMergeKind::Copy, report)) {
                // An empty problem means the read succeeded and MergeNotes refused the copy.
                if (problem.empty())
                    problem = "no note number is left for its notes";
                m_unmerged[name] = sample;
                notMerged << QStringLiteral("%1 (%2)").arg(ToQString(name), ToQString(problem));
                continue;
            }
            m_unmerged.erase(name);
            merged.push_back(name);
            addUp(total, report);
        }
        // Nothing is saved when no merged copy changed the notes, and saved stays true.
        if (total.changed())
            saved = SaveData();
    });

    // Copies are removed only after their notes are saved and the data file has not changed since;
    // otherwise they stay on disk for a later pass.
    if (!merged.empty() && saved && !Data->FileChanged()) {
        QStringList names;
        for (const std::string& name : merged) {
            ::unlink(name.c_str());
            names << ToQString(name);
        }
        const QString summary = mergeSummary(total);
        // With copies a and b and 3 notes taken in, this reads "Merged the notes of a, b into the
        // data file: 3 notes taken in, and removed them."
        say(QStringLiteral("Merged the notes of %1 into the data file%2, and removed %3.")
                .arg(names.join(QStringLiteral(", ")),
                     summary.isEmpty() ? QStringLiteral(" (nothing new)")
                                       : QStringLiteral(": ") + summary,
                     names.size() == 1 ? QStringLiteral("it") : QStringLiteral("them")));
    }
    tellNotMerged(notMerged);
}

// Merges the changed data file into the live notes only when it can be read whole and MergeFile
// accepts it; otherwise it returns without a word.
void MergeChangedFile() {
    if (!Data || !Data->FileChanged())
        return;
    TData theirs;
    theirs.SortChoice = Data->SortChoice;
    std::string problem;
    TMergeReport report;
    if (!theirs.ReadWhole(TData::FileName, problem) || !Data->MergeFile(theirs, report))
        return;
    const QString summary = mergeSummary(report);
    say(QStringLiteral("Another program changed the data file; its notes were merged with "
                       "yours%1.")
            .arg(summary.isEmpty() ? QString() : QStringLiteral(": ") + summary));
}
