#include "CFileSizeLimit.h"
#include "CScriptedUiServices.h"
#include "CTemporaryWorkingDir.h"
#include "FrameCommands.h"
#include "PixelColour.h"
#include "ProgramRun.h"
#include "TestMain.h"
#include "app/CCommandLineInfo.h"
#include "app/CMainFrame.h"
#include "app/CTamselApp.h"
#include "base/CommandIds.h"
#include "canvas/CTamselView.h"
#include "model/CTamselDoc.h"
#include "print/CPrintInfo.h"
#include "print/CPrintJob.h"
#include "print/CPrintPreviewDlg.h"
#include "print/CPrinterDefaults.h"
#include "ui/CFileListModel.h"
#include "ui/CQtUiServices.h"
#include "ui/ProfileSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorSpace>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHash>
#include <QImageReader>
#include <QLabel>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cups/cups.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr COLORREF kArea = RGB(200, 220, 180);
constexpr COLORREF kRed = RGB(255, 0, 0);

// One page that maps the whole plane to the point (0.25, 0.75): the preview is that one point
// whatever the random numbers, so a printed canvas can be foretold pixel for pixel.
const QByteArray kPointDocument = "0,0,0,0,0.25,0.75\n";

// The colours alone: pictures from different sources agree on them, not on an unused byte or
// on the colour space a file declares.
QImage Rgb(const QImage& image)
{
    QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    rgb.setColorSpace(QColorSpace());
    return rgb;
}

// Runs one of poppler's tools; its standard output, or a failed check.
QString Poppler(const QString& tool, const QStringList& arguments)
{
    const ProgramRun run =
        RunProgram(tool, arguments, ProgramOptions().WithDisplay().Timeout(60000));
    return run.exitCode == 0 ? QString::fromUtf8(run.out) : QString();
}

int PageCount(const QString& pdf)
{
    const QRegularExpressionMatch match =
        QRegularExpression(u"^Pages:\\s+(\\d+)"_s, QRegularExpression::MultilineOption)
            .match(Poppler(u"pdfinfo"_s, {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

struct PdfPicture
{
    QImage image;
    int xPpi = 0;
    int yPpi = 0;
};

// The one picture of a PDF, as its pixels are stored, with the resolution it is placed at.
PdfPicture PictureOf(const QString& pdf, const QString& scratchDir)
{
    PdfPicture picture;
    // "page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio"
    const QStringList lines = Poppler(u"pdfimages"_s, {u"-list"_s, pdf}).split(u'\n');
    const QStringList images = lines.mid(2).filter(QRegularExpression(u"\\S"_s));
    if (images.size() != 1)
        return picture;
    const QStringList fields = images.first().simplified().split(u' ');
    picture.xPpi = fields.value(12).toInt();
    picture.yPpi = fields.value(13).toInt();
    const QString prefix = QDir(scratchDir).filePath(u"picture"_s);
    Poppler(u"pdfimages"_s, {u"-png"_s, pdf, prefix});
    picture.image = QImage(prefix + u"-000.png"_s);
    return picture;
}

// What the first page shows in `area`, rendered at `dpi` dots per inch without smoothing:
// where the picture was placed. Ghostscript (which cups-pdf runs anyway) copies a picture at
// its own resolution dot for dot; poppler's renderer blends neighbouring pixels.
QImage RenderedArea(const QString& pdf, int dpi, const QRect& area, const QString& scratchDir)
{
    const QString png = QDir(scratchDir).filePath(u"rendered.png"_s);
    const ProgramRun gs = RunProgram(
        u"gs"_s,
        {u"-q"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dSAFER"_s, u"-dNOINTERPOLATE"_s,
         u"-dFirstPage=1"_s, u"-dLastPage=1"_s, u"-sDEVICE=png16m"_s, u"-dGraphicsAlphaBits=1"_s,
         u"-dTextAlphaBits=1"_s, u"-r%1"_s.arg(dpi), u"-sOutputFile="_s + png, pdf},
        ProgramOptions().WithDisplay().Timeout(120000));
    if (gs.exitCode != 0)
        return {};
    return QImage(png).copy(area);
}

// The canvas as a shown view composes it, for a document file, at `size` device pixels.
QImage ComposedCanvas(const QString& documentPath, QSize size)
{
    CTamselDoc doc;
    if (!doc.OnOpenDocument(documentPath))
        return {};
    CTamselView view(&doc);
    view.resize(size);
    QResizeEvent event(size, QSize());
    QCoreApplication::sendEvent(&view, &event);
    if (!view.Compose())
        return {};
    return view.GetLayer(CTamselView::Layer::Composition).Image().copy();
}

// Where cups-pdf puts the PDFs of this user's jobs: the "Out" folder of its configuration.
QString CupsPdfFolder()
{
    QFile conf(u"/etc/cups/cups-pdf.conf"_s);
    QString folder = u"${HOME}/PDF"_s;
    if (conf.open(QIODevice::ReadOnly)) {
        const QRegularExpressionMatch match =
            QRegularExpression(u"^Out\\s+(\\S+)"_s, QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(conf.readAll()));
        if (match.hasMatch())
            folder = match.captured(1);
    }
    // cups-pdf writes into the home of the job's user as the system has it, whatever HOME says.
    const passwd* user = getpwuid(geteuid());
    return folder.replace(u"${HOME}"_s, user ? QFile::decodeName(user->pw_dir) : QDir::homePath());
}

QStringList PdfsIn(const QString& folder)
{
    return QDir(folder).entryList({u"*.pdf"_s}, QDir::Files);
}

// The printer's resolution as CUPS states it: the chosen value of the "Resolution" option.
int CupsResolution(const QString& queue)
{
    const ProgramRun run = RunProgram(u"lpoptions"_s, {u"-p"_s, queue, u"-l"_s},
                                      ProgramOptions().WithDisplay().Timeout(30000));
    const QRegularExpressionMatch match = QRegularExpression(u"^Resolution/[^:]*:.*\\*(\\d+)dpi"_s,
                                                             QRegularExpression::MultilineOption)
                                              .match(QString::fromUtf8(run.out));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The top-left corner of a queue's printable area, in its dots, as its driver reports it.
QPoint PrintableOrigin(const QString& queue, int dpi)
{
    QPrinter printer;
    printer.setPrinterName(queue);
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Point);
    const QMarginsF margins = layout.minimumMargins();
    return QPoint(qRound(margins.left() * dpi / 72), qRound(margins.top() * dpi / 72));
}

// The queue of scripts/setup-cups.sh whose printer never answers: its jobs stay active until
// they are cancelled, and the tests may refuse or stop it without touching the default queue.
const QString kTestQueue = u"Tamsel-Test"_s;

// Runs one of CUPS's command-line tools; its standard output.
QString Cups(const QString& tool, const QStringList& arguments)
{
    return QString::fromUtf8(
        RunProgram(tool, arguments, ProgramOptions().WithDisplay().Timeout(30000)).out);
}

// The jobs of the test queue that are still active, or those it has finished with.
// The names ("Tamsel-Test-17") of the test queue's active or completed jobs.
QStringList JobNamesOfTestQueue(bool bActive)
{
    const QString list = Cups(
        u"lpstat"_s, {u"-W"_s, bActive ? u"not-completed"_s : u"completed"_s, u"-o"_s, kTestQueue});
    QStringList names;
    for (const QString& line : list.split(u'\n', Qt::SkipEmptyParts))
        names << line.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return names;
}

int JobsOfTestQueue(bool bActive)
{
    return int(JobNamesOfTestQueue(bActive).size());
}

// Puts the test queue in a state for one test (for example refusing jobs) and back when the
// test ends, however it ends; jobs it was left are cancelled.
class CTestQueueState
{
public:
    CTestQueueState(const QString& set, const QString& restore) : m_strRestore(restore)
    {
        if (!set.isEmpty())
            Cups(set, {kTestQueue});
    }
    ~CTestQueueState()
    {
        Cups(u"cancel"_s, {u"-a"_s, kTestQueue});
        if (!m_strRestore.isEmpty())
            Cups(m_strRestore, {kTestQueue});
    }
    CTestQueueState(const CTestQueueState&) = delete;
    CTestQueueState& operator=(const CTestQueueState&) = delete;

private:
    QString m_strRestore;
};

// The attributes of the one job the test queue has not finished, as CUPS keeps them: each name
// with its value as IPP states it ("copies" "3", "Collate" "false"); empty unless there is
// exactly one.
QHash<QString, QString> HeldJob()
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", kTestQueue.toUtf8().constData());
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr,
                 "not-completed");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Each job's attributes follow one another, the jobs parted by a separator.
    QList<QHash<QString, QString>> jobs;
    bool inJob = false;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response); attribute;
         attribute = ippNextAttribute(response)) {
        const bool ofJob = ippGetGroupTag(attribute) == IPP_TAG_JOB && ippGetName(attribute);
        if (ofJob && !inJob)
            jobs.emplace_back();
        inJob = ofJob;
        if (!ofJob)
            continue;
        char value[1024];
        ippAttributeString(attribute, value, sizeof value);
        jobs.back().insert(QString::fromUtf8(ippGetName(attribute)), QString::fromUtf8(value));
    }
    ippDelete(response);
    return jobs.size() == 1 ? jobs.first() : QHash<QString, QString>();
}

// What a user chooses in Qt's print dialog: the queue, then on its options pane the copies,
// their collation and order and the page set (its entries: all, odd, even pages), and among
// the printer's properties a resolution (0: the queue's own).
struct CDialogChoices
{
    QString queue;
    int copies = 1;
    bool collate = true;
    bool reverse = false;
    int pageSet = 0;
    int dpi = 0;
};

// In a modal dialog of Qt's, chooses the entry `text` of the list that offers it and presses
// OK; false, with the dialog rejected, when no list offers it.
bool ChooseEntry(QDialog& dialog, const QString& text)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    for (QComboBox* list : dialog.findChildren<QComboBox*>()) {
        const int entry = list->findText(text);
        if (entry < 0 || !buttons)
            continue;
        list->setCurrentIndex(entry);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return dialog.result() == QDialog::Accepted;
    }
    dialog.reject();
    return false;
}

// Makes `choices` on the widgets of Qt's print dialog, then presses its print button; false
// when the dialog lacks what the choices need or was not accepted.
bool PlayPrintDialog(QPrintDialog& dialog, const CDialogChoices& choices)
{
    auto* printers = dialog.findChild<QComboBox*>(u"printers"_s);
    auto* copies = dialog.findChild<QSpinBox*>(u"copies"_s);
    auto* collate = dialog.findChild<QCheckBox*>(u"collate"_s);
    auto* reverse = dialog.findChild<QCheckBox*>(u"reverse"_s);
    auto* pageSet = dialog.findChild<QComboBox*>(u"pageSetCombo"_s);
    auto* properties = dialog.findChild<QPushButton*>(u"properties"_s);
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
    const int queue = printers ? printers->findText(choices.queue) : -1;
    if (queue < 0 || !copies || !collate || !reverse || !pageSet || !properties || !buttons) {
        dialog.reject();
        return false;
    }
    // The queue first: choosing one sets the options pane from the printer again.
    printers->setCurrentIndex(queue);
    copies->setValue(choices.copies);
    collate->setChecked(choices.collate);
    reverse->setChecked(choices.reverse);
    pageSet->setCurrentIndex(choices.pageSet);
    if (choices.dpi) {
        // The properties open as a modal dialog of their own; a press that opens none leaves
        // nothing pending beyond this function.
        QObject context;
        bool chosen = false;
        QTimer::singleShot(0, &context, [&] {
            auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            chosen = open && open != &dialog && ChooseEntry(*open, u"%1 DPI"_s.arg(choices.dpi));
        });
        QTest::mouseClick(properties, Qt::LeftButton);
        if (!chosen) {
            dialog.reject();
            return false;
        }
    }
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    return dialog.result() == QDialog::Accepted;
}

// The scripted services, but with the print dialog that the program shows, Qt's own, on which
// `playUser` acts the user's part. A dialog that is still open after a while is rejected, so
// that one the script did not foresee (a warning of Qt's) never blocks the test.
class CQtPrintDialogUi : public CScriptedUiServices
{
public:
    std::function<void(QPrintDialog&)> playUser;

    bool ExecPrintDialog(QPrinter& printer, QWidget* owner) override
    {
        ++printDialogs;
        QObject context;
        QTimer::singleShot(0, &context, [this] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (dialog && playUser)
                playUser(*dialog);
        });
        QTimer deadline;
        QObject::connect(&deadline, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        deadline.start(30000);
        return CQtUiServices().ExecPrintDialog(printer, owner);
    }
};

// Waits for the PDF of a job titled `title` that cups-pdf finishes in `folder`, which did not
// hold it `before`, and moves it to `kept`: no run leaves one behind. cups-pdf names the file
// after the job, so that other programs' jobs in the same folder are not taken for it. Empty
// when none came.
QString TakeCupsPdf(const QString& folder, const QStringList& before, const QString& title,
                    const QString& kept)
{
    QString pdf;
    const auto finished = [&] {
        for (const QString& name : PdfsIn(folder))
            if (!before.contains(name) && name.startsWith(title) &&
                PageCount(QDir(folder).filePath(name)) > 0)
                pdf = QDir(folder).filePath(name);
        return !pdf.isEmpty();
    };
    if (!QTest::qWaitFor(finished, 120000) || !QFile::copy(pdf, kept))
        return {};
    QFile::remove(pdf);
    return kept;
}

// The colour `color` somewhere on what `widget` shows.
bool Shows(QWidget& widget, COLORREF color)
{
    const QImage shown = widget.grab().toImage();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (ColorAt(shown, x, y) == color)
                return true;
    return false;
}

// While it lives, this thread's print service is one that does not run: libcups, and Qt's
// printers through it, find no server there.
class CCupsServerAbsent
{
public:
    explicit CCupsServerAbsent(const char* server) { cupsSetServer(server); }
    ~CCupsServerAbsent() { cupsSetServer(nullptr); } // the one the environment names
    CCupsServerAbsent(const CCupsServerAbsent&) = delete;
    CCupsServerAbsent& operator=(const CCupsServerAbsent&) = delete;
};

// Where the marks of a PDF's first page lie, in points from the page's top-left corner, as
// Ghostscript finds them; null when it cannot tell.
QRectF MarkedArea(const QString& pdf)
{
    const ProgramRun run =
        RunProgram(u"gs"_s,
                   {u"-q"_s, u"-dNOPAUSE"_s, u"-dBATCH"_s, u"-dSAFER"_s, u"-dFirstPage=1"_s,
                    u"-dLastPage=1"_s, u"-sDEVICE=bbox"_s, pdf},
                   ProgramOptions().WithDisplay().Timeout(120000));
    const QRegularExpressionMatch box =
        QRegularExpression(u"%%HiResBoundingBox: (\\S+) (\\S+) (\\S+) (\\S+)"_s)
            .match(QString::fromUtf8(run.err + run.out));
    const QRegularExpressionMatch page = QRegularExpression(u"^Page size:\\s+\\S+ x (\\S+) pts"_s,
                                                            QRegularExpression::MultilineOption)
                                             .match(Poppler(u"pdfinfo"_s, {pdf}));
    if (!box.hasMatch() || !page.hasMatch())
        return {};
    const double height = page.captured(1).toDouble();
    const auto at = [&](int i) { return box.captured(i).toDouble(); };
    return QRectF(QPointF(at(1), height - at(4)), QPointF(at(3), height - at(2)));
}

QPushButton* ButtonOf(const QWidget& dialog, const QString& text)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

class TestPrinting : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CTemporaryWorkingDir> m_dir;
    std::unique_ptr<CScriptedUiServices> m_ui;
    std::unique_ptr<CTamselApp> m_app;

    CMainFrame* Main() const { return m_app->GetMainWnd(); }
    CTamselView* View() const { return Main()->GetActiveView(); }
    CTamselDoc* Doc() const { return Main()->GetActiveDocument(); }

    void Start(const QStringList& arguments = {u"tamsel"_s})
    {
        m_app = std::make_unique<CTamselApp>();
        QVERIFY(m_app->InitInstance(arguments));
        QVERIFY(QTest::qWaitForWindowExposed(Main()));
    }
    QString WriteDocument(const QString& name, const QByteArray& text) const
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        return path;
    }
    // From here on the print dialog is Qt's own, played by the services this returns.
    CQtPrintDialogUi& UseQtPrintDialog()
    {
        m_ui.reset(); // uninstalled before its successor installs itself
        auto* ui = new CQtPrintDialogUi;
        m_ui.reset(ui);
        return *ui;
    }
    // The print dialog is accepted with "print to file" into `pdf`.
    void PrintDialogChoosesFile(const QString& pdf, std::function<void(QPrinter&)> more = {})
    {
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [pdf, more](QPrinter& printer) {
            printer.setOutputFileName(pdf);
            if (more)
                more(printer);
        };
    }

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A page rendered at 600 dpi (about 140 MB as 32-bit pixels) is more than Qt reads by
        // default.
        QImageReader::setAllocationLimit(512);
    }
    void init()
    {
        ProfileSettings().clear();
        g_fCanvasZoom = 1.0f;
        m_dir = std::make_unique<CTemporaryWorkingDir>();
        QVERIFY(m_dir->isValid());
        m_ui = std::make_unique<CScriptedUiServices>();
        CPrinterDefaults::Instance().SetPrinterName(QString());
    }
    void cleanup()
    {
        m_app.reset();
        m_ui.reset();
        m_dir.reset();
        CPrinterDefaults::Instance() = CPrinterDefaults();
    }

    void printsThroughTheDialog_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("menu") << u"menu"_s;
        QTest::newRow("toolbar") << u"toolbar"_s;
        QTest::newRow("Ctrl+P") << u"keys"_s;
    }
    void printsThroughTheDialog()
    {
        QFETCH(QString, source);
        Start();
        const QString pdf = m_dir->filePath(u"page.pdf"_s);
        PrintDialogChoosesFile(pdf);
        if (source == u"menu"_s) {
            Choose(Main(), ID_FILE_PRINT);
        } else if (source == u"toolbar"_s) {
            QToolButton* button = ToolBarButton(Main(), 57607);
            QVERIFY(button && button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            Main()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Main()));
            QTest::keyClick(Main(), Qt::Key_P, Qt::ControlModifier);
        }
        QCOMPARE(m_ui->printDialogs, 1);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(PageCount(pdf), 1);
        // The canvas as it was composed for the page, one canvas pixel per printer dot (a PDF
        // printer has 1200 of them per inch), every pixel as it is on the canvas.
        const PdfPicture picture = PictureOf(pdf, m_dir->path());
        QCOMPARE(picture.image.size(), QSize(Doc()->m_nCanvasWidth, Doc()->m_nCanvasHeight));
        QCOMPARE(picture.xPpi, 1200);
        QCOMPARE(picture.yPpi, 1200);
        QCOMPARE(ColorAt(picture.image, 400, 50), kRed);
        QCOMPARE(ColorAt(picture.image, 250, 300), kArea);
        QCOMPARE(Rgb(picture.image),
                 Rgb(View()->GetLayer(CTamselView::Layer::Composition).Image()));
    }

    void jobIsNamedAfterTheDocument()
    {
        Start({u"tamsel"_s, WriteDocument(u"fern.ifst"_s, kPointDocument)});
        const QString pdf = m_dir->filePath(u"fern.pdf"_s);
        PrintDialogChoosesFile(pdf);
        Choose(Main(), ID_FILE_PRINT);
        QCOMPARE(PageCount(pdf), 1);
        const QString info = Poppler(u"pdfinfo"_s, {pdf});
        QVERIFY2(
            QRegularExpression(u"^Title:\\s+fern\\.ifst$"_s, QRegularExpression::MultilineOption)
                .match(info)
                .hasMatch(),
            qPrintable(info));
    }

    void onlyARangeFromPageOnePrintsAndThenOnePage_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::newRow("all pages") << 0 << 0 << 1;
        QTest::newRow("1-1") << 1 << 1 << 1;
        QTest::newRow("1-9") << 1 << 9 << 1;
        QTest::newRow("2-2") << 2 << 2 << 0;
        QTest::newRow("3-7") << 3 << 7 << 0;
    }
    void onlyARangeFromPageOnePrintsAndThenOnePage()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        Start();
        const QString pdf = m_dir->filePath(u"range.pdf"_s);
        PrintDialogChoosesFile(pdf, [from, to](QPrinter& printer) {
            if (from) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
        });
        Choose(Main(), ID_FILE_PRINT);
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(QFile::exists(pdf), pages > 0);
        if (pages)
            QCOMPARE(PageCount(pdf), pages);
    }

    // A print takes its title and its canvas, whoever composes them: no view is needed.
    void aPageIsPrintedFromItsTitleAndCanvas()
    {
        const QString pdf = m_dir->filePath(u"page.pdf"_s);
        PrintDialogChoosesFile(pdf);
        QImage canvas(5, 3, QImage::Format_RGB32);
        canvas.fill(qRgb(255, 255, 255));
        canvas.setPixel(0, 0, qRgb(255, 0, 0));
        canvas.setPixel(4, 2, qRgb(0, 0, 255));
        int composed = 0;
        const CPrintJob::Page page{u"seite.ifst"_s, [&] {
                                       ++composed;
                                       return canvas;
                                   }};
        QWidget owner;
        CPrintInfo info;
        QCOMPARE(CPrintJob::Print(page, info, &owner), CPrintJob::Result::Printed);
        QCOMPARE(composed, 1);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(
            QRegularExpression(u"^Title:\\s+seite\\.ifst$"_s, QRegularExpression::MultilineOption)
                .match(Poppler(u"pdfinfo"_s, {pdf}))
                .hasMatch());
        QCOMPARE(PictureOf(pdf, m_dir->path()).image.convertToFormat(QImage::Format_RGB32), canvas);
    }

    void cancelInThePrintDialogPrintsNothing()
    {
        Start({u"tamsel"_s, WriteDocument(u"kept.ifst"_s, kPointDocument)});
        const QString pdf = m_dir->filePath(u"cancelled.pdf"_s);
        m_ui->printAnswers = {false};
        m_ui->printerChoice = [pdf](QPrinter& printer) { printer.setOutputFileName(pdf); };
        Choose(Main(), ID_FILE_PRINT);
        QCOMPARE(m_ui->printDialogs, 1);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!Doc()->IsModified());
    }

    void cancelInTheProgressDialogStopsTheJob()
    {
        Start();
        const QString pdf = m_dir->filePath(u"aborted.pdf"_s);
        PrintDialogChoosesFile(pdf);
        // The user presses "取消" as soon as the progress dialog is up.
        QStringList seen;
        QMetaObject::invokeMethod(
            qApp,
            [&seen] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (!window->isVisible() || window->windowTitle() != u"正在打印"_s)
                        continue;
                    for (const QLabel* label : window->findChildren<QLabel*>())
                        seen << label->text();
                    QPushButton* cancel = ButtonOf(*window, u"取消"_s);
                    if (cancel)
                        QTest::mouseClick(cancel, Qt::LeftButton);
                }
            },
            Qt::QueuedConnection);
        Choose(Main(), ID_FILE_PRINT);
        QVERIFY2(seen.contains(u"无标题"_s) && seen.contains(u"第 1 页"_s),
                 qPrintable(seen.join(u" | "_s)));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(m_ui->messages.isEmpty());
        // The progress dialog has gone, and the frame takes input again.
        for (QWidget* window : QApplication::topLevelWidgets())
            QVERIFY(!window->isVisible() || window->windowTitle() != u"正在打印"_s);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void aJobThatCannotStartSaysSo()
    {
        Start({u"tamsel"_s, WriteDocument(u"kept.ifst"_s, kPointDocument)});
        const QString pdf = m_dir->filePath(u"no such folder/page.pdf"_s);
        PrintDialogChoosesFile(pdf);
        Choose(Main(), ID_FILE_PRINT);
        QCOMPARE(
            m_ui->messages,
            QStringList{u"未能启动打印作业。\n无法写入文件 %1：文件或文件夹不存在。"_s.arg(pdf)});
        QCOMPARE(m_ui->messageButtons.first(), CUiServices::Buttons::Ok);
        QVERIFY(!Doc()->IsModified());
        QVERIFY(Doc()->GetPageHead());
    }

    void aPrinterThatIsGoneSaysSo()
    {
        Start();
        CPrinterDefaults::Instance().SetPrinterName(u"Tamsel-No-Such-Queue"_s);
        QVERIFY(!View()->OnFilePrintDirect());
        QCOMPARE(m_ui->messages,
                 QStringList{u"未能启动打印作业。\n找不到打印机“Tamsel-No-Such-Queue”。"_s});
    }

    // Where the program's printer is missing, the preview and the print dialog first say why,
    // as /p and /pt do: the printer that has gone, or the print service that cannot be reached.
    // That one message is all the preview shows; the print dialog then offers what is left.
    void missingPrinterIsNamed_data()
    {
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("noService"); // else the printer has gone
        QTest::newRow("preview, printer gone") << true << false;
        QTest::newRow("preview, no print service") << true << true;
        QTest::newRow("Ctrl+P, printer gone") << false << false;
        QTest::newRow("Ctrl+P, no print service") << false << true;
    }
    void missingPrinterIsNamed()
    {
        QFETCH(bool, preview);
        QFETCH(bool, noService);
        Start();
        std::optional<CCupsServerAbsent> absent;
        QString cause;
        if (noService) {
            absent.emplace("/nonexistent/cups.sock");
            cause = u"无法连接到打印服务（CUPS，/nonexistent/cups.sock）："_s;
        } else {
            CPrinterDefaults::Instance().SetPrinterName(u"Tamsel-No-Such-Queue"_s);
            cause = u"找不到打印机“Tamsel-No-Such-Queue”。"_s;
        }
        m_ui->printAnswers = {false};
        if (preview) {
            Choose(Main(), ID_FILE_PRINT_PREVIEW);
        } else {
            Main()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(Main()));
            QTest::keyClick(Main(), Qt::Key_P, Qt::ControlModifier);
        }
        QVERIFY2(m_ui->messages.size() == 1, qPrintable(m_ui->messages.join(u" | "_s)));
        QVERIFY2(m_ui->messages.first().startsWith(cause), qPrintable(m_ui->messages.first()));
        // CUPS's own words follow the program's.
        if (noService)
            QVERIFY(m_ui->messages.first().size() > cause.size());
        QCOMPARE(m_ui->messageButtons.first(), CUiServices::Buttons::Ok);
        if (preview) {
            QVERIFY(m_ui->dialogTitles.isEmpty());
            QCOMPARE(m_ui->printDialogs, 0);
        } else {
            QCOMPARE(m_ui->printDialogs, 1);
        }
    }

    // The printer chosen in the print dialog is where the next print starts, for the rest of
    // the run; a print to a file leaves it as it was.
    void printDialogsPrinterHoldsForLaterPrints()
    {
        // Its jobs rest with the stopped queue: nothing to wait for.
        const CTestQueueState state(u"cupsdisable"_s, u"cupsenable"_s);
        const QString standard = QPrinterInfo::defaultPrinterName();
        QVERIFY2(!standard.isEmpty() && standard != kTestQueue,
                 "no default printer: run scripts/setup-cups.sh");
        Start();
        QStringList offered;
        m_ui->printAnswers = {true, true, true};
        m_ui->printerChoice = [&](QPrinter& printer) {
            offered << printer.printerName();
            if (offered.size() == 1)
                printer.setPrinterName(kTestQueue);
            else
                printer.setOutputFileName(m_dir->filePath(u"print%1.pdf"_s.arg(offered.size())));
        };
        for (int i = 0; i < 3; ++i)
            Choose(Main(), ID_FILE_PRINT);
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.join(u'\n')));
        QCOMPARE(offered, (QStringList{standard, kTestQueue, kTestQueue}));
        QCOMPARE(JobsOfTestQueue(true), 1);
        QCOMPARE(PageCount(m_dir->filePath(u"print3.pdf"_s)), 1);
    }

    // The margins the print dialog offers are where the picture goes; none chosen, it sits at
    // the corner of the printable area (a PDF file's is the paper's corner).
    void chosenMarginsPlaceThePicture_data()
    {
        QTest::addColumn<QMarginsF>("margins"); // in millimetres; empty: none chosen
        QTest::newRow("none chosen") << QMarginsF();
        QTest::newRow("30 mm") << QMarginsF(30, 30, 30, 30);
        QTest::newRow("10 mm left, 20 mm top") << QMarginsF(10, 20, 0, 0);
    }
    void chosenMarginsPlaceThePicture()
    {
        QFETCH(QMarginsF, margins);
        Start();
        const QString pdf = m_dir->filePath(u"margins.pdf"_s);
        PrintDialogChoosesFile(pdf, [margins](QPrinter& printer) {
            if (!margins.isNull())
                printer.setPageMargins(margins, QPageLayout::Millimeter);
        });
        Choose(Main(), ID_FILE_PRINT);
        QVERIFY(m_ui->messages.isEmpty());
        const QRectF marked = MarkedArea(pdf);
        QVERIFY(!marked.isNull());
        const double pointsPerMm = 72 / 25.4;
        QVERIFY2(std::abs(marked.left() - margins.left() * pointsPerMm) < 1,
                 qPrintable(QString::number(marked.left())));
        QVERIFY2(std::abs(marked.top() - margins.top() * pointsPerMm) < 1,
                 qPrintable(QString::number(marked.top())));
        // One canvas pixel on one of the PDF printer's 1200 dots an inch.
        QVERIFY(std::abs(marked.width() - Doc()->m_nCanvasWidth * 72.0 / 1200) < 1);
    }

    void effectIsPrintedAfresh()
    {
        Start({u"tamsel"_s, WriteDocument(u"sierpinski.ifst"_s, "0.5,0,0,0.5,-0.25,0\n"
                                                                "0.5,0,0,0.5,0.25,0\n"
                                                                "0.5,0,0,0.5,0,0.5\n")});
        auto* effect =
            qobject_cast<QAbstractButton*>(DialogItems::GetDlgItem(Main()->GetConsoleBar(), 1018));
        QTest::mouseClick(effect, Qt::LeftButton);
        QVERIFY(effect->isChecked());
        const QImage onScreen = View()->GetLayer(CTamselView::Layer::Composition).Image().copy();
        QImage printed[2];
        for (int i = 0; i < 2; ++i) {
            const QString pdf = m_dir->filePath(u"effect%1.pdf"_s.arg(i));
            PrintDialogChoosesFile(pdf);
            Choose(Main(), ID_FILE_PRINT);
            printed[i] = Rgb(PictureOf(pdf, m_dir->path()).image);
            QCOMPARE(printed[i].size(), onScreen.size());
        }
        // The effect alone: its background where the screen had the drawing area and the
        // square's red corner.
        for (const QImage& image : printed) {
            QCOMPARE(ColorAt(image, 250, 300), Doc()->Settings().m_clrBackground);
            QCOMPARE(ColorAt(image, 400, 50), Doc()->Settings().m_clrBackground);
        }
        // Rendered for each page with new points: the prints differ from each other and from
        // what the screen showed before.
        QVERIFY(printed[0] != printed[1]);
        QVERIFY(printed[0] != Rgb(onScreen));
    }

    void previewShowsThePageAndCloses_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("no setting") << 0 << 1;
        QTest::newRow("one page") << 1 << 1;
        QTest::newRow("two pages") << 2 << 2;
        QTest::newRow("nonsense") << 7 << 1;
    }
    void previewShowsThePageAndCloses()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        if (stored)
            ProfileSettings().setValue(u"Settings/PreviewPages"_s, stored);
        Start();
        QStringList buttons;
        int pages = 0, numPages = 0;
        QString switchText;
        bool nextEnabled = true;
        m_ui->dialogHandler = [&](QDialog& dialog) {
            auto* preview = qobject_cast<CPrintPreviewDlg*>(&dialog);
            if (!preview)
                return int(QDialog::Rejected);
            dialog.show();
            preview->GetPreview()->updatePreview();
            pages = preview->GetPreview()->pageCount();
            numPages = preview->GetNumPages();
            for (const QPushButton* button : dialog.findChildren<QPushButton*>())
                buttons << button->text();
            nextEnabled = ButtonOf(dialog, u"下一页(&N)"_s)->isEnabled();
            switchText = numPages == 2 ? u"一页(&O)"_s : u"两页(&T)"_s;
            QTest::mouseClick(ButtonOf(dialog, u"关闭(&C)"_s), Qt::LeftButton);
            return dialog.result();
        };
        Choose(Main(), ID_FILE_PRINT_PREVIEW);
        QCOMPARE(m_ui->dialogTitles, QStringList{u"打印预览"_s});
        QCOMPARE(pages, 1);
        QCOMPARE(numPages, shown);
        QVERIFY(!nextEnabled);
        QCOMPARE(buttons, (QStringList{u"打印(&P)..."_s, u"下一页(&N)"_s, u"上一页(&V)"_s,
                                       switchText, u"放大(&I)"_s, u"缩小(&O)"_s, u"关闭(&C)"_s}));
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(m_ui->printDialogs, 0);
        // The frame is as it was.
        QVERIFY(Main()->isVisible());
        QVERIFY(Main()->GetToolBar()->isVisible() && Main()->GetConsoleBar()->isVisible());
        QCOMPARE(Main()->centralWidget(), View());
    }

    void previewKeepsThePageCountAndZooms()
    {
        Start();
        bool zoomOutAtFirst = true, zoomInAtLast = true;
        bool picture[2] = {false, false};
        qreal fitted = 0, zoomed = 0;
        m_ui->dialogHandler = [&](QDialog& dialog) {
            auto& preview = static_cast<CPrintPreviewDlg&>(dialog);
            dialog.show();
            zoomOutAtFirst = ButtonOf(dialog, u"缩小(&O)"_s)->isEnabled();
            fitted = preview.GetPreview()->zoomFactor();
            // The picture sits at the page's top-left corner: zoomed in, it stays in view.
            QTest::mouseClick(ButtonOf(dialog, u"放大(&I)"_s), Qt::LeftButton);
            zoomed = preview.GetPreview()->zoomFactor();
            picture[0] = Shows(*preview.GetPreview(), kArea);
            QTest::mouseClick(ButtonOf(dialog, u"放大(&I)"_s), Qt::LeftButton);
            picture[1] = Shows(*preview.GetPreview(), kArea);
            zoomInAtLast = ButtonOf(dialog, u"放大(&I)"_s)->isEnabled();
            QTest::mouseClick(ButtonOf(dialog, u"两页(&T)"_s), Qt::LeftButton);
            QTest::mouseClick(ButtonOf(dialog, u"关闭(&C)"_s), Qt::LeftButton);
            return dialog.result();
        };
        Choose(Main(), ID_FILE_PRINT_PREVIEW);
        QVERIFY(!zoomOutAtFirst);
        QVERIFY(!zoomInAtLast);
        QVERIFY(zoomed > fitted);
        QVERIFY(picture[0]);
        QVERIFY(picture[1]);
        QCOMPARE(ProfileSettings().value(u"Settings/PreviewPages"_s).toInt(), 2);
    }

    void previewsPrintButtonPrintsThroughTheDialog()
    {
        Start();
        m_ui->dialogHandler = [](QDialog& dialog) {
            QTest::mouseClick(ButtonOf(dialog, u"打印(&P)..."_s), Qt::LeftButton);
            return dialog.result();
        };
        const QString pdf = m_dir->filePath(u"from-preview.pdf"_s);
        PrintDialogChoosesFile(pdf);
        Choose(Main(), ID_FILE_PRINT_PREVIEW);
        QCOMPARE(m_ui->printDialogs, 1);
        QCOMPARE(PageCount(pdf), 1);
    }

    void printSetupChoosesThePrinterOfLaterCommands()
    {
        const QStringList printers = QPrinterInfo::availablePrinterNames();
        QVERIFY2(!printers.isEmpty(), "no print queue: run scripts/setup-cups.sh");
        Start();
        // Cancelled: nothing changes.
        m_ui->printAnswers = {false};
        m_ui->printerChoice = [](QPrinter& printer) { printer.setPrinterName(u"x"_s); };
        Choose(Main(), ID_FILE_PRINT_SETUP);
        QCOMPARE(m_ui->printSetupDialogs, 1);
        QCOMPARE(CPrinterDefaults::Instance().PrinterName(), QString());

        const QString chosen = printers.last();
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [chosen](QPrinter& printer) {
            printer.setPrinterName(chosen);
            printer.setPageOrientation(QPageLayout::Landscape);
        };
        Choose(Main(), ID_FILE_PRINT_SETUP);
        QCOMPARE(CPrinterDefaults::Instance().PrinterName(), chosen);
        // The print dialog that follows starts on that printer, with the paper turned.
        QString offered;
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [&](QPrinter& printer) {
            offered = printer.printerName();
            orientation = printer.pageLayout().orientation();
            printer.setOutputFileName(m_dir->filePath(u"after-setup.pdf"_s));
        };
        Choose(Main(), ID_FILE_PRINT);
        QCOMPARE(offered, chosen);
        QCOMPARE(orientation, QPageLayout::Landscape);
    }

    void commandLineSwitches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("error");
        using C = CCommandLineInfo;
        QTest::newRow("nothing") << QStringList{} << int(C::FileNew) << u""_s << u""_s << false;
        QTest::newRow("a document") << QStringList{u"/home/u/a.ifst"_s} << int(C::FileOpen)
                                    << u"/home/u/a.ifst"_s << u""_s << false;
        QTest::newRow("/p") << QStringList{u"/p"_s, u"a.ifst"_s} << int(C::FilePrint) << u"a.ifst"_s
                            << u""_s << false;
        QTest::newRow("/P") << QStringList{u"/P"_s, u"a.ifst"_s} << int(C::FilePrint) << u"a.ifst"_s
                            << u""_s << false;
        QTest::newRow("-p") << QStringList{u"-p"_s, u"a.ifst"_s} << int(C::FilePrint) << u"a.ifst"_s
                            << u""_s << false;
        QTest::newRow("--print after the file")
            << QStringList{u"a.ifst"_s, u"--print"_s} << int(C::FilePrint) << u"a.ifst"_s << u""_s
            << false;
        QTest::newRow("/pt") << QStringList{u"/pt"_s, u"a.ifst"_s, u"Q"_s} << int(C::FilePrintTo)
                             << u"a.ifst"_s << u"Q"_s << false;
        QTest::newRow("-pt with driver and port")
            << QStringList{u"-pt"_s, u"a.ifst"_s, u"Q"_s, u"drv"_s, u"port"_s}
            << int(C::FilePrintTo) << u"a.ifst"_s << u"Q"_s << false;
        QTest::newRow("--print-to") << QStringList{u"--print-to"_s, u"a.ifst"_s, u"Q"_s}
                                    << int(C::FilePrintTo) << u"a.ifst"_s << u"Q"_s << false;
        QTest::newRow("/p without a file")
            << QStringList{u"/p"_s} << int(C::FilePrint) << u""_s << u""_s << true;
        QTest::newRow("/pt without a printer")
            << QStringList{u"/pt"_s, u"a.ifst"_s} << int(C::FilePrintTo) << u"a.ifst"_s << u""_s
            << true;
        QTest::newRow("/pt with more than a port")
            << QStringList{u"/pt"_s, u"a.ifst"_s, u"Q"_s, u"drv"_s, u"port"_s, u"extra"_s}
            << int(C::FilePrintTo) << u"a.ifst"_s << u"Q"_s << true;
    }
    void commandLineSwitches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, command);
        QFETCH(QString, file);
        QFETCH(QString, printer);
        QFETCH(bool, error);
        CCommandLineInfo info;
        info.ParseCommandLine(QStringList{u"tamsel"_s} + arguments);
        QCOMPARE(int(info.m_nShellCommand), command);
        QCOMPARE(info.m_strFileName, file);
        QCOMPARE(info.m_strPrinterName, printer);
        QCOMPARE(!info.m_strError.isEmpty(), error);
    }

    void commandLinePrintFailuresExitWithOneLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("cupsServer");
        QTest::addColumn<QString>("mentions");
        QTest::addColumn<int>("exitCode"); // 2 for a command line that is not of the forms
        QTest::newRow("no such file")
            << QStringList{u"/p"_s, u"absent.ifst"_s} << u""_s << u"absent.ifst"_s << 1;
        QTest::newRow("no such printer")
            << QStringList{u"/pt"_s, u"doc.ifst"_s, u"Tamsel-No-Such-Queue"_s, u"drv"_s} << u""_s
            << u"找不到打印机“Tamsel-No-Such-Queue”"_s << 1;
        QTest::newRow("no file named") << QStringList{u"--print"_s} << u""_s << u"/p"_s << 2;
        QTest::newRow("more than a port")
            << QStringList{u"/pt"_s,  u"doc.ifst"_s, u"Tamsel-PDF"_s, u"drv"_s,
                           u"port"_s, u"x"_s,        u"y"_s}
            << u""_s << u"多余的参数“x y”"_s << 2;
        // A print service that does not run: the cause is the service, for /p and /pt alike.
        const QString absent = u"/nonexistent/cups.sock"_s;
        QTest::newRow("/p, no print service")
            << QStringList{u"/p"_s, u"doc.ifst"_s} << absent << u"无法连接到打印服务"_s << 1;
        QTest::newRow("/pt, no print service")
            << QStringList{u"/pt"_s, u"doc.ifst"_s, u"Tamsel-PDF"_s} << absent
            << u"无法连接到打印服务"_s << 1;
        // Its entries are chosen in a window, which a print from the command line never shows.
        QTest::newRow("/p, an IFS library")
            << QStringList{u"/p"_s, u"lib.ifs"_s} << u""_s << u"是 IFS 库"_s << 1;
    }
    void commandLinePrintFailuresExitWithOneLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, cupsServer);
        QFETCH(QString, mentions);
        QFETCH(int, exitCode);
        WriteDocument(u"doc.ifst"_s, kPointDocument);
        WriteDocument(u"lib.ifs"_s, "Two {\n 0.5 0 0 0.5 0 0\n 0.5 0 0 0.5 0.5 0\n}\n");
        const ProgramRun run = RunProgram(QStringLiteral(TAMSEL_BINARY), arguments,
                                          ProgramOptions()
                                              .In(m_dir->path())
                                              .WithDisplay()
                                              .Set(u"CUPS_SERVER"_s, cupsServer)
                                              .Timeout(120000));
        QCOMPARE(run.exitCode, exitCode);
        // One line of the program's own; Qt may add warnings about the environment.
        const QStringList lines =
            QString::fromUtf8(run.err).split(u'\n').filter(QRegularExpression(u"^tamsel: "_s));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(mentions), qPrintable(lines.first()));
    }

    // Through the real print system: the cups-pdf queue that scripts/setup-cups.sh makes the
    // default printer, both as the default and by name.
    void commandLinePrintsThroughCups_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::newRow("/p without a display") << false;
        QTest::newRow("/pt") << true;
    }
    void commandLinePrintsThroughCups()
    {
        QFETCH(bool, byName);
        const QString queue = QPrinterInfo::defaultPrinterName();
        QVERIFY2(!queue.isEmpty(), "no default printer: run scripts/setup-cups.sh");
        const QString document = WriteDocument(u"tamsel-command-line.ifst"_s, kPointDocument);
        const QString folder = CupsPdfFolder();
        const QStringList before = PdfsIn(folder);
        // Without the queue's name as from a plain shell: no display at all.
        ProgramOptions options = ProgramOptions().In(m_dir->path()).Timeout(120000);
        if (byName)
            options.WithDisplay();
        const ProgramRun run = RunProgram(QStringLiteral(TAMSEL_BINARY),
                                          byName ? QStringList{u"/pt"_s, document, queue}
                                                 : QStringList{u"/p"_s, document},
                                          options);
        QVERIFY2(run.exitCode == 0, run.err.constData());

        // The job's PDF appears once cups-pdf has finished it.
        const QString pdf = TakeCupsPdf(folder, before, u"tamsel-command-line.ifst"_s,
                                        m_dir->filePath(u"job.pdf"_s));
        QVERIFY2(!pdf.isEmpty(), qPrintable(folder));
        QCOMPARE(PageCount(pdf), 1);
        const PdfPicture picture = PictureOf(pdf, m_dir->path());
        // Pixel for pixel the canvas of the drawing area, placed at the printer's resolution.
        const QSize canvas(1200, 850);
        const QImage expected = ComposedCanvas(document, canvas);
        QCOMPARE(picture.image.size(), canvas);
        QCOMPARE(ColorAt(picture.image, 400, 50), kRed);
        QCOMPARE(ColorAt(picture.image, 250, 800), kArea);
        QCOMPARE(Rgb(picture.image), Rgb(expected));
        const int resolution = CupsResolution(queue);
        QVERIFY(resolution > 0);
        QCOMPARE(picture.xPpi, resolution);
        QCOMPARE(picture.yPpi, resolution);
        // At the top-left corner of the queue's printable area, one canvas pixel on one dot.
        QCOMPARE(
            Rgb(RenderedArea(pdf, resolution, QRect(PrintableOrigin(queue, resolution), canvas),
                             m_dir->path())),
            Rgb(expected));
    }

    // A refused queue is a failure that names CUPS's reason; a stopped queue still takes the job.
    void aQueueThatRefusesTheJobFails_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("restore");
        QTest::addColumn<bool>("taken");
        QTest::newRow("rejecting") << u"cupsreject"_s << u"cupsaccept"_s << false;
        QTest::newRow("disabled") << u"cupsdisable"_s << u"cupsenable"_s << true;
    }
    void aQueueThatRefusesTheJobFails()
    {
        QFETCH(QString, set);
        QFETCH(QString, restore);
        QFETCH(bool, taken);
        const CTestQueueState state(set, restore);
        const QString document = WriteDocument(u"doc.ifst"_s, kPointDocument);
        const ProgramRun run =
            RunProgram(QStringLiteral(TAMSEL_BINARY), {u"/pt"_s, document, kTestQueue},
                       ProgramOptions().WithDisplay().Timeout(120000));
        const QStringList lines =
            QString::fromUtf8(run.err).split(u'\n').filter(QRegularExpression(u"^tamsel: "_s));
        QCOMPARE(JobsOfTestQueue(true), taken ? 1 : 0);
        if (taken) {
            QCOMPARE(run.exitCode, 0);
            QVERIFY(lines.isEmpty());
        } else {
            QCOMPARE(run.exitCode, 1);
            QCOMPARE(lines.size(), 1);
            // CUPS's own words follow the program's.
            QVERIFY2(QRegularExpression(u"^tamsel: 未能启动打印作业。 \\S"_s)
                         .match(lines.first())
                         .hasMatch(),
                     qPrintable(lines.first()));
        }

        // In the window: Ctrl+P to the same queue.
        Start();
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [](QPrinter& printer) { printer.setPrinterName(kTestQueue); };
        Main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Main()));
        if (taken) {
            // The job rests with the stopped queue: nothing to wait for, nothing to say.
            QTest::keyClick(Main(), Qt::Key_P, Qt::ControlModifier);
            QVERIFY(m_ui->messages.isEmpty());
            QCOMPARE(JobsOfTestQueue(true), 2);
        } else {
            QTest::keyClick(Main(), Qt::Key_P, Qt::ControlModifier);
            QCOMPARE(m_ui->messages.size(), 1);
            QVERIFY2(m_ui->messages.first().startsWith(u"未能启动打印作业。\n"_s) &&
                         m_ui->messages.first().size() > 12,
                     qPrintable(m_ui->messages.first()));
            QCOMPARE(JobsOfTestQueue(true), 0);
        }
    }

    void printToFileOnAFullDiskKeepsTheOldFile()
    {
        Start();
        const QString pdf = m_dir->filePath(u"old.pdf"_s);
        const QByteArray old(4000, 'o');
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
        file.close();
        PrintDialogChoosesFile(pdf);
        {
            // The page's PDF is larger than this: the write fails as on a full disk.
            const CFileSizeLimit limit(4096);
            QVERIFY(limit.isValid());
            Choose(Main(), ID_FILE_PRINT);
        }
        QCOMPARE(m_ui->messages,
                 QStringList{u"无法写入文件 %1：文件超过了系统允许的大小。"_s.arg(pdf)});
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        QCOMPARE(QDir(m_dir->path()).entryList({u"old.pdf*"_s}, QDir::Files),
                 QStringList{u"old.pdf"_s});
    }

    // "取消" while the page is drawn and handed over, or while the printer works on it: either
    // way the job is not printed; once the job is with CUPS, it is cancelled there and the user
    // is told.
    void cancelStopsTheJobWithTheQueue_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while drawing") << u"正在生成页面……"_s;
        QTest::newRow("after submission") << u"已发送到打印机，正在等待打印完成……"_s;
    }
    void cancelStopsTheJobWithTheQueue()
    {
        QFETCH(QString, when);
        const CTestQueueState state({}, {});
        // By name: CUPS forgets the oldest completed jobs once it holds its most.
        const QStringList finishedBefore = JobNamesOfTestQueue(false);
        Start();
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [](QPrinter& printer) { printer.setPrinterName(kTestQueue); };
        // The user watches the progress dialog and presses "取消" when it says `when`.
        bool pressed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (pressed || !window->isVisible() || window->windowTitle() != u"正在打印"_s)
                    continue;
                for (const QLabel* label : window->findChildren<QLabel*>()) {
                    if (label->isVisible() && label->text() == when) {
                        pressed = true;
                        QTest::mouseClick(ButtonOf(*window, u"取消"_s), Qt::LeftButton);
                        return;
                    }
                }
            }
        });
        watch.start(0);
        Choose(Main(), ID_FILE_PRINT);
        watch.stop();
        QVERIFY(pressed);
        // Nothing is left to print: the queue's printer never answers, so a job it still had
        // would be active.
        QCOMPARE(JobsOfTestQueue(true), 0);
        if (when != u"正在生成页面……"_s) {
            QCOMPARE(m_ui->messages, QStringList{u"已取消打印作业。"_s});
            QStringList finished = JobNamesOfTestQueue(false);
            finished.removeIf([&](const QString& name) { return finishedBefore.contains(name); });
            QCOMPARE(finished.size(), 1);
        } else {
            QVERIFY(m_ui->messages.isEmpty() ||
                    m_ui->messages == QStringList{u"已取消打印作业。"_s});
        }
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The page is laid out at the resolution the job is sent with: the one chosen among the
    // printer's properties in Qt's print dialog, else the queue's.
    void theChosenResolutionIsLaidOut_data()
    {
        QTest::addColumn<int>("chosen");
        QTest::newRow("the queue's") << 0;
        QTest::newRow("600 dpi") << 600;
        QTest::newRow("150 dpi") << 150;
    }
    void theChosenResolutionIsLaidOut()
    {
        QFETCH(int, chosen);
        const QString queue = u"Tamsel-PDF"_s;
        const int dpi = chosen ? chosen : CupsResolution(queue);
        QVERIFY(dpi > 0);
        const QString kResolutionDocument = u"tamsel-resolution.ifst"_s;
        Start({u"tamsel"_s, WriteDocument(kResolutionDocument, kPointDocument)});
        const QString folder = CupsPdfFolder();
        const QStringList before = PdfsIn(folder);
        bool played = false;
        UseQtPrintDialog().playUser = [&](QPrintDialog& dialog) {
            played = PlayPrintDialog(dialog, {.queue = queue, .dpi = chosen});
        };
        Choose(Main(), ID_FILE_PRINT);
        QVERIFY(played);
        QVERIFY(m_ui->messages.isEmpty());
        const QString pdf =
            TakeCupsPdf(folder, before, kResolutionDocument, m_dir->filePath(u"job.pdf"_s));
        QVERIFY2(!pdf.isEmpty(), qPrintable(folder));
        const PdfPicture picture = PictureOf(pdf, m_dir->path());
        const QImage expected = View()->GetLayer(CTamselView::Layer::Composition).Image();
        QCOMPARE(picture.image.size(), expected.size());
        QCOMPARE(picture.xPpi, dpi);
        QCOMPARE(picture.yPpi, dpi);
        QCOMPARE(Rgb(picture.image), Rgb(expected));
        // One canvas pixel on one dot, at the top-left corner of the printable area.
        QCOMPARE(Rgb(RenderedArea(pdf, dpi, QRect(PrintableOrigin(queue, dpi), expected.size()),
                                  m_dir->path())),
                 Rgb(expected));
    }

    // What the user chooses in Qt's print dialog reaches the job as CUPS holds it: the copies,
    // their collation and order, which QPrinter carries, and the page set and resolution, which
    // Qt keeps only among the CUPS options of the printer's engine.
    void printDialogsChoicesReachTheJob_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("collate");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("pageSet");
        QTest::addColumn<int>("dpi");
        QTest::addColumn<QString>("pageSetHeld"); // empty: none
        QTest::newRow("3 uncollated, last page first, odd pages, 150 dpi")
            << 3 << false << true << 1 << 150 << u"odd"_s;
        QTest::newRow("2 collated, in order, all pages, the queue's resolution")
            << 2 << true << false << 0 << 0 << u""_s;
    }
    void printDialogsChoicesReachTheJob()
    {
        QFETCH(int, copies);
        QFETCH(bool, collate);
        QFETCH(bool, reverse);
        QFETCH(int, pageSet);
        QFETCH(int, dpi);
        QFETCH(QString, pageSetHeld);
        // The stopped queue keeps the job, and its attributes, until the test ends.
        const CTestQueueState state(u"cupsdisable"_s, u"cupsenable"_s);
        bool played = false;
        UseQtPrintDialog().playUser = [&](QPrintDialog& dialog) {
            played = PlayPrintDialog(dialog, {kTestQueue, copies, collate, reverse, pageSet, dpi});
        };
        Start();
        Choose(Main(), ID_FILE_PRINT);
        QVERIFY(played);
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.join(u'\n')));
        const QHash<QString, QString> job = HeldJob();
        QVERIFY2(!job.isEmpty(), "the test queue holds no job, or more than one");
        QCOMPARE(job.value(u"copies"_s), QString::number(copies));
        QCOMPARE(job.value(u"Collate"_s), collate ? u"true"_s : u"false"_s);
        QCOMPARE(job.value(u"outputorder"_s), reverse ? u"reverse"_s : u"normal"_s);
        QCOMPARE(job.value(u"page-set"_s), pageSetHeld);
        QCOMPARE(job.value(u"Resolution"_s), dpi ? u"%1dpi"_s.arg(dpi) : QString());
    }

    // What print setup offers beyond the printer and paper (copies, collation, page order,
    // range) holds for the following prints of the run, and goes with their jobs.
    void printSetupChoicesHoldForLaterPrints()
    {
        // The stopped queue keeps the job, and its attributes, until the test ends.
        const CTestQueueState state(u"cupsdisable"_s, u"cupsenable"_s);
        Start();
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [](QPrinter& printer) {
            printer.setPrinterName(kTestQueue);
            printer.setCopyCount(3);
            printer.setCollateCopies(false);
            printer.setPageOrder(QPrinter::LastPageFirst);
        };
        Choose(Main(), ID_FILE_PRINT_SETUP);
        int copies = 0;
        bool collate = true;
        QPrinter::PageOrder order = QPrinter::FirstPageFirst;
        m_ui->printAnswers = {true};
        m_ui->printerChoice = [&](QPrinter& printer) {
            copies = printer.copyCount();
            collate = printer.collateCopies();
            order = printer.pageOrder();
        };
        Choose(Main(), ID_FILE_PRINT);
        QCOMPARE(copies, 3);
        QVERIFY(!collate);
        QCOMPARE(order, QPrinter::LastPageFirst);
        QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messages.join(u'\n')));
        const QHash<QString, QString> job = HeldJob();
        QCOMPARE(job.value(u"copies"_s), u"3"_s);
        QCOMPARE(job.value(u"Collate"_s), u"false"_s);
        QCOMPARE(job.value(u"outputorder"_s), u"reverse"_s);
    }

    // The "..." of "print to file" opens the program's own file dialog, which names folders
    // and dates in Chinese.
    void printDialogsFileChooserIsTheProgramsOwn()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
        QPrinter printer;
        printer.setOutputFileName(m_dir->filePath(u"out.pdf"_s));
        const auto dialog = CQtUiServices::CreatePrintDialog(printer, nullptr);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* browse = dialog->findChild<QToolButton*>(u"fileBrowser"_s);
        QVERIFY(browse);
        QString folderType;
        bool ownModel = false;
        QTimer::singleShot(0, this, [&] {
            auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!chooser)
                return;
            ownModel = qobject_cast<CFileListModel*>(chooser->proxyModel()) != nullptr;
            auto* files = chooser->findChild<QFileSystemModel*>();
            if (files && chooser->proxyModel()) {
                const auto type = [&] {
                    folderType = chooser->proxyModel()
                                     ->data(chooser->proxyModel()->mapFromSource(
                                         files->index(m_dir->filePath(u"sub"_s), 2)))
                                     .toString();
                    return !folderType.isEmpty();
                };
                static_cast<void>(QTest::qWaitFor(type, 10000)); // compared below
            }
            chooser->reject();
        });
        QTest::mouseClick(browse, Qt::LeftButton);
        QVERIFY(ownModel);
        QCOMPARE(folderType, u"文件夹"_s);
    }
};

TAMSEL_TEST_MAIN(TestPrinting)
#include "test_printing.moc"
