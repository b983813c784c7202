#pragma once

// A reader of the data file written from its format table alone, kept apart from the store's
// own reader so that the two can be compared: little-endian integers; a counted text is a
// 16-bit N, then N bytes of which the text is those before the first zero byte; a header of
// version, note count and category count; the categories; then each note as id, title,
// category, date, closed byte and body.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace reference {

struct Note {
    int32_t id = 0;
    std::string title;
    std::string category;
    std::string date;
    uint8_t closed = 0;
    std::string body;
};

struct File {
    int32_t version = 0;
    int32_t noteCount = 0;
    int32_t categoryCount = 0;
    std::vector<std::string> categories;
    std::vector<Note> notes; // every record read whole, in file order
    bool whole = false;      // every announced record is there and nothing follows
    bool canonical = false;  // whole, and exactly what a save of the same records writes
};

class Parser {
public:
    Parser(const char* data, std::size_t size) : m_p(data), m_end(data + size) {}

    bool int32(int32_t& v) {
        if (m_end - m_p < 4)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(m_p);
        v = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24);
        m_p += 4;
        return true;
    }
    bool byte(uint8_t& v) {
        if (m_p == m_end)
            return false;
        v = uint8_t(*m_p++);
        return true;
    }
    bool text(std::string& t) {
        if (m_end - m_p < 2)
            return false;
        const auto* b = reinterpret_cast<const unsigned char*>(m_p);
        const std::size_t n = std::size_t(b[0]) | std::size_t(b[1]) << 8;
        if (n == 0 || std::size_t(m_end - m_p - 2) < n)
            return false;
        const char* start = m_p + 2;
        std::size_t len = 0;
        while (len < n && start[len] != '\0')
            ++len;
        if (len == n)
            return false;
        // Anything after the first zero byte is lost on a round trip.
        m_exact = m_exact && len + 1 == n;
        t.assign(start, len);
        m_p = start + n;
        return true;
    }
    bool atEnd() const { return m_p == m_end; }
    bool exact() const { return m_exact; }

private:
    const char* m_p;
    const char* m_end;
    bool m_exact = true;
};

inline File parse(const char* data, std::size_t size) {
    File f;
    Parser in(data, size);
    if (!in.int32(f.version) || !in.int32(f.noteCount) || !in.int32(f.categoryCount))
        return f;
    if (f.noteCount < 0 || f.categoryCount < 0)
        return f;
    for (int32_t i = 0; i < f.categoryCount; ++i) {
        std::string name;
        if (!in.text(name))
            return f;
        f.categories.push_back(name);
    }
    for (int32_t i = 0; i < f.noteCount; ++i) {
        Note n;
        if (!in.int32(n.id) || !in.text(n.title) || !in.text(n.category) || !in.text(n.date) ||
            !in.byte(n.closed) || !in.text(n.body))
            return f;
        f.notes.push_back(n);
    }
    f.whole = in.atEnd();
    // A save writes version 13 and the notes in id order (the order they load in).
    bool sorted = true;
    for (std::size_t i = 1; i < f.notes.size(); ++i)
        sorted = sorted && f.notes[i - 1].id <= f.notes[i].id;
    f.canonical = f.whole && in.exact() && f.version == 13 && sorted;
    return f;
}

} // namespace reference
