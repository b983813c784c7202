/*
 * Builds a small report for the engine tests: a page header with a heading and a page number above
 * a detail band holding a caption and a memo, fed record by record from bodies. The engine pulls
 * records through OnNeedData, which walks next up through bodies and resets it to 0 once it
 * reports no more, so a later pass starts again at the first body. OnFetchRecord refills the same
 * controls from a stored RecordId when pages are drawn. fill sizes the memo and the detail band to
 * each body. drawn and texts capture what DrawPage paints on one page, while run and pdfPages read
 * PDF files back through poppler's pdfinfo.
 */
#pragma once

// What the report engine tests share: a report of one caption and a memo per record, fed from
// a list of bodies, and reading back PDF files.

#include "platform/report.h"
#include "support/pagerecorder.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <vector>

namespace enginetest {

inline QFont arial(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

// A4 in pixels at 96 per inch: 210 mm gives 793.7, rounded to 794, and 297 mm gives 1122.5,
// rounded up to 1123.
inline const QSizeF A4(794, 1123);

// A report whose detail band shows one caption and a memo per record, from a list of bodies.
struct Fixture {
    TQuickReport report;
    TQRBand header{rbPageHeader};
    TQRBand detail{rbDetail};
    TQRLabel heading;
    TQRSysData pageNumber;
    TQRLabel caption;
    TQRMemo memo;
    QStringList bodies;
    int next = 0;
    // Counts every OnNeedData call, including the last one, which reports no more.
    int asked = 0;

    explicit Fixture(int headerHeight = 97) {
        header.setBounds(0, 0, 1200, headerHeight);
        heading.setBounds(32, 16, 200, 24);
        heading.Font = arial(21);
        heading.setCaption(QStringLiteral("Heading"));
        pageNumber.setBounds(731, 24, 46, 17);
        pageNumber.Font = arial(11);
        header.add(&heading);
        header.add(&pageNumber);
        detail.setBounds(0, 0, 1200, 23);
        caption.setBounds(95, 0, 370, 18);
        caption.Font = arial(16);
        memo.setBounds(32, 24, 750, 0);
        memo.Font = arial(13);
        detail.add(&caption);
        detail.add(&memo);
        report.addBand(&header);
        report.addBand(&detail);
        report.setPaperSize(A4);
        report.OnNeedData = [this](QObject*, bool& more) {
            ++asked;
            more = next < bodies.size();
            if (!more) {
                next = 0;
                return;
            }
            // The engine keeps this id, and OnFetchRecord gets it back to refill the controls for
            // that record.
            report.RecordId = next;
            fill(next++);
        };
        report.OnFetchRecord = [this](QObject*, int32_t id) {
            fill(id);
        };
    }

    void fill(int record) {
        caption.setCaption(QStringLiteral("Record %1").arg(record));
        memo.setText(bodies[record]);
        // The memo is one pixel taller than its rounded-up text height. The band adds 23 for the
        // caption row, or is just 23 when the memo is empty. A text height of 31.2 gives a memo of
        // 33 and a band of 56.
        memo.Height = static_cast<int>(std::ceil(memo.TextHeight())) + 1;
        detail.Height = memo.LineCount() ? memo.Height + 23 : 23;
    }

    std::vector<support::DrawnText> drawn(int page) {
        support::PageRecorder recorder;
        // Pages are numbered from 0 here, as allTexts walks them.
        return recorder.record([&](QPainter& painter) { report.DrawPage(painter, page); });
    }
    QStringList texts(int page) { return support::texts(drawn(page)); }
    QStringList allTexts() {
        QStringList out;
        for (int p = 0; p < report.PageCount(); ++p)
            out << texts(p);
        return out;
    }
};

inline QString lines(int count, const QString& prefix = QStringLiteral("line")) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1 %2").arg(prefix).arg(i);
    return out.join(QStringLiteral("\r\n"));
}

inline QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A failed tool, or one still running after 60 seconds, gives a marker string instead of
    // output. pdfPages then finds no Pages line and returns -1.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPages(const QString& pdf) {
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace enginetest
