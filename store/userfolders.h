#pragma once

#include <string>

// Folders that belong to the user running Quillbox and to this machine alone: another user can
// neither own nor enter them, and no sync tool carries them. Each is a full path, or empty with
// the reason in `why` when there is none.

// For what lives as long as the login: locks and sockets. The user's runtime folder when it is
// set, theirs and closed to others; else the cache folder below.
std::string RuntimeFolder(std::string* why = nullptr);

// For what must outlive a crash or a power loss of this machine: `$XDG_CACHE_HOME/quillbox`
// (`~/.cache/quillbox`), made on first use with room for the user alone; `make` false only looks
// for it.
std::string CacheFolder(std::string* why = nullptr, bool make = true);
