/*
 * Paints the lobby's status bar from the session globals on each frame, keeping no copy of the
 * player's data: experience, names and premium flag are read anew from g_pClientSession. Create
 * makes the window and then runs LoadTextures, which fills the texture indices and the server
 * line's ending that the drawing relies on. Render lets the base window draw first, then adds the
 * banner, and inside one BeginText and EndText pair the bonus icon, the pictures and the texts.
 * Positions are offsets from the window's corner, except for the banner, the bonus icon and the
 * horizontal span of the server line, which are fixed on the screen.
 */
#include "ui/panels/LevelPanel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "ui/font/GUIFont.h"
#include "ui/panels/Levels.h"
#include "ui/panels/PanelFolder.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

// Constructed at program start with all four texture indices at -1; pictures need a device, so
// they are loaded later through Create.
CLevelPanel g_LevelPanel;

namespace {

constexpr int kBorderWidth = 23, kBorderHeight = 22;
constexpr int kDesignWidth = 1024, kDesignHeight = 768;
constexpr int kAtlasSide = 512;
// As a 32-bit ARGB value -1 is 0xFFFFFFFF, full alpha and white, so a picture keeps its own
// colours.
constexpr int kOpaqueWhite = -1;
// The frame's picture in "tex2".
constexpr int kSkinX = 319, kSkinY = 347, kSkinWidth = 47, kSkinHeight = 45;
constexpr const char* kLevelFile = "UI/Temp/Level.dds";
constexpr const char* kBannerFile = "UI/Temp/15.dds";
constexpr int kBannerWidth = 512, kBannerHeight = 32;
constexpr float kBannerX = 208.0f, kBannerY = 19.0f;

// A picture of an atlas: x, y, width, height.
struct CBarPicture {
    int u, v, nWidth, nHeight;
};
constexpr CBarPicture kBonus = {121, 488, 45, 18};  // "tex1", at (848, 737) on the screen
constexpr float kBonusX = 848.0f, kBonusY = 737.0f;
constexpr CBarPicture kPlate = {102, 453, 196, 35};     // "tex2", at (X + 10, Y + 5)
constexpr CBarPicture kOrnament = {102, 491, 59, 5};    // "tex2", at (X + 141, Y + 31)
constexpr int kIconDrawnSide = 33;                      // the 22-pixel level icon drawn larger

constexpr DWORD kBarTextFormat = 0x260;
constexpr int kPercentGrey = 155;

// The texts of the bar are laid out on one line: a longer text than the font lays out is cut.
constexpr int kLineBytes = CGUIFont::kWrapBytes + 1;

// Draws the picture at its atlas size, one to one. The caller must already have bound the texture
// the cell belongs to, because CBarPicture does not say which one that is.
void DrawBarPicture(const CBarPicture& p, float x, float y) {
    UI::DrawSprite(x, y, static_cast<float>(p.nWidth), static_cast<float>(p.nHeight), static_cast<float>(p.u),
                   static_cast<float>(p.v), static_cast<float>(p.nWidth), static_cast<float>(p.nHeight), kAtlasSide,
                   kAtlasSide, kOpaqueWhite);
}

// The one grey value is used for red, green and blue alike: 255 gives white, kPercentGrey a dimmer
// text.
void DrawBarText(int l, int t, int r, int b, const char* szText, CGUIFont* pFont, int nGrey) {
    CRectangle rc(l, t, r, b);
    GUI::DrawText(&rc, szText, pFont, nGrey, nGrey, nGrey, kBarTextFormat, 0, 0, 0);
}

}  // namespace

CLevelPanel::CLevelPanel() = default;

CLevelPanel::~CLevelPanel() = default;

int CLevelPanel::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kDesignWidth, kDesignHeight);
    if (CreateFrame(kBorderWidth, kBorderHeight, "", 0, &rc, nullptr, kId) == 0) return 0;
    // Set before the pictures load and whatever their outcome: it tells that the frame exists, not
    // that its textures do. A failed load does not make Create fail.
    m_bCreated = true;
    (void)LoadTextures(pDevice);
    return 1;
}

// A failed load leaves -1 in its index and does not stop the later ones. The result of SetSkin is
// dropped, so a return of 1 speaks for the four textures alone.
int CLevelPanel::LoadTextures(CRenderer* pDevice) {
    const std::string strFrame = GetScriptString("tex2");
    // Has to stand before the loads, which need the Texture folder in force; its destructor
    // restores the previous folder on return.
    const panels::CTextureFolderScope folder;
    (void)SetSkin(pDevice, strFrame.c_str(), kSkinX, kSkinY, kSkinWidth, kSkinHeight, kAtlasSide, kAtlasSide);
    m_nFrameTexture = GUI::LoadTexture(pDevice, strFrame.c_str());
    m_nLevelTexture = GUI::LoadTexture(pDevice, kLevelFile);
    m_nBannerTexture = GUI::LoadTexture(pDevice, kBannerFile);
    m_nInterfaceTexture = GUI::LoadTexture(pDevice, GetScriptString("tex1").c_str());
    // Copied once so that drawing a frame needs no script lookup. A changed script text shows only
    // after LoadTextures has run again.
    toolkit::CopyWindowText(m_szServerEnding, sizeof m_szServerEnding, GetScriptString("m346").c_str());
    return m_nFrameTexture != -1 && m_nLevelTexture != -1 && m_nBannerTexture != -1 && m_nInterfaceTexture != -1 ? 1
                                                                                                                 : 0;
}

int CLevelPanel::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    return CGUIWindow::MsgProc(msg, wParam, lParam);
}

int CLevelPanel::OnCommand(int nKind, int nId, int a, int b) {
    return CGUIWindow::OnCommand(nKind, nId, a, b);
}

int CLevelPanel::Render(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    const int nResult = CGUIWindow::Render(pDevice);
    // The banner lies outside the frame, so without this exit a hidden panel would still show it.
    if (nResult == 3) return 3;
    if (pDevice == nullptr) return nResult;
    const int nX = m_rcWindow.left, nY = m_rcWindow.top;

    // Tested outside the session block, so the banner appears even when no session exists: age 17
    // gets it, age 18 does not.
    if (g_nAgeValue < kBannerAge) {
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nBannerTexture));
        UI::DrawSprite(kBannerX, kBannerY, kBannerWidth, kBannerHeight, 0.0f, 0.0f, kBannerWidth, kBannerHeight,
                       kBannerWidth, kBannerHeight, kOpaqueWhite);
    }

    (void)GUI::BeginText(pDevice);
    // DrawBarTexts dereferences g_pClientSession without a test of its own, so it may only be
    // called under this check.
    if (const CClientSession* pSession = g_pClientSession) {
        const int nExp = pSession->ownSlot.exp;
        const int nLevel = UI::GetLevelFromExp(nExp);
        if (pSession->premiumFlag != 0) {
            (void)pDevice->SetTexture(0, GUI::GetTexture(m_nInterfaceTexture));
            DrawBarPicture(kBonus, kBonusX, kBonusY);
        }
        DrawBarPictures(pDevice, nX, nY, nLevel);
        DrawBarTexts(nX, nY, nExp, nLevel);
    }
    GUI::EndText(pDevice);
    return nResult;
}

void CLevelPanel::DrawBarPictures(CRenderer* pDevice, int nX, int nY, int nLevel) {
    const auto fX = static_cast<float>(nX), fY = static_cast<float>(nY);
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nFrameTexture));
    DrawBarPicture(kPlate, fX + 10.0f, fY + 5.0f);
    DrawBarPicture(kOrnament, fX + 141.0f, fY + 31.0f);
    // The level's cell of the icon atlas, 11 cells a row; the level is 0 to 99 for any experience.
    (void)pDevice->SetTexture(0, GUI::GetTexture(m_nLevelTexture));
    // Level 25 is column 25 % 11 = 3 and row 25 / 11 = 2, the cell at (66, 44). Level 99 is column
    // 0 of row 9, at (0, 198), still inside the 256-pixel atlas.
    UI::DrawSprite(fX + 12.0f, fY + 6.0f, kIconDrawnSide, kIconDrawnSide,
                   static_cast<float>(UI::kLevelCell * (nLevel % UI::kLevelCellsPerRow)),
                   static_cast<float>(UI::kLevelCell * (nLevel / UI::kLevelCellsPerRow)), UI::kLevelCell,
                   UI::kLevelCell, UI::kLevelAtlasSide, UI::kLevelAtlasSide, kOpaqueWhite);
}

void CLevelPanel::DrawBarTexts(int nX, int nY, int nExp, int nLevel) {
    const CClientSession& session = *g_pClientSession;
    CGUIFont* pFont = g_GUISkin.GetNormalFont();
    char szShort[32];
    // An experience of 4500 lies halfway between the thresholds 2250 and 6750 and prints as "50%".
    std::snprintf(szShort, sizeof szShort, "%d%%", UI::GetLevelPercent(nExp));
    DrawBarText(nX + 108, nY + 25, nX + 136, nY + 40, szShort, pFont, kPercentGrey);

    // The nickname and the server's name come from packets: each is cut to one line of the font,
    // never inside a two-byte character.
    char szLine[kLineBytes];
    toolkit::CopyWindowText(szLine, sizeof szLine, session.ownSlot.profile.nickname);
    DrawBarText(nX + 52, nY + 5, nX + 206, nY + 22, szLine, pFont, 255);
    // With an empty server name the whole line is left out, its ending included.
    if (session.serverName[0] != '\0') {
        toolkit::CopyWindowText(szLine, sizeof szLine, session.serverName);
        const std::size_t nUsed = std::strlen(szLine);
        // The ending starts on the name's terminator and gets only the bytes that are left, so a
        // long name shortens the ending instead of overrunning the buffer.
        toolkit::CopyWindowText(szLine + nUsed, sizeof szLine - nUsed, m_szServerEnding);
        DrawBarText(0, nY + 5, kDesignWidth, nY + 22, szLine, pFont, 255);
    }
    // The number shown is one above the computed level: level 0 reads "Lv : 1" and level 99 reads
    // "Lv : 100", while the icon uses the level as computed.
    std::snprintf(szShort, sizeof szShort, "Lv : %d", nLevel + 1);
    DrawBarText(nX + 52, nY + 25, nX + 107, nY + 40, szShort, pFont, 255);
}
