#pragma once

#include <QString>
#include <QStringList>

class CDocumentHost;
class QObject;

// The file choice of the commands that write or read a file of one type: the save-style file
// dialog of the document host, then the type's extension appended unless the name ends in it.
namespace FileChoice {

// `path` itself when its last characters are exactly `extension` (case-sensitive), else
// `path` + `extension`: "x.TXT" becomes "x.TXT.txt".
QString WithExtension(const QString& path, const QString& extension);

// A filter of several kinds ("文件类型(*.txt)|*.txt|IFS 库(*.ifs)|*.ifs||") with one entry in
// front that shows every kind at once, the kinds themselves following as further choices; a
// filter of one kind as it is.
QString WithAllKinds(const QString& filter);

// Shows `host`'s save dialog with `filter` ("文件类型(*.txt)|*.txt||"), which replaces an
// existing file without asking; empty when cancelled. A filter of several kinds starts on all
// of them (WithAllKinds). A name that ends in one of `keptExtensions` (".ifs", in any case) is
// taken as it is; `folders` are offered beside the usual places.
QString Choose(CDocumentHost& host, QObject* owner, const QString& filter, const QString& extension,
               const QStringList& keptExtensions = {}, const QStringList& folders = {});

} // namespace FileChoice
