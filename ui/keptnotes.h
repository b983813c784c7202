#pragma once

#include <QString>

// What survives a run that may end before a change reaches the data file: a copy of the notes
// (in the data file's format) and a record of it that the next start in the same folder reads.
// Both go to the first of the home folder, the data folder and the runtime folder that takes
// them. One copy per run, rewritten while the change is pending.

// Writes, or rewrites, this run's copy of the notes in memory and its record; returns the copy's
// full path, or an empty string when no folder took it.
QString KeepNotesCopy();

// Removes this run's copy and record: the change was saved, or given up by the user.
void DropNotesCopy();

// Records that the note open in the editor when the run was ended (titled `title`) was kept:
// saved with the others, or in this run's copy.
void RecordKeptNote(const QString& title);

// What earlier runs in this folder left for the user to know: the copies that still exist and
// the notes kept from the editor, in sentences; empty when there is none. A note kept is told
// once; a copy is told while it exists. Called at the start: the folder it reads is the data
// folder for the rest of the run.
QString EarlierRunsKept();
