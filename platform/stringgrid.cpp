#include "platform/stringgrid.h"

#include "platform/text.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <unordered_map>

// The grid's whole state: its rows, columns, title row, current row and update depth. With
// FixedRows 1 the model's rows are the grid's rows 1.. and row 0 is the horizontal header.
class TStringGrid::Model : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A row refers to an item of the cell source, or to none (a row added empty); a row whose
    // cells were set holds its own cells instead, whatever it referred to.
    static constexpr uint32_t NoItem = UINT32_MAX;

    static constexpr int cols = 5;
    int fixed = 0;
    int row = 0;
    int updates = 0;
    std::vector<uint32_t> items = {NoItem};
    std::unordered_map<int, std::vector<std::string>> own;
    TCellSource source;

    int count() const { return int(items.size()); }
    bool updating() const { return updates > 0; }

    std::string cell(int col, int r) const {
        if (const auto cells = own.find(r); cells != own.end())
            return cells->second[std::size_t(col)];
        const uint32_t item = items[std::size_t(r)];
        return item != NoItem && source ? source(item, col) : std::string();
    }

    // The row's own cells, made from its item's first if it referred to one.
    std::string& ownCell(int col, int r) {
        auto cells = own.find(r);
        if (cells == own.end()) {
            std::vector<std::string> made;
            for (int c = 0; c < cols; ++c)
                made.push_back(cell(c, r));
            cells = own.emplace(r, std::move(made)).first;
        }
        return cells->second[std::size_t(col)];
    }

    // Keeps the first n rows.
    void resize(int n) {
        items.resize(std::size_t(n), NoItem);
        std::erase_if(own, [n](const auto& cells) { return cells.first >= n; });
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : count() - fixed;
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : cols;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        return ToQString(cell(index.column(), index.row() + fixed));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || fixed == 0 || section < 0 ||
            section >= cols)
            return {};
        return ToQString(cell(section, 0));
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    }

    // Structural changes reach the view as one reset, or not at all inside an update.
    void begin() {
        if (!updating())
            beginResetModel();
    }
    void end() {
        if (!updating())
            endResetModel();
    }
    void beginAdding(int n) {
        if (!updating())
            beginInsertRows({}, count() - fixed, count() + n - fixed - 1);
    }
    void endAdding() {
        if (!updating())
            endInsertRows();
    }
    void cellChanged(int col, int r) {
        if (updating())
            return;
        if (r < fixed) {
            Q_EMIT headerDataChanged(Qt::Horizontal, col, col);
        } else {
            const QModelIndex i = index(r - fixed, col);
            Q_EMIT dataChanged(i, i, {Qt::DisplayRole});
        }
    }
    void allChanged() {
        if (updating())
            return;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, cols - 1);
        if (count() > fixed)
            Q_EMIT dataChanged(index(0, 0), index(count() - fixed - 1, cols - 1),
                               {Qt::DisplayRole});
    }
    void beginUpdate() {
        if (updates++ == 0)
            beginResetModel();
    }
    // True when the last update ended.
    bool endUpdate() {
        if (updates == 0 || --updates > 0)
            return false;
        endResetModel();
        return true;
    }
};

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), m_model(new Model(this)) {
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(16);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->hide();

    // The program moves the view only after it has set the model's row, so a move that reaches
    // here as a different row is the user's.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!current.isValid())
                    return;
                const int row = current.row() + m_model->fixed;
                if (row != m_model->row) {
                    m_model->row = row;
                    raiseClick();
                }
            });
    // Ctrl+click, Ctrl+Space or a click below the last row would leave the current row
    // unselected.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndex current = currentIndex();
        if (current.isValid() && !selectionModel()->isRowSelected(current.row()))
            selectionModel()->select(current, QItemSelectionModel::ClearAndSelect |
                                                  QItemSelectionModel::Rows);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT DblClick(); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { Q_EMIT TitleClick(col); });
    syncView();
}

TStringGrid::~TStringGrid() = default;

int TStringGrid::RowCount() const {
    return m_model->count();
}

void TStringGrid::setRowCount(int rows) {
    rows = std::max(rows, 1);
    const int before = m_model->count();
    if (rows == before)
        return;
    if (rows > before) {
        m_model->beginAdding(rows - before);
        m_model->resize(rows);
        m_model->endAdding();
        return;
    }
    m_model->begin();
    m_model->resize(rows);
    m_model->fixed = std::min(m_model->fixed, rows - 1);
    m_model->row = std::clamp(m_model->row, m_model->fixed, rows - 1);
    m_model->end();
    syncView();
}

int TStringGrid::FixedRows() const {
    return m_model->fixed;
}

void TStringGrid::setFixedRows(int rows) {
    rows = std::clamp(rows, 0, std::min(1, m_model->count() - 1));
    if (rows == m_model->fixed)
        return;
    m_model->begin();
    m_model->fixed = rows;
    m_model->row = rows;
    m_model->end();
    syncView();
    scrollToTop();
}

int TStringGrid::Row() const {
    return m_model->row;
}

void TStringGrid::setRow(int row) {
    if (row < m_model->fixed || row >= m_model->count() || row == m_model->row)
        return;
    m_model->row = row;
    syncView();
    raiseClick();
}

std::string TStringGrid::Cells(int col, int row) const {
    if (col < 0 || row < 0 || col >= m_model->cols || row >= m_model->count())
        return {};
    return m_model->cell(col, row);
}

void TStringGrid::setCells(int col, int row, std::string text) {
    if (col < 0 || row < 0 || col >= m_model->cols || row >= m_model->count())
        return;
    m_model->ownCell(col, row) = std::move(text);
    m_model->cellChanged(col, row);
}

void TStringGrid::AddItemRows(const std::vector<uint32_t>& items) {
    if (items.empty())
        return;
    m_model->beginAdding(int(items.size()));
    m_model->items.insert(m_model->items.end(), items.begin(), items.end());
    m_model->endAdding();
}

void TStringGrid::setCellSource(TCellSource source) {
    m_model->source = std::move(source);
    m_model->allChanged();
}

std::optional<uint32_t> TStringGrid::Item(int row) const {
    if (row < 0 || row >= m_model->count() || m_model->own.count(row) > 0 ||
        m_model->items[std::size_t(row)] == Model::NoItem)
        return std::nullopt;
    return m_model->items[std::size_t(row)];
}

int TStringGrid::ColWidths(int col) const {
    return columnWidth(col);
}

void TStringGrid::setColWidths(int col, int width) {
    setColumnWidth(col, std::max(width, 0));
}

void TStringGrid::BeginUpdate() {
    m_model->beginUpdate();
}

void TStringGrid::EndUpdate() {
    if (m_model->endUpdate())
        syncView();
}

const QAbstractItemModel* TStringGrid::CellModel() const {
    return m_model;
}

// The view follows the model's row and title row; the selection's echo finds the row already
// current and raises no Click.
void TStringGrid::syncView() {
    if (m_model->updating())
        return;
    horizontalHeader()->setVisible(m_model->fixed > 0);
    const QModelIndex current = m_model->index(m_model->row - m_model->fixed, 0);
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect |
                                                   QItemSelectionModel::Rows);
    if (current.isValid())
        scrollTo(current);
}

void TStringGrid::raiseClick() {
    ++m_clicks;
    Q_EMIT Click();
}

// A press on the row already current picks it again.
void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const int before = m_clicks;
    QTableView::mousePressEvent(event);
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (m_clicks == before && hit.isValid() && hit.row() + m_model->fixed == m_model->row)
        raiseClick();
}

// A key that moves the selection up or down picks the row it lands on, even when it can't move
// further (Up on the first row).
void TStringGrid::keyPressEvent(QKeyEvent* event) {
    const int before = m_clicks;
    QTableView::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (m_clicks == before && currentIndex().isValid())
            raiseClick();
        break;
    default:
        break;
    }
}

// Whole rows are selected and the grid does not scroll sideways: Left and Right stay put, Home
// and End go to the first and last row, and the current cell stays in the first column.
QModelIndex TStringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex to;
    switch (action) {
    case MoveLeft:
    case MoveRight:
        to = currentIndex();
        break;
    case MoveHome:
    case MoveEnd:
        to = QTableView::moveCursor(action, modifiers | Qt::ControlModifier);
        break;
    default:
        to = QTableView::moveCursor(action, modifiers);
        break;
    }
    return to.isValid() ? to.siblingAtColumn(0) : to;
}

// Without a horizontal scroll range no key, wheel or scrollTo can bring a column beyond the
// right edge (the ID column of the note list) into view.
void TStringGrid::updateGeometries() {
    QTableView::updateGeometries();
    horizontalScrollBar()->setRange(0, 0);
}
