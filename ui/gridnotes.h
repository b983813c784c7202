#pragma once

#include "output/listednotes.h"

class TData;
class TStringGrid;

// The notes a note grid lists, for the page and the report: its rows below the title row, each
// referring to its note's place in the store's list or naming the note in its ID column.
class TGridNotes final : public TListedNotes {
public:
    TGridNotes(const TStringGrid& grid, TData& store) : m_grid(grid), m_store(store) {}

    std::size_t count() const override;
    const TNote* note(std::size_t row) const override;

private:
    const TStringGrid& m_grid;
    TData& m_store;
};
