#pragma once

#include <QString>

// The desktop's list of recently used files, which file managers and file dialogs show:
// recently-used.xbel in the user's data folder ($XDG_DATA_HOME, else ~/.local/share), an XBEL
// file of bookmarks in freedesktop.org's desktop bookmark format.
namespace DesktopRecentFiles {

// The list's file.
QString ListPath();

// The file type the list gives `path`: a Tamsel document's own for ".ifst", else the one the
// shared MIME database finds from the name.
QString MimeTypeOf(const QString& path);

// Puts `path` (made absolute) in the list as used now by Tamsel: a new bookmark with its file
// URL, its type and Tamsel's name and command, or the bookmark already there brought up to
// date, Tamsel's count of uses raised by one. Every other entry stays as it was. The file is
// replaced as a whole once the new one is written, so that a failure or a concurrent reader
// never sees half of it; a file that is there but cannot be read as such a list is left alone.
// False when the list is not written.
bool Add(const QString& path);

} // namespace DesktopRecentFiles
