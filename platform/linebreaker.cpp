#include "platform/linebreaker.h"

#include <QTextBoundaryFinder>

#include <cmath>

QFont memoLayoutFont(const QFont& font) {
    QFont layout(font);
    layout.setKerning(false);
    layout.setStyleStrategy(QFont::PreferNoShaping);
    return layout;
}

// The font alone, without the fallback fonts that stand in for characters it lacks.
static QFont withoutFallback(QFont font) {
    font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoFontMerging));
    return font;
}

// The layout adds a glyph's overhang past its advance only when a line comes within the font's
// largest overhang of the width; breaks that close are left to it.
TLineBreaker::TLineBreaker(const QFont& font)
    : m_font(memoLayoutFont(font)), m_metrics(m_font), m_primaryMetrics(withoutFallback(m_font)),
      m_margin(static_cast<int32_t>(std::ceil(std::abs(m_metrics.minRightBearing()) * 64)) + 1),
      m_chars(std::make_unique<Char[]>(0x10000)) {
}

const TLineBreaker::Char& TLineBreaker::info(char16_t c) {
    Char& ch = m_chars[c];
    if (ch.kind != Unknown)
        return ch;
    const QChar qc(c);
    ch.kind = Other;
    if (c == u' ' || c == u'\u3000') {
        ch.kind = Space;
    } else if (c > 0x20 && c < 0x7f) {
        ch.kind = Word;
    } else if (c >= 0x80 && !qc.isSurrogate()) {
        const QChar::Category category = qc.category();
        const bool drawn = category < QChar::Mark_NonSpacing || category > QChar::Other_NotAssigned;
        const bool separator =
            category >= QChar::Separator_Space && category <= QChar::Separator_Paragraph;
        const QChar::Direction direction = qc.direction();
        const bool leftToRight = direction == QChar::DirL || direction == QChar::DirEN ||
                                 direction == QChar::DirES || direction == QChar::DirET ||
                                 direction == QChar::DirCS || direction == QChar::DirON;
        bool script = false;
        switch (qc.script()) {
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
            script = true;
            break;
        case QChar::Script_Common:
            // Punctuation takes the font of the text around it unless the memo's own font has it.
            script = m_primaryMetrics.inFont(qc);
            break;
        default:
            break;
        }
        if (drawn && !separator && leftToRight && script)
            ch.kind = Word;
    }
    if (ch.kind != Other)
        ch.advance = static_cast<int32_t>(std::lround(m_metrics.horizontalAdvance(qc) * 64));
    return ch;
}

// Break opportunities before each position, as the text layout finds them. Plain words of
// ASCII letters, digits and in-word punctuation break only after spaces; anything else is left
// to Qt's own line breaking rules.
void TLineBreaker::breaks(QStringView text, std::vector<uint8_t>& before) const {
    const qsizetype n = text.size();
    before.assign(static_cast<size_t>(n) + 1, 0);
    bool plain = true;
    for (qsizetype i = 0; i < n && plain; ++i) {
        const char16_t c = text[i].unicode();
        plain = c == u' ' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                (c >= u'0' && c <= u'9') || c == u'.' || c == u',' || c == u';' || c == u':' ||
                c == u'\'';
    }
    if (plain) {
        for (qsizetype i = 1; i < n; ++i)
            before[static_cast<size_t>(i)] = text[i - 1] == u' ' && text[i] != u' ';
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.data(), static_cast<int>(n));
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < n; at = finder.toNextBoundary())
        before[static_cast<size_t>(at)] = 1;
}

int TLineBreaker::layoutLines(QStringView paragraph, qreal width) const {
    if (paragraph.isEmpty())
        return 1;
    int lines = 0;
    LayOutParagraph(paragraph, m_font, width, true, [&lines](const QTextLine&) { ++lines; });
    return lines;
}

// Follows the text layout's greedy filling: a run of spaces hangs at the end of its line, a
// word goes on the line when the line with it fits the width, and the first word of a line
// always does. Where the layout would look at a glyph's overhang or break inside a word, the
// count is left to it.
int TLineBreaker::countLines(QStringView paragraph, qreal width) {
    const qsizetype n = paragraph.size();
    if (n == 0)
        return 1;
    m_advances.resize(static_cast<size_t>(n));
    int64_t total = 0;
    int64_t trailing = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Char& ch = info(paragraph[i].unicode());
        if (ch.kind == Other)
            return layoutLines(paragraph, width);
        m_advances[static_cast<size_t>(i)] = ch.advance;
        total += ch.advance;
        trailing = ch.kind == Space ? trailing + ch.advance : 0;
    }
    const int64_t w = static_cast<int64_t>(std::llround(width * 64));
    if (total - trailing + m_margin <= w)
        return 1;

    breaks(paragraph, m_breaks);
    const Char* const chars = m_chars.get();
    int lines = 0;
    qsizetype pos = 0;
    while (pos < n) {
        ++lines;
        int64_t lineWidth = 0;
        bool lineEmpty = true;
        int64_t spaces = 0;
        while (pos < n) {
            if (chars[paragraph[pos].unicode()].kind == Space) {
                while (pos < n && chars[paragraph[pos].unicode()].kind == Space)
                    spaces += m_advances[static_cast<size_t>(pos++)];
                if (spaces > w)
                    return layoutLines(paragraph, width);
                continue;
            }
            const qsizetype start = pos;
            int64_t word = 0;
            do {
                word += m_advances[static_cast<size_t>(pos++)];
            } while (pos < n && chars[paragraph[pos].unicode()].kind != Space &&
                     !m_breaks[static_cast<size_t>(pos)]);
            const int64_t with = lineWidth + spaces + word;
            if (lineEmpty) {
                // Too wide alone: the layout breaks the word anywhere.
                if (with + m_margin > w)
                    return layoutLines(paragraph, width);
            } else if (with > w) {
                pos = start;
                break;
            } else if (with + m_margin > w) {
                return layoutLines(paragraph, width);
            }
            lineWidth = with;
            spaces = 0;
            lineEmpty = false;
        }
    }
    return lines;
}
