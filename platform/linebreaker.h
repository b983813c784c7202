#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QStringView>
#include <QTextLayout>

#include <cstdint>
#include <memory>
#include <vector>

// Counts the lines a paragraph takes when QTextLayout wraps it at a width (at word boundaries,
// anywhere inside a word too wide for a line), from cached character advances. It counts for
// the font as memoLayoutFont sets it, without kerning or shaping for Latin text, so that a
// line's width is the sum of its characters' advances. Text this count cannot decide exactly
// (scripts that need shaping, combining marks, tabs, words too wide for a line, a break within a
// hair of the width) is laid out with QTextLayout instead.
class TLineBreaker {
public:
    explicit TLineBreaker(const QFont& font);

    // The lines of one paragraph (no line breaks in it); an empty paragraph takes one line.
    int countLines(QStringView paragraph, qreal width);
    // The same through QTextLayout, as the memo draws it.
    int layoutLines(QStringView paragraph, qreal width) const;

    const QFont& font() const { return m_font; }
    // The distance from one line of the font to the next.
    qreal lineSpacing() const { return m_metrics.lineSpacing(); }

private:
    enum Kind : uint8_t { Unknown, Word, Space, Other };
    struct Char {
        Kind kind = Unknown;
        int32_t advance = 0; // in 1/64 pixel, as the text layout sums them
    };
    const Char& info(char16_t c);
    void breaks(QStringView text, std::vector<uint8_t>& before) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    QFontMetricsF m_primaryMetrics;
    int32_t m_margin; // a break closer than this to the width is left to QTextLayout
    std::unique_ptr<Char[]> m_chars;
    std::vector<int32_t> m_advances;
    std::vector<uint8_t> m_breaks;
};

// The font a memo lays out and draws its text in: its own font without kerning, and without
// shaping where the script does not need it.
QFont memoLayoutFont(const QFont& font);

// Lays out one paragraph as the memo draws it, wrapped at word boundaries (anywhere inside a
// word too wide for a line) or not at all, and calls f(line) for each of its lines.
template <typename F>
void LayOutParagraph(QStringView paragraph, const QFont& font, qreal width, bool wrap, F f) {
    QTextLayout layout(paragraph.toString(), font);
    QTextOption option;
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF());
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i)
        f(layout.lineAt(i));
}
