#pragma once

#include "CCopyPage.h"
#include "CIfsLibrary.h"
#include "base/Colour.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <array>

class CTamselDoc;

// Flame files (".flame", ".flam3"), the XML of flam3 and the editors of its family: <flame>
// elements, each with its <xform> elements and a palette of 256 <color> entries.
//
// An xform's coefs="A B C D E F" is the affine map X' = A X + C Y + E, Y' = B X + D Y + F in
// flam3's plane, whose y axis points down the picture. A page's map x' = a x + b y + e,
// y' = c x + d y + f (y up) is written as "a -c -b d e -f" and read back by the same signs, so a
// page goes out and comes back bit for bit and flam3 draws it the way up Tamsel does.
//
// Only flames drawn by linear maps become pages: an xform whose only variation is linear (with
// any factor, which scales its map) and a flame without finalxform, post transforms, symmetry,
// chaos or three-dimensional camera attributes. Anything else is read as a flame that cannot be
// imported, with the reason naming what it holds.
class CFlameFile
{
public:
    using Coefficients = CCopyPage::Coefficients;
    static constexpr int kPaletteSize = 256;
    using Palette = std::array<COLORREF, kPaletteSize>;

    // Bounds of what is read, beyond any real flame file (besides FileReading's size limit).
    static constexpr int kMaxDepth = 16;
    static constexpr qsizetype kMaxElements = 1000000;
    static constexpr qsizetype kMaxFlames = CIfsLibrary::kMaxEntries;
    static constexpr qsizetype kMaxXforms = 10000; // of one flame

    struct Xform
    {
        Coefficients coefficients{}; // a..f of a page, y up
        double weight = 1;
        double colour = 0; // 0..1, into the palette
    };

    struct Flame
    {
        QString name;
        QList<Xform> xforms;
        // Why the flame cannot become pages; empty when it can.
        QString problem;
        // What the writer adds: the picture and its framing in flam3's plane (y down).
        int width = 600;
        int height = 600;
        double centerX = 0;
        double centerY = 0;
        double scale = 1; // pixels a unit
        int quality = 50;
        int oversample = 1;
        double brightness = 4;
        double gamma = 4;
        Palette palette{};
    };

    static QString Filter();
    // Whether `path` names a flame file by its extension (".flame", ".flam3", any case).
    static bool IsFlameFile(const QString& path);

    // Reads the flames of an XML text; false with a reason for the user (naming no file) for a
    // text that is no flame file or is beyond the bounds above: a DOCTYPE (no DTD and no
    // entities are read), XML that is not well-formed, or no <flame> at all.
    bool Parse(QByteArrayView xml, QString& error);
    // Reads a file as FileReading reads every file, then Parse(); the reason names the file.
    bool Load(const QString& path, QString& error);
    const QList<Flame>& Flames() const { return m_flames; }
    // The flames as library entries, in the file's order, each name unique ("Name (2)"); an
    // xform's weight is its map's probability. Flames that cannot be imported keep their reason.
    CIfsLibrary Library() const;
    // Whether the weights of a flame's xforms are not all the same: its pages are then drawn by
    // them.
    static bool HasUnequalWeights(const Flame& flame);

    // The flame of a document: one xform for each page its pictures are drawn from (CIfsInfo's
    // rule, or by probability when the document chooses so), in the order that imports back as
    // the same pages; each with its page's probability as its weight when the document chooses
    // by probability, else 1, and its colour k / (n - 1) as the coloured picture gives the k-th
    // of n maps. The picture's size is that of the export's settings, framed on the attractor's
    // box. False with a reason when no page is drawn or a drawn page is not finite.
    static bool FromDocument(const CTamselDoc& doc, const QString& name, const Palette& palette,
                             Flame& flame, QString& error);
    // The XML of one flame.
    static QByteArray Xml(const Flame& flame);
    // Writes it to `path` through an atomic file; false with a reason for the user.
    static bool Save(const QString& path, const Flame& flame, QString& error);

private:
    QList<Flame> m_flames;
};
