#include "CTSCtrl.h"

#include "model/CCopyPage.h"

#include <cmath>

CTSCtrl::~CTSCtrl() = default;

void CTSCtrl::LoadFromPage(const CCopyPage& page)
{
    m_dA = page.m_a;
    m_dB = page.m_b;
    m_dC = page.m_c;
    m_dD = page.m_d;
    m_dE = page.m_e;
    m_dF = page.m_f;
    SetTrsFromPage(page);
}

void CTSCtrl::SetTrsFromPage(const CCopyPage& page)
{
    // The image of the origin, computed as the map of (0, 0).
    m_dTransX = page.m_a * 0 + page.m_b * 0 + page.m_e;
    m_dTransY = page.m_c * 0 + page.m_d * 0 + page.m_f;
    m_dScaleX = page.GetXLength();
    m_dScaleY = page.GetYLength();
    m_dRotX = page.GetXAngle();
    m_dRotY = page.GetYAngle();
}

void CTSCtrl::ApplyTrsToPage(CCopyPage& page) const
{
    const double thetaX = m_dRotX / 180 * kPi;
    const double thetaY = m_dRotY / 180 * kPi;
    page.m_e = m_dTransX;
    page.m_f = m_dTransY;
    page.m_a = std::cos(thetaX) * m_dScaleX;
    page.m_c = std::sin(thetaX) * m_dScaleX;
    page.m_b = -(std::sin(thetaY) * m_dScaleY);
    page.m_d = std::cos(thetaY) * m_dScaleY;
}
