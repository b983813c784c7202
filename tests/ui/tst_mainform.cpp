/*
 * Drives the main window through the MainFormRun fixture: each test writes a data file if it needs
 * one, starts the program, then checks the window's state, layout, menus and keys against fixed
 * values. The slots initTestCase, init and cleanup pass straight to the fixture, so each test
 * begins from what init prepares and ends with cleanup. Message boxes and modal forms block the
 * call that opens them. Their handlers, answerBox or whenModal, are therefore armed before that
 * call, and the test reads what they recorded afterwards.
 */
#include "mainformfixture.h"

using namespace mainformtest;

// The main window as a window: start-up, its panels, toolbar, menus, minimising, exit, keys.
class TestMainForm : public QObject {
    Q_OBJECT

    MainFormRun m_run;

private Q_SLOTS:
    void initTestCase() { m_run.initTestCase(); }
    // A failed QVERIFY in init fails the test, and Qt Test then does not run that test function.
    void init() { QVERIFY(m_run.init()); }
    void cleanup() { m_run.cleanup(); }

    // Before the first show every form exists with its constructor's work done.
    void constructionBeforeTheFirstShow() {
        // Two notes in one category. The counts below show that StartUp does not read them; only
        // the first show does.
        writeDataFile(2, {QStringLiteral("Work")});
        StartUp();
        QVERIFY(MainForm && CategoryForm && NoteForm && ReportForm && PreviewForm && AboutForm);
        QCOMPARE(Application->MainForm(), static_cast<QWidget*>(MainForm));
        QCOMPARE(Application->Title(), QStringLiteral("Quillbox 1.3"));
        QCOMPARE(Application->HelpFile(), QStringLiteral("quillbox.hlp"));
        QCOMPARE(MainForm->windowTitle(), QStringLiteral("Quillbox 1.3"));
        QCOMPARE(MainForm->RxTrayIcon1->Hint(), QStringLiteral("Quillbox 1.3"));
        QVERIFY(MainForm->RxTrayIcon1->Active());
        QCOMPARE(AboutForm->Memo1->document()->findBlockByNumber(2).text(),
                 QStringLiteral("Quillbox 1.3"));
        QCOMPARE(AboutForm->Memo1->document()->blockCount(), 7);
        QCOMPARE(AboutForm->Memo1->document()->findBlockByNumber(6).text(),
                 QStringLiteral("Version 1.3 \u00b7 help in Help > Contents"));
        // StartUp has built every form and set the titles, yet no note is loaded and the status
        // panel holds only its label.
        QVERIFY(Data->Notes.empty());
        QCOMPARE(MainForm->StatusBar1->PanelText(0), QStringLiteral("Notes:"));
        MainForm->show(); // the data file is read at the first show, once
        QCOMPARE(Data->Notes.size(), std::size_t(2));
        // Hiding and showing again leaves the count at 2, so a later show neither rereads the file
        // nor adds its notes twice.
        MainForm->hide();
        MainForm->show();
        QCOMPARE(Data->Notes.size(), std::size_t(2));
    }

    void firstRunWithoutDataFile() {
        // With no data file there is no box. The window is centred to within a pixel of the
        // available screen area. The filter offers only All, open notes are shown and closed ones
        // are not, and the sort is on item 2.
        start();
        QVERIFY(!QApplication::activeModalWidget());
        const QRect screen = MainForm->screen()->availableGeometry();
        QVERIFY(qAbs(MainForm->frameGeometry().center().x() - screen.center().x()) <= 1);
        QVERIFY(qAbs(MainForm->frameGeometry().center().y() - screen.center().y()) <= 1);
        QCOMPARE(MainForm->ComboBox1->currentText(), QStringLiteral("All"));
        QCOMPARE(MainForm->ComboBox1->count(), 1);
        QVERIFY(MainForm->CheckBox1->isChecked());
        QVERIFY(!MainForm->CheckBox2->isChecked());
        QCOMPARE(MainForm->RadioGroup1->ItemIndex(), 2);
        const TStringGrid& grid = *MainForm->StringGrid1;
        // With no notes the grid has only its header row, which is not marked fixed.
        // startUpWithDataFile sees FixedRows 1 once note rows follow.
        QCOMPARE(grid.RowCount(), 1);
        QCOMPARE(grid.FixedRows(), 0);
        QCOMPARE(grid.Row(), 0);
        QCOMPARE(grid.Cells(4, 0), std::string("ID"));
        QVERIFY(MainForm->RichEdit1->toPlainText().isEmpty());
        // The status line has the form "Notes: total (Open - n, Closed - m)", here all zero.
        QCOMPARE(status(), QStringLiteral("Notes: 0 (Open - 0, Closed - 0)"));
        // Starting alone does not create the data file.
        QVERIFY(!QFile::exists(TData::FileName));
        // Neither a wait cursor left from start-up nor a changed Screen cursor remains.
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(Screen->Cursor(), crDefault);
    }

    void startUpWithDataFile() {
        writeDataFile(5, {QStringLiteral("Work"), QStringLiteral("Home")});
        start();
        QVERIFY(!QApplication::activeModalWidget());
        // The filter list holds All plus the two categories of the file.
        QCOMPARE(MainForm->ComboBox1->count(), 3);
        QCOMPARE(MainForm->ComboBox1->currentText(), QStringLiteral("All"));
        QCOMPARE(MainForm->StringGrid1->FixedRows(), 1);
        QCOMPARE(MainForm->StringGrid1->Row(), 1);
        // Column 4 holds the ids. Of five notes, 3 is missing because it is the one closed note,
        // and CheckBox2, which shows closed notes, starts unchecked.
        QCOMPARE(column(4), (QStringList{"1", "2", "4", "5"}));
        // Row 1 is current, so the body pane holds note 1's body with its line break as \n.
        QCOMPARE(MainForm->RichEdit1->toPlainText(), QStringLiteral("Body 1\nsecond line"));
        QCOMPARE(status(), QStringLiteral("Notes: 5 (Open - 4, Closed - 1)"));
        QVERIFY(!QApplication::overrideCursor());
    }

    // A damaged file is told with what was read and where the original is kept; so is an
    // unreadable one, with the reason.
    void startUpWithBadDataFile_data() {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("damaged") << false
                                 << QStringList{"damaged", "3 notes", "2 categories",
                                                "Quillbox.dat.damaged"};
        QTest::newRow("unreadable") << true << QStringList{"could not be read", "folder"};
    }

    void startUpWithBadDataFile() {
        QFETCH(bool, folder);
        QFETCH(QStringList, told);
        if (folder) {
            // A directory under the data file's name makes the read fail, which gives the
            // unreadable case.
            QVERIFY(QDir().mkdir(TData::FileName));
        } else {
            writeDataFile(4, {QStringLiteral("Work"), QStringLiteral("Home")});
            QFile file(TData::FileName);
            QVERIFY(file.resize(file.size() - 5)); // cuts the fourth note short
        }
        Seen seen;
        // The handler is armed before start so the box raised during start-up is answered and
        // recorded.
        answerBox(seen);
        start();
        // QTRY waits for the box, which need not have been shown by the time start returns.
        QTRY_COMPARE(seen.shown, 1);
        for (const QString& words : told)
            QVERIFY2(seen.text.contains(words), qPrintable(seen.text + " lacks " + words));
        // Nothing is read from the unreadable case, so counts are checked only for the damaged
        // file.
        if (!folder) {
            QCOMPARE(Data->Notes.size(), std::size_t(3));
            // Kept aside only when a save is about to replace it.
            QVERIFY(!QFile::exists(QStringLiteral("Quillbox.dat.damaged")));
            // The counts are those of the three whole notes: two open, one closed.
            QCOMPARE(status(), QStringLiteral("Notes: 3 (Open - 2, Closed - 1)"));
        }
    }

    // The list panel at its defined size with the labels in the form's real font (Arial, which
    // fontconfig maps to Liberation Sans): every control in its place, the labels' texts whole.
    void listPanelLayout() {
        start();
        // Panel3 is set to its defined 592x217 and Panel3Resize is called directly, so the
        // positions below do not depend on the window's size.
        MainForm->Panel3->resize(592, 217);
        MainForm->Panel3Resize();
        QCOMPARE(MainForm->RadioGroup1->pos(), QPoint(4, 4));
        QCOMPARE(MainForm->GroupBox1->pos(), QPoint(459, 4));
        QCOMPARE(MainForm->Label2->geometry(), QRect(4, 192, 25, 13));
        QCOMPARE(MainForm->Memo1->pos(), QPoint(29, 192));
        QCOMPARE(MainForm->ComboBox1->pos(), QPoint(443, 192));
        QCOMPARE(MainForm->Label1->geometry(), QRect(411, 192, 28, 13));
        // Each label's text, without the & that marks its access key, must fit its width, or
        // letters would be clipped.
        for (const QLabel* label : {MainForm->Label1, MainForm->Label2})
            QVERIFY(label->fontMetrics().horizontalAdvance(label->text().remove(u'&')) <=
                    label->width());
        // The grid fills the panel less 4 pixels a side, 592 - 8 = 584 wide. It starts at y 46 and
        // is 142 high, ending 4 pixels above the find row at y 192.
        QCOMPARE(MainForm->StringGrid1->geometry(), QRect(4, 46, 584, 142));
        const TStringGrid& grid = *MainForm->StringGrid1;
        QCOMPARE((QList<int>{grid.ColWidths(0), grid.ColWidths(1), grid.ColWidths(2),
                             grid.ColWidths(3), grid.ColWidths(4)}),
                 (QList<int>{58, 262, 87, 175, 58}));
        // The body pane likewise fills Panel2 less 4 pixels a side: 592 - 8 = 584 by 73 - 8 = 65.
        MainForm->Panel2->resize(592, 73);
        MainForm->Panel2Resize();
        QCOMPARE(MainForm->RichEdit1->geometry(), QRect(4, 4, 584, 65));
    }

    // At start the panels have their defined sizes; a resize of the window lays them out again.
    void panelsFollowTheWindow() {
        start();
        QCOMPARE(MainForm->Panel3->size(), QSize(592, 217));
        QCOMPARE(MainForm->Panel2->size(), QSize(592, 73));
        QCOMPARE(MainForm->Panel1->height(), 36);
        QCOMPARE(MainForm->StatusBar1->height(), 25);
        // The window grows by 100x50. QTRY waits because the panels are laid out again only once
        // the resize is processed.
        MainForm->resize(MainForm->width() + 100, MainForm->height() + 50);
        QTRY_COMPARE(MainForm->StringGrid1->width(), MainForm->Panel3->width() - 8);
        QCOMPARE(MainForm->RichEdit1->width(), MainForm->Panel2->width() - 8);
        // GroupBox1 stays right-aligned, 4 pixels from the panel's edge.
        QCOMPARE(MainForm->GroupBox1->x(),
                 MainForm->Panel3->width() - MainForm->GroupBox1->width() - 4);
        // At the defined size this is 217 - 21 - 4 = 192, the find row's y checked in
        // listPanelLayout, with Memo1 21 high.
        QCOMPARE(MainForm->Label2->y(), MainForm->Panel3->height() - MainForm->Memo1->height() - 4);
    }

    void toolbarToggle() {
        start();
        const int panel = MainForm->Panel3->height();
        const int grid = MainForm->StringGrid1->height();
        const int findRow = MainForm->Label2->y();
        // Hiding the 36-pixel toolbar panel hands its height to Panel3, and so to the grid and the
        // find row. The body panel keeps its 73.
        MainForm->Toolbar1->trigger();
        QVERIFY(!MainForm->Toolbar1->isChecked());
        QVERIFY(MainForm->Panel1->isHidden());
        QTRY_COMPARE(MainForm->Panel3->height(), panel + 36);
        QCOMPARE(MainForm->StringGrid1->height(), grid + 36);
        QCOMPARE(MainForm->Label2->y(), findRow + 36);
        QCOMPARE(MainForm->Panel2->height(), 73);
        MainForm->Toolbar1->trigger();
        QVERIFY(MainForm->Toolbar1->isChecked());
        QVERIFY(!MainForm->Panel1->isHidden());
        QTRY_COMPARE(MainForm->Panel3->height(), panel);
    }

    // Either panel can be dragged down to nothing.
    void splitterLimits() {
        start();
        QSplitter& splitter = *MainForm->RxSplitter1;
        QCOMPARE(splitter.handleWidth(), 3);
        const int total = MainForm->Panel3->height() + MainForm->Panel2->height();
        // Each panel gets the sum of both heights in turn, so the splitter gives everything to one
        // side and nothing to the other.
        splitter.setSizes({total, 0});
        QTRY_COMPARE(MainForm->Panel2->height(), 0);
        QCOMPARE(MainForm->RichEdit1->height(), 0);
        splitter.setSizes({0, total});
        QTRY_COMPARE(MainForm->Panel3->height(), 0);
        // The body panel returns to its defined 73, and its pane is again 73 - 8 = 65 high.
        splitter.setSizes({total - 73, 73});
        QTRY_COMPARE(MainForm->Panel2->height(), 73);
        QCOMPARE(MainForm->RichEdit1->height(), 65);
    }

    void menus() {
        start();
        const QList<QAction*> top = MainForm->MainMenu1->actions();
        QStringList titles;
        for (QAction* a : top)
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&File", "&View", "&Note", "&Help"}));
        // Separators are listed as "-". An item with a shortcut adds a "shortcut!" entry, so the
        // expected lists also prove that no menu item has a keyboard shortcut.
        const auto items = [](QMenu* menu) {
            QStringList texts;
            for (QAction* a : menu->actions()) {
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
                if (!a->shortcut().isEmpty())
                    texts << QStringLiteral("shortcut!");
            }
            return texts;
        };
        QCOMPARE(items(MainForm->File1), (QStringList{"&Print...", "P&ublish...", "-", "E&xit"}));
        QCOMPARE(items(MainForm->View1), (QStringList{"&Toolbar"}));
        QCOMPARE(items(MainForm->Note1),
                 (QStringList{"&Add", "&Edit", "&Delete", "-", "&Categories..."}));
        QCOMPARE(items(MainForm->Help1), (QStringList{"&Contents", "-", "&About..."}));
        QVERIFY(MainForm->Toolbar1->isChecked());
    }

    void aboutBoxShowsAgainAndAgain() {
        start();
        // The box is opened twice: after its first close the form must still show and close again.
        for (int i = 0; i < 2; ++i) {
            bool shown = false;
            // The zero-time timer fires inside the modal loop that About1Click enters. It records
            // whether AboutForm is the modal widget and clicks its OK button to end the loop.
            QTimer::singleShot(0, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                shown = modal == AboutForm;
                if (auto* ok = modal ? modal->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))
                                     : nullptr)
                    ok->click();
            });
            MainForm->About1Click();
            QVERIFY(shown);
            QVERIFY(!AboutForm->isVisible());
        }
    }

    void helpFileMissingIsTold() {
        start();
        Seen seen;
        // The handler records the one box Contents raises. The help file does not exist in the
        // test folder, so the box must name it.
        answerBox(seen);
        MainForm->Contents1->trigger();
        QCOMPARE(seen.shown, 1);
        QVERIFY2(seen.text.contains(QStringLiteral("quillbox.hlp")), qPrintable(seen.text));
    }

    // Offscreen there is no notification area: minimising must keep the window reachable, and
    // the icon's activations or a later start in the same folder bring it back without loading
    // the data file again. Hiding behind the icon where the desktop has a notification area is
    // driven on a real one (tests/desktop: tst_tray.py, tst_onecopy.py).
    void minimiseAndRestore_data() {
        QTest::addColumn<QString>("back");
        QTest::newRow("click") << "click";
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("a later start") << "handover";
    }

    void minimiseAndRestore() {
        QFETCH(QString, back);
        writeDataFile(3, {QStringLiteral("Work")});
        start();
        MainForm->showMinimized();
        QTRY_VERIFY(MainForm->isMinimized());
        // The short wait lets any hide that follows the minimise take effect before the window is
        // checked.
        QTest::qWait(20);
        QVERIFY(!MainForm->isHidden());
        if (back == QStringLiteral("click"))
            Q_EMIT MainForm->RxTrayIcon1->Click();
        else if (back == QStringLiteral("double-click"))
            Q_EMIT MainForm->RxTrayIcon1->DblClick();
        else
            Application->BringToFront();
        QTRY_VERIFY(MainForm->isVisible());
        QVERIFY(!MainForm->isMinimized());
        // Still three notes, and two rows listed under the default filter, so restoring read
        // nothing again.
        QCOMPARE(Data->Notes.size(), std::size_t(3));
        QCOMPARE(column(4).size(), 2);
    }

    void exitCloses() {
        start();
        // Exit hides the main window without raising any confirmation box.
        MainForm->Exit1->trigger();
        QVERIFY(!MainForm->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Tab walks the window as its definition orders it: toolbar, list, filter, sort (on its
    // chosen item, Date), the Show boxes, the find box, the body pane.
    void tabOrder() {
        start();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        MainForm->BitBtn1->setFocus();
        QStringList walk;
        // Twelve presses from BitBtn1 pass all eleven stops and show focus wrapping back to
        // BitBtn1. The sort group is entered at its chosen button, RadioGroup1_2.
        for (int i = 0; i < 12; ++i) {
            walk << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(walk, (QStringList{"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "StringGrid1",
                                    "ComboBox1", "RadioGroup1_2", "CheckBox1", "CheckBox2", "Memo1",
                                    "RichEdit1", "BitBtn1"}));
    }

    // F1 opens the help from anywhere in the window, without being a menu shortcut; the Help
    // menu's items stay reachable by their access keys.
    void helpByKeyboard_data() {
        QTest::addColumn<QString>("keys");
        QTest::newRow("F1 in the list") << "F1 list";
        QTest::newRow("F1 in the find box") << "F1 find";
        QTest::newRow("Alt+H, C") << "Alt+H C";
        QTest::newRow("Alt+H, A") << "Alt+H A";
    }

    void helpByKeyboard() {
        QFETCH(QString, keys);
        start();
        MainForm->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(MainForm));
        bool about = false;
        Seen seen;
        // The Alt+H A row expects the About form and clicks its OK. Every other row expects the
        // box about the missing help file.
        if (keys == QStringLiteral("Alt+H A"))
            support::whenModal(QStringLiteral("AboutForm"), [&](QWidget* w) {
                about = true;
                w->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
            });
        else
            answerBox(seen);
        if (keys.startsWith(QStringLiteral("F1"))) {
            QWidget* in = keys.endsWith(QStringLiteral("list"))
                              ? static_cast<QWidget*>(MainForm->StringGrid1)
                              : MainForm->Memo1;
            in->setFocus();
            QTest::keyClick(in, Qt::Key_F1);
        } else {
            MainForm->StringGrid1->setFocus();
            // Alt+H opens the Help menu. The next key goes to the open menu, which picks the item
            // by its access letter.
            QTest::keyClick(MainForm->StringGrid1, Qt::Key_H, Qt::AltModifier);
            QTRY_VERIFY(MainForm->Help1->isVisible());
            QTest::keyClick(MainForm->Help1,
                            keys.endsWith(QLatin1Char('C')) ? Qt::Key_C : Qt::Key_A);
        }
        if (keys == QStringLiteral("Alt+H A")) {
            QTRY_VERIFY(about);
        } else {
            QTRY_COMPARE(seen.shown, 1);
            QVERIFY2(seen.text.contains(QStringLiteral("quillbox.hlp")), qPrintable(seen.text));
        }
        // F1 opened the help although Contents has no shortcut, so the key is handled by the
        // window, not by the menu item.
        QVERIFY(MainForm->Contents1->shortcut().isEmpty());
    }

    void hourGlassIsBalanced() {
        start();
        {
            // THourGlass puts up the wait cursor for its scope and takes it away when destroyed,
            // leaving no override. Setting the Screen cursor back to crDefault afterwards must not
            // push a new one either.
            THourGlass wait;
            QVERIFY(QApplication::overrideCursor());
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QApplication::overrideCursor());
        Screen->setCursor(crDefault);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
