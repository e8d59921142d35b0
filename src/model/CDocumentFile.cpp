#include "CDocumentFile.h"

#include "CCopyPage.h"
#include "base/CAtomicFile.h"
#include "base/FileReading.h"
#include "base/NumberFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

namespace {

// The coefficients and the probability.
constexpr int kMaxNumbers = 7;
constexpr QByteArrayView kSwitchOff = "probabilities=off";
constexpr QByteArrayView kSwitchOn = "probabilities=on";

bool ParseNumber(QByteArrayView field, double& value)
{
    field = field.trimmed();
    if (field.startsWith('+'))
        field = field.sliced(1);
    const char* const end = field.data() + field.size();
    const auto result = std::from_chars(field.data(), end, value);
    return !field.isEmpty() && result.ec == std::errc() && result.ptr == end;
}

} // namespace

QString CDocumentFile::DialogFilter()
{
    return QCoreApplication::translate("CDocumentFile",
                                       "Tamsel Files (*.ifst)|*.ifst|所有文件(*.*)|*.*||");
}

QByteArray CDocumentFile::Format(const CCopyPage* head, bool usesProbabilities)
{
    Content content;
    content.usesProbabilities = usesProbabilities;
    for (const CCopyPage* page = head; page; page = page->m_pNext) {
        content.pages.append(page->GetCoefficients());
        content.probabilities.append(page->GetProbability());
    }
    return Format(content);
}

QByteArray CDocumentFile::Format(const QList<Coefficients>& pages)
{
    return Format(Content{pages, QList<double>(pages.size(), CCopyPage::kDefaultProbability)});
}

QByteArray CDocumentFile::Format(const Content& content)
{
    const bool seven = content.usesProbabilities ||
                       std::any_of(content.probabilities.cbegin(), content.probabilities.cend(),
                                   [](double p) { return p != CCopyPage::kDefaultProbability; });
    QByteArray text;
    // Only where the lines alone would tell the switch wrong.
    if (seven && !content.usesProbabilities)
        text.append(kSwitchOff).append('\n');
    else if (content.usesProbabilities && content.pages.isEmpty())
        text.append(kSwitchOn).append('\n');
    for (qsizetype page = 0; page < content.pages.size(); ++page) {
        const Coefficients& values = content.pages[page];
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (i)
                text += ',';
            text += NumberFormat::General(values[i], 17).toLatin1();
        }
        if (seven)
            text += ',' + NumberFormat::General(content.probabilities[page], 17).toLatin1();
        text += '\n';
    }
    return text;
}

bool CDocumentFile::Parse(const QByteArray& text, Content& content, QString& error)
{
    content = Content();
    QByteArrayView rest(text);
    if (rest.startsWith("\xEF\xBB\xBF"))
        rest = rest.sliced(3);
    Content read;
    std::optional<bool> stated;
    // The numbers a line of this file has: those of its first line of numbers.
    int expected = 0;
    bool first = true;
    int lineNumber = 0;
    while (!rest.isEmpty()) {
        ++lineNumber;
        const qsizetype end = rest.indexOf('\n');
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.trimmed().isEmpty())
            continue;
        if (std::exchange(first, false) &&
            (line.trimmed() == kSwitchOff || line.trimmed() == kSwitchOn)) {
            stated = line.trimmed() == kSwitchOn;
            continue;
        }
        std::array<double, kMaxNumbers> values{};
        int count = 0;
        bool valid = true;
        while (valid) {
            const qsizetype comma = line.indexOf(',');
            valid = count < kMaxNumbers &&
                    ParseNumber(comma < 0 ? line : line.first(comma), values[std::size_t(count)]);
            ++count;
            if (comma < 0)
                break;
            line = line.sliced(comma + 1);
        }
        if (!expected && valid && count == kMaxNumbers)
            expected = kMaxNumbers;
        else if (!expected)
            expected = kMaxNumbers - 1;
        if (!valid || count != expected) {
            error = (expected == kMaxNumbers
                         ? QCoreApplication::translate("CDocumentFile",
                                                       "第 %1 行不是七个以逗号分隔的数。")
                         : QCoreApplication::translate("CDocumentFile",
                                                       "第 %1 行不是六个以逗号分隔的数。"))
                        .arg(lineNumber);
            return false;
        }
        const double probability =
            count == kMaxNumbers ? values.back() : CCopyPage::kDefaultProbability;
        if (!CCopyPage::IsProbability(probability)) {
            error = QCoreApplication::translate("CDocumentFile",
                                                "第 %1 行的概率（第七个数）不是有限的非负数。")
                        .arg(lineNumber);
            return false;
        }
        Coefficients coefficients;
        std::copy_n(values.cbegin(), coefficients.size(), coefficients.begin());
        read.pages.append(coefficients);
        read.probabilities.append(probability);
    }
    read.usesProbabilities = stated.value_or(expected == kMaxNumbers);
    content = std::move(read);
    return true;
}

bool CDocumentFile::Parse(const QByteArray& text, QList<Coefficients>& pages, QString& error)
{
    Content content;
    const bool parsed = Parse(text, content, error);
    pages = std::move(content.pages);
    return parsed;
}

bool CDocumentFile::Write(const QString& path, const CCopyPage* head, bool usesProbabilities,
                          QString& error)
{
    CAtomicFile file(path);
    if (file.Open() && file.Write(Format(head, usesProbabilities)) && file.Commit())
        return true;
    error = file.Reason();
    return false;
}

bool CDocumentFile::Read(const QString& path, Content& content, QString& error)
{
    content = Content();
    QByteArray text;
    if (FileReading::ReadWhole(path, text, error) != FileReading::Result::Read)
        return false;
    return Parse(text, content, error);
}

bool CDocumentFile::Read(const QString& path, QList<Coefficients>& pages, QString& error)
{
    Content content;
    const bool read = Read(path, content, error);
    pages = std::move(content.pages);
    return read;
}
