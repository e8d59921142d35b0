#pragma once

#include "CCopyPage.h"

#include <QList>

#include <bit>
#include <cstdint>

// What an undo step gives back of a document: every page with its number and coefficients, in
// list order from the head, and the positions of the current and the highlighted page.
struct CPageListState
{
    struct Page
    {
        int nId;
        CCopyPage::Coefficients coefficients;

        // Coefficients compare bit for bit: -0 differs from 0 and a NaN equals itself, so a
        // change is a change whatever the values are.
        friend bool operator==(const Page& x, const Page& y)
        {
            using Bits = std::array<std::uint64_t, 6>;
            return x.nId == y.nId &&
                   std::bit_cast<Bits>(x.coefficients) == std::bit_cast<Bits>(y.coefficients);
        }
    };

    QList<Page> pages;
    qsizetype nCurrent = -1;   // -1: no page is current
    qsizetype nHighlight = -1; // -1: the highlighted page is none of these
};
