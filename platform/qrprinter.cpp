#include "platform/qrprinter.h"

#include <QCoreApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace {
TQRPrinter thePrinter;
} // namespace

TQRPrinter* QRPrinter = &thePrinter;

TQRPrinter::TQRPrinter() = default;
TQRPrinter::~TQRPrinter() = default;

QPrinter& TQRPrinter::Printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The printer must go with the application object, not at static destruction after it.
        qAddPostRoutine([] { QRPrinter->ReleasePrinter(); });
    }
    return *m_printer;
}

void TQRPrinter::ReleasePrinter() {
    m_printer.reset();
    m_chosen = false;
}

bool TPrinterSetupDialog::Execute(QWidget* parent, int pages) {
    QPrinter& printer = QRPrinter->Printer();
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies);
    if (pages > 0)
        dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QRPrinter->setChosen(true);
    return true;
}
