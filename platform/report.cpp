// The report: preparing it from the need-data sequence, laying its records out on pages,
// drawing a page when it is shown or printed, and printing.
#include "platform/report.h"

#include "platform/application.h"
#include "platform/progress.h"
#include "platform/qrprinter.h"
#include "platform/screen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>

TQuickReport::TQuickReport(QObject* owner) : QObject(owner) {
}

TQuickReport::~TQuickReport() = default;

const TQRBand* TQuickReport::band(TQRBandType type) const {
    for (const TQRBand* band : m_bands)
        if (band->BandType == type)
            return band;
    return nullptr;
}

// The paper, and the part of it the bands go on: the printer's printable area (on a PDF file
// at least 10 mm from each edge), scaled down where the report is wider than that area.
void TQuickReport::measurePaper() {
    constexpr qreal pxPerPoint = ReportLayoutDpi / 72.0;
    constexpr qreal pdfMarginPx = 10 / 25.4 * ReportLayoutDpi;
    QMarginsF margins;
    if (m_fixedPaper.isEmpty()) {
        QPrinter& printer = QRPrinter->Printer();
        const QPageLayout layout = printer.pageLayout();
        m_paper = QRectF(QPointF(), layout.fullRectPoints().size() * pxPerPoint);
        margins = layout.marginsPoints() * pxPerPoint;
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            margins = QMarginsF(
                std::max(margins.left(), pdfMarginPx), std::max(margins.top(), pdfMarginPx),
                std::max(margins.right(), pdfMarginPx), std::max(margins.bottom(), pdfMarginPx));
        }
    } else {
        m_paper = QRectF(QPointF(), m_fixedPaper);
        margins = QMarginsF(pdfMarginPx, pdfMarginPx, pdfMarginPx, pdfMarginPx);
    }
    m_area = m_paper.marginsRemoved(margins);

    qreal width = 0;
    for (const TQRBand* band : m_bands) {
        for (const TQRPrintable* control : band->controls()) {
            // A fixed label's text rarely fills it: the date's is wider than the sheet.
            const auto* label = qobject_cast<const TQRLabel*>(control);
            if (!label || label->AutoSize)
                width = std::max(width, qreal(control->Left + control->Width));
        }
    }
    m_scale = width > m_area.width() && width > 0 ? m_area.width() / width : 1.0;
}

void TQuickReport::startLayout() {
    measurePaper();
    m_pages.assign(1, PageStart{0, 0});
    const TQRBand* header = band(rbPageHeader);
    m_y = header ? header->Height : 0;
}

// Puts record `index` of `height` pixels on the pages: on the current page when it fits, else
// on the next; a band taller than a whole page goes on over the next pages, broken between
// its lines so that nothing of it is cut off.
void TQuickReport::place(int index, int height, bool bandFilled) {
    const TQRBand* header = band(rbPageHeader);
    const qreal top = header ? header->Height : 0;
    const qreal bottom = m_area.height() / m_scale;
    if (m_y + height > bottom && m_y > top) {
        m_pages.push_back(PageStart{index, 0});
        m_y = top;
    }
    qreal from = 0;
    while (height - from > bottom - m_y) {
        if (!bandFilled) {
            fetch(index);
            bandFilled = true;
        }
        const TQRBand* detail = band(rbDetail);
        qreal cut = detail->cutAtOrBefore(from + (bottom - m_y));
        if (cut <= from)
            cut = from + (bottom - m_y); // not one whole line fits a page: cut through it
        m_pages.push_back(PageStart{index, static_cast<float>(cut)});
        m_y = top;
        from = cut;
    }
    m_y += height - from;
}

// Drawing changes nothing of the prepared report; the handler only refills the band's controls.
void TQuickReport::fetch(int index) const {
    if (OnFetchRecord)
        OnFetchRecord(const_cast<TQuickReport*>(this), m_records[static_cast<size_t>(index)].id);
}

bool TQuickReport::Prepare() {
    ClearPages();
    startLayout();
    TQRBand* detail = nullptr;
    for (TQRBand* band : m_bands)
        if (band->BandType == rbDetail && !detail)
            detail = band;
    if (!detail || !OnNeedData)
        return true;

    const int expected = ExpectedRecords;
    TProgress progress(QObject::tr("Print"), expected, [expected](int records) {
        return expected > 0 ? QObject::tr("Preparing the report: %L1 of %L2 records")
                                  .arg(records)
                                  .arg(expected)
                            : QObject::tr("Preparing the report: %L1 records").arg(records);
    });
    m_records.reserve(static_cast<size_t>(std::max(ExpectedRecords, 0)));
    while (true) {
        bool moreData = false;
        OnNeedData(this, moreData);
        if (!moreData)
            break;
        const int index = RecordCount();
        m_records.push_back(Record{RecordId, detail->Height});
        place(index, detail->Height, true);
        if (!progress.update(index + 1)) {
            ClearPages();
            return false;
        }
    }
    m_records.shrink_to_fit();
    m_pages.shrink_to_fit();
    return true;
}

void TQuickReport::Relayout() {
    startLayout();
    for (int i = 0; i < RecordCount(); ++i)
        place(i, m_records[static_cast<size_t>(i)].height, false);
    m_pages.shrink_to_fit();
}

void TQuickReport::ClearPages() {
    // Swapped out rather than cleared, so that closing the preview gives the memory back.
    std::vector<Record>().swap(m_records);
    std::vector<PageStart>().swap(m_pages);
}

bool TQuickReport::Preview() {
    struct Discard {
        TQuickReport* report;
        ~Discard() { report->ClearPages(); }
    } discard{this};

    if (!Prepare())
        return false;
    if (QRPrinter->OnPreview)
        QRPrinter->OnPreview();
    return true;
}

std::pair<int, int> TQuickReport::PageRecords(int index) const {
    const PageStart& start = m_pages[static_cast<size_t>(index)];
    int last = RecordCount() - 1;
    if (index + 1 < PageCount()) {
        const PageStart& next = m_pages[static_cast<size_t>(index) + 1];
        last = next.offset > 0 ? next.record : next.record - 1;
    }
    return {start.record, last};
}

void TQuickReport::DrawPage(QPainter& painter, int index) const {
    if (index < 0 || index >= PageCount())
        return;
    painter.save();
    painter.translate(m_area.topLeft());
    painter.scale(m_scale, m_scale);
    const int pageNumber = index + 1;
    qreal y = 0;
    if (const TQRBand* header = band(rbPageHeader)) {
        header->draw(painter, 0, 0, header->Height, pageNumber);
        y = header->Height;
    }
    const TQRBand* detail = band(rbDetail);
    const auto [first, last] = PageRecords(index);
    const PageStart& start = m_pages[static_cast<size_t>(index)];
    const PageStart* next =
        index + 1 < PageCount() ? &m_pages[static_cast<size_t>(index) + 1] : nullptr;
    for (int r = first; detail && r <= last; ++r) {
        fetch(r);
        const qreal from = r == start.record ? start.offset : 0;
        const qreal to =
            next && r == next->record ? next->offset : m_records[static_cast<size_t>(r)].height;
        detail->draw(painter, y, from, to, pageNumber);
        y += to - from;
    }
    painter.restore();
}

TPrintResult TQuickReport::PrintTo(QPrinter& printer, bool cancellable) {
    // The paper may have changed since the pages were laid out.
    const QRectF paper = m_paper;
    const QRectF area = m_area;
    measurePaper();
    if (m_paper != paper || m_area != area)
        Relayout();
    printer.setFullPage(true);
    int first = 1;
    int last = PageCount();
    if (printer.printRange() == QPrinter::PageRange) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    // Where the printer cannot make copies itself, each one is drawn.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const bool collate = printer.collateCopies();
    std::vector<int> pages;
    for (int c = 0; c < copies && collate; ++c)
        for (int p = first; p <= last; ++p)
            pages.push_back(p);
    for (int p = first; p <= last && !collate; ++p)
        pages.insert(pages.end(), static_cast<size_t>(copies), p);

    QPainter painter;
    if (!painter.begin(&printer))
        return TPrintResult::Failed;
    const qreal sx = printer.logicalDpiX() / qreal(ReportLayoutDpi);
    const qreal sy = printer.logicalDpiY() / qreal(ReportLayoutDpi);
    const int sheets = int(pages.size());
    TProgress progress(
        QObject::tr("Print"), sheets,
        [sheets](int sheet) {
            return QObject::tr("Printing page %L1 of %L2").arg(std::max(sheet, 1)).arg(sheets);
        },
        cancellable);
    for (int sheet = 0; sheet < sheets; ++sheet) {
        if (!progress.update(sheet + 1)) {
            painter.end();
            return TPrintResult::Cancelled;
        }
        if (sheet > 0 && !printer.newPage())
            return TPrintResult::Failed;
        painter.save();
        painter.scale(sx, sy);
        DrawPage(painter, pages[std::size_t(sheet)] - 1);
        painter.restore();
    }
    return painter.end() ? TPrintResult::Printed : TPrintResult::Failed;
}

// A free name beside `file` for printing into, created empty with the permissions a new file
// gets; empty when its folder takes no new file.
static QString freeNameBeside(const QString& file) {
    const QFileInfo info(file);
    for (int n = 1; n < 100; ++n) {
        const QString name = info.dir().filePath(QStringLiteral(".%1.printing%2")
                                                     .arg(info.fileName())
                                                     .arg(n > 1 ? QString::number(n) : QString()));
        QFile created(name);
        if (created.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return name;
        if (created.error() != QFileDevice::OpenError || !QFileInfo::exists(name))
            return {};
    }
    return {};
}

// Asks where to write the report when there is no printer to print it on.
static QString askPdfFileName(QWidget* parent) {
    QFileDialog dialog(parent, QObject::tr("Print to PDF File"), QDir::currentPath());
    dialog.setObjectName(QStringLiteral("PdfFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QObject::tr("PDF files (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.selectFile(QStringLiteral("Quillbox.pdf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void TQuickReport::Print() {
    QPrinter& printer = QRPrinter->Printer();
    QWidget* parent = QApplication::activeWindow();
    const bool toFileOnly = !QRPrinter->Chosen() && QPrinterInfo::availablePrinters().isEmpty();

    QString file;
    if (toFileOnly) {
        file = askPdfFileName(parent);
        if (file.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    const QString target = printer.outputFileName();
    const QString where =
        target.isEmpty() ? printer.printerName() : QDir::toNativeSeparators(target);
    // A file is printed beside its place and put there once whole, so that a cancelled or
    // failed print leaves no part of a report, and any file of that name, as it was.
    const QString beside = target.isEmpty() ? QString() : freeNameBeside(target);
    if (!beside.isEmpty())
        printer.setOutputFileName(beside);
    const TPrintResult result = PrintTo(printer, target.isEmpty() || !beside.isEmpty());
    bool printed = result == TPrintResult::Printed;
    if (!beside.isEmpty()) {
        printer.setOutputFileName(target);
        if (printed)
            printed = std::rename(QFile::encodeName(beside).constData(),
                                  QFile::encodeName(target).constData()) == 0;
        if (!printed)
            QFile::remove(beside);
    }
    if (toFileOnly)
        printer.setOutputFileName({});
    if (result == TPrintResult::Cancelled)
        return;
    if (!printed)
        Application->MessageBox(
            QObject::tr("The report could not be printed to \"%1\". Check the printer, or choose "
                        "another printer or file under Setup.")
                .arg(where),
            QObject::tr("Print"), QMessageBox::Warning);
}
