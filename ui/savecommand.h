#pragma once

#include "store/data.h"

#include <QString>

// Tells the user what a save did that they must know: that it failed (where, why, and that the
// change is kept in memory), and that a file found on disk was kept aside (both names). Says
// nothing about an ordinary save. `copy` names where the notes are kept meanwhile after a
// failure (empty: nowhere).
void ReportSave(const TSaveResult& result, const QString& copy);

// Saves the store without a word: a failure leaves the change pending and keeps a copy of the
// notes (see keptnotes.h), whose path goes to `copy` (empty when saved or kept nowhere); a
// success after a failure removes that copy.
TSaveResult SaveKeeping(QString& copy);

// Saves the store and reports as above; returns whether the save succeeded. The copy is kept
// before the failure is told.
bool SaveData();

// Whether the last save through SaveData failed, so that a change lives only in memory.
bool SavePending();
// Forgets a failed save and removes its copy: its change was saved or kept elsewhere, or given up.
void ForgetPendingSave();
