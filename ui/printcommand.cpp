#include "output/previewform.h"
#include "output/reportform.h"
#include "platform/stringgrid.h"
#include "ui/forms.h"
#include "ui/mainform.h"

void TMainForm::Print1Click() {
    PreviewForm->Report = ReportForm->QuickReport1;
    ReportForm->QuickReport1->ExpectedRecords = StringGrid1->RowCount() - 1;
    // A cancelled preparation leaves nothing behind: the next one starts at the first row.
    if (!ReportForm->QuickReport1->Preview())
        ReportRow = 1;
}

void TMainForm::ShowPreview() {
    PreviewForm->ShowModal();
}
