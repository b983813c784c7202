#pragma once

#include <QTextBrowser>

// The help engine's window: the help file (an HTML document) in a browser of its own.
class THelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    THelpWindow();

    // Shows the file in front; false when it can't be read.
    bool Open(const QString& path, const QString& title);
};
