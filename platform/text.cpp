/*
 * Converts between the program's byte strings and Qt text. Pure ASCII is copied straight across,
 * valid UTF-8 is decoded, and anything else is read byte by byte as Windows-1252. The way back
 * always yields UTF-8.
 */
#include "platform/text.h"

#include <QStringDecoder>

#include <algorithm>

namespace {
// Windows-1252 in 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

char16_t FromWindows1252(unsigned char byte) {
    // Only 0x80..0x9F differ from Latin-1, so only they go through the table, at index byte -
    // 0x80. For example, 0xE9 passes straight through as U+00E9.
    return byte >= 0x80 && byte < 0xA0 ? cp1252High[byte - 0x80] : char16_t(byte);
}

QString ToQString(const std::string& bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return QString::fromLatin1(bytes.data(), size);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes.data(), size));
    // One invalid sequence anywhere discards the whole decode, so mixed text is read entirely as
    // Windows-1252.
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(size);
    for (const char c : bytes)
        text.append(QChar(FromWindows1252(static_cast<unsigned char>(c))));
    return text;
}

std::string FromQString(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}
