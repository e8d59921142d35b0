#pragma once

#include <QAbstractListModel>

#include <cstdint>
#include <utility>
#include <vector>

class CCopyPage;

// The page numbers of a page list, sorted as text ("10" before "2") as a sorted list box shows
// them. The numbers are taken when the list is filled; a view asks only for the rows it shows,
// so a list of a million pages fills without a widget or an item per page.
class CPageListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Lists the number of every page from `head` on; null empties the list.
    void Fill(const CCopyPage* head);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // A key whose order is the order of the numbers' decimal texts.
    static std::uint64_t TextOrderKey(int number);

private:
    std::vector<std::pair<std::uint64_t, int>> m_entries; // key and number
};
