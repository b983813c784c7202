/*
 * Shows an HTML help file in one reusable browser window. Open refuses an unreadable file, then
 * loads and titles it. Only on a first showing with an owner does it tie the window to that owner
 * and centre it over the owner. Escape without modifiers closes it.
 */
#include "platform/helpwindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QWindow>

THelpWindow::THelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setOpenExternalLinks(true);
    resize(560, 480);
}

bool THelpWindow::Open(const QString& path, const QString& title, QWidget* owner) {
    if (!QFileInfo(path).isReadable())
        return false;
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title + QStringLiteral(" Help"));
    if (owner && !isVisible()) {
        // The window manager keeps a window of the owner's above it; it opens over the owner.
        winId();
        owner->winId();
        windowHandle()->setTransientParent(owner->windowHandle());
        QRect frame = frameGeometry();
        frame.moveCenter(owner->frameGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
    return true;
}

void THelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QTextBrowser::keyPressEvent(event);
}
