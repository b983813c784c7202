#include "output/htmltext.h"

#include "platform/text.h"

#include <QUrl>

#include <array>

namespace {

// What a byte starts: plain text, a markup character, or a multi-byte UTF-8 sequence (or a byte
// that cannot start one).
enum Kind : unsigned char { Plain, Markup, Wide };

constexpr std::array<Kind, 256> kinds = [] {
    std::array<Kind, 256> table{};
    for (int c = 0x80; c < 0x100; ++c)
        table[std::size_t(c)] = Wide;
    for (const unsigned char c : {'&', '<', '>', '"', '\'', '\n'})
        table[c] = Markup;
    return table;
}();

std::string_view reference(unsigned char c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    case '\'':
        return "&#39;";
    default:
        return "\r\n";
    }
}

bool continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (no overlong forms, surrogates or code
// points past U+10FFFF), or 0.
std::size_t sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    const std::size_t left = std::size_t(end - p);
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && continuation(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !continuation(p[1]) || !continuation(p[2]))
            return 0;
        if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0))
            return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
            return 0;
        if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// Appends UTF-8 text with its markup characters replaced, copying the runs between them whole,
// checking the text's encoding on the way. False, with nothing appended, when it is not UTF-8.
bool appendUtf8(std::string& out, std::string_view text) {
    const std::size_t mark = out.size();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    const auto* run = p;
    while (p != end) {
        while (end - p >= 4 && (kinds[p[0]] | kinds[p[1]] | kinds[p[2]] | kinds[p[3]]) == Plain)
            p += 4;
        while (p != end && kinds[*p] == Plain)
            ++p;
        if (p == end)
            break;
        if (kinds[*p] == Markup) {
            out.append(reinterpret_cast<const char*>(run), std::size_t(p - run));
            out.append(reference(*p));
            run = ++p;
        } else if (const std::size_t length = sequenceLength(p, end)) {
            p += length;
        } else {
            out.resize(mark);
            return false;
        }
    }
    out.append(reinterpret_cast<const char*>(run), std::size_t(end - run));
    return true;
}

// Appends Windows-1252 text as UTF-8, its markup characters replaced.
void appendWindows1252(std::string& out, std::string_view text) {
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (kinds[c] == Plain) {
            out.push_back(byte);
        } else if (kinds[c] == Markup) {
            out.append(reference(c));
        } else {
            const char16_t u = FromWindows1252(c);
            if (u < 0x800) {
                out.push_back(char(0xC0 | (u >> 6)));
            } else {
                out.push_back(char(0xE0 | (u >> 12)));
                out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            }
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
}

} // namespace

void AppendHtmlText(std::string& out, std::string_view text) {
    if (!appendUtf8(out, text))
        appendWindows1252(out, text);
}

std::string PercentEncoded(std::string_view name) {
    return QUrl::toPercentEncoding(QString::fromUtf8(name.data(), qsizetype(name.size())))
        .toStdString();
}
