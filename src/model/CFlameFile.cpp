#include "CFlameFile.h"

#include "CAttractorBox.h"
#include "CIfsInfo.h"
#include "CTamselDoc.h"
#include "base/CAtomicFile.h"
#include "base/FileReading.h"
#include "base/NumberFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringTokenizer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The numbers of an attribute, apart by blanks; false for anything that is not a finite number.
bool ReadNumbers(QStringView text, QList<double>& numbers)
{
    numbers.clear();
    for (QStringView field : QStringTokenizer(text, u' ', Qt::SkipEmptyParts)) {
        field = field.trimmed();
        if (field.isEmpty())
            continue;
        if (field.startsWith(u'+'))
            field = field.sliced(1);
        const QByteArray latin = field.toLatin1();
        double value = 0;
        const char* end = latin.constData() + latin.size();
        const std::from_chars_result result = std::from_chars(latin.constData(), end, value);
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
            return false;
        numbers.append(value);
        if (numbers.size() > 64)
            return false;
    }
    return true;
}

QString Normalised(QStringView text)
{
    QString copy = text.toString();
    for (QChar& c : copy)
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    return copy;
}

// The attributes of an xform that change nothing of the set of points it draws, or only its
// colours and the animation of the flame.
bool IsHarmless(QStringView name)
{
    static const QSet<QString> harmless{
        u"coefs"_s,       u"weight"_s,           u"color"_s,           u"symmetry"_s,
        u"color_speed"_s, u"animate"_s,          u"opacity"_s,         u"name"_s,
        u"var_color"_s,   u"motion_frequency"_s, u"motion_function"_s, u"linear"_s,
    };
    return harmless.contains(name.toString());
}

// The camera attributes of a flame seen in three dimensions.
bool Is3D(QStringView name)
{
    return name.startsWith(u"cam_"_s);
}

struct Reading
{
    QXmlStreamReader xml;
    qsizetype elements = 0;
    int depth = 0;
};

void SetProblem(CFlameFile::Flame& flame, const QString& problem)
{
    if (flame.problem.isEmpty())
        flame.problem = problem;
}

// One <xform>: its map in Tamsel's plane, its weight and colour, or the problem it brings.
void ReadXform(const QXmlStreamAttributes& attributes, CFlameFile::Flame& flame, QStringView label)
{
    const int number = int(flame.xforms.size()) + 1;
    CFlameFile::Xform xform;
    QList<double> numbers;
    bool linear = false;
    double factor = 1;
    bool coefs = false;
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QStringView name = attribute.name();
        const QString value = Normalised(attribute.value());
        if (name == u"coefs"_s) {
            if (!ReadNumbers(value, numbers) || numbers.size() != 6) {
                SetProblem(flame,
                           QCoreApplication::translate(
                               "CFlameFile", "火焰“%1”的第 %2 个变换的 coefs 不是六个有限的数。")
                               .arg(label, QString::number(number)));
                return;
            }
            // From flam3's plane (y down) into Tamsel's (y up).
            xform.coefficients = {numbers[0], -numbers[2], -numbers[1],
                                  numbers[3], numbers[4],  -numbers[5]};
            coefs = true;
        } else if (name == u"weight"_s) {
            if (!ReadNumbers(value, numbers) || numbers.size() != 1 ||
                !CCopyPage::IsProbability(numbers[0])) {
                SetProblem(flame,
                           QCoreApplication::translate(
                               "CFlameFile", "火焰“%1”的第 %2 个变换的 weight 不是有限的非负数。")
                               .arg(label, QString::number(number)));
                return;
            }
            xform.weight = numbers[0];
        } else if (name == u"color"_s) {
            if (ReadNumbers(value, numbers) && !numbers.isEmpty())
                xform.colour = std::clamp(numbers[0], 0.0, 1.0);
        } else if (name == u"linear"_s) {
            if (!ReadNumbers(value, numbers) || numbers.size() != 1) {
                SetProblem(flame,
                           QCoreApplication::translate(
                               "CFlameFile", "火焰“%1”的第 %2 个变换的 linear 不是一个有限的数。")
                               .arg(label, QString::number(number)));
                return;
            }
            factor = numbers[0];
            linear = true;
        } else if (name == u"post"_s) {
            SetProblem(flame,
                       QCoreApplication::translate(
                           "CFlameFile", "火焰“%1”用了 post 变换（仿射之后的第二个仿射变换），"
                                         "只能读取只用 linear 变换的火焰。")
                           .arg(label));
            return;
        } else if (name == u"chaos"_s) {
            SetProblem(flame, QCoreApplication::translate(
                                  "CFlameFile", "火焰“%1”用了 chaos（随前一个变换而变的权重），"
                                                "只能读取只用 linear 变换的火焰。")
                                  .arg(label));
            return;
        } else if (!IsHarmless(name)) {
            SetProblem(flame,
                       QCoreApplication::translate(
                           "CFlameFile", "火焰“%1”用了 %2 变换，只能读取只用 linear 变换的火焰。")
                           .arg(label, name.toString()));
            return;
        }
    }
    if (!coefs || !linear) {
        SetProblem(flame, QCoreApplication::translate(
                              "CFlameFile", "火焰“%1”的第 %2 个变换没有 coefs 或 linear。")
                              .arg(label, QString::number(number)));
        return;
    }
    if (factor != 1)
        for (double& k : xform.coefficients)
            k *= factor;
    if (!std::all_of(xform.coefficients.cbegin(), xform.coefficients.cend(),
                     [](double k) { return std::isfinite(k); })) {
        SetProblem(flame, QCoreApplication::translate(
                              "CFlameFile", "火焰“%1”的第 %2 个变换的 coefs 不是六个有限的数。")
                              .arg(label, QString::number(number)));
        return;
    }
    if (flame.xforms.size() >= CFlameFile::kMaxXforms) {
        SetProblem(flame, QCoreApplication::translate("CFlameFile", "火焰“%1”的变换超过 %2 个。")
                              .arg(label, QString::number(CFlameFile::kMaxXforms)));
        return;
    }
    flame.xforms.append(xform);
}

// How a message names flame `number` (counted from 1): by its name, or by its number.
QString LabelOf(const CFlameFile::Flame& flame, qsizetype number)
{
    return flame.name.isEmpty() ? QCoreApplication::translate("CFlameFile", "火焰 %1").arg(number)
                                : flame.name;
}

// A <flame> element's own attributes: its name, and a problem for any three-dimensional one
// that is not 0.
void ReadFlameAttributes(const QXmlStreamAttributes& attributes, CFlameFile::Flame& flame,
                         qsizetype number)
{
    flame.name = attributes.value(u"name"_s).toString();
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (!Is3D(attribute.name()))
            continue;
        QList<double> numbers;
        if (ReadNumbers(Normalised(attribute.value()), numbers) &&
            std::all_of(numbers.cbegin(), numbers.cend(), [](double v) { return v == 0; }))
            continue;
        SetProblem(flame, QCoreApplication::translate(
                              "CFlameFile", "火焰“%1”用了三维属性 %2，只能读取平面的火焰。")
                              .arg(LabelOf(flame, number), attribute.name().toString()));
    }
}

// An element directly inside a <flame>: an xform becomes a map; what only other renderers
// draw is the flame's problem; anything else (palette, colours) is not needed.
void ReadFlameChild(QStringView name, const QXmlStreamAttributes& attributes,
                    CFlameFile::Flame& flame, qsizetype number)
{
    const QString label = LabelOf(flame, number);
    if (name == u"xform"_s)
        ReadXform(attributes, flame, label);
    else if (name == u"finalxform"_s)
        SetProblem(flame,
                   QCoreApplication::translate("CFlameFile", "火焰“%1”有 finalxform（最后的变换），"
                                                             "只能读取只用 linear 变换的火焰。")
                       .arg(label));
    else if (name == u"symmetry"_s)
        SetProblem(flame, QCoreApplication::translate("CFlameFile",
                                                      "火焰“%1”有 symmetry 元素（加上的对称变换），"
                                                      "只能读取只用 linear 变换的火焰。")
                              .arg(label));
}

} // namespace

QString CFlameFile::Filter()
{
    return QCoreApplication::translate("CFlameFile", "火焰文件(*.flame *.flam3)|*.flame;*.flam3||");
}

bool CFlameFile::IsFlameFile(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(u"flame"_s, Qt::CaseInsensitive) == 0 ||
           suffix.compare(u"flam3"_s, Qt::CaseInsensitive) == 0;
}

bool CFlameFile::Parse(QByteArrayView text, QString& error)
{
    m_flames.clear();
    error.clear();
    Reading reading;
    QXmlStreamReader& xml = reading.xml;
    xml.addData(text.toByteArray());
    // The flame being read, its depth, and the depth of an element whose content is skipped.
    Flame* flame = nullptr;
    int flameDepth = 0;
    const auto fail = [&](const QString& reason) {
        m_flames.clear();
        error = reason;
        return false;
    };
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QCoreApplication::translate("CFlameFile",
                                                    "文件含有文档类型定义（DOCTYPE），不予读取。"));
        case QXmlStreamReader::EntityReference:
            return fail(QCoreApplication::translate("CFlameFile", "文件含有实体引用，不予读取。"));
        case QXmlStreamReader::StartElement: {
            if (++reading.depth > kMaxDepth)
                return fail(QCoreApplication::translate("CFlameFile", "元素嵌套超过 %1 层。")
                                .arg(kMaxDepth));
            if (++reading.elements > kMaxElements)
                return fail(QCoreApplication::translate("CFlameFile", "元素超过 %1 个。")
                                .arg(kMaxElements));
            const QStringView name = xml.name();
            const QXmlStreamAttributes attributes = xml.attributes();
            if (!flame) {
                if (name != u"flame"_s)
                    break;
                if (m_flames.size() >= kMaxFlames)
                    return fail(QCoreApplication::translate("CFlameFile", "火焰超过 %1 个。")
                                    .arg(kMaxFlames));
                flame = &m_flames.emplace_back();
                flameDepth = reading.depth;
                ReadFlameAttributes(attributes, *flame, m_flames.size());
                break;
            }
            if (reading.depth == flameDepth + 1)
                ReadFlameChild(name, attributes, *flame, m_flames.size());
            break;
        }
        case QXmlStreamReader::EndElement:
            if (flame && reading.depth == flameDepth)
                flame = nullptr;
            --reading.depth;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        return fail(QCoreApplication::translate("CFlameFile", "XML 有误：%1（第 %2 行）。")
                        .arg(xml.errorString(), QString::number(xml.lineNumber())));
    if (m_flames.isEmpty())
        return fail(QCoreApplication::translate("CFlameFile", "其中没有 <flame> 元素。"));
    for (qsizetype i = 0; i < m_flames.size(); ++i) {
        Flame& read = m_flames[i];
        if (read.xforms.isEmpty())
            SetProblem(read, QCoreApplication::translate("CFlameFile", "火焰“%1”没有变换。")
                                 .arg(LabelOf(read, i + 1)));
        if (!read.problem.isEmpty())
            read.xforms.clear();
    }
    return true;
}

bool CFlameFile::Load(const QString& path, QString& error)
{
    QByteArray bytes;
    QString reason;
    const QString file = QDir::toNativeSeparators(path);
    if (FileReading::ReadWhole(path, bytes, reason) != FileReading::Result::Read) {
        error =
            QCoreApplication::translate("CFlameFile", "无法读取火焰文件“%1”：%2").arg(file, reason);
        return false;
    }
    if (!Parse(bytes, reason)) {
        error = QCoreApplication::translate("CFlameFile", "“%1”不是可读的火焰文件：%2")
                    .arg(file, reason);
        return false;
    }
    return true;
}

bool CFlameFile::HasUnequalWeights(const Flame& flame)
{
    return std::any_of(flame.xforms.cbegin(), flame.xforms.cend(), [&](const Xform& xform) {
        return xform.weight != flame.xforms.first().weight;
    });
}

CIfsLibrary CFlameFile::Library() const
{
    CIfsLibrary library;
    QSet<QString> taken;
    for (const Flame& flame : m_flames)
        taken.insert(flame.name);
    QSet<QString> seen;
    QHash<QString, int> next;
    for (qsizetype i = 0; i < m_flames.size(); ++i) {
        const Flame& flame = m_flames[i];
        QString name = flame.name.isEmpty()
                           ? QCoreApplication::translate("CFlameFile", "火焰 %1").arg(i + 1)
                           : flame.name;
        if (seen.contains(name)) {
            int& number = next[name];
            number = std::max(number, 2);
            QString renamed;
            do
                renamed = u"%1 (%2)"_s.arg(name, QString::number(number++));
            while (taken.contains(renamed) || seen.contains(renamed));
            name = renamed;
        }
        seen.insert(name);
        QList<CIfsLibrary::Map> maps;
        maps.reserve(flame.xforms.size());
        for (const Xform& xform : flame.xforms)
            maps.append({xform.coefficients, xform.weight, true});
        library.AddEntry(name, QString(), maps, flame.problem);
    }
    return library;
}

bool CFlameFile::FromDocument(const CTamselDoc& doc, const QString& name, const Palette& palette,
                              Flame& flame, QString& error)
{
    const bool byProbability = doc.UsesProbabilities();
    const int most = byProbability ? CIfsInfo::kMaxChosenMaps : CIfsInfo::kMaxDrawnMaps;
    // The drawn pages, newest first as the renderer takes them, with their weights.
    QList<const CCopyPage*> drawn;
    int position = 0;
    for (const CCopyPage* page = doc.GetPageHead(); page && drawn.size() < most;
         page = page->m_pNext, ++position) {
        if (byProbability && !CIfsInfo::IsChosen(page->GetProbability()))
            continue;
        const CCopyPage::Coefficients k = page->GetCoefficients();
        if (!std::all_of(k.cbegin(), k.cend(), [](double v) { return std::isfinite(v); })) {
            error = QCoreApplication::translate("CFlameFile",
                                                "第 %1 页的系数不都是有限的数，火焰文件写不下它。")
                        .arg(position + 1);
            return false;
        }
        drawn.append(page);
    }
    if (drawn.size() < CIfsInfo::kMinDrawnMaps) {
        error = QCoreApplication::translate("CFlameFile",
                                            "文档画图用的页少于 %1 个，没有可导出的火焰。")
                    .arg(CIfsInfo::kMinDrawnMaps);
        return false;
    }
    flame = Flame();
    flame.name = name;
    flame.palette = palette;
    const qsizetype n = drawn.size();
    std::vector<CCopyPage::Coefficients> maps;
    for (qsizetype i = 0; i < n; ++i) {
        Xform xform;
        xform.coefficients = drawn[i]->GetCoefficients();
        xform.weight = byProbability ? drawn[i]->GetProbability() : 1.0;
        xform.colour = double(i) / double(std::max<qsizetype>(n - 1, 1));
        flame.xforms.append(xform);
        maps.push_back(xform.coefficients);
    }
    // Oldest first: the order an import links back as the same page list.
    std::reverse(flame.xforms.begin(), flame.xforms.end());
    const CSettingsRecord& settings = doc.Settings();
    // The size of the exported pictures, margins included; the attractor's box fills a tenth
    // less than the area inside the margins (the unit square when the box is not known).
    const auto side = [](long long inner, long long margins) {
        return int(std::clamp<long long>(inner + margins, 1, 100000));
    };
    flame.width = side(settings.m_nExportWidth,
                       static_cast<long long>(settings.m_nMarginLeft) + settings.m_nMarginRight);
    flame.height = side(settings.m_nExportHeight,
                        static_cast<long long>(settings.m_nMarginTop) + settings.m_nMarginBottom);
    const double innerWidth = std::clamp(settings.m_nExportWidth, 1, flame.width);
    const double innerHeight = std::clamp(settings.m_nExportHeight, 1, flame.height);
    CAttractorBox::Bounds box{0, 0, 1, 1};
    const CAttractorBox attractor(maps);
    if (attractor.IsBounded())
        box = attractor.Outer();
    const double width = std::max(box.Width(), 1e-300);
    const double height = std::max(box.Height(), 1e-300);
    double scale = 0.9 * std::min(innerWidth / width, innerHeight / height);
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    flame.scale = scale;
    flame.centerX = box.xMin / 2 + box.xMax / 2;
    flame.centerY = -(box.yMin / 2 + box.yMax / 2);
    return true;
}

QByteArray CFlameFile::Xml(const Flame& flame)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(u"flame"_s);
    xml.writeAttribute(u"name"_s, flame.name);
    xml.writeAttribute(u"version"_s, u"Tamsel"_s);
    xml.writeAttribute(u"size"_s, u"%1 %2"_s.arg(flame.width).arg(flame.height));
    xml.writeAttribute(u"center"_s, NumberFormat::Shortest(flame.centerX) + u' ' +
                                        NumberFormat::Shortest(flame.centerY));
    xml.writeAttribute(u"scale"_s, NumberFormat::Shortest(flame.scale));
    xml.writeAttribute(u"rotate"_s, u"0"_s);
    xml.writeAttribute(u"quality"_s, QString::number(flame.quality));
    xml.writeAttribute(u"oversample"_s, QString::number(flame.oversample));
    xml.writeAttribute(u"filter"_s, u"0.5"_s);
    xml.writeAttribute(u"brightness"_s, NumberFormat::Shortest(flame.brightness));
    xml.writeAttribute(u"gamma"_s, NumberFormat::Shortest(flame.gamma));
    xml.writeAttribute(u"vibrancy"_s, u"1"_s);
    xml.writeAttribute(u"background"_s, u"0 0 0"_s);
    for (const Xform& xform : flame.xforms) {
        const Coefficients& k = xform.coefficients;
        // Into flam3's plane: X' = A X + C Y + E, Y' = B X + D Y + F with Y = -y.
        const double coefs[6] = {k[0], -k[2], -k[1], k[3], k[4], -k[5]};
        QString text;
        for (double v : coefs)
            text += (text.isEmpty() ? QString() : u" "_s) + NumberFormat::Shortest(v);
        xml.writeEmptyElement(u"xform"_s);
        xml.writeAttribute(u"weight"_s, NumberFormat::Shortest(xform.weight));
        xml.writeAttribute(u"color"_s, NumberFormat::Shortest(xform.colour));
        xml.writeAttribute(u"symmetry"_s, u"0"_s);
        xml.writeAttribute(u"linear"_s, u"1"_s);
        xml.writeAttribute(u"coefs"_s, text);
    }
    for (int i = 0; i < kPaletteSize; ++i) {
        const COLORREF c = flame.palette[std::size_t(i)];
        xml.writeEmptyElement(u"color"_s);
        xml.writeAttribute(u"index"_s, QString::number(i));
        xml.writeAttribute(u"rgb"_s,
                           u"%1 %2 %3"_s.arg(GetRValue(c)).arg(GetGValue(c)).arg(GetBValue(c)));
    }
    xml.writeEndDocument();
    bytes.append('\n');
    return bytes;
}

bool CFlameFile::Save(const QString& path, const Flame& flame, QString& error)
{
    return CAtomicFile::WriteWhole(path, Xml(flame), error);
}
