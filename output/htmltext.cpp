#include "output/htmltext.h"

#include "platform/text.h"

#include <QUrl>

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How many bytes from p on are plain text.
std::size_t plainRun(const unsigned char* p, const unsigned char* end) {
    const unsigned char* const start = p;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a markup character or a byte with its high bit set ends the run.
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                  quot = _mm_set1_epi8('"'), apos = _mm_set1_epi8('\''), lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i markup =
            _mm_or_si128(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, quot))),
                         _mm_or_si128(_mm_cmpeq_epi8(v, apos), _mm_cmpeq_epi8(v, lf)));
        if (const int stop = _mm_movemask_epi8(markup) | _mm_movemask_epi8(v))
            return std::size_t(p - start) + std::size_t(__builtin_ctz(unsigned(stop)));
        p += 16;
    }
#endif
    while (p != end && kinds[*p] == Plain)
        ++p;
    return std::size_t(p - start);
}

char* put(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

// Writes UTF-8 text with its markup characters replaced, copying the runs between them whole,
// checking the text's encoding on the way. Null when it is not UTF-8.
char* writeUtf8(char* out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    const auto* run = p;
    while (p != end) {
        p += plainRun(p, end);
        if (p == end)
            break;
        if (kinds[*p] == Markup) {
            out = put(out,
                      std::string_view(reinterpret_cast<const char*>(run), std::size_t(p - run)));
            out = put(out, reference(*p));
            run = ++p;
        } else if (const std::size_t length = sequenceLength(p, end)) {
            p += length;
        } else {
            return nullptr;
        }
    }
    return put(out, std::string_view(reinterpret_cast<const char*>(run), std::size_t(end - run)));
}

// Writes Windows-1252 text as UTF-8, its markup characters replaced.
char* writeWindows1252(char* out, std::string_view text) {
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (kinds[c] == Plain) {
            *out++ = byte;
        } else if (kinds[c] == Markup) {
            out = put(out, reference(c));
        } else {
            const char16_t u = FromWindows1252(c);
            if (u < 0x800) {
                *out++ = char(0xC0 | (u >> 6));
            } else {
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
            }
            *out++ = char(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace

char* WriteHtmlText(char* out, std::string_view text) {
    if (char* end = writeUtf8(out, text))
        return end;
    return writeWindows1252(out, text);
}

std::string PercentEncoded(std::string_view name) {
    return QUrl::toPercentEncoding(QString::fromUtf8(name.data(), qsizetype(name.size())))
        .toStdString();
}
