#pragma once

#include <QTableView>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A grid of five columns of text cells with an optional fixed title row (row 0), whole-row
// selection and read-only cells. A row either holds its own cells or refers to an item the program
// keeps, whose cells the grid asks for when they are read or drawn (CellSource), so a million rows
// cost a number each and no copy of their texts.
// With FixedRows 1, row 0 is the column header and rows 1.. are the body; with FixedRows 0,
// row 0 is an ordinary row like the others (a grid always keeps one non-fixed row).
// The grid scrolls only up and down: columns beyond its right edge stay out of view, and the
// current row is always shown selected.
class TStringGrid : public QTableView {
    Q_OBJECT
public:
    // The text of column col of the item numbered item.
    using TCellSource = std::function<std::string(uint32_t item, int col)>;

    explicit TStringGrid(QWidget* parent = nullptr);
    ~TStringGrid() override;

    int RowCount() const;
    void setRowCount(int rows); // rows are cut or added empty; Row is kept within range
    int FixedRows() const;
    void setFixedRows(int rows); // 0 or 1; making row 0 fixed makes row 1 current, scrolled to top

    // The current row. Setting a different row makes it current, scrolls it into view and
    // raises Click; setting the same row does nothing. A row the user picks with the mouse or
    // the keyboard raises Click even when it was already current.
    int Row() const;
    void setRow(int row);

    std::string Cells(int col, int row) const;
    // Setting a cell of a referring row makes the row hold its own cells from then on.
    void setCells(int col, int row, std::string text);

    // Appends one row per item, each referring to its item through the cell source.
    void AddItemRows(const std::vector<uint32_t>& items);
    void setCellSource(TCellSource source);
    // The item a row refers to; none for a row that holds its own cells.
    std::optional<uint32_t> Item(int row) const;

    int ColWidths(int col) const;
    void setColWidths(int col, int width);

    // Bulk changes between BeginUpdate and EndUpdate reach the view once.
    void BeginUpdate();
    void EndUpdate();

    // The model the view shows (row 0 is its header while FixedRows is 1).
    const QAbstractItemModel* CellModel() const;

Q_SIGNALS:
    void Click(); // the user picked a row, or the program made a different row current
    void DblClick();
    void TitleClick(int col); // the user clicked the title of column col

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void updateGeometries() override;

private:
    void syncView();
    void raiseClick();

    int m_clicks = 0; // Click raised so far, to tell whether a user's pick has raised it

    class Model;
    Model* m_model;
};
