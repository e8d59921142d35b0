#pragma once

#include <QAbstractListModel>

#include <array>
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

private:
    // The number's decimal text, padded with zero bytes so that comparing the arrays compares
    // the texts, and the number.
    using Entry = std::pair<std::array<char, 12>, int>;
    std::vector<Entry> m_entries;
};
