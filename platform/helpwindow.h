#pragma once

#include <QTextBrowser>

// The help engine's window: the help file (an HTML document) in a browser of its own.
class THelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    THelpWindow();

    // Shows the file in front, as a window of `owner` opened over it when there is one; false
    // when the file can't be read.
    bool Open(const QString& path, const QString& title, QWidget* owner);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
