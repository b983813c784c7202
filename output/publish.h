#pragma once

#include <functional>
#include <string>
#include <string_view>

class TListedNotes;

// What publishing did. A cancelled publish is not a failure: nothing was written.
struct TPublishResult {
    bool ok = true;
    std::string path;
    std::string error;
    bool cancelled = false;
};

// What writing the page reports as it goes: `done` of `total` steps (a note in the summary,
// then again in the detail); returning false stops the writing.
using TPageProgress = std::function<bool(int done, int total)>;

// Writes the page of the listed notes, in order and in large pieces to sink; a sink or a
// progress that returns false stops the writing (then the result is false). fileName is the
// bare name the links point into; dateTime heads the page.
bool WritePage(const TListedNotes& notes, const std::string& fileName, const std::string& dateTime,
               const std::function<bool(std::string_view)>& sink,
               const TPageProgress& progress = {});

// The whole page as one text.
std::string PageText(const TListedNotes& notes, const std::string& fileName,
                     const std::string& dateTime);

// Publishes the listed notes to the full path given, dated now, showing its progress when it
// takes a while. The page replaces the file only once written whole; on failure, or when the
// user cancels, an old file of that name is left as it was and no part of the page remains.
TPublishResult PublishPage(const TListedNotes& notes, const std::string& path);
