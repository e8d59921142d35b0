#pragma once

#include "CCopyPage.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The ".ifst" document file: UTF-8 text, one page per line in page-list order (head first),
// the coefficients a, b, c, d, e, f separated by commas, each with 17 significant digits so that
// every value reads back exactly. Reading is all or nothing: a file that is not such text gives
// an error and no pages.
class CDocumentFile
{
public:
    // a, b, c, d, e, f of one page.
    using Coefficients = CCopyPage::Coefficients;

    // The filter of the open and save dialogs.
    static QString DialogFilter();

    static QByteArray Format(const CCopyPage* head);
    static QByteArray Format(const QList<Coefficients>& pages);
    // Parses the text of a document file; on failure returns false and a message in `error`.
    static bool Parse(const QByteArray& text, QList<Coefficients>& pages, QString& error);

    // Writes the file through a temporary file renamed over the target only when complete;
    // `error` is then the reason alone.
    static bool Write(const QString& path, const CCopyPage* head, QString& error);
    static bool Read(const QString& path, QList<Coefficients>& pages, QString& error);
};
