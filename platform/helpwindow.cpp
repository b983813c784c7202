#include "platform/helpwindow.h"

#include <QFileInfo>
#include <QUrl>

THelpWindow::THelpWindow() {
    setObjectName(QStringLiteral("HelpWindow"));
    setOpenExternalLinks(true);
    resize(560, 480);
}

bool THelpWindow::Open(const QString& path, const QString& title) {
    if (!QFileInfo(path).isReadable())
        return false;
    setSource(QUrl::fromLocalFile(path), QTextDocument::HtmlResource);
    setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title + QStringLiteral(" Help"));
    show();
    raise();
    activateWindow();
    return true;
}
