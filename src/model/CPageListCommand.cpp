#include "CPageListCommand.h"

#include "CTamselDoc.h"

#include <utility>

CPageListCommand::CPageListCommand(CTamselDoc& doc, CPageListState before,
                                   std::optional<CPageListState> after)
    : m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
{
}

void CPageListCommand::undo()
{
    // A step still open takes the pages as they are now.
    if (!m_after)
        m_after = m_doc.CapturePages();
    m_doc.RestorePages(m_before);
    m_bDone = false;
}

void CPageListCommand::redo()
{
    if (std::exchange(m_bDone, true))
        return;
    m_doc.RestorePages(*m_after);
}
