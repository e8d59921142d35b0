#pragma once

#include <QString>

#include <memory>

class CIfsLibrary;
class CPageEditor;
struct CSettingsRecord;
class CTamselDoc;

// The editors a document opens: made by the dialogs layer, so that the model never includes a
// dialog, and given to a document when it is made. A document without them (a render without a
// window) has no page editor, its settings stay as they are and it chooses no library entry.
class CDocumentEditors
{
public:
    virtual ~CDocumentEditors() = default;

    // The page editor of `doc`, owned by the document.
    virtual std::unique_ptr<CPageEditor> CreatePageEditor(CTamselDoc& doc) = 0;
    // Edits a document's settings record and the process-wide settings in the image settings
    // dialog; true when the user confirmed, and only then is anything changed.
    virtual bool EditImageSettings(CSettingsRecord& settings) = 0;
    // Lets the user choose one entry of the IFS library read from `path`; its index, or -1
    // when the user cancelled.
    virtual qsizetype ChooseLibraryEntry(const CIfsLibrary& library, const QString& path) = 0;
};
