#include "CCmdTarget.h"

bool CCmdTarget::OnCmdMsg(int nID)
{
    const auto it = m_commands.constFind(nID);
    if (it == m_commands.constEnd())
        return false;
    // A handler may destroy this target (closing a document): call a copy.
    const std::function<void()> handler = *it;
    handler();
    return true;
}

bool CCmdTarget::HasCommandHandler(int nID) const
{
    return m_commands.contains(nID);
}

void CCmdTarget::MapCommand(int nID, std::function<void()> handler)
{
    m_commands.insert(nID, std::move(handler));
}
