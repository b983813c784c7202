#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The most bytes a text of `size` bytes can take as page content.
constexpr std::size_t HtmlTextRoom(std::size_t size) {
    return 6 * size;
}

// Writes a text as page content at `out`, which has room for HtmlTextRoom(text.size()) bytes,
// and returns the end of what it wrote: markup characters as character references, line feeds
// as CR LF, text that is not UTF-8 read as Windows-1252 (as the controls show it).
char* WriteHtmlText(char* out, std::string_view text);

// A file name (UTF-8) as an address part: every byte but the unreserved ones percent-encoded.
std::string PercentEncoded(std::string_view name);
