#include "CPageListCommand.h"

#include "CTamselDoc.h"

#include <utility>

CPageListCommand::CPageListCommand(CTamselDoc& doc, qsizetype position, qsizetype live,
                                   QList<Page> held, const Selection& before,
                                   const Selection& after)
    : m_doc(doc), m_nPosition(position), m_nLive(live), m_held(std::move(held)), m_before(before),
      m_after(after)
{
}

void CPageListCommand::Swap()
{
    QList<Page> taken = m_doc.SplicePages(m_nPosition, m_nLive, m_held);
    m_nLive = m_held.size();
    m_held = std::move(taken);
}

void CPageListCommand::undo()
{
    Swap();
    m_doc.RestoreSelection(m_before);
    m_bDone = false;
}

void CPageListCommand::redo()
{
    if (std::exchange(m_bDone, true))
        return;
    Swap();
    m_doc.RestoreSelection(m_after);
}
