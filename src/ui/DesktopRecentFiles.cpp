#include "DesktopRecentFiles.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

const QString kBookmarkNamespace = u"http://www.freedesktop.org/standards/desktop-bookmarks"_s;
const QString kMimeNamespace = u"http://www.freedesktop.org/standards/shared-mime-info"_s;
// The owner of the freedesktop.org metadata of a bookmark.
const QString kOwner = u"http://freedesktop.org"_s;
const QString kApplication = u"Tamsel"_s;
// The command that opens a bookmark's file: the program takes a file: URL for its document.
const QString kCommand = u"tamsel %u"_s;
const QString kDocumentType = u"application/x-tamsel-ifst"_s;

// The list is read without namespace processing: the elements keep the prefixes the
// bookmark format gives them ("bookmark:", "mime:"), which every writer of the list uses, and the
// declarations stay attributes of the root, written back as they were.
QDomElement ChildElement(QDomElement& parent, const QString& name)
{
    QDomElement child = parent.firstChildElement(name);
    if (child.isNull())
        child = parent.appendChild(parent.ownerDocument().createElement(name)).toElement();
    return child;
}

QDomElement ChildWith(QDomElement& parent, const QString& name, const QString& attribute,
                      const QString& value)
{
    for (QDomElement child = parent.firstChildElement(name); !child.isNull();
         child = child.nextSiblingElement(name))
        if (child.attribute(attribute) == value)
            return child;
    QDomElement child = parent.ownerDocument().createElement(name);
    child.setAttribute(attribute, value);
    return parent.appendChild(child).toElement();
}

// The bookmark of `url` among the root's, or a new one added at the end.
QDomElement BookmarkOf(QDomElement& root, const QUrl& url, const QString& now)
{
    for (QDomElement bookmark = root.firstChildElement(u"bookmark"_s); !bookmark.isNull();
         bookmark = bookmark.nextSiblingElement(u"bookmark"_s))
        if (QUrl(bookmark.attribute(u"href"_s)) == url)
            return bookmark;
    QDomElement bookmark = root.ownerDocument().createElement(u"bookmark"_s);
    bookmark.setAttribute(u"href"_s, url.toString(QUrl::FullyEncoded));
    bookmark.setAttribute(u"added"_s, now);
    return root.appendChild(bookmark).toElement();
}

// The list as it stands: an empty one where there is no file (or an empty one); false when the
// file is there but is no such list, or cannot be read.
bool ReadList(const QString& path, QDomDocument& list)
{
    QFile file(path);
    if (!file.exists() || (QFileInfo(file).isFile() && file.size() == 0)) {
        list.setContent(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\"/>"_s);
        return true;
    }
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return list.setContent(&file, false) && list.documentElement().tagName() == u"xbel"_s;
}

} // namespace

namespace DesktopRecentFiles {

QString ListPath()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as freedesktop.org's base folders rule it.
    if (data.isEmpty() || QDir::isRelativePath(data))
        data = QDir::homePath() + u"/.local/share"_s;
    return data + u"/recently-used.xbel"_s;
}

QString MimeTypeOf(const QString& path)
{
    if (QFileInfo(path).suffix().compare(u"ifst"_s, Qt::CaseInsensitive) == 0)
        return kDocumentType;
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

bool Add(const QString& path)
{
    const QString listPath = ListPath();
    QDomDocument list;
    if (!ReadList(listPath, list))
        return false;
    QDomElement root = list.documentElement();
    for (const auto& [prefix, uri] : {std::pair(u"xmlns:bookmark"_s, kBookmarkNamespace),
                                      std::pair(u"xmlns:mime"_s, kMimeNamespace)})
        if (!root.hasAttribute(prefix))
            root.setAttribute(prefix, uri);

    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QDomElement bookmark = BookmarkOf(root, QUrl::fromLocalFile(absolute), now);
    bookmark.setAttribute(u"modified"_s, now);
    bookmark.setAttribute(u"visited"_s, now);
    QDomElement info = ChildElement(bookmark, u"info"_s);
    QDomElement metadata = ChildWith(info, u"metadata"_s, u"owner"_s, kOwner);
    QDomElement mimeType = ChildElement(metadata, u"mime:mime-type"_s);
    if (!mimeType.hasAttribute(u"type"_s))
        mimeType.setAttribute(u"type"_s, MimeTypeOf(absolute));
    QDomElement applications = ChildElement(metadata, u"bookmark:applications"_s);
    QDomElement application =
        ChildWith(applications, u"bookmark:application"_s, u"name"_s, kApplication);
    application.setAttribute(u"exec"_s, kCommand);
    application.setAttribute(u"modified"_s, now);
    application.setAttribute(u"count"_s, application.attribute(u"count"_s).toInt() + 1);

    if (!QDir().mkpath(QFileInfo(listPath).absolutePath()))
        return false;
    QSaveFile file(listPath);
    return file.open(QIODevice::WriteOnly) && file.write(list.toByteArray(2)) >= 0 && file.commit();
}

} // namespace DesktopRecentFiles
