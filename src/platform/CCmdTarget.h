#pragma once

#include <QHash>

#include <functional>
#include <initializer_list>
#include <utility>

// Something that handles commands by number. Each class fills its own table once, in its
// constructor; a frame routes a command along several targets, and a command is enabled exactly
// when some target on its route has a handler for it.
class CCmdTarget
{
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Runs the handler of command nID; false when there is none.
    virtual bool OnCmdMsg(int nID);
    // Whether OnCmdMsg(nID) would find a handler.
    virtual bool HasCommandHandler(int nID) const;

protected:
    void MapCommand(int nID, std::function<void()> handler);
    template <typename T>
    void MapCommands(T* self, std::initializer_list<std::pair<int, void (T::*)()>> entries)
    {
        for (const auto& [nID, handler] : entries)
            MapCommand(nID, [self, handler] { (self->*handler)(); });
    }

private:
    QHash<int, std::function<void()>> m_commands;
};
