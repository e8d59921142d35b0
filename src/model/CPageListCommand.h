#pragma once

#include "CPageListState.h"

#include <QUndoCommand>

#include <optional>

class CTamselDoc;

// One undo step of a document's pages: the pages before the change and after it. The change
// has already been made when the step is recorded, so its first redo does nothing. A drag
// records its step at its first movement and learns the pages after it when it ends.
class CPageListCommand : public QUndoCommand
{
public:
    CPageListCommand(CTamselDoc& doc, CPageListState before,
                     std::optional<CPageListState> after = std::nullopt);

    // The pages as the change left them.
    void SetAfter(CPageListState after) { m_after = std::move(after); }

    void undo() override;
    void redo() override;

private:
    CTamselDoc& m_doc;
    CPageListState m_before;
    std::optional<CPageListState> m_after;
    bool m_bDone = true;
};
