#pragma once

#include "store/data.h"

// Tells the user that a save failed: where, why, and that the change is kept in memory.
// Does nothing when the save succeeded.
void ReportSaveFailure(const TSaveResult& result);

// Saves the store and reports a failure; returns whether the save succeeded.
bool SaveData();

// Whether the last save through SaveData failed, so that a change lives only in memory.
bool SavePending();
// Forgets a failed save: its change was kept elsewhere or given up, or the program starts again.
void ForgetPendingSave();
