// The reader of the program's PNG pictures, from the chunks to the pages and the settings. libpng
// itself is not instrumented, so an input that is not a whole PNG is taken as the chunks ahead
// of the pixels of a PNG of one pixel, made here with every CRC right unless the input says
// otherwise: records of a kind byte, a length of two bytes (big-endian) and the chunk's data.
// What a picture gives, written as the program writes a picture and read again, gives the same
// pages bit for bit, the same settings and the same seed.
#include "FuzzCheck.h"
#include "model/CCopyPage.h"
#include "model/CIfsPicture.h"
#include "model/CIfsTextFile.h"
#include "model/CSettingsRecord.h"

#include <QtEndian>

#include <zlib.h>

#include <memory>
#include <vector>

namespace {

enum Kind : std::uint8_t
{
    kText,           // tEXt, the data as it is
    kCompressed,     // zTXt, the data as it is
    kInternational,  // iTXt, the data as it is
    kToCompress,     // "keyword\0text" made into a zTXt chunk of that text deflated
    kToCompressUtf8, // the same made into a compressed iTXt chunk
    kEnd,            // the file ends here, before its pixels
    // Any other kind: a private ancillary chunk. The top bit makes the CRC wrong.
    kDamaged = 0x80,
};

QByteArray BigEndian(std::uint32_t value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray Chunk(const char* type, const QByteArray& data, bool damaged = false)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()));
    return BigEndian(std::uint32_t(data.size())) + typed +
           BigEndian(std::uint32_t(damaged ? ~crc : crc));
}

QByteArray Deflated(QByteArrayView text)
{
    uLongf size = compressBound(uLong(text.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    out.resize(qsizetype(size));
    return out;
}

// A grey picture of one pixel with `chunks` ahead of its pixels; without them when `ended`.
QByteArray Picture(const QByteArray& chunks, bool ended = false)
{
    const char header[13] = {0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0};
    QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", QByteArray(header, 13));
    png += chunks;
    if (ended)
        return png;
    return png + Chunk("IDAT", Deflated(QByteArray(2, '\0'))) + Chunk("IEND", {});
}

QByteArray PictureOfRecords(const QByteArray& input)
{
    QByteArray chunks;
    for (qsizetype at = 0; at + 3 <= input.size();) {
        const auto kind = std::uint8_t(input[at]);
        const qsizetype length = std::min<qsizetype>(
            qFromBigEndian<std::uint16_t>(input.constData() + at + 1), input.size() - at - 3);
        const QByteArray data = input.mid(at + 3, length);
        at += 3 + length;
        const bool damaged = kind & kDamaged;
        const qsizetype keyEnd = data.indexOf('\0');
        const QByteArray key = data.left(keyEnd), text = data.mid(keyEnd + 1);
        switch (kind & ~kDamaged) {
        case kText:
            chunks += Chunk("tEXt", data, damaged);
            break;
        case kCompressed:
            chunks += Chunk("zTXt", data, damaged);
            break;
        case kInternational:
            chunks += Chunk("iTXt", data, damaged);
            break;
        case kToCompress:
            chunks += Chunk("zTXt", key + QByteArray(2, '\0') + Deflated(text), damaged);
            break;
        case kToCompressUtf8:
            chunks += Chunk("iTXt", key + QByteArray("\0\1\0\0\0", 5) + Deflated(text), damaged);
            break;
        case kEnd:
            return Picture(chunks, true);
        default:
            chunks += Chunk("prVt", data, damaged);
        }
    }
    return Picture(chunks);
}

// The chunks as the program's writer puts them: tEXt for ASCII, iTXt for anything else.
QByteArray Written(const QList<CIfsPicture::Chunk>& chunks)
{
    QByteArray out;
    for (const auto& [key, text] : chunks) {
        const bool ascii =
            std::all_of(text.cbegin(), text.cend(), [](char c) { return (unsigned char)c < 0x80; });
        out += ascii ? Chunk("tEXt", key + '\0' + text)
                     : Chunk("iTXt", key + QByteArray("\0\0\0\0\0", 5) + text);
    }
    return out;
}

struct Globals
{
    float canvasZoom, imageZoom, density;
};

void Reset()
{
    g_fCanvasZoom = g_fImageZoom = g_fPointDensity = 1.0f;
}

Globals Current()
{
    return {g_fCanvasZoom, g_fImageZoom, g_fPointDensity};
}

bool SameGlobals(const Globals& a, const Globals& b)
{
    return FuzzSame(a.canvasZoom, b.canvasZoom) && FuzzSame(a.imageZoom, b.imageZoom) &&
           FuzzSame(a.density, b.density);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = FuzzBytes(data, size);
    const QByteArray png = CIfsPicture::IsPng(input) ? input : PictureOfRecords(input);
    CIfsPicture picture;
    QString error;
    if (!picture.Read(png, QStringLiteral("fuzz.png"), error)) {
        FuzzCheck(!error.isEmpty() && !error.contains(u'\n'));
        return 0;
    }
    CIfsTextFile pages;
    pages.ReadText(picture.IfsText());
    Reset();
    CSettingsRecord settings;
    picture.ApplySettings(settings);
    const Globals applied = Current();

    // The pages as a document holds them: the last line read is the head.
    std::vector<std::unique_ptr<CCopyPage>> owned;
    CCopyPage* head = nullptr;
    for (const CCopyPage::Coefficients& row : std::as_const(pages.m_rows)) {
        owned.push_back(std::make_unique<CCopyPage>(int(owned.size()), row));
        owned.back()->m_pNext = head;
        head = owned.back().get();
    }
    const QByteArray again =
        Picture(Written(CIfsPicture::ChunksOf(head, settings, picture.Seed())));
    CIfsPicture back;
    FuzzCheck(back.Read(again, QStringLiteral("again.png"), error));
    CIfsTextFile backPages;
    backPages.ReadText(back.IfsText());
    FuzzCheck(backPages.m_rows.size() == pages.m_rows.size());
    for (qsizetype i = 0; i < pages.m_rows.size(); ++i)
        for (std::size_t k = 0; k < pages.m_rows[i].size(); ++k)
            FuzzCheck(FuzzSame(backPages.m_rows[i][k], pages.m_rows[i][k]));
    FuzzCheck(back.Seed() == picture.Seed());
    Reset();
    CSettingsRecord backSettings;
    back.ApplySettings(backSettings);
    FuzzCheck(backSettings == settings && SameGlobals(Current(), applied));
    return 0;
}
