#include "output/previewform.h"

#include "platform/application.h"
#include "platform/qrpreview.h"
#include "platform/report.h"

#include <QEvent>
#include <QIcon>
#include <QKeyEvent>

TPreviewForm::TPreviewForm(QWidget* owner) : TForm(owner) {
    setupUi(this);

    const struct {
        QToolButton* button;
        const char* icon;
    } glyphs[] = {{BitBtn1, ":/icons/print.svg"},
                  {BitBtn5, ":/icons/setup.svg"},
                  {BitBtn2, ":/icons/close.svg"},
                  {BitBtn3, ":/icons/prev.svg"},
                  {BitBtn4, ":/icons/next.svg"}};
    for (const auto& glyph : glyphs) {
        glyph.button->setIcon(QIcon(QLatin1String(glyph.icon)));
        glyph.button->setIconSize(QSize(18, 18));
    }

    connect(BitBtn1, &QToolButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
    connect(BitBtn5, &QToolButton::clicked, this, Guarded([this] { BitBtn5Click(); }));
    connect(BitBtn2, &QToolButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
    connect(BitBtn3, &QToolButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
    connect(BitBtn4, &QToolButton::clicked, this, Guarded([this] { BitBtn4Click(); }));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            Guarded([this] { ComboBox1Change(); }));
    connect(QRPreview1, &TQRPreview::PageChanged, this, Guarded([this] { UpdatePageLabel(); }));
    Panel1->installEventFilter(this);
}

bool TPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel1 && event->type() == QEvent::Resize)
        Application->Guard([this] { Panel1Resize(); });
    return TForm::eventFilter(watched, event);
}

// Page keys step through the pages wherever the focus is, unless the zoom box takes them.
void TPreviewForm::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) ||
        !QRPreview1->stepByKey(event->key()))
        TForm::keyPressEvent(event);
}

namespace {
// The zoom every showing starts at, one of the form definition's choices.
constexpr int StartZoom = 75;
} // namespace

void TPreviewForm::FormShow() {
    CenterOnScreen(this);
    // Every showing starts at the first page of the report just prepared.
    QRPreview1->setReport(Report);
    QRPreview1->setZoom(StartZoom);
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("%1%").arg(StartZoom)));
    UpdatePageLabel();
    QRPreview1->setFocus();
}

void TPreviewForm::UpdatePageLabel() {
    const int page = QRPreview1->PageNumber();
    const int count = Report ? Report->PageCount() : 0;
    // The label keeps its right edge when its text changes width.
    const int right = Label2->geometry().right();
    Label2->setText(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    Label2->adjustSize();
    Label2->move(right - Label2->width() + 1, Label2->y());
    BitBtn3->setEnabled(page != 1);
    BitBtn4->setEnabled(page < count);
}

void TPreviewForm::BitBtn1Click() {
    if (!Report)
        return;
    Report->Print();
    // Printing lays the pages out again when the paper has changed.
    QRPreview1->refresh();
    UpdatePageLabel();
}

void TPreviewForm::BitBtn5Click() {
    if (PrinterSetupDialog1.Execute(this, Report ? Report->PageCount() : 0) && Report) {
        // The chosen paper and orientation take the prepared records, not asked for again.
        Report->Relayout();
        QRPreview1->refresh();
        UpdatePageLabel();
    }
}

void TPreviewForm::BitBtn2Click() {
    setModalResult(mrClose);
}

void TPreviewForm::BitBtn3Click() {
    QRPreview1->setPageNumber(QRPreview1->PageNumber() - 1);
    UpdatePageLabel();
}

void TPreviewForm::BitBtn4Click() {
    QRPreview1->setPageNumber(QRPreview1->PageNumber() + 1);
    UpdatePageLabel();
}

// The choices are the form definition's items, each a percentage ("75%").
void TPreviewForm::ComboBox1Change() {
    QString percent = ComboBox1->currentText();
    percent.chop(1);
    bool ok = false;
    const int zoom = percent.toInt(&ok);
    if (ok)
        QRPreview1->setZoom(zoom);
}

void TPreviewForm::Panel1Resize() {
    const int w = Panel1->width();
    ComboBox1->move(w - ComboBox1->width() - 4, ComboBox1->y());
    Label1->move(ComboBox1->x() - Label1->width() - 4, Label1->y());
    Label2->move(w - Label2->width() - 8, Label2->y());
}
