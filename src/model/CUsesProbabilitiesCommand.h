#pragma once

#include <QUndoCommand>

class CTamselDoc;

// The document's switch between the pages' probabilities and the same chance for every map, as
// an undo step of its own or as part of an import's: undo gives back the rule it replaced, redo
// sets it again. The switch has already been set when the step is recorded, so its first redo
// does nothing.
class CUsesProbabilitiesCommand : public QUndoCommand
{
public:
    CUsesProbabilitiesCommand(CTamselDoc& doc, bool after);

    void undo() override;
    void redo() override;

private:
    CTamselDoc& m_doc;
    bool m_bAfter;
    bool m_bDone = true;
};
