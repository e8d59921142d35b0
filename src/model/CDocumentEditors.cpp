#include "CDocumentEditors.h"

namespace {
CDocumentEditors* g_pEditors = nullptr;
} // namespace

CDocumentEditors* CDocumentEditors::Instance()
{
    return g_pEditors;
}

void CDocumentEditors::SetInstance(CDocumentEditors* editors)
{
    g_pEditors = editors;
}
