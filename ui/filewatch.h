#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <memory>
#include <string>

class QThread;
class TData;

// Keeps the note list in step with the data file while another program, such as a sync tool
// bringing another machine's notes, changes it. The file and its folder are watched (a sync
// tool replaces the file by a rename, so the folder too, and both are watched again after each
// event); the window's activation looks too, for file systems that send no notice. Once the
// folder has been still for a moment:
// - a data file changed by another program is loaded off the interface thread and shown in
//   place of the list, keeping the sort, the filters, the find, the selected note and the
//   scroll position; while a change of ours waits to be saved, it is merged in and saved;
// - the copies of the data file a sync tool kept aside in a conflict, and Quillbox's own
//   `.changed` copies, are merged in by note and removed once the merged notes are saved.
// The status line says what was done. Quillbox's own saves are recognised by the file's
// identity, which the store remembers, and cause nothing.
class TFileWatch : public QObject {
    Q_OBJECT
public:
    explicit TFileWatch(QObject* parent = nullptr);
    ~TFileWatch() override;

    // Looks again once the folder is still.
    void Check();

private:
    void arm();
    void settle();
    void act();
    void startReload();
    void reloaded();
    void mergeCopies();

    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QString m_lastSample; // the folder's state at the last tick, to tell when it is still
    std::unique_ptr<QThread> m_worker;
    std::unique_ptr<TData> m_loaded;
    bool m_loadedWhole = false;
    std::string m_loadProblem;
    int m_sortChoice = 0;
    std::string m_damagedSample; // the file's state when it last failed to load whole
    bool m_waiting = false;      // for that file to be completed
    std::string m_givenUp;       // a file that could not be read: told, left until it changes
    std::map<std::string, std::string> m_unmerged; // a copy that did not load whole: its state
};

// Before a save: a data file another program changed since the store last read or wrote it is
// merged in, note by note, so that the save writes the notes of both. Where no merge can be
// made (the file does not load whole, or no id is left), the save keeps that file aside as
// before.
void MergeChangedFile();
