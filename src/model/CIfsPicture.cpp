#include "CIfsPicture.h"

#include "CIfsTextFile.h"
#include "CSettingsFile.h"
#include "base/FileReading.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringTokenizer>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";
constexpr qint64 kSignatureBytes = sizeof kPngSignature - 1;
// A chunk's length, type and CRC around its data.
constexpr qint64 kChunkHeadBytes = 8;
constexpr qint64 kChunkFrameBytes = 12;

std::uint32_t BigEndian32(const char* bytes)
{
    return qFromBigEndian<std::uint32_t>(bytes);
}

// How many bytes of a PNG its text chunks need: all chunks up to and including the head of the
// first IDAT chunk, where libpng stops reading the chunks ahead of the pixels. `next` is where the
// head of the next chunk not yet looked at stands, so that every call goes on from the last.
qint64 BytesBeforePixels(QByteArrayView bytes, qint64& next)
{
    if (bytes.size() < kSignatureBytes)
        return kSignatureBytes;
    if (!bytes.startsWith(QByteArrayView(kPngSignature, kSignatureBytes)))
        return bytes.size();
    while (next + kChunkHeadBytes <= bytes.size()) {
        if (bytes.sliced(next + 4, 4) == "IDAT")
            return next + kChunkHeadBytes;
        next += kChunkFrameBytes + BigEndian32(bytes.data() + next);
    }
    return next + kChunkHeadBytes;
}

// The program's keywords, whose chunks are read; every other text chunk is passed over unread.
bool IsOwnKey(QByteArrayView key)
{
    for (const char* own :
         {CIfsPicture::kSoftwareKey, CIfsPicture::kIfsKey, CIfsPicture::kSettingsKey,
          CIfsPicture::kSeedKey, CIfsPicture::kChoiceKey, CIfsPicture::kColourKey})
        if (key == own)
            return true;
    return false;
}

// A zlib stream's bytes, at most as many as any file the program reads; false with the reason.
bool Inflate(QByteArrayView compressed, QByteArray& text, QString& problem)
{
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        problem = QCoreApplication::translate("CIfsPicture", "内存不足，无法解压。");
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = uInt(compressed.size());
    constexpr qsizetype kPiece = 64 * 1024;
    int result = Z_OK;
    while (result == Z_OK) {
        const qsizetype before = text.size();
        text.resize(before + kPiece);
        stream.next_out = reinterpret_cast<Bytef*>(text.data() + before);
        stream.avail_out = uInt(kPiece);
        result = inflate(&stream, Z_NO_FLUSH);
        text.resize(text.size() - qsizetype(stream.avail_out));
        if (text.size() > FileReading::kMaxFileSize) {
            inflateEnd(&stream);
            text.clear();
            problem = QCoreApplication::translate("CIfsPicture",
                                                  "解压后大于 %1 MB，超过了可以读取的上限。")
                          .arg(FileReading::kMaxFileSize / (1024 * 1024));
            return false;
        }
        // No progress with all input given: the stream ends early.
        if (result == Z_BUF_ERROR ||
            (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0))
            result = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) {
        problem = QCoreApplication::translate("CIfsPicture", "它的压缩数据已损坏。");
        return false;
    }
    return true;
}

// The text of a tEXt, zTXt or iTXt chunk's data (the iTXt text is UTF-8, that of the others
// Latin-1 by the format, though UTF-8 as the program reads it); false with the reason when the
// chunk is damaged.
bool TextOf(QByteArrayView type, QByteArrayView body, QByteArray& text, QString& problem)
{
    if (type == "tEXt") {
        text = body.toByteArray();
        return true;
    }
    const auto unknownMethod = [&problem] {
        problem = QCoreApplication::translate("CIfsPicture", "它用了未知的压缩方法。");
        return false;
    };
    if (type == "zTXt") {
        if (body.isEmpty() || body[0] != 0)
            return unknownMethod();
        return Inflate(body.sliced(1), text, problem);
    }
    // iTXt: the compression flag and method, a language tag and the translated keyword, each
    // ended by a NUL, then the text.
    const qsizetype language = body.size() < 2 ? -1 : body.indexOf('\0', 2);
    const qsizetype translated = language < 0 ? -1 : body.indexOf('\0', language + 1);
    if (translated < 0) {
        problem = QCoreApplication::translate("CIfsPicture", "它的结构不完整。");
        return false;
    }
    const QByteArrayView content = body.sliced(translated + 1);
    if (body[0] == 0) {
        text = content.toByteArray();
        return true;
    }
    if (body[0] != 1 || body[1] != 0)
        return unknownMethod();
    return Inflate(content, text, problem);
}

// libpng's reading of a PNG's bytes and what it finds, reached from libpng's callbacks.
struct CPngReading
{
    explicit CPngReading(const QByteArray& content) : bytes(content) {}

    const QByteArray& bytes;
    qsizetype position = 0;
    bool truncated = false;
    // The program's chunks, the first of each keyword, and why those that could not be read
    // could not.
    std::vector<CIfsPicture::Chunk> chunks;
    std::vector<std::pair<QByteArray, QString>> unreadable;

    bool Has(QByteArrayView key) const
    {
        return std::any_of(chunks.cbegin(), chunks.cend(),
                           [key](const CIfsPicture::Chunk& chunk) { return chunk.first == key; }) ||
               std::any_of(unreadable.cbegin(), unreadable.cend(),
                           [key](const auto& failure) { return failure.first == key; });
    }
    // A text chunk just read by libpng, its CRC the four bytes last read.
    void Take(QByteArrayView type, QByteArrayView data)
    {
        const qsizetype keyEnd = data.indexOf('\0');
        if (keyEnd < 0 || !IsOwnKey(data.first(keyEnd)) || Has(data.first(keyEnd)))
            return;
        const QByteArray key = data.first(keyEnd).toByteArray();
        uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(type.data()), 4);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
        QString problem;
        QByteArray text;
        if (crc != BigEndian32(bytes.constData() + position - 4))
            unreadable.emplace_back(
                key, QCoreApplication::translate("CIfsPicture", "它的校验和不符，已经损坏。"));
        else if (TextOf(type, data.sliced(keyEnd + 1), text, problem))
            chunks.emplace_back(key, std::move(text));
        else
            unreadable.emplace_back(key, problem);
    }
};

void ReadFromSource(png_structp png, png_bytep data, png_size_t size)
{
    auto* reading = static_cast<CPngReading*>(png_get_io_ptr(png));
    if (size > std::size_t(reading->bytes.size() - reading->position)) {
        reading->truncated = true;
        png_error(png, "truncated");
    }
    std::memcpy(data, reading->bytes.constData() + reading->position, size);
    reading->position += qsizetype(size);
}

// libpng's messages are English and went to standard error; the reader says in its own words
// that the picture is damaged.
void StopReading(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// The text chunks come here instead of into libpng's own lists, which drop a chunk beyond 8 MB
// or beyond the first thousand: only the program's are read, each within the size limit.
int TakeChunk(png_structp png, png_unknown_chunkp chunk)
{
    const QByteArrayView type(reinterpret_cast<const char*>(chunk->name), 4);
    if (type != "tEXt" && type != "zTXt" && type != "iTXt")
        return (chunk->name[0] & 0x20) ? 1 : 0; // a critical chunk (upper case) is libpng's
    try {
        static_cast<CPngReading*>(png_get_user_chunk_ptr(png))
            ->Take(type, QByteArrayView(reinterpret_cast<const char*>(chunk->data),
                                        qsizetype(chunk->size)));
    } catch (const std::bad_alloc&) {
        // No exception may cross libpng's C frames; the chunk counts as not there.
    }
    return 1;
}

// The chunks ahead of the pixels, read by libpng as far as its first IDAT chunk; false when the
// bytes are no PNG libpng can read. No object with a destructor is made between setjmp() and
// the last call that may jump back to it.
bool ReadTextChunks(CPngReading& reading)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopReading, IgnoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    static constexpr png_byte kTextChunks[] = "tEXt\0zTXt\0iTXt";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kTextChunks, 3);
    png_set_read_user_chunk_fn(png, &reading, TakeChunk);
    // No chunk can be longer than the bytes there are; a longer claim is a damaged file.
    png_set_chunk_malloc_max(png, png_alloc_size_t(reading.bytes.size()));
    png_set_read_fn(png, &reading, ReadFromSource);
    png_read_info(png, info);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

QString CIfsPicture::Software()
{
    return u"Tamsel "_s + QStringLiteral(TAMSEL_VERSION_TEXT);
}

QList<CIfsPicture::Chunk> CIfsPicture::ChunksOf(const CCopyPage* head,
                                                const CSettingsRecord& settings,
                                                std::optional<std::uint32_t> seed,
                                                bool usesProbabilities)
{
    const bool probabilities = CCopyPage::CarriesProbabilities(head, usesProbabilities);
    QStringList lines;
    for (const CCopyPage* page = head; page; page = page->m_pNext)
        lines.prepend(CIfsTextFile::ExactLineOf(
            page->GetCoefficients(),
            probabilities ? std::optional(page->GetProbability()) : std::nullopt));
    CSettingsRecord record = settings;
    QList<Chunk> chunks = {
        {kSoftwareKey, Software().toUtf8()},
        {kIfsKey, lines.join(u'\n').toUtf8()},
        {kSettingsKey, CSettingsFile(record).Text(CSettingsFile::Floats::Exact).toUtf8()},
    };
    if (seed)
        chunks.append({kSeedKey, QByteArray::number(*seed)});
    if (usesProbabilities)
        chunks.append(Chunk(kChoiceKey, kChoiceByProbability));
    return chunks;
}

bool CIfsPicture::IsPng(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayView(kPngSignature, kSignatureBytes));
}

bool CIfsPicture::IsPngFile(const QString& path)
{
    // Only the signature is read, and only from a regular file: a FIFO would block.
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && IsPng(file.read(kSignatureBytes));
}

bool CIfsPicture::Load(const QString& path, QString& error)
{
    // The text chunks stand before the pixels: a poster beyond the size limit still opens.
    qint64 next = kSignatureBytes;
    QByteArray bytes;
    QString reason;
    if (FileReading::ReadStart(
            path, [&next](QByteArrayView read) { return BytesBeforePixels(read, next); }, bytes,
            reason) != FileReading::Result::Read) {
        error = QCoreApplication::translate("CIfsPicture", "无法打开文件 %1：%2")
                    .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return Read(bytes, path, error);
}

bool CIfsPicture::Read(const QByteArray& bytes, const QString& path, QString& error)
{
    const QString name = QDir::toNativeSeparators(path);
    if (!IsPng(bytes)) {
        error = QCoreApplication::translate("CIfsPicture", "文件“%1”不是 PNG 图片。").arg(name);
        return false;
    }
    CPngReading reading{bytes};
    if (!ReadTextChunks(reading)) {
        error = (reading.truncated
                     ? QCoreApplication::translate(
                           "CIfsPicture", "PNG 图片“%1”已损坏：文件在图像数据之前就结束了。")
                     : QCoreApplication::translate("CIfsPicture", "PNG 图片“%1”已损坏，无法读取。"))
                    .arg(name);
        return false;
    }
    // A chunk of the program that is there but damaged is no chunk that is missing.
    const std::pair<const char*, const char*> parts[] = {
        {kIfsKey, QT_TRANSLATE_NOOP("CIfsPicture", " IFS ")},
        {kSettingsKey, QT_TRANSLATE_NOOP("CIfsPicture", "设置")},
        {kSeedKey, QT_TRANSLATE_NOOP("CIfsPicture", "种子")},
        {kChoiceKey, QT_TRANSLATE_NOOP("CIfsPicture", "选择映射的方式")},
        {kColourKey, QT_TRANSLATE_NOOP("CIfsPicture", "彩色选项")}};
    for (const auto& [key, what] : parts)
        for (const auto& [keyword, problem] : reading.unreadable)
            if (keyword == key) {
                error = QCoreApplication::translate("CIfsPicture", "图片“%1”中的%2无法读取：%3")
                            .arg(name, QCoreApplication::translate("CIfsPicture", what), problem);
                return false;
            }
    const auto find = [&reading](const char* key) -> std::optional<QString> {
        for (const auto& [keyword, text] : reading.chunks)
            if (keyword == key)
                return QString::fromUtf8(text);
        return std::nullopt;
    };
    const std::optional<QString> ifs = find(kIfsKey);
    if (!ifs) {
        error = QCoreApplication::translate(
                    "CIfsPicture", "图片“%1”中没有 IFS：只有 Tamsel 导出的 PNG 图片带有它的页。")
                    .arg(name);
        return false;
    }
    m_strIfs = *ifs;
    m_strSettings = find(kSettingsKey).value_or(QString());
    bool ok = false;
    const std::uint32_t seed = find(kSeedKey).value_or(QString()).toUInt(&ok);
    m_seed = ok ? std::optional(seed) : std::nullopt;
    m_bUsesProbabilities =
        find(kChoiceKey).value_or(QString()).trimmed() == QLatin1StringView(kChoiceByProbability);
    m_colour = find(kColourKey);
    return true;
}

void CIfsPicture::ApplySettings(CSettingsRecord& settings) const
{
    CSettingsFile file(settings);
    for (QStringView line : QStringTokenizer(m_strSettings, u'\n'))
        file.ReadLine(line.trimmed());
}
