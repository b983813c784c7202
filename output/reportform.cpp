/*
 * Builds a report layout in code: a page header band with the title, column headings and page
 * number, and a detail band filled one note at a time. The report pulls records through
 * QuickReport1NeedData, which walks the listed notes from m_next and passes over rows whose note
 * is gone. When a prepared record is drawn, QuickReport1FetchRecord refills the band from the note
 * found by its id. setNotes must come before preparation, since it resets the walk to the first
 * row; FillDetail sizes the memo and band to the note's body.
 */
#include "output/reportform.h"

#include "output/listednotes.h"
#include "platform/application.h"
#include "platform/text.h"
#include "store/data.h"

#include <algorithm>
#include <cmath>

// The layout's fonts: Arial at a character height in pixels.
static QFont arial(int pixels, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Bounds and font are set before the control joins its band; the typed pointer is returned so that
// callers keep the concrete control type.
template <typename T>
static T* place(T* control, TQRBand* band, int left, int top, int width, int height,
                const QFont& font) {
    control->setBounds(left, top, width, height);
    control->Font = font;
    band->add(control);
    return control;
}

// autoSize defaults to false, so the label keeps the width given here whatever its caption.
static TQRLabel* label(QObject* owner, const char* name, TQRBand* band, int left, int top,
                       int width, int height, const QFont& font, const QString& caption,
                       bool autoSize = false) {
    auto* control = place(new TQRLabel(owner), band, left, top, width, height, font);
    control->setObjectName(QLatin1String(name));
    control->AutoSize = autoSize;
    control->setCaption(caption);
    return control;
}

TReportForm::TReportForm(QWidget* owner) : TForm(owner) {
    setWindowTitle(QStringLiteral("ReportForm"));
    resize(637, 300);
    const QFont formFont = arial(11);
    setFont(formFont);

    QuickReport1 = new TQuickReport(this);
    QuickReport1->OnNeedData = [this](QObject* sender, bool& moreData) {
        QuickReport1NeedData(sender, moreData);
    };
    QuickReport1->OnFetchRecord = [this](QObject* sender, int32_t id) {
        QuickReport1FetchRecord(sender, id);
    };

    // The header band is 97 pixels tall at the top, and the detail band starts right below it at
    // 97.
    QRBand1 = new TQRBand(rbPageHeader, this);
    QRBand1->setBounds(0, 0, 1200, 97);
    QRLabel1 = label(this, "QRLabel1", QRBand1, 32, 16, 85, 24, arial(21),
                     QStringLiteral(QUILLBOX_NAME), true);

    QRBand2 = new TQRBand(rbDetail, this);
    QRBand2->setBounds(0, 97, 1200, 56);
    QRLabel2 =
        label(this, "QRLabel2", QRBand2, 31, 0, 50, 18, arial(16), QStringLiteral("QRLabel2"));
    QRLabel3 =
        label(this, "QRLabel3", QRBand1, 31, 64, 57, 18, arial(16, true), QStringLiteral("Status"));
    QRLabel4 =
        label(this, "QRLabel4", QRBand1, 95, 64, 41, 18, arial(16, true), QStringLiteral("Title"));
    QRLabel5 = label(this, "QRLabel5", QRBand1, 468, 64, 89, 18, arial(16, true),
                     QStringLiteral("Category"));
    QRLabel6 =
        label(this, "QRLabel6", QRBand1, 588, 64, 41, 18, arial(16, true), QStringLiteral("Date"));
    QRLabel7 =
        label(this, "QRLabel7", QRBand2, 95, 0, 370, 18, arial(16), QStringLiteral("QRLabel7"));
    QRLabel8 =
        label(this, "QRLabel8", QRBand2, 468, 0, 112, 18, arial(16), QStringLiteral("QRLabel8"));
    QRLabel9 =
        label(this, "QRLabel9", QRBand2, 588, 0, 284, 18, arial(16), QStringLiteral("QRLabel9"));
    QRMemo1 = place(new TQRMemo(this), QRBand2, 32, 24, 750, 25, arial(13));
    QRMemo1->setObjectName(QStringLiteral("QRMemo1"));
    QRMemo1->WordWrap = true;
    QRMemo1->setText(QStringLiteral("QRMemo1"));
    QRSysData1 = place(new TQRSysData(this), QRBand1, 731, 24, 46, 17, formFont);
    QRSysData1->setObjectName(QStringLiteral("QRSysData1"));
    QRSysData1->Data = qrsPageNumber;
    // The "Page" label ends at 699 + 24 = 723, eight pixels left of the page number at 731.
    QRLabel10 =
        label(this, "QRLabel10", QRBand1, 699, 24, 24, 14, formFont, QStringLiteral("Page"), true);

    QuickReport1->addBand(QRBand1);
    QuickReport1->addBand(QRBand2);

    // Without an application the header keeps the fixed product name set above.
    if (Application)
        QRLabel1->setCaption(Application->Title());
}

void TReportForm::setNotes(const TListedNotes* notes) {
    m_notes = notes;
    m_next = 0;
    // Rows whose note is gone are counted too, so more records can be expected than NeedData
    // delivers.
    QuickReport1->ExpectedRecords = notes ? int(notes->count()) : 0;
}

void TReportForm::QuickReport1NeedData(QObject*, bool& MoreData) {
    const TNote* note = nullptr;
    // A row whose note is gone is passed over rather than printed blank.
    while (!note) {
        if (!m_notes || m_next >= m_notes->count()) {
            // Rewound at the end, so the next preparation starts at the first row again.
            m_next = 0;
            MoreData = false;
            return;
        }
        note = m_notes->note(m_next++);
    }
    FillDetail(*note);
    // Kept with the record so that FetchRecord can find the same note when the page is drawn.
    QuickReport1->RecordId = note->Id;
    MoreData = true;
}

void TReportForm::QuickReport1FetchRecord(QObject*, int32_t RecordId) {
    // An id with no note leaves the band as it was last filled.
    if (const TNote* note = Data->FindNote(RecordId))
        FillDetail(*note);
}

void TReportForm::FillDetail(const TNote& note) {
    QRLabel2->setCaption(QString::fromLatin1(note.StatusText()));
    QRLabel7->setCaption(ToQString(note.Title));
    QRLabel8->setCaption(ToQString(note.Category));
    QRLabel9->setCaption(ToQString(note.Date));
    QRMemo1->setText(ToQString(note.Body));

    const int lines = QRMemo1->LineCount();
    if (lines >= 1) {
        const int h = QRMemo1->Font.pixelSize();
        // Past six lines the font's line spacing outgrows one character height per line;
        // the memo grows with it so the last lines stay inside the band.
        const int textHeight = static_cast<int>(std::ceil(QRMemo1->TextHeight())) + 1;
        // For example, with the 13-pixel memo font and 3 lines the memo is (3 + 1) * 13 = 52
        // pixels, unless the text measures taller; with the 18-pixel title label the band becomes
        // 52 + 18 + 5 = 75.
        QRMemo1->Height = std::max((lines + 1) * h, textHeight);
        QRBand2->Height = QRMemo1->Height + QRLabel7->Height + 5;
    } else {
        // An empty body takes no room, so the band is just the label row plus 5, that is 23.
        QRMemo1->Height = 0;
        QRBand2->Height = QRLabel7->Height + 5;
    }
}
