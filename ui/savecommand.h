#pragma once

#include "store/data.h"

// Tells the user what a save did that they must know: that it failed (where, why, and that the
// change is kept in memory), and that a file found on disk was kept aside (both names). Says
// nothing about an ordinary save.
void ReportSave(const TSaveResult& result);

// Saves the store and reports as above; returns whether the save succeeded.
bool SaveData();

// Whether the last save through SaveData failed, so that a change lives only in memory.
bool SavePending();
// Forgets a failed save: its change was kept elsewhere or given up, or the program starts again.
void ForgetPendingSave();
