#pragma once

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class TLineBreaker;

// Layout coordinates are pixels at 96 per inch; pages are scaled to the device when drawn.
inline constexpr int ReportLayoutDpi = 96;

enum TQRBandType { rbPageHeader, rbDetail };
enum TQRSysDataType { qrsPageNumber };
enum class TPrintResult { Printed, Cancelled, Failed };

// A position and size: a band's on the page, a control's on its band.
struct TQRBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    void setBounds(int left, int top, int width, int height) {
        Left = left;
        Top = top;
        Width = width;
        Height = height;
    }
};

// Anything placed on a band, at a position and size in band coordinates.
class TQRPrintable : public QObject, public TQRBounds {
    Q_OBJECT
public:
    explicit TQRPrintable(QObject* owner = nullptr);

    QFont Font;

    // Draws the control for a band whose top lies at `bandTop` on the page.
    virtual void draw(QPainter& painter, qreal bandTop, int pageNumber) const = 0;
    // The nearest place at or above `cut` (band coordinates) where a page may end without
    // cutting through this control's text.
    virtual qreal cutAtOrBefore(qreal cut) const;
};

// A one-line caption; with AutoSize it takes the width and height of its text. Its text stands
// on the baseline of its own font, so that characters from a taller fallback font keep to the
// same line and the label's fixed height instead of being pushed down and cut.
class TQRLabel : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRLabel(QObject* owner = nullptr);

    bool AutoSize = false;

    QString Caption() const { return m_caption; }
    void setCaption(const QString& caption);
    void draw(QPainter& painter, qreal bandTop, int pageNumber) const override;

private:
    QString m_caption;
};

// Multi-line text, word-wrapped at its width. Setting the text counts its lines; they are laid
// out only when drawn, one every LineHeight() pixels on the baseline of the memo's font.
class TQRMemo : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRMemo(QObject* owner = nullptr);
    ~TQRMemo() override;

    bool WordWrap = true;

    // Line breaks are CR LF, a lone LF or a lone CR.
    void setText(const QString& text);
    QString Text() const { return m_text; }

    // The lines as laid out at the memo's width and font, not counting a last line that is empty.
    int LineCount() const { return m_lineCount; }
    // The lines as drawn.
    QStringList Lines() const;
    // The distance from one line to the next: the font's line spacing.
    qreal LineHeight() const;
    // From the memo's top to the bottom of its last counted line.
    qreal TextHeight() const { return m_lineCount * LineHeight(); }

    void draw(QPainter& painter, qreal bandTop, int pageNumber) const override;
    qreal cutAtOrBefore(qreal cut) const override;

private:
    TLineBreaker& breaker() const;
    template <typename F> void forEachParagraph(F f) const;

    QString m_text;
    int m_lineCount = 0;
    mutable std::unique_ptr<TLineBreaker> m_breaker;
    mutable QFont m_breakerFont;
};

// A field the report fills in itself: the page number.
class TQRSysData : public TQRPrintable {
    Q_OBJECT
public:
    explicit TQRSysData(QObject* owner = nullptr);

    TQRSysDataType Data = qrsPageNumber;

    void draw(QPainter& painter, qreal bandTop, int pageNumber) const override;
};

// A horizontal strip of the report holding controls.
class TQRBand : public QObject, public TQRBounds {
    Q_OBJECT
public:
    TQRBand(TQRBandType type, QObject* owner = nullptr);

    TQRBandType BandType;

    void add(TQRPrintable* control) { m_controls.push_back(control); }
    const std::vector<TQRPrintable*>& controls() const { return m_controls; }

    // Draws the part [from, to) of the band (band coordinates) with `from` at `y` on the page.
    void draw(QPainter& painter, qreal y, qreal from, qreal to, int pageNumber) const;
    // The lowest place at or above `limit` where a page may end inside the band.
    qreal cutAtOrBefore(qreal limit) const;

private:
    std::vector<TQRPrintable*> m_controls;
};

// The report: a page header band printed at the top of every page and a detail band printed
// once per record, records asked for through OnNeedData until it answers MoreData false.
//
// A prepared report keeps, per record, only the id the need-data handler gave it and its
// band's height, and per page where it starts; a page is drawn when it is shown or printed,
// the detail band filled again for each of its records through OnFetchRecord.
class TQuickReport : public QObject {
    Q_OBJECT
public:
    explicit TQuickReport(QObject* owner = nullptr);
    ~TQuickReport() override;

    std::function<void(QObject* sender, bool& MoreData)> OnNeedData;
    // Fills the detail band again from the record the need-data handler named RecordId.
    std::function<void(QObject* sender, int32_t RecordId)> OnFetchRecord;
    // Set by the need-data handler: names the record it has just filled the band with.
    int32_t RecordId = 0;
    // How many records the next preparation will have, for its progress; 0 when unknown.
    int ExpectedRecords = 0;

    void addBand(TQRBand* band) { m_bands.push_back(band); }

    // Lays out every page anew from the need-data sequence, on the report printer's paper.
    // False when the user cancelled it: then nothing is prepared.
    bool Prepare();
    // Prepares, then hands the pages to the report printer's preview hook; the pages are
    // discarded when it returns. False when the preparation was cancelled.
    bool Preview();
    // Prints the prepared pages on the report printer, asking for no records. A file is
    // written beside its place and put there once whole: a print cancelled or failed leaves
    // none of it, and a file of that name as it was.
    void Print();
    // Draws the prepared pages on `printer` (its page range and copies), one sheet per page,
    // showing its progress when it takes a while; with `cancellable`, the user may stop it.
    TPrintResult PrintTo(QPrinter& printer, bool cancellable = true);
    // Lays the prepared records out again on the report printer's paper as it is now.
    void Relayout();
    void ClearPages();

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    int RecordCount() const { return static_cast<int>(m_records.size()); }
    // The paper of the last layout in layout pixels: the report printer's paper, unless a
    // paper size was set here.
    QSizeF PaperSize() const { return m_paper.size(); }
    void setPaperSize(const QSizeF& paper) { m_fixedPaper = paper; }
    // Where the bands go on the paper (layout pixels) and the scale they are drawn at there.
    QRectF PageArea() const { return m_area; }
    qreal Scale() const { return m_scale; }

    // The records (by their index in the preparation) that page `index` shows, whole or part.
    std::pair<int, int> PageRecords(int index) const;
    // Draws page `index` (from 0) on a painter whose units are layout pixels of the paper.
    void DrawPage(QPainter& painter, int index) const;

private:
    struct Record {
        int32_t id;
        int32_t height;
    };
    // A page starts at a record, `offset` pixels into its band when the band goes on from the
    // page before.
    struct PageStart {
        int32_t record;
        float offset;
    };

    const TQRBand* band(TQRBandType type) const;
    void measurePaper();
    void startLayout();
    void place(int index, int height, bool bandFilled);
    void fetch(int index) const;

    std::vector<TQRBand*> m_bands;
    std::vector<Record> m_records;
    std::vector<PageStart> m_pages;
    QRectF m_paper;
    QRectF m_area;
    qreal m_scale = 1;
    qreal m_y = 0;
    QSizeF m_fixedPaper;
};
