#pragma once

#include "export/CImageExport.h"

#include <QString>

class CTamselDoc;
class QWidget;

// The export commands' wait: the picture is drawn on all cores while the window repaints; an
// export that outlasts half a second shows its progress in a dialog whose 取消 stops it. When
// the system starts no thread for the work, it runs on the calling thread under a busy cursor.
CExportJob::Runner ProgressRunner(QWidget* owner);
// The threads an export from the window draws on: every core the process may run on (a
// `taskset` or a container's CPU set counts).
int ExportThreads();

// CImageExport::Export() with that wait; the same result and reason.
bool ExportWithProgress(const CTamselDoc& doc, bool showEffect, const QString& path, QWidget* owner,
                        QString& error);
