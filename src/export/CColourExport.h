#pragma once

#include "CColourOptions.h"
#include "CExportJob.h"
#include "CPictureLimits.h"

#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

class CTamselDoc;

// The coloured, density-shaded picture of a document, as IFS and flame programs draw one: every
// point carries a colour coordinate that moves halfway towards the colour of the map that moved
// it, each sample adds up its hits and their colours, and the picture shows the logarithm of
// the hits in the mean colour over the paper and background of the settings. The size, margins,
// zooms and point density are those of the plain export (CImageExport).
class CColourExport
{
public:
    // Draws the picture and writes it to `path` as an RGB PNG (RGBA when transparent, 8 or 16 bits
    // a channel as the options say) with the pages, settings and
    // seed of the document (CIfsPicture). The contract of CExportJob::Run: false with a
    // reason, false with an empty reason when cancelled through the runner's progress, and an
    // existing file stays as it was unless the new one is complete. The same seed gives the
    // same bytes for any number of threads.
    static bool Export(const CTamselDoc& doc, const CColourOptions& options, const QString& path,
                       int threads, const CExportJob::Runner& runner, QString& error,
                       QSize* size = nullptr,
                       CPictureLimits::Remedy remedy = CPictureLimits::Remedy::SmallerPicture,
                       std::optional<std::uint32_t> seed = std::nullopt);

    // The maps' colours (0..65535) spread evenly over the palette, the first at its start.
    using MapColours = std::array<std::uint16_t, CAttractorRenderer::kMaxMaps>;
    static MapColours ColoursOfMaps(int mapCount);
    // The map of every value of a draw: equal weights choose r % count, area weights by the
    // areas' shares, the pages' by the probabilities of the maps' pages.
    static CMapTable MapTable(const CAttractorRenderer& renderer, CColourOptions::Weights weights);

    // The brightness of a sample hit `count` times where the most hit one has `maxCount`:
    // (log(1 + count) / log(1 + maxCount))^(1 / gamma), 0 without hits.
    static double Brightness(std::uint32_t count, std::uint32_t maxCount, double gamma);
    // `colour` laid over `base` with `brightness` (0: base, 1: colour), each channel rounded.
    static COLORREF Blend(COLORREF base, COLORREF colour, double brightness);
    // The same at 16 bits a channel: the 8-bit channels taken as 0..65535 (x 257), the blend
    // rounded to 0..65535, red, green and blue.
    using Colour16 = std::array<std::uint16_t, 3>;
    static Colour16 Blend16(COLORREF base, COLORREF colour, double brightness)
    {
        // Both ends are whole and the result lies between them: half up is half away from zero.
        const auto channel = [brightness](int from, int to) {
            return std::uint16_t(int(from * 257 + (to - from) * 257 * brightness + 0.5));
        };
        return {channel(GetRValue(base), GetRValue(colour)),
                channel(GetGValue(base), GetGValue(colour)),
                channel(GetBValue(base), GetBValue(colour))};
    }
};
