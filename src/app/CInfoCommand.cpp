#include "CInfoCommand.h"

#include "CommandLineOptions.h"

#include "render/CBoxDimension.h"
#include "render/CExportProgress.h"
#include "model/CDocumentFile.h"
#include "model/CIfsInfo.h"
#include "model/CTamselDoc.h"
#include "base/NumberFormat.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

using CommandLineOptions::Fail;
using CommandLineOptions::kUsageError;

QString Exact(double value)
{
    return NumberFormat::Shortest(value);
}

const char16_t* ContractionName(CIfsInfo::Contraction contraction)
{
    switch (contraction) {
    case CIfsInfo::Contraction::NoPicture:
        return u"no-picture";
    case CIfsInfo::Contraction::Contracting:
        return u"contracting";
    case CIfsInfo::Contraction::OnAverage:
        return u"on-average";
    case CIfsInfo::Contraction::NotContracting:
        return u"not-contracting";
    }
    return u"";
}

QJsonObject PageObject(const CIfsInfo::Map& map)
{
    QJsonObject page{
        {u"page"_s, map.nId},
        {u"coefficients"_s, QJsonArray{map.k[0], map.k[1], map.k[2], map.k[3], map.k[4], map.k[5]}},
        {u"determinant"_s, map.determinant},
        {u"ratio"_s, map.ratio},
        {u"contracts"_s, map.Contracts()},
        {u"similarity"_s, map.similarity},
        {u"drawn"_s, map.drawn}};
    if (map.similarity) {
        page.insert(u"reflection"_s, map.reflection);
        page.insert(u"rotation_degrees"_s, map.rotation);
    }
    page.insert(u"fixed_point"_s,
                map.fixedPoint ? QJsonValue(QJsonArray{(*map.fixedPoint)[0], (*map.fixedPoint)[1]})
                               : QJsonValue());
    return page;
}

QString PageLine(const CIfsInfo::Map& map)
{
    QString line =
        u"page: %1 determinant=%2 ratio=%3 contracts=%4 similarity=%5"_s.arg(map.nId).arg(
            Exact(map.determinant), Exact(map.ratio), map.Contracts() ? u"yes"_s : u"no"_s,
            !map.similarity  ? u"no"_s
            : map.reflection ? u"reflection"_s
                             : u"rotation"_s);
    if (map.similarity)
        line += u" rotation_degrees=%1"_s.arg(Exact(map.rotation));
    line += u" fixed_point=%1 drawn=%2"_s.arg(map.fixedPoint ? Exact((*map.fixedPoint)[0]) + u',' +
                                                                   Exact((*map.fixedPoint)[1])
                                                             : u"none"_s,
                                              map.drawn ? u"yes"_s : u"no"_s);
    return line;
}

// The pages of `path` as the window would show them: a document file opened, anything else
// imported as an IFS text file.
bool LoadPages(CTamselDoc& doc, const QString& path, QString& error)
{
    if (QFileInfo(path).suffix().compare(u"ifst"_s, Qt::CaseInsensitive) != 0)
        return doc.ImportIfs(path, error);
    // Read here for its error text; the document shows its errors in a message box.
    QList<CDocumentFile::Coefficients> pages;
    if (!CDocumentFile::Read(path, pages, error))
        return false;
    return doc.OnOpenDocument(path);
}

} // namespace

bool CInfoCommand::Handles(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--info"))
            return true;
    return false;
}

int CInfoCommand::Run(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption info(u"info"_s);
    const QCommandLineOption json(u"json"_s);
    const QCommandLineOption threads(u"threads"_s, QString(), u"N"_s);
    parser.addOptions({info, json, threads});
    if (int status = 0; !CommandLineOptions::Parse(parser, argc, argv, status))
        return status;
    QString error;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return Fail(u"--info 需要一个 IFS文件 或 文档 参数（tamsel --help 显示用法）。"_s,
                    kUsageError);
    int threadCount = 1;
    if (!CommandLineOptions::ThreadCount(parser, threads, threadCount))
        return kUsageError;

    CTamselDoc doc;
    if (!LoadPages(doc, files[0], error))
        return Fail(error);
    const CIfsInfo figures(doc.GetPageHead());
    const auto dimension = figures.SimilarityDimension();
    const auto bounds = figures.BoundingBox();
    CBoxDimension::Result measured;
    if (bounds) {
        CExportProgress progress;
        CBoxDimension::Measure(figures.DrawnMaps(), *bounds, threadCount, progress, measured);
    }
    const CBoxDimension::Fit& fit = measured.fit;
    const auto boxPixels = [&](int i) { return measured.counts[std::size_t(i)].boxPixels; };

    if (parser.isSet(json)) {
        QJsonObject object{
            {u"pages"_s, int(figures.Maps().size())},
            {u"drawn_pages"_s, figures.DrawnCount()},
            {u"contraction"_s, QString::fromUtf16(ContractionName(figures.GetContraction()))},
            {u"mean_log_ratio"_s,
             figures.DrawnCount() ? QJsonValue(figures.MeanLogRatio()) : QJsonValue()},
            {u"similarity_dimension"_s, dimension ? QJsonValue(*dimension) : QJsonValue()},
        };
        object.insert(u"box_dimension"_s,
                      fit.IsValid()
                          ? QJsonValue(QJsonObject{{u"dimension"_s, fit.dimension},
                                                   {u"smallest_box_pixels"_s, boxPixels(fit.first)},
                                                   {u"largest_box_pixels"_s, boxPixels(fit.last)},
                                                   {u"picture_pixels"_s, CBoxDimension::kMaskSide},
                                                   {u"residual"_s, fit.residual},
                                                   {u"straight"_s, fit.straight}})
                          : QJsonValue());
        object.insert(u"bounding_box"_s, bounds
                                             ? QJsonValue(QJsonObject{{u"x_min"_s, bounds->xMin},
                                                                      {u"y_min"_s, bounds->yMin},
                                                                      {u"x_max"_s, bounds->xMax},
                                                                      {u"y_max"_s, bounds->yMax}})
                                             : QJsonValue());
        QJsonArray pages;
        for (const CIfsInfo::Map& map : figures.Maps())
            pages.append(PageObject(map));
        object.insert(u"page_list"_s, pages);
        std::fputs(QJsonDocument(object).toJson(QJsonDocument::Indented).constData(), stdout);
        return 0;
    }

    QStringList lines;
    lines << u"pages: %1"_s.arg(figures.Maps().size())
          << u"drawn_pages: %1"_s.arg(figures.DrawnCount())
          << u"contraction: %1"_s.arg(
                 QString::fromUtf16(ContractionName(figures.GetContraction())));
    if (figures.DrawnCount())
        lines << u"mean_log_ratio: %1"_s.arg(Exact(figures.MeanLogRatio()));
    lines << u"similarity_dimension: %1"_s.arg(dimension ? Exact(*dimension) : u"none"_s);
    lines << u"box_dimension: %1"_s.arg(
        fit.IsValid()
            ? u"%1 boxes=%2-%3px picture=%4px residual=%5 straight=%6"_s.arg(Exact(fit.dimension))
                  .arg(boxPixels(fit.first))
                  .arg(boxPixels(fit.last))
                  .arg(CBoxDimension::kMaskSide)
                  .arg(Exact(fit.residual), fit.straight ? u"yes"_s : u"no"_s)
            : u"none"_s);
    lines << u"bounding_box: %1"_s.arg(
        bounds ? u"%1 %2 %3 %4"_s.arg(Exact(bounds->xMin), Exact(bounds->yMin), Exact(bounds->xMax),
                                      Exact(bounds->yMax))
               : u"none"_s);
    for (const CIfsInfo::Map& map : figures.Maps())
        lines << PageLine(map);
    std::fputs((lines.join(u'\n') + u'\n').toUtf8().constData(), stdout);
    return 0;
}
