#include "platform/text.h"
#include "store/data.h"
#include "store/noteid.h"
#include "ui/forms.h"
#include "ui/mainform.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr const char* Titles[NoteColumns] = {"Status", "Title", "Category", "Date", "ID"};

// A note row's cells come from the note at that position in the store's list when they are
// read or drawn. Every change to the list is followed by a refill; a position past the end (a
// deleted note, before that refill) reads as empty cells.
std::string noteCell(uint32_t position, int col) {
    if (!Data || position >= Data->Notes.size())
        return {};
    const TNote& note = Data->Notes[position];
    switch (col) {
    case colStatus:
        return std::string(note.StatusText());
    case colTitle:
        return note.Title;
    case colCategory:
        return note.Category;
    case colDate:
        return note.Date;
    case colId:
        return std::to_string(note.Id);
    default:
        return {};
    }
}
} // namespace

void TData::FillGrid() {
    TStringGrid& grid = *MainForm->StringGrid1;
    int remembered = grid.Row();
    MainForm->FoundText.clear();
    MainForm->RichEdit1->clear();

    grid.BeginUpdate();
    grid.setRowCount(1);
    grid.setCellSource(noteCell);
    for (int c = 0; c < NoteColumns; ++c)
        grid.setCells(c, 0, Titles[c]);

    const bool showOpen = MainForm->CheckBox1->isChecked();
    const bool showClosed = MainForm->CheckBox2->isChecked();
    // Category items carry their names' bytes, so a name that is not UTF-8 still matches.
    const QVariant bytes = MainForm->ComboBox1->currentData();
    const std::string filter = bytes.typeId() == QMetaType::QByteArray
                                   ? bytes.toByteArray().toStdString()
                                   : FromQString(MainForm->ComboBox1->currentText());
    const bool all = filter == "All";
    int closed = 0;
    std::vector<uint32_t> rows;
    rows.reserve(Notes.size());
    for (uint32_t i = 0; i < Notes.size(); ++i) {
        const TNote& note = Notes[i];
        if (note.IsClosed())
            ++closed;
        const bool statusPasses = (showOpen && !note.IsClosed()) || (showClosed && note.IsClosed());
        if (statusPasses && (all || filter == note.Category))
            rows.push_back(i);
    }
    grid.AddItemRows(rows);
    // The title row is made fixed, and row 1 current, before the view sees the new rows.
    grid.setFixedRows(1);
    grid.EndUpdate();

    if (grid.RowCount() > 1) {
        if (remembered <= 0)
            remembered = 1;
        if (remembered >= grid.RowCount())
            remembered = grid.RowCount() - 1;
        if (remembered != 1)
            grid.setRow(remembered);
        else
            MainForm->StringGrid1Click();
    }

    const int total = static_cast<int>(Notes.size());
    MainForm->StatusBar1->setPanelText(0, QStringLiteral("Notes: %1 (Open - %2, Closed - %3)")
                                              .arg(total)
                                              .arg(total - closed)
                                              .arg(closed));
}

void TData::SearchNotes(const TText& text) {
    TStringGrid& grid = *MainForm->StringGrid1;
    grid.BeginUpdate();
    grid.setRowCount(1);
    grid.setCellSource(noteCell);
    for (int c = 0; c < colId; ++c)
        grid.setCells(c, 0, Titles[c]);
    std::vector<uint32_t> rows;
    for (uint32_t i = 0; i < Notes.size(); ++i) {
        const TNote& note = Notes[i];
        if (note.Title.find(text) != std::string::npos || note.Body.find(text) != std::string::npos)
            rows.push_back(i);
    }
    grid.AddItemRows(rows);
    grid.setFixedRows(1);
    grid.EndUpdate();
}

TNote* TData::SelectedNote() {
    const TStringGrid& grid = *MainForm->StringGrid1;
    if (grid.Row() <= 0)
        return nullptr;
    const std::optional<int32_t> id = NoteIdFromCell(grid.Cells(colId, grid.Row()));
    return id ? FindNote(*id) : nullptr;
}

void TData::DeleteSelectedNote() {
    const TNote* note = SelectedNote();
    if (!note)
        return;
    const int32_t id = note->Id;
    Notes.removeAll(TNote(id));
}
