#include "CDialogEditors.h"

#include "CIfsLibraryDlg.h"
#include "COutputSet.h"
#include "CTSCtrl.h"
#include "ui/CUiServices.h"

std::unique_ptr<CPageEditor> CDialogEditors::CreatePageEditor(CTamselDoc& doc)
{
    auto editor = std::make_unique<CTSCtrl>();
    editor->m_pDoc = &doc;
    return editor;
}

bool CDialogEditors::EditImageSettings(CSettingsRecord& settings)
{
    COutputSet dialog;
    dialog.m_settings = settings;
    dialog.m_fCanvasZoom = g_fCanvasZoom;
    dialog.m_fPointDensity = g_fPointDensity;
    dialog.m_fImageZoom = g_fImageZoom;
    if (CUiServices::Instance().ExecDialog(dialog) != QDialog::Accepted)
        return false;
    settings = dialog.m_settings;
    g_fCanvasZoom = dialog.m_fCanvasZoom;
    g_fPointDensity = dialog.m_fPointDensity;
    g_fImageZoom = dialog.m_fImageZoom;
    return true;
}

qsizetype CDialogEditors::ChooseLibraryEntry(const CIfsLibrary& library, const QString& path)
{
    CIfsLibraryDlg dialog(library, path);
    if (CUiServices::Instance().ExecDialog(dialog) != QDialog::Accepted)
        return -1;
    return dialog.ChosenEntry();
}
