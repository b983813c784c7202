/*
 * Previews the report over the notes the grid lists, lending the report that list only for the
 * call.
 */
#include "output/previewform.h"
#include "output/reportform.h"
#include "store/data.h"
#include "ui/forms.h"
#include "ui/gridnotes.h"
#include "ui/mainform.h"

void TMainForm::Print1Click() {
    const TGridNotes listed(*StringGrid1, *Data);
    ReportForm->setNotes(&listed);
    PreviewForm->Report = ReportForm->QuickReport1;
    ReportForm->QuickReport1->Preview();
    // `listed` ends with this method, so the report must not keep its address.
    ReportForm->setNotes(nullptr);
}

void TMainForm::ShowPreview() {
    PreviewForm->ShowModal();
}
