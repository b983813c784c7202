/*
 * Publishes the notes the grid lists to an HTML file the user picks, and tells the user when
 * writing fails.
 */
#include "output/publish.h"
#include "platform/application.h"
#include "platform/savedialog.h"
#include "store/data.h"
#include "ui/gridnotes.h"
#include "ui/mainform.h"

void TMainForm::Publish1Click() {
    // Set up on first use; the dialog keeps the last chosen name from then on.
    if (SaveDialog1.Title.isEmpty()) {
        SaveDialog1.Title = QStringLiteral("Publish Notes");
        SaveDialog1.Filter = QStringLiteral("HTML (*.htm)");
        SaveDialog1.DefaultExt = QStringLiteral("htm");
    }
    // A dismissed dialog or an empty name returns without publishing or showing a message.
    if (!SaveDialog1.Execute(this) || SaveDialog1.FileName.isEmpty())
        return;

    const TPublishResult result =
        PublishPage(TGridNotes(*StringGrid1, *Data), SaveDialog1.FileName.toStdString());
    // A cancelled publish is not a failure and gets no message; any other failure is shown with
    // the path and reason taken from the result.
    if (!result.ok && !result.cancelled) {
        Application->MessageBox(
            QStringLiteral("The notes could not be published to \"%1\": %2\n\n"
                           "Nothing was written there. Choose another folder or file name "
                           "and publish again.")
                .arg(QString::fromStdString(result.path), QString::fromStdString(result.error)),
            QStringLiteral("Publish Notes"), QMessageBox::Critical);
    }
}
