#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>

class QPrinter;

// One print job on a CUPS queue, submitted and followed through libcups, so that every answer
// of the print system is seen: a queue that refuses the job, a service that cannot be reached,
// a job that is still on its way when the user cancels it.
class CCupsJob
{
public:
    using Options = QList<QPair<QByteArray, QByteArray>>;

    enum class Progress
    {
        Waiting,  // pending or processing on a queue that works on it
        Finished, // completed, or left with the queue: held, or waiting on a stopped queue
        Ended,    // cancelled or aborted by the print system
    };

    explicit CCupsJob(QString printerName);

    // Why the print service cannot be reached ("无法连接到打印服务…"); empty when it answers.
    static QString ServiceProblem();
    // The CUPS options chosen in Qt's print dialog beyond what QPrinter holds (the page set,
    // the printer's properties and job options), as name and value pairs; Qt offers them only
    // through the printer's engine.
    static QStringList ChosenOptions(const QPrinter& printer);
    // The dots per inch of a "Resolution" among the chosen options ("600dpi", "600x600dpi");
    // 0 when none was chosen.
    static int ChosenResolution(const QPrinter& printer);
    // What the job is sent with: paper, copies, collation, sides, orientation and page order
    // as the printer has them, then the dialog's own options.
    static Options JobOptions(const QPrinter& printer);

    // Creates the job and sends `pdf` as its one document. False when CUPS refused a step
    // (Reason() says why) or `cancelled` became true on the way; a job created by then is
    // cancelled again. Runs on any one thread.
    bool Submit(const QByteArray& pdf, const QString& title, const Options& options,
                const std::atomic_bool& cancelled);
    // The job's id once it was created; 0 before.
    int JobId() const { return m_nJobId; }
    // Where the job stands now.
    Progress Poll();
    // Cancels the job; false with Reason() when CUPS would not (it may have completed).
    bool Cancel();
    QString Reason() const { return m_strReason; }

private:
    QString m_strPrinterName;
    int m_nJobId = 0;
    QString m_strReason;
};
