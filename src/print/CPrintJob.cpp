#include "CPrintJob.h"

#include "CCupsJob.h"
#include "CPrintInfo.h"
#include "CPrinterDefaults.h"
#include "CPrintingDlg.h"
#include "base/CAtomicFile.h"
#include "base/CanvasImage.h"
#include "ui/CUiServices.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QPdfWriter>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QString FailedToStart()
{
    return QCoreApplication::translate("CPrintJob", "未能启动打印作业。");
}
// How often a submitted job is asked where it stands while the progress dialog waits on it.
constexpr int kPollMilliseconds = 250;

void Report(const QString& text, QWidget* owner)
{
    CUiServices::Instance().MessageBox(text, CUiServices::Buttons::Ok, owner);
}

// The page as a PDF in memory: the canvas at the top-left corner of the layout's margins, one
// canvas pixel on one dot at `dpi`, stored without loss (unsmoothed, not as a JPEG).
QByteArray ComposePdf(const QImage& canvas, const QPageLayout& layout, int dpi,
                      const QString& title)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(layout);
    writer.setResolution(dpi);
    writer.setTitle(title);
    writer.setCreator(u"Tamsel"_s);
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::LosslessImageRendering);
    if (!canvas.isNull())
        CanvasImage::Put(painter, canvas);
    painter.end();
    return pdf;
}

// What the part of a job that runs away from the user interface found.
struct CJobOutcome
{
    bool bDone = false;
    // The job never began: no file written, no job with the print system.
    bool bNotStarted = true;
    QString strError;
};

// Runs `work` on a thread of its own while this thread's event loop goes on, so that the
// progress dialog stays responsive.
template <typename Work> void RunAside(Work work)
{
    std::unique_ptr<QThread> thread(QThread::create(std::move(work)));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
}

// Waits, with the progress dialog up, until the printer has the job done or the job rests
// with the queue; "取消" meanwhile cancels it.
CPrintJob::Result FollowJob(CCupsJob& job, CPrintingDlg& progress, QWidget* owner)
{
    progress.SetStatus(
        QCoreApplication::translate("CPrintJob", "已发送到打印机，正在等待打印完成……"));
    CCupsJob::Progress state = job.Poll();
    if (state == CCupsJob::Progress::Waiting) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            state = job.Poll();
            if (state != CCupsJob::Progress::Waiting)
                loop.quit();
        });
        QObject::connect(&progress, &QDialog::rejected, &loop, &QEventLoop::quit);
        poll.start(kPollMilliseconds);
        loop.exec();
    }
    progress.hide();
    if (progress.IsCancelled() && state == CCupsJob::Progress::Waiting) {
        if (job.Cancel()) {
            Report(QCoreApplication::translate("CPrintJob", "已取消打印作业。"), owner);
            return CPrintJob::Result::NotPrinted;
        }
        Report(QCoreApplication::translate("CPrintJob", "未能取消打印作业：%1").arg(job.Reason()),
               owner);
        return CPrintJob::Result::Printed;
    }
    if (state == CCupsJob::Progress::Ended) {
        Report(QCoreApplication::translate("CPrintJob", "打印作业已被打印服务取消或中止。"), owner);
        return CPrintJob::Result::Failed;
    }
    return CPrintJob::Result::Printed;
}

} // namespace

bool CPrintJob::DoPreparePrinting(CPrintInfo& info, QWidget* owner)
{
    CPrinterDefaults& defaults = CPrinterDefaults::Instance();
    const bool bHavePrinter = defaults.Apply(info.m_printer);
    // A direct print says why it could not start.
    if (info.m_bDirect)
        return bHavePrinter;
    if (!bHavePrinter) {
        // The cause before the preview fails or the dialog offers what is left (a file, other
        // printers): on its own the dialog would not say why.
        Report(defaults.Problem(), owner);
        CPrinterDefaults::MarginsAtPrintableArea(info.m_printer);
    }
    if (info.m_bPreview)
        return bHavePrinter;
    if (!CUiServices::Instance().ExecPrintDialog(info.m_printer, owner))
        return false;
    // The next print starts on the printer of this one, as the framework's print dialog does.
    defaults.RememberPrinter(info.m_printer);
    return true;
}

CPrintJob::Result CPrintJob::Print(const Page& page, CPrintInfo& info, QWidget* owner)
{
    if (!DoPreparePrinting(info, owner)) {
        if (!info.m_bDirect)
            return Result::NotPrinted;
        Report(FailedToStart() + u'\n' + CPrinterDefaults::Instance().Problem(), owner);
        return Result::Failed;
    }
    // The program never says how many pages there are, so printing goes on only while the
    // page is page 1: that page is the whole print, and a range that starts later prints none.
    if (info.GetFromPage() != 1)
        return Result::NotPrinted;

    QPrinter& printer = info.m_printer;
    CPrinterDefaults::MatchDevice(printer);
    const QString& title = page.strTitle;
    const bool bToFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString target = bToFile ? printer.outputFileName() : printer.printerName();
    CPrintingDlg progress(title, bToFile ? QDir::toNativeSeparators(target) : target,
                          bToFile ? QString() : CPrinterDefaults::PortName(target), owner);
    progress.SetPage(1);
    std::atomic_bool cancelled = false;
    QObject::connect(&progress, &QDialog::rejected, [&cancelled] { cancelled = true; });
    // A print from the command line has no window on screen, and shows none of its own.
    const bool bShown = owner->isVisible();
    if (bShown)
        progress.show();
    QCoreApplication::processEvents();
    // The canvas is composed here, on the thread of the windows; the page is drawn and handed
    // over on a thread of its own.
    QImage canvas;
    if (!cancelled)
        canvas = page.compose();
    QCoreApplication::processEvents();
    if (cancelled)
        return Result::NotPrinted;

    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    const CCupsJob::Options options = CCupsJob::JobOptions(printer);
    CCupsJob job(target);
    CJobOutcome outcome;
    progress.SetStatus(QCoreApplication::translate("CPrintJob", "正在生成页面……"));
    RunAside([&] {
        const QByteArray pdf = ComposePdf(canvas, layout, dpi, title);
        if (cancelled)
            return;
        if (!bToFile) {
            outcome.bDone = job.Submit(pdf, title, options, cancelled);
            outcome.bNotStarted = job.JobId() == 0;
            outcome.strError = job.Reason();
            return;
        }
        CAtomicFile file(target);
        if (!file.Open()) {
            outcome.bNotStarted = true;
            outcome.strError = file.ErrorString();
            return;
        }
        // Until the commit the old file is whole: a cancellation before it leaves it so.
        if (cancelled)
            return;
        if (!file.Write(pdf) || !file.Commit()) {
            outcome.bNotStarted = false;
            outcome.strError = file.ErrorString();
            return;
        }
        outcome.bDone = true;
    });

    if (!outcome.bDone) {
        progress.hide();
        if (!outcome.strError.isEmpty()) {
            Report(outcome.bNotStarted ? FailedToStart() + u'\n' + outcome.strError
                                       : outcome.strError,
                   owner);
            return Result::Failed;
        }
        // Cancelled: a job that had reached the print system has been cancelled with it.
        if (!outcome.bNotStarted)
            Report(QCoreApplication::translate("CPrintJob", "已取消打印作业。"), owner);
        return Result::NotPrinted;
    }
    if (bToFile || !bShown)
        return Result::Printed;
    return FollowJob(job, progress, owner);
}
