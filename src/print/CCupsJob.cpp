#include "CCupsJob.h"

#include "CupsDest.h"

#include <QCoreApplication>
#include <QPrintEngine>
#include <QPrinter>
#include <QRegularExpression>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Where Qt's print dialog keeps the CUPS options it was given (its engine property for them).
constexpr auto kCupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
// The document goes to CUPS in pieces, so that a cancellation is seen between them.
constexpr qsizetype kChunk = 64 * 1024;

QString LastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

bool Succeeded(ipp_status_t status)
{
    return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Options in the form libcups takes them, freed with it.
class CCupsOptions
{
public:
    explicit CCupsOptions(const CCupsJob::Options& options)
    {
        for (const auto& [name, value] : options)
            m_nCount = cupsAddOption(name.constData(), value.constData(), m_nCount, &m_pOptions);
    }
    ~CCupsOptions() { cupsFreeOptions(m_nCount, m_pOptions); }
    CCupsOptions(const CCupsOptions&) = delete;
    CCupsOptions& operator=(const CCupsOptions&) = delete;

    int Count() const { return m_nCount; }
    cups_option_t* Options() const { return m_pOptions; }

private:
    int m_nCount = 0;
    cups_option_t* m_pOptions = nullptr;
};

} // namespace

CCupsJob::CCupsJob(QString printerName) : m_strPrinterName(std::move(printerName)) {}

QString CCupsJob::ServiceProblem()
{
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                30000, nullptr);
    if (http) {
        httpClose(http);
        return {};
    }
    return QCoreApplication::translate("CCupsJob", "无法连接到打印服务（CUPS，%1）：%2")
        .arg(QString::fromUtf8(cupsServer()), LastCupsError());
}

QStringList CCupsJob::ChosenOptions(const QPrinter& printer)
{
    // A PDF printer's engine has no such property and answers with an empty value.
    return printer.printEngine()->property(kCupsOptionsKey).toStringList();
}

int CCupsJob::ChosenResolution(const QPrinter& printer)
{
    const QStringList options = ChosenOptions(printer);
    for (qsizetype i = 0; i + 1 < options.size(); i += 2) {
        if (options[i] != u"Resolution"_s)
            continue;
        const QRegularExpressionMatch match =
            QRegularExpression(u"^(\\d+)(?:x\\d+)?dpi$"_s).match(options[i + 1]);
        if (match.hasMatch())
            return match.captured(1).toInt();
    }
    return 0;
}

CCupsJob::Options CCupsJob::JobOptions(const QPrinter& printer)
{
    Options options;
    const QPageLayout layout = printer.pageLayout();
    const bool bLandscape = layout.orientation() == QPageLayout::Landscape;
    options.emplace_back("media", layout.pageSize().key().toUtf8());
    // Stated either way, so that a queue's own defaults never stand in for the user's choice.
    if (printer.copyCount() > 1) {
        options.emplace_back("copies", QByteArray::number(printer.copyCount()));
        options.emplace_back("Collate", printer.collateCopies() ? "True" : "False");
    }
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", bLandscape ? "two-sided-short-edge" : "two-sided-long-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (bLandscape)
        options.emplace_back("landscape", "");
    options.emplace_back("outputorder",
                         printer.pageOrder() == QPrinter::LastPageFirst ? "reverse" : "normal");
    const QStringList chosen = ChosenOptions(printer);
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2)
        options.emplace_back(chosen[i].toUtf8(), chosen[i + 1].toUtf8());
    return options;
}

bool CCupsJob::Submit(const QByteArray& pdf, const QString& title, const Options& options,
                      const std::atomic_bool& cancelled)
{
    const CCupsDest dest = NamedCupsDest(m_strPrinterName);
    if (!dest) {
        m_strReason = LastCupsError();
        return false;
    }
    const CCupsDestInfo info(cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest.get()));
    if (!info) {
        m_strReason = LastCupsError();
        return false;
    }
    if (cancelled)
        return false;
    const CCupsOptions cupsOptions(options);
    const QByteArray name = title.toUtf8();
    int jobId = 0;
    if (!Succeeded(cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest.get(), info.get(), &jobId,
                                     name.constData(), cupsOptions.Count(),
                                     cupsOptions.Options()))) {
        m_strReason = LastCupsError();
        return false;
    }
    m_nJobId = jobId;
    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get(), jobId, name.constData(),
                              CUPS_FORMAT_PDF, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        m_strReason = LastCupsError();
        Cancel();
        return false;
    }
    for (qsizetype offset = 0; offset < pdf.size() && !cancelled; offset += kChunk) {
        const qsizetype size = std::min(kChunk, pdf.size() - offset);
        if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData() + offset, size_t(size)) !=
            HTTP_STATUS_CONTINUE) {
            m_strReason = LastCupsError();
            cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
            Cancel();
            return false;
        }
    }
    // A document cut short is still finished, so that the connection is left in order; the
    // job is cancelled then.
    const ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest.get(), info.get());
    if (cancelled) {
        Cancel();
        return false;
    }
    if (!Succeeded(finished)) {
        m_strReason = LastCupsError();
        Cancel();
        return false;
    }
    return true;
}

CCupsJob::Progress CCupsJob::Poll()
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/jobs/%d", m_nJobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    ipp_attribute_t* attribute = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    // A job CUPS no longer knows is over.
    const auto state = attribute ? ipp_jstate_t(ippGetInteger(attribute, 0)) : IPP_JSTATE_COMPLETED;
    ippDelete(response);
    switch (state) {
    case IPP_JSTATE_PENDING: {
        // A stopped queue keeps the job until it is started again: it is with the print system.
        const CCupsDest dest = NamedCupsDest(m_strPrinterName);
        const char* printerState =
            dest ? cupsGetOption("printer-state", dest->num_options, dest->options) : nullptr;
        return printerState && QByteArray(printerState).toInt() == IPP_PSTATE_STOPPED
                   ? Progress::Finished
                   : Progress::Waiting;
    }
    case IPP_JSTATE_PROCESSING:
        return Progress::Waiting;
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_ABORTED:
        return Progress::Ended;
    default:
        return Progress::Finished;
    }
}

bool CCupsJob::Cancel()
{
    const CCupsDest dest = NamedCupsDest(m_strPrinterName);
    if (dest && Succeeded(cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest.get(), m_nJobId)))
        return true;
    if (m_strReason.isEmpty())
        m_strReason = LastCupsError();
    return false;
}
