/*
 * Drives the main form through a shared fixture run and checks the note list: which rows the Open
 * and Closed boxes and the category combo leave, how a find typed in the memo narrows the list and
 * marks matches, which note counts as selected from the hidden ID cell, and how sort keys, column
 * titles and grid keys behave. Each slot starts the form and loads its own rows and categories. It
 * then works the widgets or calls the form's handlers directly. Finally it compares grid columns,
 * the status line and the body pane. QtTest runs initTestCase once, then init before and cleanup
 * after every slot, all forwarded to m_run.
 */
#include "mainformfixture.h"

using namespace mainformtest;

// The note list: filters, find, the selected note, sorting, the hourglass, the list's keys.
class TestNoteList : public QObject {
    Q_OBJECT

    MainFormRun m_run;

private Q_SLOTS:
    void initTestCase() { m_run.initTestCase(); }
    // QVERIFY here fails the current slot before its body runs if the run cannot be set up.
    void init() { QVERIFY(m_run.init()); }
    void cleanup() { m_run.cleanup(); }

    // Each row gives the Open box, the Closed box, the combo index, and the ids column 4 must then
    // hold, in order.
    void filters_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("filter"); // 0 "All", 1 Work, 2 Home, 3 the category named All
        QTest::addColumn<QStringList>("ids");
        // Note 11 counts as open, so "All" with Open lists it even though its category has no
        // combo item.
        QTest::newRow("open, all")
            << true << false << 0 << QStringList{"1", "3", "5", "7", "9", "11"};
        QTest::newRow("closed, all") << false << true << 0 << QStringList{"2", "4", "6", "8", "10"};
        QTest::newRow("open, Work") << true << false << 1 << QStringList{"1", "3", "5", "7", "9"};
        QTest::newRow("both, Home") << true << true << 2 << QStringList{"2", "4", "6", "8", "10"};
        // Every Home note here is closed, so Open alone with Home leaves an empty list.
        QTest::newRow("open, Home") << true << false << 2 << QStringList{};
        QTest::newRow("neither") << false << false << 0 << QStringList{};
        // Index 3 is a real category whose name is All. With both boxes on, the expected list is
        // every note, 11 included, exactly as item 0 gives.
        QTest::newRow("category named All")
            << true << true << 3
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"};
    }

    // Note 11's category is in no filter item: only "All" lists it. The counts cover every note.
    void filters() {
        QFETCH(bool, open);
        QFETCH(bool, closed);
        QFETCH(int, filter);
        QFETCH(QStringList, ids);
        start();
        auto rows = tenNotes();
        // The fourth field false makes note 11 open, as the status count of 6 open shows. Its
        // category Deleted is not loaded as a filter item.
        rows.push_back({11, "gone", "Deleted", false, "b"});
        load(rows, {QStringLiteral("Work"), QStringLiteral("Home"), QStringLiteral("All")});
        MainForm->CheckBox1->setChecked(open);
        MainForm->CheckBox2->setChecked(closed);
        MainForm->ComboBox1->setCurrentIndex(filter);
        // The change handler is called by hand so the list is rebuilt for the index just set.
        MainForm->ComboBox1Change();
        QCOMPARE(column(4), ids);
        // The counts stay at all 11 loaded notes whatever the boxes or combo leave listed.
        QCOMPARE(status(), QStringLiteral("Notes: 11 (Open - 6, Closed - 5)"));
        const TStringGrid& grid = *MainForm->StringGrid1;
        // With rows listed, row 0 is the fixed title row and the selection starts on row 1. An
        // empty list has no fixed row and sits on row 0.
        QCOMPARE(grid.FixedRows(), ids.isEmpty() ? 0 : 1);
        QCOMPARE(grid.Row(), ids.isEmpty() ? 0 : 1);
        // The heading stays in cell 1 of row 0 even when no note is listed.
        QCOMPARE(grid.Cells(1, 0), std::string("Title"));
        if (ids.isEmpty())
            QVERIFY(MainForm->RichEdit1->toPlainText().isEmpty());
        else
            QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("body ") + ids.front());
    }

    // The selection keeps its position, clamped to the rows there are.
    void rememberedRow() {
        start();
        std::vector<Row> rows;
        // Distinct bodies let the pane tell which note the selection points at.
        static const char* bodies[] = {"b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8", "b9", "b10"};
        for (int i = 1; i <= 10; ++i)
            rows.push_back({i, "t", i <= 7 ? "A" : "B", false, bodies[i - 1]});
        load(rows, {QStringLiteral("A"), QStringLiteral("B")});
        MainForm->StringGrid1->setRow(5);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("b5"));
        // B lists notes 8, 9 and 10 under the title row, so four rows. The remembered row 5 is
        // clamped to row 3, which holds note 10.
        pickFilter(QStringLiteral("B"));
        QCOMPARE(MainForm->StringGrid1->RowCount(), 4);
        QCOMPARE(MainForm->StringGrid1->Row(), 3);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("b10"));
        // The clamped position 3 is kept, and under All row 3 now holds note 3.
        pickFilter(QStringLiteral("All"));
        QCOMPARE(MainForm->StringGrid1->Row(), 3);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("b3"));
        MainForm->CheckBox1->setChecked(false);
        MainForm->CheckBox1Click();
        // Every note here is open, so unchecking Open empties the list and the row drops to 0.
        QCOMPARE(MainForm->StringGrid1->Row(), 0);
        MainForm->CheckBox1->setChecked(true);
        MainForm->CheckBox1Click();
        // Coming back from the empty list the selection restarts at row 1, not at the earlier 3.
        QCOMPARE(MainForm->StringGrid1->Row(), 1);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("b1"));
    }

    void find_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("boxAfter");
        // Notes 1 and 4 match by title and note 2 by body; note 2 is listed although it is closed.
        QTest::newRow("title or body, closed too") << "abc" << QStringList{"1", "2", "4"} << "abc";
        // Only note 3 holds the upper-case text, so the match is case-sensitive.
        QTest::newRow("case-sensitive") << "ABC" << QStringList{"3"} << "ABC";
        // Of the two typed lines only the last is searched, and the box is left holding just that
        // line.
        QTest::newRow("last line only") << "zzz\nabc" << QStringList{"1", "2", "4"} << "abc";
        QTest::newRow("no match") << "qqq" << QStringList{} << "qqq";
    }

    void find() {
        QFETCH(QString, typed);
        QFETCH(QStringList, ids);
        QFETCH(QString, boxAfter);
        start();
        // Note 4 has an empty body, so its match can come only from its title.
        load({{1, "abc title", "Work", false, "x"},
              {2, "other", "Home", true, "has abc inside"},
              {3, "ABC", "Work", false, "ABC only"},
              {4, "xabcx", "Home", false, ""},
              {5, "none", "Work", false, "nothing"}},
             {QStringLiteral("Work"), QStringLiteral("Home")});
        // Captured so the test can show the find leaves the counts alone and, with no match,
        // leaves the pane as it was.
        const QString statusBefore = status();
        const QString bodyBefore = MainForm->RichEdit1->toPlainText();
        pressEnterInFind(typed);
        QCOMPARE(column(4), ids);
        QCOMPARE(status(), statusBefore);
        // The pane shows the highlighted match; with none it keeps what it showed.
        const TNote* current = Data->SelectedNote();
        QCOMPARE(MainForm->RichEdit1->toPlainText(),
                 current ? QString::fromStdString(current->Body) : bodyBefore);
        // The box shows what was searched for, on its one visible line.
        QCOMPARE(MainForm->Memo1->toPlainText(), boxAfter);
        // The block under a point near the memo's top-left is the line scrolled into view, so this
        // checks the kept line is the visible one.
        QCOMPARE(MainForm->Memo1->cursorForPosition(QPoint(4, 4)).block().text(), boxAfter);
        const TStringGrid& grid = *MainForm->StringGrid1;
        // A find with results selects row 1 under a fixed title row. None leaves row 0 and no
        // fixed row, so no note is selected.
        QCOMPARE(grid.Row(), ids.isEmpty() ? 0 : 1);
        QCOMPARE(grid.FixedRows(), ids.isEmpty() ? 0 : 1);
        if (ids.isEmpty())
            QVERIFY(!Data->SelectedNote());
        // Enter again repeats the search.
        QTest::keyClick(MainForm->Memo1, Qt::Key_Return);
        QCOMPARE(column(4), ids);
    }

    void enterOnEmptyFindRestoresTheList() {
        start();
        load(tenNotes(), {QStringLiteral("Work"), QStringLiteral("Home")});
        pressEnterInFind(QStringLiteral("body 2"));
        // "body 2" is not contained in "body 10", so only note 2 matches.
        QCOMPARE(column(4), (QStringList{"2"}));
        // Note 9 leaves the data without the list being rebuilt, so the next fill must read the
        // data afresh.
        Data->Notes.removeAll(TNote(9));
        MainForm->Memo1->clear();
        QTest::keyClick(MainForm->Memo1, Qt::Key_Return);
        // An empty find rebuilds the filtered list from the current data: the open notes 1, 3, 5
        // and 7, with 9 gone. The status is recounted to 9 notes, 4 of them open.
        QCOMPARE(column(4), (QStringList{"1", "3", "5", "7"}));
        QCOMPARE(status(), QStringLiteral("Notes: 9 (Open - 4, Closed - 5)"));
        QCOMPARE(MainForm->Memo1->toPlainText(), QString());
    }

    void otherKeysAreLeftToTheFindBox() {
        start();
        load(tenNotes(), {QStringLiteral("Work")});
        // Plain characters land in the memo as typed, and the list keeps its five rows because no
        // find ran.
        QTest::keyClicks(MainForm->Memo1, QStringLiteral("n1"));
        QCOMPARE(MainForm->Memo1->toPlainText(), QStringLiteral("n1"));
        QCOMPARE(column(4).size(), 5);
    }

    void selectedNoteFromTheIdCell_data() {
        // id -1 marks cells that must resolve to no note; no loaded note has that id.
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<int>("id");
        QTest::newRow("plain") << QByteArray("3") << 3;
        // Leading blanks and a plus sign are rejected rather than skipped.
        QTest::newRow("blanks and sign") << QByteArray(" \t+3") << -1;
        QTest::newRow("digits then text") << QByteArray("12abc") << -1;
        QTest::newRow("negative id") << QByteArray("-7") << -7;
        // An empty cell resolves to id 0, and the note loaded with id 0 is found.
        QTest::newRow("empty") << QByteArray("") << 0;
        QTest::newRow("no digits") << QByteArray("abc") << -1;
        QTest::newRow("too large") << QByteArray("99999999999999999999") << -1;
        // The value is 4 past the 32-bit maximum 2147483647. It must match no note, not even the
        // one loaded with a large negative id.
        QTest::newRow("just beyond 32 bits") << QByteArray("2147483651") << -1;
    }

    void selectedNoteFromTheIdCell() {
        QFETCH(QByteArray, cell);
        QFETCH(int, id);
        start();
        load({{3, "three", "", false, "b3"},
              {12, "twelve", "", false, "b12"},
              {-7, "minus", "", false, "b-7"},
              {0, "zero", "", false, "b0"},
              {INT32_MIN + 5, "low", "", false, "low"}},
             {});
        // Row 2's ID cell in column 4 is overwritten, so SelectedNote has to parse that cell's
        // text.
        MainForm->StringGrid1->setRow(2);
        MainForm->StringGrid1->setCells(4, 2, cell.toStdString());
        const TNote* note = Data->SelectedNote();
        if (id == -1) {
            QVERIFY(!note);
        } else {
            QVERIFY(note);
            QCOMPARE(note->Id, id);
            // The selected pointer must be the same element FindNote returns for that id.
            QCOMPARE(note, Data->FindNote(id));
        }
    }

    void noSelectedNoteOnTheTitleRow() {
        start();
        // With nothing loaded only the title row exists, so there is no selected note.
        load({}, {});
        QVERIFY(!Data->SelectedNote());
        // Deleting with no selection must return without effect, and the slot goes on.
        Data->DeleteSelectedNote();
        MainForm->RichEdit1->setText(QStringLiteral("kept"));
        // A grid click with no note selected leaves whatever text the pane already holds.
        MainForm->StringGrid1Click();
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("kept"));
    }

    // Two notes with one id: the first is selected, and deleting either removes both.
    void duplicateIds() {
        start();
        load({{4, "first", "", false, "first body"},
              {5, "other", "", false, "o"},
              {4, "second", "", false, "second body"}},
             {});
        // Row 3 holds the second note with id 4. The lookup goes by id, so the first note with
        // that id is found.
        MainForm->StringGrid1->setRow(3);
        QCOMPARE(Data->SelectedNote()->Title, std::string("first"));
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("first body"));
        Data->DeleteSelectedNote();
        // Both notes with id 4 are removed, leaving only note 5.
        QCOMPARE(Data->Notes.size(), std::size_t(1));
        QCOMPARE(Data->Notes[0].Id, 5);
    }

    // The sort reads the radio group through the hook; text order is byte order.
    void sortChoice() {
        start();
        load({{1, "apple", "b", false, ""},
              {2, "Zebra", "a", false, ""},
              {3, "app", "b", false, ""},
              {4, "Apple", "a", false, ""}},
             {});
        MainForm->RadioGroup1->Button(0)->click();
        // Byte order puts capitals before lower case and "app" before "apple", its prefix.
        QCOMPARE(column(1), (QStringList{"Apple", "Zebra", "app", "apple"}));
        MainForm->RadioGroup1->Button(1)->click();
        QCOMPARE(column(1), (QStringList{"Apple", "Zebra", "app", "apple"}));
        // Within each category the titles come out in the same order as under the title key.
        QCOMPARE(column(2), (QStringList{"a", "a", "b", "b"}));
        MainForm->RadioGroup1->Button(2)->click();
        // The third key lists these notes by id.
        QCOMPARE(column(4), (QStringList{"1", "2", "3", "4"}));
        MainForm->RadioGroup1->setItemIndex(0);
        // SortChoice follows setItemIndex without any click on a button.
        QCOMPARE(Data->SortChoice(), 0);
    }

    void textsShownAsTheirEncoding() {
        start();
        // The title holds a single byte E9, the category the UTF-8 é, and the body a CR LF pair
        // and a single byte E8.
        load({{1, "caf\xE9", "Caf\xC3\xA9s", false, "line\r\ncr\xE8me"}},
             {QStringLiteral(u"Cafés")});
        // The UTF-8 category matches the combo item, so the filter lists the note.
        pickFilter(QStringLiteral(u"Cafés"));
        QCOMPARE(column(4), (QStringList{"1"}));
        // The model's row 0 is the first note, and its single byte E9 shows as é.
        QCOMPARE(MainForm->StringGrid1->CellModel()->index(0, 1).data().toString(),
                 QStringLiteral(u"café"));
        // CR LF shows as one line break, and E8 as è.
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral(u"line\ncrème"));
    }

    // The list commands that walk every note show the hourglass while they run.
    void listCommandsShowTheHourGlass_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("Open box") << 0;
        QTest::newRow("Closed box") << 1;
        QTest::newRow("category filter") << 2;
        QTest::newRow("sort key") << 3;
        QTest::newRow("find") << 4;
        QTest::newRow("Enter on an empty find box") << 5;
    }

    void listCommandsShowTheHourGlass() {
        QFETCH(int, command);
        start();
        load(tenNotes(), {"Work", "Home"});
        // The wrapper records every cursor applied while still passing each one on to the original
        // hook.
        std::vector<TCursor> seen;
        const auto apply = Screen->Apply;
        Screen->Apply = [&](TCursor cursor) {
            seen.push_back(cursor);
            apply(cursor);
        };
        switch (command) {
        case 0:
            MainForm->CheckBox1->click();
            break;
        case 1:
            MainForm->CheckBox2->click();
            break;
        case 2:
            pickFilter(QStringLiteral("Home"));
            break;
        case 3:
            MainForm->RadioGroup1->Button(0)->click();
            break;
        default:
            // Rows 4 and 5 both go through the find box; row 5 presses Enter with it empty.
            pressEnterInFind(command == 4 ? QStringLiteral("body") : QString());
            break;
        }
        // Restored before any check, so a failing compare cannot leave a hook that captures this
        // slot's locals.
        Screen->Apply = apply;
        // Each command applies exactly one hourglass and then the default cursor.
        QCOMPARE(seen, (std::vector<TCursor>{crHourGlass, crDefault}));
        QVERIFY(!QApplication::overrideCursor());
    }

    // From about 100,000 notes the status line outgrows the 200 pixels its panel starts with.
    void statusPanelFitsItsText() {
        start();
        const auto* panel =
            MainForm->StatusBar1->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
        QVERIFY(panel);
        QCOMPARE(panel->width(), 200);
        // Every third id is closed: 33333 closed and 66667 open.
        for (int id = 1; id <= 100000; ++id)
            Data->Notes.push_back(TNote(id, "", "", id % 3 == 0, ""));
        // The notes were pushed into the data directly, so the grid and status are refilled by
        // hand.
        Data->FillGrid();
        QCOMPARE(status(), QStringLiteral("Notes: 100000 (Open - 66667, Closed - 33333)"));
        QVERIFY(panel->width() > 200);
        // The panel grows to at least the width its text asks for.
        QVERIFY(panel->width() >= panel->sizeHint().width());
        // Fewer notes give the panel back its own width, or as much as its text needs.
        Data->Notes.clear();
        Data->FillGrid();
        // Emptied again, the panel takes back the larger of its starting 200 pixels and its text's
        // hint.
        QCOMPARE(panel->width(), std::max(200, panel->sizeHint().width()));
    }

    // After a find the body pane shows the highlighted match; picking that row again, with the
    // mouse or a key, keeps it.
    void pickingTheCurrentRowAfterAFind_data() {
        QTest::addColumn<QString>("pick");
        QTest::newRow("click") << "click";
        QTest::newRow("Ctrl+click") << "ctrl-click";
        QTest::newRow("Up") << "Up";
        QTest::newRow("Home") << "Home";
    }

    void pickingTheCurrentRowAfterAFind() {
        QFETCH(QString, pick);
        start();
        loadFindNotes();
        // Before the find the pane shows a note that is itself a match.
        MainForm->StringGrid1->setRow(4);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("xabcx"));
        pressEnterInFind(QStringLiteral("abc"));
        QCOMPARE(column(4), (QStringList{"1", "2", "4"}));
        QCOMPARE(MainForm->StringGrid1->Row(), 1);
        // After the find row 1 holds the first match, note 1, and the pane shows its body.
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("abc here\nand abc there"));
        if (pick.endsWith(QStringLiteral("click"))) {
            // A plain or Ctrl click on row 1, the row already current.
            clickRow(1, pick.startsWith(QStringLiteral("ctrl")) ? Qt::ControlModifier
                                                                : Qt::NoModifier);
        } else {
            MainForm->StringGrid1->setFocus();
            // Up and Home cannot move above row 1, so each picks the current row again.
            QTest::keyClick(MainForm->StringGrid1,
                            pick == QStringLiteral("Up") ? Qt::Key_Up : Qt::Key_Home);
        }
        QCOMPARE(MainForm->StringGrid1->Row(), 1);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("abc here\nand abc there"));
        const QModelIndexList selected = MainForm->StringGrid1->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // The selection model counts from the first note, so grid row 1 is model row 0.
        QCOMPARE(selected.front().row(), 0);
    }

    // After a find, Delete removes the note whose body the pane shows, at the top of the list
    // or further down, wherever the note shown before the find stood.
    void deleteAfterAFindRemovesTheNoteShown_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("moveDown");
        QTest::addColumn<QString>("removed");
        // From note 1 with no move, the find's first match, Beta, is deleted.
        QTest::newRow("first match") << 1 << 0 << "Beta note";
        QTest::newRow("second match") << 1 << 1 << "Delta note";
        // Starting on Delta, itself a match, still deletes Beta, because the find selects its
        // first match.
        QTest::newRow("shown before was a match") << 4 << 0 << "Beta note";
    }
    void deleteAfterAFindRemovesTheNoteShown() {
        QFETCH(int, before);
        QFETCH(int, moveDown);
        QFETCH(QString, removed);
        start();
        load({{1, "Alpha note", "Work", false, "Body of alpha: apples only"},
              {2, "Beta note", "Work", false, "A zebra in beta"},
              {3, "Gamma note", "Work", false, "Nothing here"},
              {4, "Delta note", "Work", false, "Two zebra in delta, zebra"}},
             {QStringLiteral("Work")});
        MainForm->StringGrid1->setRow(before);
        pressEnterInFind(QStringLiteral("zebra"));
        // Only Beta and Delta hold the lower-case word, so the list narrows to them.
        QCOMPARE(column(1), (QStringList{"Beta note", "Delta note"}));
        MainForm->StringGrid1->setFocus();
        for (int i = 0; i < moveDown; ++i)
            QTest::keyClick(MainForm->StringGrid1, Qt::Key_Down);
        const QString shown = MainForm->RichEdit1->toPlainText();
        QVERIFY(shown.contains(QStringLiteral("zebra")));
        // One mark per occurrence in the pane: one for Beta, two for Delta.
        QCOMPARE(marked().size(), int(shown.count(QStringLiteral("zebra"))));
        Seen seen;
        // The confirmation box that follows is answered Yes, and what it showed is recorded in
        // seen.
        support::answerBox(QStringLiteral("Yes"), seen);
        QTest::keyClick(MainForm->StringGrid1, Qt::Key_Delete);
        QCOMPARE(seen.shown, 1);
        QStringList left{"Alpha note", "Beta note", "Gamma note", "Delta note"};
        left.removeOne(removed);
        QCOMPARE(column(1), left);
        for (const TNote& note : Data->Notes)
            QVERIFY(QString::fromStdString(note.Body) != shown);
    }

    // Ctrl+click on the selected row leaves it selected, and Delete still acts on it.
    void ctrlClickKeepsTheSelection() {
        start();
        load(tenNotes(), {QStringLiteral("Work"), QStringLiteral("Home")});
        // Row 3 holds note 5, the third open note.
        clickRow(3);
        clickRow(3, Qt::ControlModifier);
        const QModelIndexList selected = MainForm->StringGrid1->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        // The one selected model row is 2, grid row 3.
        QCOMPARE(selected.front().row(), 2);
        Seen seen;
        support::answerBox(QStringLiteral("Yes"), seen);
        MainForm->BitBtn3->click();
        QCOMPARE(seen.shown, 1);
        // BitBtn3 asks once, then deletes note 5.
        QCOMPARE(column(4), (QStringList{"1", "3", "7", "9"}));
    }

    // The ID column stays beyond the grid's right edge at every width, whatever the keys or a
    // sideways wheel ask.
    void idColumnStaysOutOfView_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("narrow") << 260;
        QTest::newRow("as defined") << 592;
        QTest::newRow("wide") << 1200;
    }

    void idColumnStaysOutOfView() {
        QFETCH(int, width);
        start();
        load(tenNotes(), {QStringLiteral("Work"), QStringLiteral("Home")});
        MainForm->resize(width, MainForm->height());
        TStringGrid& grid = *MainForm->StringGrid1;
        // The wait lets the resize settle, since the grid ends up 8 pixels narrower than Panel3.
        QTRY_COMPARE(grid.width(), MainForm->Panel3->width() - 8);
        const auto outOfView = [&grid] {
            // Column 4 starting at or past the viewport's right edge means none of it is visible.
            return grid.columnViewportPosition(4) >= grid.viewport()->width();
        };
        QVERIFY(outOfView());
        grid.setFocus();
        // Four presses of Right, enough to walk across to the ID column.
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right})
            QTest::keyClick(&grid, key);
        QVERIFY(outOfView());
        QTest::keyClick(&grid, Qt::Key_End);
        QVERIFY(outOfView());
        // End lands on row 5, the last of the five listed notes, and Home on row 1.
        QCOMPARE(grid.Row(), 5);
        QTest::keyClick(&grid, Qt::Key_Home);
        QVERIFY(outOfView());
        QCOMPARE(grid.Row(), 1);
        const QPoint at = grid.viewport()->rect().center();
        // A sideways wheel of four notches of 120 each.
        QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), QPoint(), QPoint(-480, 0),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &wheel);
        QVERIFY(outOfView());
        // The first column still starts at the left edge, so nothing scrolled sideways.
        QCOMPARE(grid.columnViewportPosition(0), 0);
    }

    // Delete on the list runs Delete, asking first; Enter and Return run Edit.
    void deleteAndEnterOnTheList_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("ids");
        // clickRow(2) picks note 3; Yes deletes it.
        QTest::newRow("Delete, Yes")
            << int(Qt::Key_Delete) << "Yes" << QStringList{"1", "5", "7", "9"};
        QTest::newRow("Delete, No")
            << int(Qt::Key_Delete) << "No" << QStringList{"1", "3", "5", "7", "9"};
        // Return and Enter open the editor, which is closed through BitBtn2, and the list is
        // unchanged.
        QTest::newRow("Return") << int(Qt::Key_Return) << "editor"
                                << QStringList{"1", "3", "5", "7", "9"};
        QTest::newRow("Enter") << int(Qt::Key_Enter) << "editor"
                               << QStringList{"1", "3", "5", "7", "9"};
    }

    void deleteAndEnterOnTheList() {
        QFETCH(int, key);
        QFETCH(QString, answer);
        QFETCH(QStringList, ids);
        start();
        MainForm->activateWindow();
        // The form must be the active window before the click and the key are sent.
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        load(tenNotes(), {QStringLiteral("Work"), QStringLiteral("Home")});
        clickRow(2);
        Seen seen;
        QString edited;
        if (answer == QStringLiteral("editor"))
            support::whenModal([](QWidget* w) { return w == NoteForm; },
                               [&](QWidget*) {
                                   edited = QString::fromStdString(NoteForm->Title());
                                   NoteForm->BitBtn2->click();
                               },
                               QStringLiteral("the note editor did not open"));
        else
            support::answerBox(answer, seen);
        QTest::keyClick(MainForm->StringGrid1, Qt::Key(key));
        if (answer == QStringLiteral("editor")) {
            // The editor opened on note 3, whose title is n3.
            QCOMPARE(edited, QStringLiteral("n3"));
        } else {
            QCOMPARE(seen.shown, 1);
            QCOMPARE(seen.text, QStringLiteral("Are you sure?"));
            QCOMPARE(seen.caption, QStringLiteral("Delete Note"));
        }
        QCOMPARE(column(4), ids);
    }

    // A click on a column title picks that sort key, as its radio button does; Status has none.
    void titleClickPicksTheSortKey_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("itemIndex");
        QTest::addColumn<QStringList>("ids");
        // Clicking a new key rebuilds the full list, dropping the find: in byte order Apple,
        // Zebra, app.
        QTest::newRow("Title") << 1 << 0 << QStringList{"3", "2", "1"};
        QTest::newRow("Category") << 2 << 1 << QStringList{"2", "1", "3"};
        // The key already chosen, like its radio button, changes nothing: the find stays.
        QTest::newRow("Date") << 3 << 2 << QStringList{"1", "3"};
        // Column 0 has no key, so the index stays 2 and the found rows stay.
        QTest::newRow("Status") << 0 << 2 << QStringList{"1", "3"};
    }

    void titleClickPicksTheSortKey() {
        QFETCH(int, col);
        QFETCH(int, itemIndex);
        QFETCH(QStringList, ids);
        start();
        load({{1, "app", "b", false, ""},
              {2, "Zebra", "a", false, ""},
              {3, "Apple", "c", false, ""}},
             {});
        // "p" occurs in app and Apple but not in Zebra.
        pressEnterInFind(QStringLiteral("p"));
        QCOMPARE(column(4), (QStringList{"1", "3"}));
        QHeaderView* header = MainForm->StringGrid1->horizontalHeader();
        // A point 4 pixels into the column's title, at half the header's height.
        const QPoint title(header->sectionViewportPosition(col) + 4, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(MainForm->RadioGroup1->ItemIndex(), itemIndex);
        QVERIFY(MainForm->RadioGroup1->Button(itemIndex)->isChecked());
        QCOMPARE(column(4), ids);
    }

    // After a find the body pane marks the found text, in the find's case, in each found
    // note it shows; the list filled again marks nothing.
    void foundTextIsMarked() {
        start();
        loadFindNotes();
        pressEnterInFind(QStringLiteral("abc"));
        QCOMPARE(marked(), (QStringList{"abc", "abc"})); // note 1's body, the first match
        clickRow(2);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("nothing"));
        // Note 2's body lacks the found text, so nothing is marked.
        QCOMPARE(marked(), QStringList{});
        clickRow(3);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("xabcx"));
        QCOMPARE(marked(), (QStringList{"abc"}));
        const QTextEdit::ExtraSelection mark = MainForm->RichEdit1->extraSelections().front();
        // In "xabcx" the mark starts after the leading x.
        QCOMPARE(mark.cursor.selectionStart(), 1);
        // The mark has a background that differs from the default brush.
        QVERIFY(mark.format.background() != QBrush());

        pressEnterInFind(QStringLiteral("ABC"));
        clickRow(1);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("only ABC"));
        // The second find is case-sensitive, so only the upper-case text is marked.
        QCOMPARE(marked(), (QStringList{"ABC"}));

        MainForm->Memo1->clear();
        QTest::keyClick(MainForm->Memo1, Qt::Key_Return);
        // Enter on the empty box rebuilds the list and clears the marks.
        QCOMPARE(marked(), QStringList{});
        clickRow(1);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("abc here\nand abc there"));
        // Once the list is filled again, later picks mark nothing.
        QCOMPARE(marked(), QStringList{});
    }

    // A body that is not UTF-8 shows its bytes as Windows-1252: the bytes the find matched are
    // marked as they show, not the same letters elsewhere.
    void foundTextIsMarkedAsItsBytesShow() {
        start();
        // The single byte E9 makes the body invalid UTF-8, while C3 A9 is the UTF-8 form of é.
        load({{1, "first", "", false, "caf\xE9 or caf\xC3\xA9"}, {2, "second", "", false, "x"}},
             {});
        // Row 2 is selected before the find, so the pane is moved to note 1 by the click that
        // follows.
        MainForm->StringGrid1->setRow(2);
        // The typed é matches only the bytes C3 A9, which occur only in note 1.
        pressEnterInFind(QStringLiteral(u"é"));
        QCOMPARE(column(4), (QStringList{"1"}));
        clickRow(1);
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral(u"café or cafÃ©"));
        // Shown as Windows-1252, C3 A9 reads Ã©, and only those two characters are marked. The é
        // that shows from byte E9 is not.
        QCOMPARE(marked(), (QStringList{QStringLiteral(u"Ã©")}));
    }
};

// QTEST_MAIN supplies main and the QApplication. The moc include supplies the meta-object code
// that Q_OBJECT needs in a .cpp file.
QTEST_MAIN(TestNoteList)
#include "tst_notelist.moc"
