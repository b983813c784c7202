#pragma once

#include "store/data.h"

#include <string>

// Writes the whole store, in the data file's format, to the file at `path` (a full path in the
// local 8-bit encoding), as crash-safely as the data file itself: a temporary file beside it,
// synced, renamed over it, the folder synced. Refuses the data file itself, which only Save
// may replace. The store is not changed.
TSaveResult SaveCopy(const TData& data, const std::string& path);
