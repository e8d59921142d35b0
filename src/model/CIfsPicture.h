#pragma once

#include "CCopyPage.h"
#include "CSettingsRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

// What a PNG picture of the program carries besides its pixels, as text chunks: the program and
// its version, the pages as IFS text lines whose numbers read back exactly (with the pages'
// probabilities as seventh numbers where a document file keeps them), the settings that shaped
// the picture, the seed of its points when one was given, whether the maps were chosen by the
// pages' probabilities and, for a coloured picture, its colour options. Such a picture imports as
// the IFS text of its pages does and can be drawn again.
class CIfsPicture
{
public:
    // A chunk's keyword (Latin-1; Qt's reader folds keywords with blanks into "Description")
    // and its text.
    using Chunk = std::pair<QByteArray, QByteArray>;

    static constexpr char kSoftwareKey[] = "Software";
    static constexpr char kIfsKey[] = "TamselIFS";
    static constexpr char kSettingsKey[] = "TamselSettings";
    static constexpr char kSeedKey[] = "TamselSeed";
    // Present, holding kChoiceByProbability, only when the maps were chosen by the pages'
    // probabilities: a picture drawn by the same chance for every map is written as before.
    static constexpr char kChoiceKey[] = "TamselChoice";
    static constexpr char kChoiceByProbability[] = "probabilities";
    // The options of a coloured picture as CColourOptions::Text() writes them; the coloured
    // export adds this chunk to those of ChunksOf().
    static constexpr char kColourKey[] = "TamselColour";

    // The chunks of a picture of the pages from `head` on, drawn with `settings` and the
    // process-wide settings, its maps chosen by the pages' probabilities when
    // `usesProbabilities` (the document's switch). The lines go oldest page first, as an IFS
    // text file is read, so that importing them gives the same page list.
    static QList<Chunk> ChunksOf(const CCopyPage* head, const CSettingsRecord& settings,
                                 std::optional<std::uint32_t> seed, bool usesProbabilities = false);
    // The program's name and version, as the "Software" chunk holds it.
    static QString Software();

    // Bytes that begin with the PNG signature.
    static bool IsPng(const QByteArray& bytes);
    // A regular file that begins with the PNG signature.
    static bool IsPngFile(const QString& path);
    // Reads the chunks of a PNG file ahead of its pixels, and only those, so that a picture of
    // any size opens as long as they stay within FileReading's size limit; false with a reason
    // for the user, one line, when the file cannot be read, is no PNG, is damaged, holds no IFS
    // or holds one of the program's chunks that cannot be read.
    bool Load(const QString& path, QString& error);
    // The same for a PNG's bytes in memory, whole or as far as its first pixel data; `path`
    // names it in the reason.
    bool Read(const QByteArray& bytes, const QString& path, QString& error);

    // The pages as IFS text lines.
    QString IfsText() const { return m_strIfs; }
    // Sets the settings record and the process-wide settings to those the picture was drawn
    // with; values the picture does not hold stay as they are.
    void ApplySettings(CSettingsRecord& settings) const;
    std::optional<std::uint32_t> Seed() const { return m_seed; }
    // Whether its maps were chosen by the pages' probabilities.
    bool UsesProbabilities() const { return m_bUsesProbabilities; }
    // The text of the colour options of a coloured picture; none for a plain one.
    std::optional<QString> ColourText() const { return m_colour; }

private:
    QString m_strIfs;
    QString m_strSettings;
    std::optional<std::uint32_t> m_seed;
    bool m_bUsesProbabilities = false;
    std::optional<QString> m_colour;
};
