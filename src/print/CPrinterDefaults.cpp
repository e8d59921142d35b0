#include "CPrinterDefaults.h"

#include "CCupsJob.h"
#include "CupsDest.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The queue's default resolution across the paper, in dots per inch; 0 when unknown.
int DeviceResolution(const QString& printerName)
{
    const CCupsDest dest = NamedCupsDest(printerName);
    if (!dest)
        return 0;
    const CCupsDestInfo info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info)
        return 0;
    ipp_attribute_t* resolution =
        cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest.get(), info.get(), "printer-resolution");
    if (!resolution)
        return 0;
    int yres = 0;
    ipp_res_t units = IPP_RES_PER_INCH;
    const int xres = ippGetResolution(resolution, 0, &yres, &units);
    return units == IPP_RES_PER_INCH ? xres : qRound(xres * 2.54);
}

} // namespace

CPrinterDefaults& CPrinterDefaults::Instance()
{
    static CPrinterDefaults defaults;
    return defaults;
}

void CPrinterDefaults::SetPrinterName(const QString& name)
{
    m_strPrinterName = name;
}

QString CPrinterDefaults::ResolvedName() const
{
    return m_strPrinterName.isEmpty() ? QPrinterInfo::defaultPrinterName() : m_strPrinterName;
}

QString CPrinterDefaults::Problem() const
{
    // Without the service no printer can be found: the cause is the service, not the printer.
    if (QString problem = CCupsJob::ServiceProblem(); !problem.isEmpty())
        return problem;
    const QString name = ResolvedName();
    if (name.isEmpty())
        return QCoreApplication::translate("CPrinterDefaults", "没有可用的打印机。");
    if (QPrinterInfo::printerInfo(name).isNull())
        return QCoreApplication::translate("CPrinterDefaults", "找不到打印机“%1”。").arg(name);
    return {};
}

bool CPrinterDefaults::Apply(QPrinter& printer) const
{
    if (!Problem().isEmpty())
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(ResolvedName());
    if (m_pageLayout)
        printer.setPageLayout(*m_pageLayout);
    else
        MarginsAtPrintableArea(printer);
    if (m_choices) {
        printer.setCopyCount(m_choices->nCopies);
        printer.setCollateCopies(m_choices->bCollate);
        printer.setPageOrder(m_choices->pageOrder);
        printer.setPrintRange(m_choices->printRange);
        printer.setPageRanges(m_choices->pageRanges);
    }
    return true;
}

void CPrinterDefaults::Remember(const QPrinter& printer)
{
    // A file is no printer: a setup that ends on "print to file" keeps the printer as it was.
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    m_strPrinterName = printer.printerName();
    m_pageLayout = printer.pageLayout();
    m_choices = Choices{printer.copyCount(), printer.collateCopies(), printer.pageOrder(),
                        printer.printRange(), printer.pageRanges()};
}

void CPrinterDefaults::RememberPrinter(const QPrinter& printer)
{
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    m_strPrinterName = printer.printerName();
    m_pageLayout = printer.pageLayout();
}

void CPrinterDefaults::MarginsAtPrintableArea(QPrinter& printer)
{
    // Qt's own default is 10 points all round, which the picture's place never had.
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}

void CPrinterDefaults::MatchDevice(QPrinter& printer)
{
    // Margins chosen for another printer may lie inside this one's unprintable edge.
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF chosen = layout.margins(), least = layout.minimumMargins();
    printer.setPageMargins(QMarginsF(std::max(chosen.left(), least.left()),
                                     std::max(chosen.top(), least.top()),
                                     std::max(chosen.right(), least.right()),
                                     std::max(chosen.bottom(), least.bottom())),
                           layout.units());
    if (printer.outputFormat() != QPrinter::NativeFormat)
        return;
    // The resolution chosen for the job, else the one the queue prints at by default.
    int dpi = CCupsJob::ChosenResolution(printer);
    if (dpi <= 0)
        dpi = DeviceResolution(printer.printerName());
    if (dpi > 0)
        printer.setResolution(dpi);
}

QString CPrinterDefaults::PortName(const QString& printerName)
{
    const CCupsDest dest = NamedCupsDest(printerName);
    if (!dest)
        return {};
    return QString::fromUtf8(cupsGetOption("device-uri", dest->num_options, dest->options));
}
