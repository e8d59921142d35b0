#pragma once

#include "base/Colour.h"

#include <QString>
#include <QStringList>

#include <array>

// How a coloured, density-shaded picture is made (CColourExport): the palette the maps take
// their colours from, the gamma of the tone map, the samples a side of each pixel and how the
// maps are chosen.
struct CColourOptions
{
    // Equal: every map as often (as the plain export chooses them). Area: in proportion to the
    // area |ad - bc| a map keeps, so that every part of the attractor is about as dense. Pages:
    // in proportion to the probabilities of the maps' pages, as the plain pictures choose them
    // when the document chooses by probability.
    enum class Weights
    {
        Equal,
        Area,
        Pages
    };

    static constexpr double kMinGamma = 0.1;
    static constexpr double kMaxGamma = 10.0;
    static constexpr int kMaxSupersample = 4;
    // The colours of a palette: the colour coordinate 0..1 in this many steps.
    static constexpr int kPaletteSize = 256;
    using Palette = std::array<COLORREF, kPaletteSize>;

    QString palette; // empty: the default, the first of PaletteNames()
    double gamma = 2.2;
    int supersample = 1;
    Weights weights = Weights::Area;
    int depth = 8; // bits a channel: 8 or 16
    // Without paper or background: a pixel's alpha is its brightness, its colour the palette's.
    bool transparent = false;

    static bool IsDepth(int bits) { return bits == 8 || bits == 16; }
    // The default picture: 8 bits a channel over the paper, made as it always was.
    bool IsPlain() const { return depth == 8 && !transparent; }

    // The built-in palettes, all lowercase ASCII; the first is the default.
    static QStringList PaletteNames();
    // "equal", "area" or "pages"; false for anything else.
    static bool ParseWeights(const QString& text, Weights& weights);
    static QString WeightsName(Weights weights);
    // The weights of a picture whose options do not name them: the pages' probabilities for a
    // document that chooses maps by them, else the areas.
    static Weights DefaultWeights(bool usesProbabilities)
    {
        return usesProbabilities ? Weights::Pages : Weights::Area;
    }
    // False with one line for the user naming the first value out of its range.
    bool Check(QString& error) const;
    // The colours of the palette named by `palette` (the default when empty or unknown) from
    // colour coordinate 0 to 1.
    Palette Colours() const;
    // The options as a picture records them (CIfsPicture::kColourKey): one "key: value" line
    // each, the gamma in the fewest digits that read back as the same double; the depth and the
    // transparency only when they are not the default.
    QString Text() const;
    // The options of such a text; a line that is missing, unknown or out of range leaves that
    // option at its default, so that any text gives options that Check() accepts.
    static CColourOptions FromText(QStringView text);
};
