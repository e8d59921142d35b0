#pragma once

#include "CCopyPage.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The ".ifst" document file: UTF-8 text, one page per line in page-list order (head first),
// the coefficients a, b, c, d, e, f separated by commas, each with 17 significant digits so that
// every value reads back exactly. Reading is all or nothing: a file that is not such text gives
// an error and no pages.
//
// The pages' probabilities and the document's switch "按概率选择映射" are kept only where they
// are needed, so that every other document is written as before there were any: when the
// switch is on or some page holds another probability than the default, every line has a
// seventh number, the page's probability. The switch is on exactly when the lines have seven
// numbers, unless a first line "probabilities=off" or "probabilities=on" says otherwise; the
// writer puts that line only where the rule would be wrong (the switch off with probabilities,
// or on without any page). Lines have six numbers all, or seven all.
class CDocumentFile
{
public:
    // a, b, c, d, e, f of one page.
    using Coefficients = CCopyPage::Coefficients;

    // What a document file holds.
    struct Content
    {
        QList<Coefficients> pages;
        QList<double> probabilities; // one for each page
        bool usesProbabilities = false;
    };

    // The filter of the open and save dialogs.
    static QString DialogFilter();

    static QByteArray Format(const CCopyPage* head, bool usesProbabilities);
    static QByteArray Format(const Content& content);
    // The pages alone: six numbers a line.
    static QByteArray Format(const QList<Coefficients>& pages);
    // Parses the text of a document file; on failure returns false and a message in `error`.
    static bool Parse(const QByteArray& text, Content& content, QString& error);
    // The same, keeping only the coefficients.
    static bool Parse(const QByteArray& text, QList<Coefficients>& pages, QString& error);

    // Writes the file through a temporary file renamed over the target only when complete;
    // `error` is then the reason alone.
    static bool Write(const QString& path, const CCopyPage* head, bool usesProbabilities,
                      QString& error);
    static bool Read(const QString& path, Content& content, QString& error);
    static bool Read(const QString& path, QList<Coefficients>& pages, QString& error);
};
