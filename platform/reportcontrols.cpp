// The controls placed on report bands, and the bands that draw them.
#include "platform/linebreaker.h"
#include "platform/report.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

TQRPrintable::TQRPrintable(QObject* owner) : QObject(owner) {
}

qreal TQRPrintable::cutAtOrBefore(qreal cut) const {
    return cut > Top && cut < Top + Height ? Top : cut;
}

// One line of text on the baseline of `font`, clipped to the control's width only: a fallback
// font's taller characters stay on the line rather than being cut off at the top or bottom.
static void drawCaption(QPainter& painter, const TQRPrintable& control, qreal bandTop,
                        const QString& text) {
    if (text.isEmpty() || control.Width <= 0 || control.Height <= 0)
        return;
    const QFontMetricsF metrics(control.Font);
    const qreal top = bandTop + control.Top;
    painter.save();
    painter.setClipRect(
        QRectF(control.Left, top - control.Height, control.Width, 3 * control.Height),
        Qt::IntersectClip);
    painter.setFont(control.Font);
    painter.drawText(QPointF(control.Left, top + metrics.ascent()), text);
    painter.restore();
}

TQRLabel::TQRLabel(QObject* owner) : TQRPrintable(owner) {
}

void TQRLabel::setCaption(const QString& caption) {
    m_caption = caption;
    if (AutoSize) {
        const QFontMetricsF metrics(Font);
        Width = static_cast<int>(std::ceil(metrics.horizontalAdvance(caption)));
        Height = static_cast<int>(std::ceil(metrics.height()));
    }
}

void TQRLabel::draw(QPainter& painter, qreal bandTop, int) const {
    drawCaption(painter, *this, bandTop, m_caption);
}

TQRSysData::TQRSysData(QObject* owner) : TQRPrintable(owner) {
}

void TQRSysData::draw(QPainter& painter, qreal bandTop, int pageNumber) const {
    drawCaption(painter, *this, bandTop, QString::number(pageNumber));
}

TQRMemo::TQRMemo(QObject* owner) : TQRPrintable(owner) {
}

TQRMemo::~TQRMemo() = default;

TLineBreaker& TQRMemo::breaker() const {
    if (!m_breaker || m_breakerFont != Font) {
        m_breaker = std::make_unique<TLineBreaker>(Font);
        m_breakerFont = Font;
    }
    return *m_breaker;
}

qreal TQRMemo::LineHeight() const {
    return breaker().lineSpacing();
}

// Calls f(paragraph, its first line, its line count) for each paragraph of the text while f
// returns true; an empty paragraph at the end is no line of the memo.
template <typename F> void TQRMemo::forEachParagraph(F f) const {
    const QChar* const chars = m_text.constData();
    const qsizetype size = m_text.size();
    qsizetype start = 0;
    int line = 0;
    while (true) {
        qsizetype end = start;
        while (end < size && chars[end] != u'\r' && chars[end] != u'\n')
            ++end;
        if (end == size && start == end)
            return; // the text is empty or ends in a break
        const QStringView paragraph(chars + start, end - start);
        const int lines = WordWrap ? breaker().countLines(paragraph, Width) : 1;
        if (!f(paragraph, line, lines))
            return;
        line += lines;
        if (end >= size)
            return;
        // CR LF is one break; a lone CR or LF is one too.
        start = end + ((chars[end] == u'\r' && end + 1 < size && chars[end + 1] == u'\n') ? 2 : 1);
    }
}

void TQRMemo::setText(const QString& text) {
    m_text = text;
    m_lineCount = 0;
    forEachParagraph([this](QStringView, int, int lines) {
        m_lineCount += lines;
        return true;
    });
}

QStringList TQRMemo::Lines() const {
    QStringList lines;
    forEachParagraph([&](QStringView paragraph, int, int) {
        if (paragraph.isEmpty()) {
            lines.append(QString());
            return true;
        }
        LayOutParagraph(paragraph, breaker().font(), Width, WordWrap, [&](const QTextLine& line) {
            lines.append(paragraph.mid(line.textStart(), line.textLength()).toString());
        });
        return true;
    });
    return lines;
}

void TQRMemo::draw(QPainter& painter, qreal bandTop, int) const {
    if (m_lineCount == 0 || Height <= 0)
        return;
    const qreal pitch = LineHeight();
    const qreal top = bandTop + Top;
    // Only the paragraphs that reach into the part of the page being drawn are laid out.
    const QRectF visible =
        painter.hasClipping() ? painter.clipBoundingRect() : QRectF(0, top, 1, Height);
    const qreal bottom = std::min(top + Height, visible.bottom());
    const QFont& font = breaker().font();
    const qreal ascent = QFontMetricsF(font).ascent();
    painter.setFont(font);
    forEachParagraph([&](QStringView paragraph, int first, int lines) {
        if (top + first * pitch >= bottom)
            return false;
        if (top + (first + lines) * pitch <= visible.top() || paragraph.isEmpty())
            return true;
        int index = first;
        LayOutParagraph(paragraph, font, Width, WordWrap, [&](const QTextLine& line) {
            const qreal y = top + index++ * pitch;
            if (y + pitch > visible.top() && y < bottom)
                line.draw(&painter, QPointF(Left, y + ascent - line.ascent()));
        });
        return true;
    });
}

qreal TQRMemo::cutAtOrBefore(qreal cut) const {
    const qreal pitch = LineHeight();
    if (cut <= Top || cut >= Top + TextHeight())
        return cut;
    return Top + std::floor((cut - Top) / pitch) * pitch;
}

TQRBand::TQRBand(TQRBandType type, QObject* owner) : QObject(owner), BandType(type) {
}

void TQRBand::draw(QPainter& painter, qreal y, qreal from, qreal to, int pageNumber) const {
    painter.save();
    const qreal wide = 1e6;
    painter.setClipRect(QRectF(-wide, y, 2 * wide, to - from), Qt::IntersectClip);
    for (const TQRPrintable* control : m_controls)
        control->draw(painter, y - from, pageNumber);
    painter.restore();
}

qreal TQRBand::cutAtOrBefore(qreal limit) const {
    qreal cut = limit;
    while (true) {
        qreal moved = cut;
        for (const TQRPrintable* control : m_controls)
            moved = control->cutAtOrBefore(moved);
        if (moved == cut)
            return cut;
        cut = moved;
    }
}
