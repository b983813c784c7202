/*
 * Backs the form controls with Qt widgets. A radio group keeps its buttons in a button group whose
 * ids are their item indices, and lays them out in a grid column by column; setItems rebuilds
 * both, and arrange, which setColumns also calls, places them. The memo's lines view reads
 * everything through the edit's plain text. The memo hands single ASCII characters to a key
 * handler first. The read-only pane turns CR and CR LF into line breaks, and the status bar
 * rebuilds its labelled panels from a list of widths.
 */
#include "platform/controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTextBlock>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget* parent)
    : QGroupBox(parent), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(4, 0, 4, 0);
    m_grid->setSpacing(0);
    // setItemIndex blocks the group's signals, so a check seen here is the user's pick.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            Q_EMIT Click();
    });
}

QStringList TRadioGroup::items() const {
    QStringList texts;
    for (const QAbstractButton* b : m_group->buttons())
        texts << b->text();
    return texts;
}

void TRadioGroup::setItems(const QStringList& items) {
    // Deleting the old buttons also takes them out of the group and the layout, so the new ids
    // start again at 0 and match the new items' indices.
    qDeleteAll(m_group->buttons());
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QStringLiteral("_") + QString::number(i));
        m_group->addButton(b, i);
        // Every toggle, whether from the user or from setItemIndex, moves the tab stop to the
        // newly checked button.
        connect(b, &QAbstractButton::toggled, this, &TRadioGroup::updateTabStop);
    }
    arrange();
    updateTabStop();
}

// Tab enters the group on its chosen item (the first when none is chosen) and leaves it from
// there; the arrow keys move between the items.
void TRadioGroup::updateTabStop() {
    const QList<QAbstractButton*> buttons = m_group->buttons();
    const QAbstractButton* stop = m_group->checkedButton();
    if (!stop && !buttons.isEmpty())
        stop = buttons.front();
    for (QAbstractButton* b : buttons)
        b->setFocusPolicy(b == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TRadioGroup::setColumns(int columns) {
    // A column count below 1 is raised to 1, so arrange never divides by zero.
    m_columns = std::max(columns, 1);
    arrange();
}

int TRadioGroup::ItemIndex() const {
    return m_group->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    const QSignalBlocker quiet(m_group);
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* checked = m_group->checkedButton()) {
        // An exclusive group will not let its checked button be unchecked. Exclusivity is lifted
        // briefly so that an index with no button, such as -1, leaves no item chosen. The blocker
        // keeps Click from firing for this change.
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

QAbstractButton* TRadioGroup::Button(int index) const {
    return m_group->button(index);
}

// Items fill the columns top to bottom.
void TRadioGroup::arrange() {
    const QList<QAbstractButton*> buttons = m_group->buttons();
    // Rows are the item count divided by the columns, rounded up. For example, 5 items in 2
    // columns give 3 rows, so items 0 to 2 fill column 0 and items 3 and 4 fill column 1. An empty
    // group still gets 1 row.
    const int rows = std::max((int(buttons.size()) + m_columns - 1) / m_columns, 1);
    for (int i = 0; i < buttons.size(); ++i)
        m_grid->addWidget(buttons[i], i % rows, i / rows);
}

int TMemoLines::Count() const {
    const QString text = m_memo.toPlainText();
    if (text.isEmpty())
        return 0;
    // The count is the newlines plus one, less one when the text ends in a newline. For example,
    // "a\nb\n" has 2 newlines, so 3 - 1 = 2 lines.
    int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
    if (text.endsWith(QLatin1Char('\n')))
        --lines;
    return lines;
}

QString TMemoLines::Strings(int index) const {
    // An index out of range gives an empty string, and so does the trailing empty block that Count
    // leaves out.
    if (index < 0 || index >= Count())
        return {};
    return m_memo.document()->findBlockByNumber(index).text();
}

void TMemoLines::Clear() {
    m_memo.clear();
}

QString TMemoLines::Text() const {
    return m_memo.toPlainText();
}

void TMemoLines::setText(const QString& text) {
    m_memo.setPlainText(text);
    // Typing goes on after the text, so a new line typed after Enter becomes the last one.
    m_memo.moveCursor(QTextCursor::End);
}

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TMemo::setScrollBars(bool on) {
    const Qt::ScrollBarPolicy policy = on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setVerticalScrollBarPolicy(policy);
    setHorizontalScrollBarPolicy(policy);
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Only a single character below 0x80 goes to the handler, so it fits in a char. Setting it to
    // 0 swallows the key. Any other value, even a changed one, is ignored, and the original event
    // goes on to the edit.
    if (OnKeyPress && text.size() == 1 && text[0].unicode() < 0x80) {
        char key = static_cast<char>(text[0].unicode());
        OnKeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

TRichEdit::TRichEdit(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
}

void TRichEdit::setText(const QString& text) {
    QString plain = text;
    // CR LF is replaced first so that each pair makes one break, not two. Lone CRs then become
    // breaks too.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(plain);
}

TStatusBar::TStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
}

void TStatusBar::setPanelWidths(const QList<int>& widths) {
    // The old panels are removed and deleted first, so a second call replaces the panels rather
    // than adding to them.
    for (QLabel* p : m_panels) {
        removeWidget(p);
        delete p;
    }
    m_panels.clear();
    m_widths = widths;
    for (int i = 0; i < widths.size(); ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFixedWidth(widths[i]);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setIndent(2);
        addWidget(label);
        m_panels.push_back(label);
    }
}

QString TStatusBar::PanelText(int index) const {
    return index >= 0 && index < int(m_panels.size()) ? m_panels[std::size_t(index)]->text()
                                                      : QString();
}

void TStatusBar::setPanelText(int index, const QString& text) {
    if (index < 0 || index >= int(m_panels.size()))
        return;
    QLabel* panel = m_panels[std::size_t(index)];
    panel->setText(text);
    // The panel widens to fit its text but never shrinks below the width it was given. m_widths
    // keeps those widths by index.
    panel->setFixedWidth(std::max(m_widths[index], panel->sizeHint().width()));
}
