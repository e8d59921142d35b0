#include "CDataExchange.h"

#include "CUiServices.h"

#include <QByteArray>
#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// The number at the start of `text`, read as strtod, strtof or strtol read it in the C locale:
// leading blanks skipped, trailing text ignored, values beyond the type's range saturated.
// Nothing when the text does not start with a number.
template <typename T> std::optional<T> ReadNumberPrefix(const QString& text)
{
    // The user's locale would make strtod expect a decimal comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    T value;
    if constexpr (std::is_same_v<T, int>)
        value = int(std::clamp<long>(strtol_l(begin, &end, 10, cLocale), INT_MIN, INT_MAX));
    else if constexpr (std::is_same_v<T, float>)
        value = strtof_l(begin, &end, cLocale);
    else
        value = strtod_l(begin, &end, cLocale);
    if (end == begin)
        return std::nullopt;
    return value;
}

// printf's "%.*g" without its dependence on the locale.
QString FormatGeneral(double value, int precision)
{
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    return QString::fromLatin1(text, result.ptr - text);
}

QString Format(double value)
{
    return FormatGeneral(value, 15);
}

QString Format(float value)
{
    return FormatGeneral(value, 6);
}

QString Format(int value)
{
    return QString::number(value);
}

} // namespace

template <typename T>
void CDataExchange::Exchange(QLineEdit* edit, T& value, const QString& notANumber)
{
    if (m_bFailed)
        return;
    if (!m_bSaveAndValidate) {
        edit->setText(Format(value));
        // A long number shows from its first digit, as it is read.
        edit->setCursorPosition(0);
        return;
    }
    if (const std::optional<T> read = ReadNumberPrefix<T>(edit->text())) {
        value = *read;
        return;
    }
    m_bFailed = true;
    CUiServices::Instance().MessageBox(notANumber, CUiServices::Buttons::Ok, edit->window());
    edit->setFocus();
    edit->selectAll();
}

void CDataExchange::Double(QLineEdit* edit, double& value)
{
    Exchange(edit, value, u"请输入一个数字。"_s);
}

void CDataExchange::Float(QLineEdit* edit, float& value)
{
    Exchange(edit, value, u"请输入一个数字。"_s);
}

void CDataExchange::Int(QLineEdit* edit, int& value)
{
    Exchange(edit, value, u"请输入一个整数。"_s);
}
