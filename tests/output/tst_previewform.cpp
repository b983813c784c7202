// The print preview window over a prepared report: page label, zoom, toolbar and page keys.
#include "output/previewform.h"
#include "output/reportform.h"
#include "platform/application.h"
#include "platform/qrpreview.h"
#include "platform/qrprinter.h"
#include "platform/report.h"
#include "platform/stringgrid.h"
#include "reportfixture.h"
#include "store/data.h"
#include "ui/forms.h"
#include "ui/mainform.h"
#include "ui/startup.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace reporttest;

// Each test lists notes and arranges for a callback to run on the modal preview once it shows and
// then close it. It then prints through the main window; Print1Click returns only after the
// preview closes, so a set flag proves the callback ran.
class TestPreviewForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void previewPageLabel_data();
    void previewPageLabel();
    void previewStartsAtPageOneAndZoom75();
    void zoomChoice_data();
    void zoomChoice();
    void toolbarFollowsPanelWidth();
    void previewKeysStepThroughPages();

private:
    QTemporaryDir m_dir;
};

void TestPreviewForm::initTestCase() {
    QVERIFY(m_dir.isValid());
    // Made current for the whole run, so files written by relative path land in a folder that is
    // removed afterwards.
    QDir::setCurrent(m_dir.path());
}

// Starts a fresh program for each test. reportOnList counts record requests, and A4 paper keeps
// page counts fixed: 30 notes of three body lines make three pages.
void TestPreviewForm::init() {
    StartUp();
    reportOnList();
    ReportForm->QuickReport1->setPaperSize(A4);
}

void TestPreviewForm::cleanup() {
    ShutDown();
}

void TestPreviewForm::previewPageLabel_data() {
    QTest::addColumn<int>("notes");
    QTest::addColumn<QStringList>("labels"); // at each page after Next clicks
    QTest::newRow("one page") << 1 << QStringList{QStringLiteral("Page 1 of 1")};
    QTest::newRow("three pages") << 30
                                 << QStringList{QStringLiteral("Page 1 of 3"),
                                                QStringLiteral("Page 2 of 3"),
                                                QStringLiteral("Page 3 of 3")};
}

// Walks forward with BitBtn4, recording Label2 on each page; BitBtn3 is off only on page 1, and
// BitBtn4 only on the last. With several pages, one BitBtn3 click then steps back from the last
// page and enables BitBtn4 again.
void TestPreviewForm::previewPageLabel() {
    QFETCH(int, notes);
    QFETCH(QStringList, labels);
    listNotes(manyNotes(notes, 3));
    const int pages = int(labels.size());
    QStringList seen;
    bool checked = false;
    whilePreviewShows([&](TPreviewForm* form) {
        QCOMPARE(form->Report, ReportForm->QuickReport1);
        QCOMPARE(form->Report->PageCount(), pages);
        for (int page = 1; page <= pages; ++page) {
            seen << form->Label2->text();
            QCOMPARE(form->QRPreview1->PageNumber(), page);
            QCOMPARE(form->BitBtn3->isEnabled(), page != 1);
            QCOMPARE(form->BitBtn4->isEnabled(), page < pages);
            // The label keeps its right edge 8 pixels from the panel's.
            QCOMPARE(form->Label2->geometry().right() + 1, form->Panel1->width() - 8);
            if (page < pages)
                QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
        }
        if (pages > 1) {
            QTest::mouseClick(form->BitBtn3, Qt::LeftButton);
            QCOMPARE(form->QRPreview1->PageNumber(), pages - 1);
            QCOMPARE(form->Label2->text(), labels[pages - 2]);
            QVERIFY(form->BitBtn4->isEnabled());
        }
        checked = true;
    });
    // Returns only after the callback's click on BitBtn2 has closed the preview.
    MainForm->Print1Click();
    QVERIFY(checked);
    QCOMPARE(seen, labels);
    QCOMPARE(ReportForm->QuickReport1->PageCount(), 0); // discarded when the preview closed
}

// The first showing moves to page 3 and to 200%. The second, of 14 notes and so two pages, must
// still open at page 1 and 75%, centred on the screen within two pixels.
void TestPreviewForm::previewStartsAtPageOneAndZoom75() {
    listNotes(manyNotes(30, 3));
    whilePreviewShows([](TPreviewForm* form) {
        QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
        QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
        form->ComboBox1->setCurrentIndex(0);
        QCOMPARE(form->QRPreview1->Zoom(), 200);
    });
    MainForm->Print1Click();

    // A smaller report next time: page 1 of it, at 75%.
    listNotes(manyNotes(14, 3));
    bool checked = false;
    whilePreviewShows([&](TPreviewForm* form) {
        QCOMPARE(form->QRPreview1->PageNumber(), 1);
        QCOMPARE(form->Label2->text(), QStringLiteral("Page 1 of 2"));
        QCOMPARE(form->QRPreview1->Zoom(), 75);
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("75%"));
        QVERIFY(!form->BitBtn3->isEnabled());
        QVERIFY(form->BitBtn4->isEnabled());
        const QPoint off =
            form->frameGeometry().center() - form->screen()->availableGeometry().center();
        QVERIFY2(off.manhattanLength() <= 2, "the preview window is not centred on the screen");
        checked = true;
    });
    MainForm->Print1Click();
    QVERIFY(checked);
}

// Indexes 0 to 5 run from 200% down to 25%; with no choice (index -1), the zoom set before, 50%,
// stays.
void TestPreviewForm::zoomChoice_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("zoom");
    QTest::newRow("200%") << 0 << 200;
    QTest::newRow("150%") << 1 << 150;
    QTest::newRow("100%") << 2 << 100;
    QTest::newRow("75%") << 3 << 75;
    QTest::newRow("50%") << 4 << 50;
    QTest::newRow("25%") << 5 << 25;
    QTest::newRow("nothing chosen") << -1 << 50;
}

void TestPreviewForm::zoomChoice() {
    QFETCH(int, index);
    QFETCH(int, zoom);
    listNotes(manyNotes(30, 3));
    bool checked = false;
    whilePreviewShows([&](TPreviewForm* form) {
        // Starting at 50% on page 2 shows that a new zoom keeps both the page and its label.
        form->ComboBox1->setCurrentIndex(4);
        QTest::mouseClick(form->BitBtn4, Qt::LeftButton);
        const QString label = form->Label2->text();
        form->ComboBox1->setCurrentIndex(index);
        QCOMPARE(form->QRPreview1->Zoom(), zoom);
        // The page widget scales with the zoom: at 25%, 794 × 25 / 100 is 198.5, which qRound
        // makes 199.
        QCOMPARE(form->QRPreview1->widget()->width(), qRound(A4.width() * zoom / 100.0));
        QCOMPARE(form->Label2->text(), label);
        QCOMPARE(form->QRPreview1->PageNumber(), 2);
        checked = true;
    });
    MainForm->Print1Click();
    QVERIFY(checked);
}

void TestPreviewForm::toolbarFollowsPanelWidth() {
    listNotes(manyNotes(1, 1));
    bool checked = false;
    whilePreviewShows([&](TPreviewForm* form) {
        form->resize(808, form->height());
        // QTRY_COMPARE waits until the resize has reached the panel.
        QTRY_COMPARE(form->Panel1->width(), 808);
        // At 808 pixels wide the combo box sits at 731; Label1, 30 wide and 4 pixels to its left,
        // starts at 731 − 30 − 4 = 697, and Label2 ends 8 pixels from the right edge.
        QCOMPARE(form->ComboBox1->x(), 731);
        QCOMPARE(form->Label1->x(), 731 - form->Label1->width() - 4);
        QCOMPARE(form->Label1->width(), 30);
        QCOMPARE(form->Label1->x(), 697);
        QCOMPARE(form->Label2->x(), 808 - 8 - form->Label2->width());
        QCOMPARE(form->BitBtn1->pos(), QPoint(8, 8));
        QCOMPARE(form->BitBtn4->pos(), QPoint(296, 8));
        checked = true;
    });
    MainForm->Print1Click();
    QVERIFY(checked);
}

// Keys step through pages whether the preview or a toolbar button has focus. PageDown, Right and
// Down go forward, PageUp and Up go back, and Home and End go to the first and last page; the
// buttons and the label follow each step.
void TestPreviewForm::previewKeysStepThroughPages() {
    listNotes(manyNotes(30, 3));
    bool checked = false;
    whilePreviewShows([&](TPreviewForm* form) {
        QCOMPARE(form->Report->PageCount(), 3);
        const struct {
            QWidget* focus;
            Qt::Key key;
            int page;
        } steps[] = {{form->QRPreview1, Qt::Key_PageDown, 2}, {form->QRPreview1, Qt::Key_Right, 3},
                     {form->BitBtn1, Qt::Key_PageUp, 2},      {form->BitBtn1, Qt::Key_Home, 1},
                     {form->QRPreview1, Qt::Key_End, 3},      {form->QRPreview1, Qt::Key_Up, 2},
                     {form->QRPreview1, Qt::Key_Down, 3}};
        for (const auto& step : steps) {
            QTest::keyClick(step.focus, step.key);
            QCOMPARE(form->QRPreview1->PageNumber(), step.page);
            QCOMPARE(form->Label2->text(), QStringLiteral("Page %1 of 3").arg(step.page));
            QCOMPARE(form->BitBtn3->isEnabled(), step.page != 1);
            QCOMPARE(form->BitBtn4->isEnabled(), step.page != 3);
        }
        checked = true;
    });
    MainForm->Print1Click();
    QVERIFY(checked);
}

QTEST_MAIN(TestPreviewForm)
#include "tst_previewform.moc"
