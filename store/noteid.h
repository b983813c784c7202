#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

// The note a list row names in its id cell: the cell read as a decimal integer, an empty cell
// as 0. A cell that is not a whole decimal number within an id's range names no note.
inline std::optional<std::int32_t> NoteIdFromCell(std::string_view cell) {
    if (cell.empty())
        return 0;
    std::int32_t id = 0;
    const char* end = cell.data() + cell.size();
    const auto [stop, error] = std::from_chars(cell.data(), end, id);
    if (error != std::errc() || stop != end)
        return std::nullopt;
    return id;
}
