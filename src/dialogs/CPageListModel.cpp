#include "CPageListModel.h"

#include "model/CCopyPage.h"

#include <algorithm>

std::uint64_t CPageListModel::TextOrderKey(int number)
{
    // The digits of the magnitude, padded with zeros to ten places, compare as the texts do
    // wherever the texts differ in a digit; where one text is the other's beginning the
    // shorter comes first, so the digit count breaks the tie. A minus sign sorts before every
    // digit.
    std::uint64_t magnitude = number < 0 ? std::uint64_t(-std::int64_t(number)) : number;
    int digits = 1;
    for (std::uint64_t rest = magnitude / 10; rest; rest /= 10)
        ++digits;
    for (int i = digits; i < 10; ++i)
        magnitude *= 10;
    return (number < 0 ? 0 : std::uint64_t(1) << 40) | magnitude << 4 | std::uint64_t(digits);
}

void CPageListModel::Fill(const CCopyPage* head)
{
    beginResetModel();
    m_entries.clear();
    for (const CCopyPage* page = head; page; page = page->m_pNext)
        m_entries.emplace_back(TextOrderKey(page->m_nId), page->m_nId);
    std::sort(m_entries.begin(), m_entries.end());
    endResetModel();
}

int CPageListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant CPageListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    return QString::number(m_entries[std::size_t(index.row())].second);
}
