#pragma once

#include "CCopyPage.h"

#include <QList>
#include <QUndoCommand>

class CTamselDoc;

// One undo step of a document's pages, kept as the difference it made: a run of pages from a
// position in the list (counted from the head) took the place of other pages. The step holds
// the pages that are out of the list (those the change took away, or once undone those it
// brought), so undo and redo both swap the run in the list with the pages held, and a step
// costs what it changed, not the whole list. It also gives back the current and the highlighted
// page as they were before the change (undo) and after it (redo). The change has already been
// made when the step is recorded, so its first redo does nothing.
class CPageListCommand : public QUndoCommand
{
public:
    struct Page
    {
        int nId;
        CCopyPage::Coefficients coefficients;
        double probability = CCopyPage::kDefaultProbability;
    };
    // The current and the highlighted page by number; 0 for none.
    struct Selection
    {
        int nCurrentId = 0;
        int nHighlightId = 0;
    };

    CPageListCommand(CTamselDoc& doc, qsizetype position, qsizetype live, QList<Page> held,
                     const Selection& before, const Selection& after);

    void undo() override;
    void redo() override;

private:
    void Swap();

    CTamselDoc& m_doc;
    qsizetype m_nPosition;
    qsizetype m_nLive; // pages of the run now in the list
    QList<Page> m_held;
    Selection m_before;
    Selection m_after;
    bool m_bDone = true;
};
