#include "CInfoCommand.h"

#include "CommandLineOptions.h"

#include "base/NumberFormat.h"
#include "model/CAttractorBox.h"
#include "model/CDocumentFile.h"
#include "model/CIfsInfo.h"
#include "model/CTamselDoc.h"
#include "render/CBoxDimension.h"
#include "render/CExportProgress.h"
#include "ui/QtTranslations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using CommandLineOptions::Fail;
using CommandLineOptions::kUsageError;
using CommandLineOptions::WriteOutput;

// Every figure in its shortest exact form, the wider type's beyond the double range too: the
// determinant of a map of 1e300 x is written near 1e+600, not as inf.
QString Exact(long double value)
{
    return NumberFormat::ShortestWide(value);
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

const char16_t* VerdictName(CAttractorBox::Verdict verdict)
{
    switch (verdict) {
    case CAttractorBox::Verdict::Bounded:
        return u"bounded";
    case CAttractorBox::Verdict::NoMaps:
        return u"no-maps";
    case CAttractorBox::Verdict::Unbounded:
        return u"unbounded";
    case CAttractorBox::Verdict::Undecided:
        return u"undecided";
    case CAttractorBox::Verdict::OutOfRange:
        return u"out-of-range";
    }
    return u"";
}

// What the lines before the pages are about: the system of the drawn pages.
struct SystemFigures
{
    int pages = 0;
    const CIfsInfo& info;
    const CAttractorBox& box;
    const CBoxDimension::Result& measured; // no valid fit when nothing was measured

    int BoxPixels(int i) const { return measured.counts[std::size_t(i)].boxPixels; }
    // A mean of logarithms needs at least one finite drawn map.
    bool HasMeanLogRatio() const { return info.DrawnCount() > int(info.NonFinitePages().size()); }
};

QString PageNumbers(const std::vector<int>& numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts << QString::number(number);
    return texts.isEmpty() ? u"none"_s : texts.join(u' ');
}

QString BoxDimensionText(const SystemFigures& figures)
{
    const CBoxDimension::Fit& fit = figures.measured.fit;
    if (!fit.IsValid())
        return u"none"_s;
    return u"%1 boxes=%2-%3px picture=%4px residual=%5 straight=%6 weights=%7"_s
        .arg(Exact(fit.dimension))
        .arg(figures.BoxPixels(fit.first))
        .arg(figures.BoxPixels(fit.last))
        .arg(CBoxDimension::kMaskSide)
        .arg(Exact(fit.residual), fit.straight ? u"yes"_s : u"no"_s,
             QString::fromLatin1(CBoxDimension::kWeights));
}

// The system's "key: value" lines.
QString SystemText(const SystemFigures& figures)
{
    const CIfsInfo& info = figures.info;
    const CAttractorBox& box = figures.box;
    const auto dimension = info.SimilarityDimension();
    QStringList lines{
        u"pages: %1"_s.arg(figures.pages), u"drawn_pages: %1"_s.arg(info.DrawnCount()),
        u"non_finite_pages: %1"_s.arg(PageNumbers(info.NonFinitePages())),
        u"contraction: %1"_s.arg(QString::fromUtf16(ContractionName(info.GetContraction())))};
    if (figures.HasMeanLogRatio())
        lines << u"mean_log_ratio: %1"_s.arg(Exact(info.MeanLogRatio()));
    lines << u"similarity_dimension: %1"_s.arg(dimension ? Exact(*dimension) : u"none"_s)
          << u"attractor: %1"_s.arg(QString::fromUtf16(VerdictName(box.GetVerdict())))
          << u"box_dimension: %1"_s.arg(BoxDimensionText(figures));
    if (box.IsBounded()) {
        const CAttractorBox::Bounds& inner = box.Inner();
        lines << u"bounding_box: %1 %2 %3 %4"_s.arg(Exact(inner.xMin), Exact(inner.yMin),
                                                    Exact(inner.xMax), Exact(inner.yMax))
              << u"bounding_box_error: %1"_s.arg(Exact(box.Error()))
              << u"contracting_steps: %1"_s.arg(box.ContractingSteps());
    } else {
        lines << u"bounding_box: none"_s;
    }
    return lines.join(u'\n') + u'\n';
}

QString PageText(const CIfsInfo::Map& map)
{
    QString line =
        u"page: %1 determinant=%2 ratio=%3 contracts=%4 similarity=%5"_s.arg(map.nId).arg(
            Exact(map.determinant), Exact(map.ratio), map.Contracts() ? u"yes"_s : u"no"_s,
            !map.similarity  ? u"no"_s
            : map.reflection ? u"reflection"_s
                             : u"rotation"_s);
    if (map.similarity)
        line += u" rotation_degrees=%1"_s.arg(Exact(map.rotation));
    const QString fixedPoint =
        map.fixedPoint ? Exact((*map.fixedPoint)[0]) + u',' + Exact((*map.fixedPoint)[1])
                       : u"none"_s;
    line += u" fixed_point=%1 drawn=%2\n"_s.arg(fixedPoint, map.drawn ? u"yes"_s : u"no"_s);
    return line;
}

// The JSON is written a piece at a time, so that no page waits in memory for the others: a key
// and its value as JSON text.
using Member = std::pair<const char16_t*, QString>;

// null where JSON has no number (nan, inf), as QJsonValue writes them; a figure beyond the
// double range as the number it is, which QJsonValue would make inf and so null.
QString JsonNumber(long double value)
{
    return std::isfinite(value) ? Exact(value) : u"null"_s;
}

QString JsonBool(bool value)
{
    return value ? u"true"_s : u"false"_s;
}

// Only our own ASCII names are written as strings: nothing to escape.
QString JsonName(const char16_t* name)
{
    return u'"' + QString::fromUtf16(name) + u'"';
}

QString JsonArray(const QStringList& values)
{
    return u'[' + values.join(u',') + u']';
}

QString JsonObject(const QList<Member>& members)
{
    QStringList texts;
    for (const auto& [key, value] : members)
        texts << JsonName(key) + u':' + value;
    return u'{' + texts.join(u',') + u'}';
}

QString BoxDimensionJson(const SystemFigures& figures)
{
    const CBoxDimension::Fit& fit = figures.measured.fit;
    if (!fit.IsValid())
        return u"null"_s;
    return JsonObject({{u"dimension", JsonNumber(fit.dimension)},
                       {u"smallest_box_pixels", QString::number(figures.BoxPixels(fit.first))},
                       {u"largest_box_pixels", QString::number(figures.BoxPixels(fit.last))},
                       {u"picture_pixels", QString::number(CBoxDimension::kMaskSide)},
                       {u"residual", JsonNumber(fit.residual)},
                       {u"straight", JsonBool(fit.straight)},
                       {u"weights", u'"' + QString::fromLatin1(CBoxDimension::kWeights) + u'"'}});
}

QString BoundingBoxJson(const CAttractorBox& box)
{
    if (!box.IsBounded())
        return u"null"_s;
    const CAttractorBox::Bounds& inner = box.Inner();
    return JsonObject({{u"x_min", JsonNumber(inner.xMin)},
                       {u"y_min", JsonNumber(inner.yMin)},
                       {u"x_max", JsonNumber(inner.xMax)},
                       {u"y_max", JsonNumber(inner.yMax)},
                       {u"error", JsonNumber(box.Error())}});
}

// The opening of the object up to the first page of "page_list".
QString SystemJson(const SystemFigures& figures)
{
    const CIfsInfo& info = figures.info;
    const CAttractorBox& box = figures.box;
    const auto dimension = info.SimilarityDimension();
    QStringList nonFinite;
    for (int number : info.NonFinitePages())
        nonFinite << QString::number(number);
    const QList<Member> members{
        {u"pages", QString::number(figures.pages)},
        {u"drawn_pages", QString::number(info.DrawnCount())},
        {u"non_finite_pages", JsonArray(nonFinite)},
        {u"contraction", JsonName(ContractionName(info.GetContraction()))},
        {u"mean_log_ratio",
         figures.HasMeanLogRatio() ? JsonNumber(info.MeanLogRatio()) : u"null"_s},
        {u"similarity_dimension", dimension ? JsonNumber(*dimension) : u"null"_s},
        {u"attractor", JsonName(VerdictName(box.GetVerdict()))},
        {u"contracting_steps",
         box.IsBounded() ? QString::number(box.ContractingSteps()) : u"null"_s},
        {u"box_dimension", BoxDimensionJson(figures)},
        {u"bounding_box", BoundingBoxJson(box)}};
    QString text = u"{\n"_s;
    for (const auto& [key, value] : members)
        text += u"    "_s + JsonName(key) + u": "_s + value + u",\n"_s;
    return text + u"    \"page_list\": ["_s;
}

QString PageJson(const CIfsInfo::Map& map)
{
    QStringList coefficients;
    for (double value : map.k)
        coefficients << JsonNumber(value);
    QList<Member> members{{u"page", QString::number(map.nId)},
                          {u"coefficients", JsonArray(coefficients)},
                          {u"determinant", JsonNumber(map.determinant)},
                          {u"ratio", JsonNumber(map.ratio)},
                          {u"contracts", JsonBool(map.Contracts())},
                          {u"similarity", JsonBool(map.similarity)},
                          {u"drawn", JsonBool(map.drawn)}};
    if (map.similarity)
        members << Member{u"reflection", JsonBool(map.reflection)}
                << Member{u"rotation_degrees", JsonNumber(map.rotation)};
    members << Member{u"fixed_point", map.fixedPoint ? JsonArray({JsonNumber((*map.fixedPoint)[0]),
                                                                  JsonNumber((*map.fixedPoint)[1])})
                                                     : u"null"_s};
    return JsonObject(members);
}

// The system first, then each page as it is analysed: memory does not grow with the pages
// beyond the document's own. A failed write ends it; EndOutput() reports it.
void WriteFigures(const SystemFigures& figures, const CCopyPage* head, bool json)
{
    if (!WriteOutput(json ? SystemJson(figures) : SystemText(figures)))
        return;
    const bool byProbability = figures.info.GetChoice() == CIfsInfo::Choice::ByProbability;
    int index = 0, chosen = 0;
    for (const CCopyPage* page = head; page; page = page->m_pNext, ++index) {
        CIfsInfo::Map map = CIfsInfo::AnalyseMap(*page);
        const bool isChosen =
            CIfsInfo::IsChosen(page->GetProbability()) && chosen < CIfsInfo::kMaxChosenMaps;
        chosen += isChosen;
        map.drawn = figures.info.DrawnCount() > 0 &&
                    (byProbability ? isChosen : index < figures.info.DrawnCount());
        if (!WriteOutput(json ? (index ? u",\n        "_s : u"\n        "_s) + PageJson(map)
                              : PageText(map)))
            return;
    }
    if (json)
        WriteOutput(index ? u"\n    ]\n}\n"_s : u"]\n}\n"_s);
}

// The pages of `path` as the window would show them: a document file opened, anything else
// imported as an IFS text file, a picture of the program or the `entry` of an IFS library.
bool LoadPages(CTamselDoc& doc, const QString& path, const QString& entry, QString& error)
{
    if (QFileInfo(path).suffix().compare(u"ifst"_s, Qt::CaseInsensitive) != 0)
        return doc.ImportIfs(path, error, entry);
    // Read here for its error text; the document shows its errors in a message box.
    QList<CDocumentFile::Coefficients> pages;
    if (!CDocumentFile::Read(path, pages, error))
        return false;
    return doc.OnOpenDocument(path);
}

int CountPages(const CCopyPage* head)
{
    int count = 0;
    for (const CCopyPage* page = head; page; page = page->m_pNext)
        ++count;
    return count;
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
    // The program's texts in the language of the run; Qt's own are never shown here.
    QtTranslations::InstallProgramTexts(QtTranslations::ForThisRun());
    QCommandLineParser parser;
    const QCommandLineOption info(u"info"_s);
    const QCommandLineOption json(u"json"_s);
    const QCommandLineOption threads(u"threads"_s, QString(), u"N"_s);
    const QCommandLineOption entry(u"entry"_s, QString(), u"NAME"_s);
    parser.addOptions({info, json, threads, entry});
    if (int status = 0; !CommandLineOptions::Parse(parser, argc, argv, status))
        return status;
    QString error;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1)
        return Fail(
            QCoreApplication::translate(
                "CInfoCommand", "--info 需要一个 IFS文件 或 文档 参数（tamsel --help 显示用法）。"),
            kUsageError);
    int threadCount = 1;
    if (!CommandLineOptions::ThreadCount(parser, threads, threadCount))
        return kUsageError;

    // The figures take no settings: an unreadable conf.ini is no concern of theirs.
    CTamselDoc doc(CTamselDoc::SettingsSource::Defaults);
    if (!LoadPages(doc, files[0], parser.value(entry), error))
        return Fail(error);
    const CIfsInfo figures(doc.GetPageHead(), CIfsInfo::Extent::DrawnPages,
                           doc.UsesProbabilities() ? CIfsInfo::Choice::ByProbability
                                                   : CIfsInfo::Choice::EqualChances);
    const std::vector<CCopyPage::Coefficients> maps = figures.FiniteDrawnMaps();
    const CAttractorBox box(maps);
    CBoxDimension::Result measured;
    if (box.IsBounded()) {
        CExportProgress progress;
        CBoxDimension::Measure(maps, box.Outer(), threadCount, progress, measured);
    }
    WriteFigures({CountPages(doc.GetPageHead()), figures, box, measured}, doc.GetPageHead(),
                 parser.isSet(json));
    return CommandLineOptions::EndOutput();
}
