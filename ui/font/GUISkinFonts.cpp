// The interface fonts of the skin: made for the keyboard layout's code page from the Data folder.
#include "game/services/GUISkin.h"

#include <kv/win32/Input.h>

#include "engine/file/DataFolders.h"
#include "game/services/GUI.h"
#include "ui/font/GUIFont.h"

namespace {

constexpr int kBaseFolder = 0;
constexpr int kDataFolder = 7;
constexpr UINT kJapaneseCodePage = 932;

// The arguments of CGUIFont::Load, in its order: file, face, height, weight index.
struct FontChoice {
    const char* szFile;
    const char* szFace;
    int nHeight;
    int nWeightIndex;
};

// Bold, normal and headline for one code page.
struct FontRow {
    FontChoice bold, normal, headline;
};

// Bold and normal load the same file here and differ only in the weight index, 1 against 2;
// kOtherFonts names a separate file for each.
constexpr FontRow kJapaneseFonts = {{"MS PGothic13.fnt", "MS PGothic", 14, 1},
                                    {"MS PGothic13.fnt", "MS PGothic", 14, 2},
                                    {"HYHeadLineM13.fnt", "HYHeadLineM", 13, 1}};
constexpr FontRow kOtherFonts = {{"Dodum13_b.fnt", "Dodum", 13, 2},
                                 {"Dodum13.fnt", "Dodum", 13, 1},
                                 {"HYHeadLineM13.fnt", "HYHeadLineM", 13, 1}};

// A loaded font, or null when its file does not load.
CGUIFont* MakeFont(CRenderer* pDevice, HWND hWnd, const FontChoice& choice) {
    auto* pFont = new CGUIFont(pDevice, hWnd);
    if (pFont->Load(choice.szFile, choice.szFace, choice.nHeight, choice.nWeightIndex) == 1) return pFont;
    delete pFont;
    return nullptr;
}

}  // namespace

// Can run again: the old fonts are deleted first, so a pointer taken from a getter before the call
// must not be used after it. The result is 1 even when a font did not load; that font's getter
// then returns null.
int CGUISkin::CreateFonts(CRenderer* pDevice, HWND hWnd) {
    KV_ASSERT_THREAD(m_thread);
    SetCurrentDataFolder(kDataFolder);
    for (CGUIFont** ppFont : {&m_pBoldFont, &m_pNormalFont, &m_pHeadlineFont}) {
        delete *ppFont;
        *ppFont = nullptr;
    }
    // Thread id 0 asks for the calling thread's layout. The cast to int keeps the low word of the
    // handle, which holds the language.
    const UINT nCodePage =
        GUI::GetCodePageFromLayout(static_cast<int>(reinterpret_cast<intptr_t>(GetKeyboardLayout(0))));
    const FontRow& row = nCodePage == kJapaneseCodePage ? kJapaneseFonts : kOtherFonts;
    m_pBoldFont = MakeFont(pDevice, hWnd, row.bold);
    m_pNormalFont = MakeFont(pDevice, hWnd, row.normal);
    m_pHeadlineFont = MakeFont(pDevice, hWnd, row.headline);
    // The folder may go back only after the third font has loaded, because the file names in the
    // rows carry no path.
    SetCurrentDataFolder(kBaseFolder);
    return 1;
}

CGUIFont* CGUISkin::GetHeadlineFont() const {
    return m_pHeadlineFont;
}

CGUIFont* CGUISkin::GetBoldFont() const {
    return m_pBoldFont;
}

CGUIFont* CGUISkin::GetNormalFont() const {
    return m_pNormalFont;
}
