#include "platform/application.h"
#include "store/data.h"
#include "ui/categoryform.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/savecommand.h"

#include <limits>
#include <utility>

namespace {
void refuseNewNote() {
    Application->MessageBox(
        QStringLiteral("The note was not added: every note number has been given out, so "
                       "this data file can take no more notes."),
        QStringLiteral("Add Note"), QMessageBox::Critical);
}
} // namespace

void TMainForm::Add1Click() {
    // Refused before the editor opens, so that nothing the user types is thrown away.
    if (Data->LastId == std::numeric_limits<int32_t>::max()) {
        refuseNewNote();
        return;
    }
    NoteForm->setTitle({});
    NoteForm->CheckBox1->setChecked(false);
    NoteForm->setBody({});
    NoteForm->ComboBox1->setCurrentIndex(0);
    bool added = true;
    const bool taken = editNote([&added] {
        added = Data->AddNote(NoteForm->Title(), NoteForm->Category(),
                              NoteForm->CheckBox1->isChecked() ? 1 : 0, NoteForm->Body());
        return added;
    });
    if (!added)
        refuseNewNote();
    if (!taken)
        return;
    Data->FillGrid();
    StringGrid1->setRow(StringGrid1->RowCount() - 1);
    SaveData();
}

void TMainForm::Edit2Click() {
    TNote* note = Data->SelectedNote();
    if (!note)
        return;
    NoteForm->setTitle(note->Title);
    NoteForm->CheckBox1->setChecked(note->IsClosed());
    NoteForm->setBody(note->Body);
    NoteForm->selectCategory(note->Category);
    if (!editNote([note] {
            note->Title = NoteForm->Title();
            note->Body = NoteForm->Body();
            note->Closed = NoteForm->CheckBox1->isChecked() ? 1 : 0;
            note->Category = NoteForm->Category();
            return true;
        }))
        return;
    Data->FillGrid();
    SaveData();
}

bool TMainForm::editNote(std::function<bool()> keep) {
    m_keepEditor = std::move(keep);
    const int result = NoteForm->ShowModal();
    // Empty when the end of the run took the note already.
    const std::function<bool()> taken = std::exchange(m_keepEditor, nullptr);
    return result == mrOk && taken && taken();
}

bool ConfirmDelete(const QString& caption) {
    return Application->MessageBox(QStringLiteral("Are you sure?"), caption, QMessageBox::Question,
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TMainForm::Delete1Click() {
    if (!ConfirmDelete(QStringLiteral("Delete Note")))
        return;
    Data->DeleteSelectedNote();
    Data->FillGrid();
    SaveData();
}

void TMainForm::Categories1Click() {
    CategoryForm->ShowModal();
}

void TMainForm::BitBtn1Click() {
    Add1Click();
}

void TMainForm::BitBtn2Click() {
    Edit2Click();
}

void TMainForm::BitBtn3Click() {
    Delete1Click();
}

void TMainForm::BitBtn4Click() {
    Categories1Click();
}
