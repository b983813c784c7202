#pragma once

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStringList>
#include <QTextEdit>

#include <functional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;

// A captioned group of radio buttons in columns, filled top to bottom, one chosen (ItemIndex,
// -1 for none). Click is raised when the user picks a different item.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ items WRITE setItems)
    Q_PROPERTY(int Columns READ columns WRITE setColumns)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex)
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList items() const;
    void setItems(const QStringList& items);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int ItemIndex() const;
    void setItemIndex(int index);
    QAbstractButton* Button(int index) const;

Q_SIGNALS:
    void Click();

private:
    void arrange();
    void updateTabStop();

    int m_columns = 1;
    QButtonGroup* m_group;
    QGridLayout* m_grid;
};

class TMemo;

// A memo's text as lines. A trailing empty line is not counted as a line.
class TMemoLines {
public:
    explicit TMemoLines(TMemo& memo) : m_memo(memo) {}
    int Count() const;
    QString Strings(int index) const;
    void Clear();
    QString Text() const;
    void setText(const QString& text);

private:
    TMemo& m_memo;
};

// A multi-line text box. OnKeyPress sees each typed character before the box does; the box
// then handles the key as usual (Enter adds a line break), unless the handler set it to 0.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);

    TMemoLines& Lines() { return m_lines; }
    std::function<void(char&)> OnKeyPress;
    void setScrollBars(bool on);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TMemoLines m_lines{*this};
};

// A read-only pane of plain text with a vertical scroll bar; CR LF line breaks show as breaks.
class TRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);

    void setText(const QString& text);
};

// A status bar of fixed-width text panels, made once by setPanelWidths.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);

    // Each panel keeps at least its given width and grows to fit its text.
    void setPanelWidths(const QList<int>& widths);
    // A panel that does not exist reads as empty and ignores a text set on it.
    QString PanelText(int index) const;
    void setPanelText(int index, const QString& text);

private:
    std::vector<QLabel*> m_panels;
    QList<int> m_widths;
};
