#pragma once

#include "dialogs/CTSCtrl.h"
#include "model/CPageEditor.h"
#include "model/CTamselDoc.h"

#include <QtGlobal>

// A document's page editor as the window class the installed dialog editors make.
inline CTSCtrl& PageEditorOf(const CTamselDoc& doc)
{
    auto* editor = dynamic_cast<CTSCtrl*>(doc.m_pPageEditor.get());
    if (!editor)
        qFatal("the document has no page editor: it was made without CDialogEditors");
    return *editor;
}
