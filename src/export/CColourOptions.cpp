#include "CColourOptions.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A palette's colours at evenly spaced colour coordinates from 0 to 1.
struct CPaletteStops
{
    const char16_t* name;
    std::initializer_list<COLORREF> stops;
};

// Saturated and of middle lightness, so that a picture reads on a light paper as on a dark one;
// the ends of each apart in hue, so that the maps at the two ends differ at a glance.
const CPaletteStops kPalettes[] = {
    {u"default",
     {RGB(40, 60, 200), RGB(0, 150, 180), RGB(90, 190, 60), RGB(245, 170, 20), RGB(220, 40, 60)}},
    {u"fire",
     {RGB(110, 0, 10), RGB(200, 30, 0), RGB(250, 110, 0), RGB(255, 190, 30), RGB(255, 240, 150)}},
    {u"ocean", {RGB(10, 25, 110), RGB(0, 90, 180), RGB(0, 160, 200), RGB(90, 220, 210)}},
    {u"forest", {RGB(25, 70, 25), RGB(40, 130, 45), RGB(130, 175, 45), RGB(210, 190, 80)}},
    {u"mono", {RGB(40, 40, 40), RGB(200, 200, 200)}},
};

// The keys of CColourOptions::Text().
constexpr char16_t kPaletteKey[] = u"Palette";
constexpr char16_t kGammaKey[] = u"Gamma";
constexpr char16_t kSupersampleKey[] = u"Supersample";
constexpr char16_t kWeightsKey[] = u"Weights";
constexpr char16_t kDepthKey[] = u"Depth";
constexpr char16_t kTransparentKey[] = u"Transparent";

} // namespace

QStringList CColourOptions::PaletteNames()
{
    QStringList names;
    for (const CPaletteStops& palette : kPalettes)
        names.append(QString::fromUtf16(palette.name));
    return names;
}

bool CColourOptions::ParseWeights(const QString& text, Weights& weights)
{
    for (const Weights candidate : {Weights::Equal, Weights::Area, Weights::Pages})
        if (text == WeightsName(candidate)) {
            weights = candidate;
            return true;
        }
    return false;
}

QString CColourOptions::WeightsName(Weights weights)
{
    switch (weights) {
    case Weights::Equal:
        return u"equal"_s;
    case Weights::Area:
        return u"area"_s;
    case Weights::Pages:
        break;
    }
    return u"pages"_s;
}

bool CColourOptions::Check(QString& error) const
{
    if (!(gamma >= kMinGamma && gamma <= kMaxGamma)) {
        error =
            QCoreApplication::translate("CColourOptions", "伽马值必须在 %1 到 %2 之间，而不是 %3。")
                .arg(kMinGamma)
                .arg(kMaxGamma)
                .arg(gamma);
        return false;
    }
    if (supersample < 1 || supersample > kMaxSupersample) {
        error = QCoreApplication::translate("CColourOptions",
                                            "超采样必须是 1 到 %1 之间的整数，而不是 %2。")
                    .arg(kMaxSupersample)
                    .arg(supersample);
        return false;
    }
    if (!IsDepth(depth)) {
        error =
            QCoreApplication::translate("CColourOptions", "每通道位数必须是 8 或 16，而不是 %1。")
                .arg(depth);
        return false;
    }
    if (!palette.isEmpty() && !PaletteNames().contains(palette)) {
        error =
            QCoreApplication::translate("CColourOptions", "没有名为“%1”的调色板，可用的有：%2。")
                .arg(palette, PaletteNames().join(u", "_s));
        return false;
    }
    return true;
}

CColourOptions::Palette CColourOptions::Colours() const
{
    const qsizetype index = std::max<qsizetype>(PaletteNames().indexOf(palette), 0);
    const std::initializer_list<COLORREF>& stops = kPalettes[index].stops;
    const int segments = int(stops.size()) - 1;
    Palette colours;
    for (int i = 0; i < kPaletteSize; ++i) {
        // Linear between the two stops around i, each channel rounded.
        const double at = double(i) * segments / (kPaletteSize - 1);
        const int from = std::min(int(at), segments - 1);
        const double t = at - from;
        const COLORREF a = stops.begin()[from], b = stops.begin()[from + 1];
        const auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
        colours[std::size_t(i)] =
            RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
                channel(GetBValue(a), GetBValue(b)));
    }
    return colours;
}

QString CColourOptions::Text() const
{
    const QString name = palette.isEmpty() ? PaletteNames().first() : palette;
    QString text = u"%1: %2\n%3: %4\n%5: %6\n%7: %8\n"_s.arg(
        QStringView(kPaletteKey), name, QStringView(kGammaKey),
        QString::number(gamma, 'g', QLocale::FloatingPointShortest), QStringView(kSupersampleKey),
        QString::number(supersample), QStringView(kWeightsKey), WeightsName(weights));
    if (depth != CColourOptions().depth)
        text += u"%1: %2\n"_s.arg(QStringView(kDepthKey)).arg(depth);
    if (transparent)
        text += u"%1: yes\n"_s.arg(QStringView(kTransparentKey));
    return text;
}

CColourOptions CColourOptions::FromText(QStringView text)
{
    CColourOptions options;
    const CColourOptions defaults;
    for (QStringView line : QStringTokenizer(text, u'\n')) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView key = line.first(colon).trimmed();
        const QString value = line.sliced(colon + 1).trimmed().toString();
        bool ok = false;
        if (key == kPaletteKey) {
            options.palette = PaletteNames().contains(value) ? value : defaults.palette;
        } else if (key == kGammaKey) {
            const double read = value.toDouble(&ok);
            options.gamma = ok && read >= kMinGamma && read <= kMaxGamma ? read : defaults.gamma;
        } else if (key == kSupersampleKey) {
            const int read = value.toInt(&ok);
            options.supersample =
                ok && read >= 1 && read <= kMaxSupersample ? read : defaults.supersample;
        } else if (key == kWeightsKey && !ParseWeights(value, options.weights)) {
            options.weights = defaults.weights;
        } else if (key == kDepthKey) {
            const int read = value.toInt(&ok);
            options.depth = ok && IsDepth(read) ? read : defaults.depth;
        } else if (key == kTransparentKey) {
            options.transparent = value == u"yes"_s;
        }
    }
    return options;
}
