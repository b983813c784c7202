#pragma once

#include <QScrollArea>

class TQuickReport;

// Shows one prepared page of a report at a zoom, drawing only that page when it is painted.
class TQRPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TQRPreview(QWidget* parent = nullptr);

    // Shows `report`'s pages from page 1 (page 0 when it has none).
    void setReport(TQuickReport* report);
    // Shows the report's pages again after they were laid out anew, at the same page number
    // where the report still has it, else at its last page.
    void refresh();

    // The page shown, from 1. A value below 1 or above the page count changes nothing.
    int PageNumber() const { return m_pageNumber; }
    void setPageNumber(int page);

    // Percent of the page's full size at 96 pixels per inch.
    int Zoom() const { return m_zoom; }
    void setZoom(int percent);

    // Page Up and Down and the arrow keys step one page back or on, Home and End go to the
    // first and the last page. True when `key` is one of them.
    bool stepByKey(int key);

Q_SIGNALS:
    // The page shown has changed through a key.
    void PageChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Page;
    void resizePage();

    Page* m_page;
    TQuickReport* m_report = nullptr;
    int m_pageNumber = 0;
    int m_zoom = 100;
};
