/*
 * Serves the listed notes from a grid, whose row 1, below the titles, is list row 0.
 */
#include "ui/gridnotes.h"

#include "platform/stringgrid.h"
#include "store/data.h"
#include "store/noteid.h"
#include "ui/mainform.h"

std::size_t TGridNotes::count() const {
    return std::size_t(std::max(m_grid.RowCount() - 1, 0));
}

const TNote* TGridNotes::note(std::size_t row) const {
    const int gridRow = int(row) + 1;
    if (const std::optional<uint32_t> position = m_grid.Item(gridRow))
        return *position < m_store.Notes.size() ? &m_store.Notes[*position] : nullptr;
    // With no position held, the ID cell names the note; an unreadable id gives null.
    const std::optional<int32_t> id = NoteIdFromCell(m_grid.Cells(colId, gridRow));
    return id ? m_store.FindNote(*id) : nullptr;
}
