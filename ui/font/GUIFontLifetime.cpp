// Making, loading and deleting a font; apart from its drawing, so that programs that only hold
// fonts (the skin's owners) link no text layout.
#include "ui/font/GUIFont.h"

#include "ui/font/GUIFontData.h"
#include "ui/font/GUITextCache.h"

namespace {
constexpr int kFontCachePages = 3;
}  // namespace

CGUIFont::CGUIFont(CRenderer* pDevice, HWND hWnd)
    : m_pFontData(std::make_unique<CGUIFontData>(hWnd)),
      m_pTextCache(std::make_unique<CGUITextCache>(pDevice, kFontCachePages)) {}

CGUIFont::~CGUIFont() = default;

int CGUIFont::Load(const char* szFileName, const char* szFaceName, int nHeight, int nWeightIndex) {
    return m_pFontData->Load(szFileName, szFaceName, nHeight, nWeightIndex);
}

int CGUIFont::GetHeight() const {
    return m_pFontData->GetMaxHeight();
}
