#include "platform/application.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "store/data.h"
#include "ui/mainform.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>

#include <string>

// The note list's handlers: the filters, the sort choice, the find, the row picked, and what
// users of notes programs expect of a list (keys, column titles, the found text marked).

void TMainForm::CheckBox1Click() {
    const THourGlass busy;
    Data->FillGrid();
}

void TMainForm::CheckBox2Click() {
    const THourGlass busy;
    Data->FillGrid();
}

void TMainForm::ComboBox1Change() {
    const THourGlass busy;
    Data->FillGrid();
}

void TMainForm::RadioGroup1Click() {
    const THourGlass busy;
    Data->SortNotes();
    Data->FillGrid();
}

void TMainForm::Memo1KeyPress(char& key) {
    if (key != '\r')
        return;
    // A find or a refill walks every note.
    const THourGlass busy;
    const int count = Memo1->Lines().Count();
    const QString text = count > 0 ? Memo1->Lines().Strings(count - 1) : QString();
    if (!text.isEmpty()) {
        FoundText = text;
        Data->SearchNotes(FromQString(text));
        // Edit and Delete act on the highlighted match, so the pane shows that note, as a click
        // on it does. With no match there is no current note, and nothing is marked.
        if (StringGrid1->Row() > 0)
            StringGrid1Click();
        else
            ShowFound(QString());
    } else {
        Data->FillGrid();
    }
    Memo1->Lines().Clear();
    Memo1->Lines().setText(text);
    // Enter only runs the find: a line break would scroll the one-line box past the text.
    key = 0;
}

namespace {
// The find compares bytes. A body that is not UTF-8 shows each byte as one Windows-1252
// character, so there the found bytes are looked for as they show.
QString foundAsShown(const QString& found, const std::string& body, const QString& shown) {
    if (found.isEmpty() || shown == QString::fromUtf8(body.data(), qsizetype(body.size())))
        return found;
    QString text;
    for (const char c : FromQString(found))
        text += ToQString(std::string(1, c));
    return text;
}
} // namespace

void TMainForm::StringGrid1Click() {
    if (const TNote* note = Data->SelectedNote()) {
        const QString body = ToQString(note->Body);
        RichEdit1->setText(body);
        ShowFound(foundAsShown(FoundText, note->Body, body));
    }
}

void TMainForm::StringGrid1DblClick() {
    Edit2Click();
}

// The sort buttons come into being after the definition has set the tab order: they follow the
// filter. Delete and Enter on the list run Delete and Edit; F1 is the desktop's help key,
// window-wide and not a menu shortcut.
void TMainForm::setUpListExtras() {
    QWidget* previous = ComboBox1;
    for (int i = 0; QAbstractButton* button = RadioGroup1->Button(i); ++i) {
        setTabOrder(previous, button);
        previous = button;
    }
    const auto onList = [this](const QKeySequence& key, void (TMainForm::*handler)()) {
        auto* shortcut = new QShortcut(key, StringGrid1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this,
                Guarded([this, handler] { (this->*handler)(); }));
    };
    onList(QKeySequence(Qt::Key_Delete), &TMainForm::Delete1Click);
    onList(QKeySequence(Qt::Key_Return), &TMainForm::Edit2Click);
    onList(QKeySequence(Qt::Key_Enter), &TMainForm::Edit2Click);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, Guarded([this] { Contents1Click(); }));
    connect(StringGrid1, &TStringGrid::TitleClick, this,
            [this](int col) { Application->Guard([&] { StringGrid1TitleClick(col); }); });
}

// A column title picks the sort key of the same name, as its radio button would.
void TMainForm::StringGrid1TitleClick(int col) {
    const QString title = ToQString(StringGrid1->Cells(col, 0));
    if (QAbstractButton* button = RadioGroup1->Button(int(RadioGroup1->items().indexOf(title))))
        button->click();
}

void TMainForm::ShowFound(const QString& text) {
    QList<QTextEdit::ExtraSelection> marks;
    if (!text.isEmpty()) {
        QTextEdit::ExtraSelection mark;
        mark.format.setBackground(RichEdit1->palette().brush(QPalette::Highlight));
        mark.format.setForeground(RichEdit1->palette().brush(QPalette::HighlightedText));
        QTextDocument* body = RichEdit1->document();
        for (QTextCursor found = body->find(text, 0, QTextDocument::FindCaseSensitively);
             !found.isNull(); found = body->find(text, found, QTextDocument::FindCaseSensitively)) {
            mark.cursor = found;
            marks.append(mark);
        }
    }
    RichEdit1->setExtraSelections(marks);
    // The first mark scrolled into view; the pane's own cursor carries no selection.
    QTextCursor first = marks.isEmpty() ? QTextCursor(RichEdit1->document()) : marks.front().cursor;
    first.clearSelection();
    RichEdit1->setTextCursor(first);
    RichEdit1->ensureCursorVisible();
}
