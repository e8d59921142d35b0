#include "CTemporaryWorkingDir.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "base/Random.h"
#include "dialogs/ExportWithProgress.h"
#include "model/CTamselDoc.h"
#include "render/CExportProgress.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Keeps the calling thread, and the threads it starts, on the first of its processors while it
// lives: an export then takes as long on a large machine as on a small one.
class COneProcessor
{
public:
    COneProcessor()
    {
        m_bPinned = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &m_saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        m_bPinned = m_bPinned && sched_setaffinity(0, sizeof one, &one) == 0;
    }
    ~COneProcessor()
    {
        if (m_bPinned)
            sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool IsPinned() const { return m_bPinned; }

private:
    cpu_set_t m_saved{};
    bool m_bPinned = false;
};

// While it lives, the calling thread can start no thread: its real user is the ordinary 65534,
// at a process limit of none, with root kept as its saved user to come back to. The raw call
// changes this thread alone (glibc's setresuid would change them all); the others stay root,
// which the limit does not hold. Only root can do this.
class CNoNewThreads
{
public:
    CNoNewThreads()
    {
        if (getuid() != 0 || getrlimit(RLIMIT_NPROC, &m_saved) != 0)
            return;
        rlimit none = m_saved;
        none.rlim_cur = 0;
        if (setrlimit(RLIMIT_NPROC, &none) != 0)
            return;
        m_bOn = syscall(SYS_setresuid, 65534, 65534, 0) == 0;
        if (!m_bOn)
            setrlimit(RLIMIT_NPROC, &m_saved);
    }
    ~CNoNewThreads()
    {
        if (m_bOn && syscall(SYS_setresuid, 0, 0, 0) == 0)
            setrlimit(RLIMIT_NPROC, &m_saved);
    }
    CNoNewThreads(const CNoNewThreads&) = delete;
    CNoNewThreads& operator=(const CNoNewThreads&) = delete;

    bool IsOn() const { return m_bOn; }

private:
    rlimit m_saved{};
    bool m_bOn = false;
};

// Whether a thread can be started now.
bool ThreadStarts()
{
    try {
        std::jthread([] {});
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

} // namespace

// The export command's wait: a dialog only for a long export, and its 取消 stops it.
class TestExportProgress : public QObject
{
    Q_OBJECT

    CTemporaryWorkingDir m_dir;

    static void Import(CTamselDoc& doc, const QString& path)
    {
        QString error;
        QVERIFY2(doc.ImportIfs(path, error), qPrintable(error));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(WriteBytes(m_dir.filePath(u"in.txt"_s), kSierpinskiIfs));
    }

    void init()
    {
        QFile::remove(m_dir.filePath(u"conf.ini"_s));
        QFile::remove(m_dir.filePath(u"pic.png"_s));
        g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
        Random::Seed(3);
    }

    void progressDialogCancelsALongExport()
    {
        // 900 million points: seconds on one processor.
        const COneProcessor oneProcessor;
        QVERIFY(oneProcessor.IsPinned());
        QCOMPARE(ExportThreads(), 1);
        QVERIFY(WriteBytes(u"conf.ini"_s, "Kuan:3000\nGao:3000\nMiDu:100\n"));
        CTamselDoc doc;
        Import(doc, m_dir.filePath(u"in.txt"_s));
        QVERIFY(WriteBytes(m_dir.filePath(u"pic.png"_s), "old"));
        QString seen;
        QTimer clicker;
        QObject::connect(&clicker, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QProgressDialog*>(widget);
                    dialog && dialog->isVisible() && seen.isEmpty()) {
                    seen = dialog->labelText();
                    const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
                    QCOMPARE(buttons.size(), 1);
                    QCOMPARE(buttons[0]->text(), u"取消"_s);
                    QTest::mouseClick(buttons[0], Qt::LeftButton);
                }
        });
        clicker.start(50);
        QString error;
        QVERIFY(!ExportWithProgress(doc, true, m_dir.filePath(u"pic.png"_s), nullptr, error));
        QCOMPARE(seen, u"正在导出图片"_s);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ReadBytes(m_dir.filePath(u"pic.png"_s)), QByteArray("old"));
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), 3);
    }

    // Without a thread for the work the wait runs it on the calling thread, under a busy cursor
    // that it takes away again.
    void workWithoutAThreadRunsHere()
    {
        QThread* ranOn = nullptr;
        int cursor = -1;
        CExportProgress progress;
        {
            const CNoNewThreads noThreads;
            if (!noThreads.IsOn())
                QSKIP("only root can keep a thread from starting threads");
            QVERIFY(!ThreadStarts());
            ProgressRunner(nullptr)(
                [&] {
                    ranOn = QThread::currentThread();
                    if (const QCursor* shown = QGuiApplication::overrideCursor())
                        cursor = shown->shape();
                },
                progress);
        }
        QVERIFY(ThreadStarts());
        QCOMPARE(ranOn, QThread::currentThread());
        QCOMPARE(cursor, int(Qt::WaitCursor));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    // The export from the window with no thread to be had: the same picture as with threads.
    void exportWithoutAThreadWritesThePicture()
    {
        QVERIFY(WriteBytes(u"conf.ini"_s, "MiDu:4\n"));
        CTamselDoc doc;
        Import(doc, m_dir.filePath(u"in.txt"_s));
        QString error;
        QVERIFY2(ExportWithProgress(doc, true, m_dir.filePath(u"threads.png"_s), nullptr, error),
                 qPrintable(error));
        const QByteArray bytes = ReadBytes(m_dir.filePath(u"threads.png"_s));
        QVERIFY(bytes.size() > 1000);
        // The user of the thread writes into the folder.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)));
        Random::Seed(3);
        bool written = false;
        {
            const CNoNewThreads noThreads;
            if (!noThreads.IsOn())
                QSKIP("only root can keep a thread from starting threads");
            written = ExportWithProgress(doc, true, m_dir.filePath(u"pic.png"_s), nullptr, error);
        }
        QVERIFY2(written, qPrintable(error));
        QVERIFY(ReadBytes(m_dir.filePath(u"pic.png"_s)) == bytes);
        QFile::remove(m_dir.filePath(u"threads.png"_s));
    }

    void shortExportShowsNoDialog()
    {
        CTamselDoc doc;
        Import(doc, m_dir.filePath(u"in.txt"_s));
        bool dialogSeen = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                dialogSeen |= qobject_cast<QProgressDialog*>(widget) != nullptr;
        });
        watcher.start(5);
        QString error;
        QVERIFY2(ExportWithProgress(doc, true, m_dir.filePath(u"pic.png"_s), nullptr, error),
                 qPrintable(error));
        QVERIFY(!dialogSeen);
        QCOMPARE(QImage(m_dir.filePath(u"pic.png"_s)).size(), QSize(700, 700));
    }
};

TAMSEL_TEST_MAIN(TestExportProgress)
#include "test_export_progress.moc"
