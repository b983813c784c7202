#pragma once

#include <QString>

class QWidget;

// The file dialog for saving: a title, a filter in Qt's form ("HTML (*.htm)"), a default
// extension that Qt adds to a name typed without one, and the last chosen name kept between
// uses.
class TSaveDialog {
public:
    QString Title;
    QString Filter;
    QString DefaultExt;
    QString FileName; // full path of the last chosen file

    // Shows the dialog modally; true when the user chose a file (then in FileName).
    bool Execute(QWidget* parent = nullptr);
};
