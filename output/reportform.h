#pragma once

#include "platform/form.h"
#include "platform/report.h"

#include <cstddef>
#include <cstdint>

class TListedNotes;
struct TNote;

// The report layout: never shown, it carries the report of the listed notes and its bands.
class TReportForm : public TForm {
    Q_OBJECT
public:
    explicit TReportForm(QWidget* owner = nullptr);

    TQuickReport* QuickReport1;
    TQRBand* QRBand1;
    TQRLabel* QRLabel1;
    TQRBand* QRBand2;
    TQRLabel* QRLabel2;
    TQRLabel* QRLabel3;
    TQRLabel* QRLabel4;
    TQRLabel* QRLabel5;
    TQRLabel* QRLabel6;
    TQRLabel* QRLabel7;
    TQRLabel* QRLabel8;
    TQRLabel* QRLabel9;
    TQRMemo* QRMemo1;
    TQRSysData* QRSysData1;
    TQRLabel* QRLabel10;

    // The notes the report is made of, asked for from the first; none when null. Not owned:
    // they must outlive the report's preparation and its pages.
    void setNotes(const TListedNotes* notes);

    // Fills the detail band from the next listed note; after the last, the next asking starts
    // at the first again.
    void QuickReport1NeedData(QObject* Sender, bool& MoreData);
    // Fills the detail band again from the note a record was prepared from, to draw it.
    void QuickReport1FetchRecord(QObject* Sender, int32_t RecordId);

private:
    // Fills the detail band from `note` and sets its height for the memo's lines.
    void FillDetail(const TNote& note);

    const TListedNotes* m_notes = nullptr;
    std::size_t m_next = 0; // the row the next record is taken from
};
