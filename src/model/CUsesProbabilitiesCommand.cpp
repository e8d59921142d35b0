#include "CUsesProbabilitiesCommand.h"

#include "CTamselDoc.h"

#include <utility>

CUsesProbabilitiesCommand::CUsesProbabilitiesCommand(CTamselDoc& doc, bool after)
    : m_doc(doc), m_bAfter(after)
{
}

void CUsesProbabilitiesCommand::undo()
{
    m_doc.ApplyUsesProbabilities(!m_bAfter);
    m_doc.UpdateAllViews();
    m_bDone = false;
}

void CUsesProbabilitiesCommand::redo()
{
    if (std::exchange(m_bDone, true))
        return;
    m_doc.ApplyUsesProbabilities(m_bAfter);
    m_doc.UpdateAllViews();
}
