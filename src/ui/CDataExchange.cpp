#include "CDataExchange.h"

#include "CUiServices.h"

#include "base/NumberFormat.h"
#include "base/NumberParsing.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>

#include <cmath>
#include <optional>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace {

// The number at the start of `text` (leading blanks skipped, trailing text ignored), or nothing
// when the text does not start with a number.
template <typename T> std::optional<T> ReadNumberPrefix(const QString& text)
{
    bool ok = false;
    T value;
    if constexpr (std::is_same_v<T, int>)
        value = NumberParsing::ToInt(text, &ok);
    else if constexpr (std::is_same_v<T, float>) {
        value = NumberParsing::ToFloat(NumberParsing::ToDouble(text, &ok));
        // The float fields are settings of the picture: "nan", "inf" or a number beyond the
        // float range is no setting at all.
        ok = ok && std::isfinite(value);
    } else
        value = NumberParsing::ToDouble(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QString Format(double value)
{
    return NumberFormat::General(value, 15);
}
QString Format(float value)
{
    return NumberFormat::General(value, 6);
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
    Exchange(edit, value, QCoreApplication::translate("CDataExchange", "请输入一个数字。"));
}

void CDataExchange::Float(QLineEdit* edit, float& value)
{
    Exchange(edit, value, QCoreApplication::translate("CDataExchange", "请输入一个数字。"));
}

void CDataExchange::Int(QLineEdit* edit, int& value)
{
    Exchange(edit, value, QCoreApplication::translate("CDataExchange", "请输入一个整数。"));
}
