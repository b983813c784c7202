#pragma once

#include <cstddef>

struct TNote;

// The notes a list shows, in its order, as the page and the report read them: rows 0 ..
// count() - 1, each naming its note, or none when that note is gone.
class TListedNotes {
public:
    virtual std::size_t count() const = 0;
    virtual const TNote* note(std::size_t row) const = 0;

protected:
    ~TListedNotes() = default;
};
