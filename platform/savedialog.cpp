/*
 * Runs a modal save dialog that starts from the last chosen name, in its folder when that name is
 * absolute, and stores the cleaned chosen path back in FileName.
 */
#include "platform/savedialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

bool TSaveDialog::Execute(QWidget* parent) {
    QFileDialog dialog(parent, Title, QString(), Filter);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(DefaultExt);
    if (!FileName.isEmpty()) {
        const QFileInfo last(FileName);
        // A relative name keeps the dialog's default folder, and only its file name is
        // preselected.
        if (last.isAbsolute())
            dialog.setDirectory(last.absolutePath());
        dialog.selectFile(last.fileName());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QString chosen = dialog.selectedFiles().value(0);
    if (chosen.isEmpty())
        return false;
    FileName = QDir::cleanPath(chosen);
    return true;
}
