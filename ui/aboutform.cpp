#include "ui/aboutform.h"

#include "platform/application.h"

#include <QIcon>
#include <QTextBlock>
#include <QTextCursor>

TAboutForm::TAboutForm(QWidget* owner) : TForm(owner) {
    setupUi(this);
    setObjectName(QStringLiteral("AboutForm"));
    setFixedSize(239, 150);

    // The text lies on the dialog's face, in whatever colours the desktop's theme gives it.
    Memo1->viewport()->setBackgroundRole(QPalette::Button);
    Memo1->setFrameShape(QFrame::NoFrame);

    QTextCursor line(Memo1->document()->findBlockByNumber(2));
    line.select(QTextCursor::LineUnderCursor);
    line.insertText(Application ? Application->Title() : QString());
    // The last line says which version this is and where its help is.
    QTextCursor support(Memo1->document()->findBlockByNumber(6));
    support.select(QTextCursor::LineUnderCursor);
    support.insertText(
        QStringLiteral("Version " QUILLBOX_VERSION " \u00b7 help in Help > Contents"));
    QTextOption centred = Memo1->document()->defaultTextOption();
    centred.setAlignment(Qt::AlignHCenter);
    Memo1->document()->setDefaultTextOption(centred);
    // The application's icon stands over the two empty lines that open the text.
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/quillbox.svg")).pixmap(24, 24));
    Image1->raise();

    // The button, first in the tab order, takes the focus when the box opens.
    Memo1->setFocusPolicy(Qt::ClickFocus);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { setModalResult(mrOk); });
}
