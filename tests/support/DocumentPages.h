#pragma once

#include "model/CCopyPage.h"
#include "model/CTamselDoc.h"

#include <QList>

#include <cstring>

// The page that fills the drawing area at canvas zoom 1: a = d = 1, its frame from (400, 50) to
// (1000, 650).
inline constexpr CCopyPage::Coefficients kUnit{1, 0, 0, 1, 0, 0};
// A small page left of it, touching nothing of it: its frame from (205, 200) to (355, 350).
inline constexpr CCopyPage::Coefficients kAside{0.25, 0, 0, 0.25, -0.7, 0.5};

// A document's pages as the tests read them: from the head (the newest) on.

inline QList<CCopyPage::Coefficients> PagesFromHead(const CTamselDoc& doc)
{
    QList<CCopyPage::Coefficients> pages;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        pages.append(page->GetCoefficients());
    return pages;
}

inline QList<double> ProbabilitiesFromHead(const CTamselDoc& doc)
{
    QList<double> probabilities;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        probabilities.append(page->GetProbability());
    return probabilities;
}

inline QList<int> IdsFromHead(const CTamselDoc& doc)
{
    QList<int> ids;
    for (const CCopyPage* page = doc.GetPageHead(); page; page = page->m_pNext)
        ids.append(page->m_nId);
    return ids;
}

inline int PageCount(const CTamselDoc& doc)
{
    return int(IdsFromHead(doc).size());
}

// Bitwise equality, so that NaN equals itself and -0 differs from 0.
inline bool SameBits(const QList<CCopyPage::Coefficients>& x,
                     const QList<CCopyPage::Coefficients>& y)
{
    return x.size() == y.size() &&
           (x.isEmpty() ||
            std::memcmp(x.data(), y.data(), x.size() * sizeof(CCopyPage::Coefficients)) == 0);
}
inline bool SameBits(const CCopyPage::Coefficients& x, const CCopyPage::Coefficients& y)
{
    return SameBits(QList<CCopyPage::Coefficients>{x}, QList<CCopyPage::Coefficients>{y});
}
