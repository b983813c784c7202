#include "platform/application.h"
#include "store/data.h"
#include "ui/categoryform.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/noteform.h"
#include "ui/savecommand.h"

#include <algorithm>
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
    // The list may be reloaded while the editor is open: the edit goes to the note with this id
    // then, or brings it back if another program deleted it.
    const int32_t id = note->Id;
    const TText date = note->Date;
    if (!editNote([id, date] {
            TNote* edited = Data->FindNote(id);
            if (!edited) {
                edited = &Data->Notes.push_back(TNote(id));
                edited->Date = date;
                Data->LastId = std::max(Data->LastId, id);
            }
            edited->Title = NoteForm->Title();
            edited->Body = NoteForm->Body();
            edited->Closed = NoteForm->CheckBox1->isChecked() ? 1 : 0;
            edited->Category = NoteForm->Category();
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
    const TNote* note = Data->SelectedNote();
    const int32_t id = note ? note->Id : 0;
    if (!ConfirmDelete(QStringLiteral("Delete Note")))
        return;
    // A reload while asking may have put another note in its place: that one stays.
    note = Data->SelectedNote();
    if (note && note->Id == id)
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
