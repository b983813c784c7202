/*
 * Previews one report page inside a scroll area. The inner Page widget is sized to the report's
 * paper at the zoom, and its paint handler has the report draw the current page, scaled and
 * clipped to the damaged area. Page numbers run from 1, and 0 means there are no pages. setReport,
 * refresh, keys and setPageNumber move the number, and each change repaints the sheet.
 */
#include "platform/qrpreview.h"

#include "platform/report.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

// The sheet of paper in the scroll area: draws the preview's current page when painted.
class TQRPreview::Page : public QWidget {
public:
    explicit Page(TQRPreview* preview) : QWidget(preview), m_preview(preview) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), Qt::white);
        const TQuickReport* report = m_preview->m_report;
        // Page number 0 means the report has no pages, so the sheet stays blank white.
        if (!report || m_preview->m_pageNumber < 1)
            return;
        painter.setClipRect(event->rect());
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::black);
        const qreal scale = m_preview->m_zoom / 100.0;
        painter.scale(scale, scale);
        // The scale maps the report's page size onto the sheet, so zoom 150 draws it 1.5 times as
        // large; DrawPage counts pages from 0.
        report->DrawPage(painter, m_preview->m_pageNumber - 1);
    }

private:
    TQRPreview* m_preview;
};

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent), m_page(new Page(this)) {
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignCenter);
    setWidgetResizable(false);
    setWidget(m_page);
    resizePage();
}

void TQRPreview::setReport(TQuickReport* report) {
    m_report = report;
    m_pageNumber = report && report->PageCount() > 0 ? 1 : 0;
    resizePage();
    m_page->update();
}

void TQRPreview::refresh() {
    const int count = m_report ? m_report->PageCount() : 0;
    // Clamps into 1..count, or to 0 without pages: page 7 of a report now 5 pages long shows 5,
    // and page 0 of one with pages shows 1.
    m_pageNumber = std::min(std::max(m_pageNumber, count > 0 ? 1 : 0), count);
    resizePage();
    m_page->update();
}

bool TQRPreview::stepByKey(int key) {
    const int count = m_report ? m_report->PageCount() : 0;
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_Left:
    case Qt::Key_Up:
        setPageNumber(m_pageNumber - 1);
        break;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
    case Qt::Key_Down:
        setPageNumber(m_pageNumber + 1);
        break;
    case Qt::Key_Home:
        setPageNumber(1);
        break;
    case Qt::Key_End:
        setPageNumber(count);
        break;
    default:
        return false;
    }
    Q_EMIT PageChanged();
    return true;
}

void TQRPreview::keyPressEvent(QKeyEvent* event) {
    // Ctrl or Alt combinations and unhandled keys go to the scroll area, which scrolls the sheet.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) || !stepByKey(event->key()))
        QScrollArea::keyPressEvent(event);
}

void TQRPreview::setPageNumber(int page) {
    const int count = m_report ? m_report->PageCount() : 0;
    if (page < 1 || page > count || page == m_pageNumber)
        return;
    m_pageNumber = page;
    // Each new page is shown from its top.
    verticalScrollBar()->setValue(0);
    m_page->update();
}

void TQRPreview::setZoom(int percent) {
    if (percent <= 0 || percent == m_zoom)
        return;
    m_zoom = percent;
    resizePage();
    m_page->update();
}

void TQRPreview::resizePage() {
    const QSizeF paper = m_report ? m_report->PaperSize() : QSizeF();
    const qreal scale = m_zoom / 100.0;
    // At least one pixel each way, so a report without paper still leaves a sheet.
    m_page->resize(std::max(1, int(std::lround(paper.width() * scale))),
                   std::max(1, int(std::lround(paper.height() * scale))));
}
