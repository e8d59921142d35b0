#pragma once

#include "model/CDocumentEditors.h"

// The documents' editors as windows: the page editor CTSCtrl, the image settings dialog
// COutputSet and the chooser of a library's entries, run through the UI services. The
// application gives them to every document it makes.
class CDialogEditors : public CDocumentEditors
{
public:
    std::unique_ptr<CPageEditor> CreatePageEditor(CTamselDoc& doc) override;
    bool EditImageSettings(CSettingsRecord& settings) override;
    qsizetype ChooseLibraryEntry(const CIfsLibrary& library, const QString& path) override;
};
