#include "TestMain.h"
#include "ui/CRecentFileList.h"
#include "ui/DesktopRecentFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The list as another program that uses it (GTK's recent manager) writes it: another file of
// another program, and the document already there for a text editor.
const QByteArray kOthersList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xbel version=\"1.0\"\n"
    "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
    "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
    ">\n"
    "  <bookmark href=\"file:///home/u/notes.txt\" added=\"2024-01-02T03:04:05.000006Z\" "
    "modified=\"2024-01-02T03:04:05.000006Z\" visited=\"2024-01-02T03:04:05.000006Z\">\n"
    "    <info>\n"
    "      <metadata owner=\"http://freedesktop.org\">\n"
    "        <mime:mime-type type=\"text/plain\"/>\n"
    "        <bookmark:groups><bookmark:group>gedit</bookmark:group></bookmark:groups>\n"
    "        <bookmark:applications>\n"
    "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
    "modified=\"2024-01-02T03:04:05.000006Z\" count=\"3\"/>\n"
    "        </bookmark:applications>\n"
    "      </metadata>\n"
    "    </info>\n"
    "  </bookmark>\n"
    "  <bookmark href=\"file://%DOC%\" added=\"2024-01-02T03:04:05.000006Z\" "
    "modified=\"2024-01-02T03:04:05.000006Z\" visited=\"2024-01-02T03:04:05.000006Z\">\n"
    "    <info>\n"
    "      <metadata owner=\"http://freedesktop.org\">\n"
    "        <mime:mime-type type=\"text/plain\"/>\n"
    "        <bookmark:applications>\n"
    "          <bookmark:application name=\"gedit\" exec=\"&apos;gedit %u&apos;\" "
    "modified=\"2024-01-02T03:04:05.000006Z\" count=\"1\"/>\n"
    "        </bookmark:applications>\n"
    "      </metadata>\n"
    "    </info>\n"
    "  </bookmark>\n"
    "</xbel>\n";

// A bookmark of the list as the desktop reads it.
struct Bookmark
{
    QString href, added, modified, mimeType;
    // Each application's name, command and count of uses.
    QList<std::tuple<QString, QString, int>> applications;
};

QList<Bookmark> Bookmarks(const QString& path, QString& problem)
{
    // As the readers of the list read it: with its namespaces.
    const QString bookmarkNs = u"http://www.freedesktop.org/standards/desktop-bookmarks"_s;
    const QString mimeNs = u"http://www.freedesktop.org/standards/shared-mime-info"_s;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = u"cannot be read"_s;
        return {};
    }
    QXmlStreamReader xml(&file);
    QList<Bookmark> bookmarks;
    bool inMetadata = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == u"metadata"_s)
            inMetadata = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QStringView ns = xml.namespaceUri();
        if (xml.name() == u"xbel"_s && ns.isEmpty()) {
            if (attributes.value(u"version"_s) != u"1.0"_s)
                problem = u"no XBEL 1.0"_s;
        } else if (xml.name() == u"bookmark"_s && ns.isEmpty()) {
            bookmarks.append({attributes.value(u"href"_s).toString(),
                              attributes.value(u"added"_s).toString(),
                              attributes.value(u"modified"_s).toString(),
                              QString(),
                              {}});
        } else if (xml.name() == u"metadata"_s) {
            inMetadata = attributes.value(u"owner"_s) == u"http://freedesktop.org"_s;
        } else if (inMetadata && xml.name() == u"mime-type"_s && ns == mimeNs) {
            bookmarks.last().mimeType = attributes.value(u"type"_s).toString();
        } else if (inMetadata && xml.name() == u"application"_s && ns == bookmarkNs) {
            bookmarks.last().applications.append({attributes.value(u"name"_s).toString(),
                                                  attributes.value(u"exec"_s).toString(),
                                                  attributes.value(u"count"_s).toInt()});
        } else if (xml.name() != u"info"_s && xml.name() != u"applications"_s &&
                   xml.name() != u"groups"_s && xml.name() != u"group"_s) {
            problem = u"unexpected element "_s + xml.qualifiedName().toString();
        }
    }
    if (xml.hasError())
        problem = xml.errorString();
    return bookmarks;
}

} // namespace

// The desktop's list of recently used files: each document the program opens or saves is
// there with Tamsel's name and command, everything else as it was, and a list the program
// cannot read is never touched.
class TestDesktopRecentFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_pHome;
    QByteArray m_dataHome;
    QByteArray m_home;

    QString Data() const { return m_pHome->filePath(u"data"_s); }
    QString List() const { return Data() + u"/recently-used.xbel"_s; }
    QString Document(const QString& name) const { return m_pHome->filePath(name); }

private slots:
    void initTestCase()
    {
        m_dataHome = qgetenv("XDG_DATA_HOME");
        m_home = qgetenv("HOME");
    }
    void init()
    {
        m_pHome = std::make_unique<QTemporaryDir>();
        QVERIFY(m_pHome->isValid());
        qputenv("HOME", QFile::encodeName(m_pHome->path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Data()));
    }
    void cleanup()
    {
        qputenv("XDG_DATA_HOME", m_dataHome);
        qputenv("HOME", m_home);
        m_pHome.reset();
    }

    // $XDG_DATA_HOME, else ~/.local/share: an empty or relative one does not count.
    void listIsInTheDataFolder_data()
    {
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("folder"); // under the home folder
        QTest::newRow("XDG_DATA_HOME") << u"<home>/data"_s << u"data"_s;
        QTest::newRow("unset") << QString() << u".local/share"_s;
        QTest::newRow("relative") << u"data"_s << u".local/share"_s;
    }
    void listIsInTheDataFolder()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, folder);
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.replace(u"<home>"_s, m_pHome->path())));
        QCOMPARE(DesktopRecentFiles::ListPath(),
                 m_pHome->filePath(folder + u"/recently-used.xbel"_s));
        QVERIFY(DesktopRecentFiles::Add(Document(u"a.ifst"_s)));
        QVERIFY(QFile::exists(m_pHome->filePath(folder + u"/recently-used.xbel"_s)));
        // Replaced whole: nothing but the list is left beside it.
        QCOMPARE(QDir(m_pHome->filePath(folder)).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"recently-used.xbel"_s});
    }

    // A new list, then the same document again: one bookmark, its count of uses raised.
    void documentIsBookmarkedOnce()
    {
        const QString document = Document(u"蕨 fern.ifst"_s);
        QVERIFY(DesktopRecentFiles::Add(document));
        QString problem;
        QList<Bookmark> bookmarks = Bookmarks(List(), problem);
        QCOMPARE(problem, QString());
        QCOMPARE(bookmarks.size(), 1);
        const Bookmark first = bookmarks.first();
        QCOMPARE(QUrl(first.href).toLocalFile(), document);
        QVERIFY(first.href.startsWith(u"file:///"_s));
        QVERIFY2(!first.href.contains(u' ') && !first.href.contains(u"蕨"_s),
                 qPrintable(first.href)); // escaped as a URI
        QVERIFY(QDateTime::fromString(first.added, Qt::ISODateWithMs).isValid());
        QCOMPARE(first.mimeType, u"application/x-tamsel-ifst"_s);
        QCOMPARE(first.applications,
                 (QList<std::tuple<QString, QString, int>>{{u"Tamsel"_s, u"tamsel %u"_s, 1}}));

        QTest::qWait(5); // a later time
        QVERIFY(DesktopRecentFiles::Add(document));
        bookmarks = Bookmarks(List(), problem);
        QCOMPARE(bookmarks.size(), 1);
        QCOMPARE(bookmarks.first().added, first.added);
        QVERIFY(bookmarks.first().modified > first.modified);
        QCOMPARE(bookmarks.first().applications,
                 (QList<std::tuple<QString, QString, int>>{{u"Tamsel"_s, u"tamsel %u"_s, 2}}));
    }

    // Another program's entries stay as they were; on its bookmark of the same document
    // Tamsel joins the applications.
    void othersEntriesStay()
    {
        const QString document = Document(u"doc.ifst"_s);
        QVERIFY(QDir().mkpath(Data()));
        QVERIFY(WriteAll(List(), QByteArray(kOthersList).replace("%DOC%", document.toUtf8())));
        QVERIFY(DesktopRecentFiles::Add(document));
        QVERIFY(DesktopRecentFiles::Add(Document(u"picture.png"_s)));
        QString problem;
        const QList<Bookmark> bookmarks = Bookmarks(List(), problem);
        QCOMPARE(problem, QString());
        QCOMPARE(bookmarks.size(), 3);
        QCOMPARE(bookmarks[0].href, u"file:///home/u/notes.txt"_s);
        QCOMPARE(bookmarks[0].modified, u"2024-01-02T03:04:05.000006Z"_s);
        QCOMPARE(bookmarks[0].mimeType, u"text/plain"_s);
        QCOMPARE(bookmarks[0].applications,
                 (QList<std::tuple<QString, QString, int>>{{u"gedit"_s, u"'gedit %u'"_s, 3}}));
        QCOMPARE(QUrl(bookmarks[1].href).toLocalFile(), document);
        QCOMPARE(bookmarks[1].added, u"2024-01-02T03:04:05.000006Z"_s);
        QCOMPARE(bookmarks[1].mimeType, u"text/plain"_s); // the type the list gave it
        QCOMPARE(bookmarks[1].applications,
                 (QList<std::tuple<QString, QString, int>>{{u"gedit"_s, u"'gedit %u'"_s, 1},
                                                           {u"Tamsel"_s, u"tamsel %u"_s, 1}}));
        QCOMPARE(QUrl(bookmarks[2].href).toLocalFile(), Document(u"picture.png"_s));
        QCOMPARE(bookmarks[2].mimeType, u"image/png"_s);
        // Its groups too.
        QVERIFY(ReadAll(List()).contains("<bookmark:group>gedit</bookmark:group>"));
    }

    // What cannot be read as the list stays exactly as it is.
    void unreadableListIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("content"); // "/": a folder in its place
        QTest::newRow("not XML") << QByteArray("<xbel version=\"1.0\"><bookmark");
        QTest::newRow("another document") << QByteArray("<?xml version=\"1.0\"?>\n<html/>\n");
        QTest::newRow("binary") << QByteArray("\x00\x01\x02xbel", 7);
        QTest::newRow("a folder") << QByteArray("/");
    }
    void unreadableListIsLeftAlone()
    {
        QFETCH(QByteArray, content);
        QVERIFY(QDir().mkpath(Data()));
        if (content == "/")
            QVERIFY(QDir().mkdir(List()));
        else
            QVERIFY(WriteAll(List(), content));
        QVERIFY(!DesktopRecentFiles::Add(Document(u"a.ifst"_s)));
        if (content == "/")
            QVERIFY(QFileInfo(List()).isDir());
        else
            QCOMPARE(ReadAll(List()), content);
        QCOMPARE(QDir(Data()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{u"recently-used.xbel"_s});
    }

    // An empty file holds nothing to keep: it becomes the list.
    void emptyFileBecomesTheList()
    {
        QVERIFY(QDir().mkpath(Data()));
        QVERIFY(WriteAll(List(), QByteArray()));
        QVERIFY(DesktopRecentFiles::Add(Document(u"a.ifst"_s)));
        QString problem;
        QCOMPARE(Bookmarks(List(), problem).size(), 1);
        QCOMPARE(problem, QString());
    }

    // The program's own list of recent files hands each document on.
    void recentFileListReachesTheDesktop()
    {
        CRecentFileList recent(4);
        recent.Add(Document(u"a.ifst"_s));
        recent.Add(Document(u"b.ifst"_s));
        QString problem;
        const QList<Bookmark> bookmarks = Bookmarks(List(), problem);
        QCOMPARE(bookmarks.size(), 2);
        QCOMPARE(QUrl(bookmarks[1].href).toLocalFile(), Document(u"b.ifst"_s));
    }
};

TAMSEL_TEST_GUILESS_MAIN(TestDesktopRecentFiles)
#include "test_desktop_recent_files.moc"
