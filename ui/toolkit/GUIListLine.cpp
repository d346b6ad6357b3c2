#include "ui/toolkit/GUIListLine.h"

#include <algorithm>

#include "ui/toolkit/TextCut.h"

void CGUIListLine::Set(const char* szText, int nRed, int nGreen, int nBlue) {
    toolkit::CopyCutText(m_szText, kTextSize, szText);
    m_nRed = std::clamp(nRed, 0, 255);
    m_nGreen = std::clamp(nGreen, 0, 255);
    m_nBlue = std::clamp(nBlue, 0, 255);
}
