#pragma once

class CCopyPage;
class CTamselDoc;

enum EditorMode
{
    MODE_IFS = 0,
    MODE_TRS = 1,
};

// The page editor of a document: twelve fields that show one page as its IFS code (a..f) and in
// TRS form (translation, scale, angle). The object lives as long as its document; its window
// exists only while the user has it open.
class CTSCtrl
{
public:
    CTSCtrl() = default;
    ~CTSCtrl();

    // Takes a page's coefficients and its TRS form; shows them when the window is open.
    void LoadFromPage(const CCopyPage& page);
    // Sets the six TRS fields from the page's coefficients.
    void SetTrsFromPage(const CCopyPage& page);
    // Writes the page's coefficients from the six TRS fields.
    void ApplyTrsToPage(CCopyPage& page) const;

    bool m_bOpen = false;
    int m_nPosX = 0;
    int m_nPosY = 0;
    CTamselDoc* m_pDoc = nullptr;
    int m_nMode = MODE_IFS;
    double m_dA = 0, m_dB = 0, m_dC = 0, m_dD = 0, m_dE = 0, m_dF = 0;
    double m_dTransX = 0, m_dTransY = 0;
    double m_dScaleX = 0, m_dScaleY = 0;
    double m_dRotX = 0, m_dRotY = 0;
};
