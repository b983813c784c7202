#pragma once

#include <string>
#include <string_view>

// A text as page content: markup characters as character references, line feeds as CR LF,
// text that is not UTF-8 read as Windows-1252 (as the controls show it).
void AppendHtmlText(std::string& out, std::string_view text);

// A file name (UTF-8) as an address part: every byte but the unreserved ones percent-encoded.
std::string PercentEncoded(std::string_view name);
