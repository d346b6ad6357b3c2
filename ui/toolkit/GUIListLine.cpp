/*
 * Overwrites one line in place, which lets a full list reuse its oldest slot.
 */
#include "ui/toolkit/GUIListLine.h"

#include "ui/toolkit/WindowText.h"

void CGUIListLine::Set(const char* szText, int nRed, int nGreen, int nBlue) {
    toolkit::CopyWindowText(m_szText, kTextSize, szText);
    m_nRed = nRed;
    m_nGreen = nGreen;
    m_nBlue = nBlue;
}
