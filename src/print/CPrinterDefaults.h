#pragma once

#include <QPageLayout>
#include <QPageRanges>
#include <QPrinter>
#include <QString>

#include <optional>

// The printer of this run: the system's default printer until print setup, a print dialog (or
// the command line's print-to) names another one, with the paper and margins chosen there and
// the copies, page order and range chosen in print setup. Print and preview start from it.
class CPrinterDefaults
{
public:
    static CPrinterDefaults& Instance();

    // Empty: the system's default printer.
    const QString& PrinterName() const { return m_strPrinterName; }
    void SetPrinterName(const QString& name);
    // Why there is nothing to print on (the print service cannot be reached, there is no
    // printer at all, or the chosen one is gone); empty when the printer is there.
    QString Problem() const;
    // Points `printer` at the printer with the choices of print setup and the paper last
    // chosen; false, with `printer` untouched, when Problem() is not empty.
    bool Apply(QPrinter& printer) const;
    // Keeps the printer and the choices that a print-setup dialog made on `printer`.
    void Remember(const QPrinter& printer);
    // Keeps the printer and the paper (size, orientation, margins) a print dialog chose for a
    // job; the copies and the range belong to that job.
    void RememberPrinter(const QPrinter& printer);

    // Margins from the printable area's edges, so that a dialog offers the margins the page
    // has: none beyond the printer's own until the user sets some.
    static void MarginsAtPrintableArea(QPrinter& printer);
    // Makes `printer` a device as the printer itself offers it: the origin at the top-left
    // corner of the margins chosen (never inside the printer's own) and, for a print queue,
    // the unit one of its dots, at the resolution the job is sent with: the one chosen in the
    // print dialog's printer properties, else the one CUPS says the queue prints at (Qt's high
    // resolution is a fixed 1200 dpi).
    static void MatchDevice(QPrinter& printer);
    // Where the queue sends its jobs (CUPS's device URI: the printer's port); empty when
    // unknown.
    static QString PortName(const QString& printerName);

private:
    QString ResolvedName() const;

    struct Choices
    {
        int nCopies;
        bool bCollate;
        QPrinter::PageOrder pageOrder;
        QPrinter::PrintRange printRange;
        QPageRanges pageRanges;
    };

    QString m_strPrinterName;
    std::optional<QPageLayout> m_pageLayout;
    std::optional<Choices> m_choices;
};
