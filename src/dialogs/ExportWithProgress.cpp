#include "ExportWithProgress.h"

#include "base/CWorkerThreads.h"
#include "export/CImageExport.h"
#include "render/CExportProgress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// An export shorter than this shows no dialog: small pictures look as they always did.
constexpr int kProgressDelayMs = 500;

} // namespace

CExportJob::Runner ProgressRunner(QWidget* owner)
{
    return [owner](const std::function<void()>& work, CExportProgress& progress) {
        std::atomic<bool> done = false;
        CWorkerThreads worker;
        if (!worker.StartOne([&] {
                work();
                done = true;
            })) {
            // Without a thread for it the export is drawn here, the same picture, with the
            // window busy until it is written: no progress, no 取消.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            work();
            QApplication::restoreOverrideCursor();
            return;
        }
        QEventLoop loop;
        QTimer poll;
        QElapsedTimer clock;
        std::unique_ptr<QProgressDialog> dialog;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done || (!dialog && clock.elapsed() >= kProgressDelayMs))
                loop.quit();
            else if (dialog)
                dialog->setValue(int(progress.Fraction() * 100));
        });
        clock.start();
        poll.start(20);
        // Until the dialog is up the window repaints but takes no input.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (done)
            return;
        dialog = std::make_unique<QProgressDialog>(
            QCoreApplication::translate("ExportWithProgress", "正在导出图片"),
            QCoreApplication::translate("ExportWithProgress", "取消"), 0, 100, owner);
        dialog->setWindowTitle(u"Tamsel"_s);
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        QObject::connect(dialog.get(), &QProgressDialog::canceled, &loop,
                         [&progress] { progress.Cancel(); });
        dialog->setValue(int(progress.Fraction() * 100));
        dialog->show();
        loop.exec();
    };
}

int ExportThreads()
{
    return QThread::idealThreadCount();
}

bool ExportWithProgress(const CTamselDoc& doc, bool showEffect, const QString& path, QWidget* owner,
                        QString& error)
{
    return CImageExport::Export(doc, showEffect, path, ExportThreads(), ProgressRunner(owner),
                                error);
}
