#include "CPageListModel.h"

#include "model/CCopyPage.h"

#include <algorithm>
#include <charconv>

void CPageListModel::Fill(const CCopyPage* head)
{
    beginResetModel();
    m_entries.clear();
    for (const CCopyPage* page = head; page; page = page->m_pNext) {
        Entry entry{{}, page->m_nId};
        std::to_chars(entry.first.data(), entry.first.data() + entry.first.size(), page->m_nId);
        m_entries.push_back(entry);
    }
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
