#include "CPrintJob.h"

#include "CPrintInfo.h"
#include "CPrinterDefaults.h"
#include "CPrintingDlg.h"
#include "CTamselView.h"
#include "model/CTamselDoc.h"
#include "platform/CUiServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

void ReportFailedToStart(QWidget* owner)
{
    CUiServices::Instance().MessageBox(u"未能启动打印作业。"_s, CUiServices::Buttons::Ok, owner);
}

} // namespace

bool CPrintJob::DoPreparePrinting(CPrintInfo& info, QWidget* owner)
{
    const bool bHavePrinter = CPrinterDefaults::Instance().Apply(info.m_printer);
    if (info.m_bDirect || info.m_bPreview)
        return bHavePrinter;
    return CUiServices::Instance().ExecPrintDialog(info.m_printer, owner);
}

CPrintJob::Result CPrintJob::Print(CTamselView& view, CPrintInfo& info)
{
    QWidget* owner = view.window();
    if (!DoPreparePrinting(info, owner)) {
        if (!info.m_bDirect)
            return Result::NotPrinted;
        ReportFailedToStart(owner);
        return Result::Failed;
    }
    // The program never says how many pages there are, so printing goes on only while the
    // page is page 1: that page is the whole print, and a range that starts later prints none.
    if (info.GetFromPage() != 1)
        return Result::NotPrinted;

    QPrinter& printer = info.m_printer;
    CPrinterDefaults::MatchDevice(printer);
    const QString title = view.GetDocument() ? view.GetDocument()->GetTitle() : QString();
    printer.setDocName(title);
    const bool bToFile = printer.outputFormat() == QPrinter::PdfFormat;
    CPrintingDlg progress(
        title, bToFile ? QDir::toNativeSeparators(printer.outputFileName()) : printer.printerName(),
        bToFile ? QString() : CPrinterDefaults::PortName(printer.printerName()), owner);
    progress.SetPage(1);
    // A print from the command line has no window on screen, and shows none of its own.
    if (owner->isVisible())
        progress.show();
    QCoreApplication::processEvents();
    // The page is composed before the job starts: Qt's print engines hand every job they have
    // begun to the print system, so "取消" can stop a job only up to here.
    const bool bComposed = !progress.IsCancelled() && view.Compose();
    QCoreApplication::processEvents();
    if (progress.IsCancelled())
        return Result::NotPrinted;

    QPainter painter;
    if (!painter.begin(&printer)) {
        progress.hide();
        ReportFailedToStart(owner);
        return Result::Failed;
    }
    // The painter's origin is now the top-left corner of the printable area and its unit the
    // printer's dot, so the canvas lands there pixel for pixel. Unsmoothed, and stored without
    // loss: Qt's PDF engine, which feeds CUPS, would otherwise store the picture as a JPEG.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    if (bComposed)
        view.CopyComposition(painter);
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        progress.hide();
        ReportFailedToStart(owner);
        return Result::Failed;
    }
    return Result::Printed;
}
