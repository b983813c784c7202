#include "output/htmltext.h"

#include "platform/text.h"

#include <QByteArrayView>
#include <QUrl>

#include <array>

namespace {

constexpr std::array<bool, 256> markup = [] {
    std::array<bool, 256> table{};
    for (const unsigned char c : {'&', '<', '>', '"', '\'', '\n'})
        table[c] = true;
    return table;
}();

std::string_view reference(char c) {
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

// Appends UTF-8 text with its markup characters replaced, copying the runs between them whole.
void appendEscaped(std::string& out, std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t run = 0;
    for (std::size_t i = 0;; ++i) {
        while (i < text.size() && !markup[bytes[i]])
            ++i;
        out.append(text.data() + run, i - run);
        if (i == text.size())
            return;
        out.append(reference(text[i]));
        run = i + 1;
    }
}

} // namespace

void AppendHtmlText(std::string& out, std::string_view text) {
    if (QByteArrayView(text.data(), qsizetype(text.size())).isValidUtf8()) {
        appendEscaped(out, text);
        return;
    }
    const QByteArray utf8 = ToQString(std::string(text)).toUtf8();
    appendEscaped(out, std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

std::string PercentEncoded(std::string_view name) {
    return QUrl::toPercentEncoding(QString::fromUtf8(name.data(), qsizetype(name.size())))
        .toStdString();
}
