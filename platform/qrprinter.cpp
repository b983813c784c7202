/*
 * Holds the report engine's printer, created on first use at high resolution, and runs the system
 * print dialog over it. Only an accepted dialog marks the printer as chosen.
 */
#include "platform/qrprinter.h"

#include <QPrintDialog>
#include <QPrinter>

TQRPrinter* QRPrinter = nullptr;

TQRPrinter::TQRPrinter() = default;
TQRPrinter::~TQRPrinter() = default;

QPrinter& TQRPrinter::Printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *m_printer;
}

bool TPrinterSetupDialog::Execute(QWidget* parent, int pages) {
    QPrinter& printer = QRPrinter->Printer();
    QPrintDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("PrinterSetupDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies);
    // Without a page count, the dialog keeps its own range limits.
    if (pages > 0)
        dialog.setMinMax(1, pages);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QRPrinter->setChosen(true);
    return true;
}
