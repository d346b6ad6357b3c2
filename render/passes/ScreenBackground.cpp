// What stands behind the lobby screens (the start-up splash, the loading screen with the last log
// line, the menu background with its scrolling strips and menu bar), and the frame drawn again for
// a screenshot with its corner mark.
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include <cstdint>

#include "engine/math/Rectangle.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "physics/services/GlueGame.h"
#include "render/passes/Overlays.h"
#include "render/passes/RenderPasses.h"
#include "render/services/OverlayServices.h"
#include "ui/sprite/Sprite.h"

float g_fMenuRightStripOffset = 0.0f;
float g_fMenuLeftStripOffset = 0.0f;

namespace {

using OverlayServices::HudPicture;

constexpr UINT kKoreanCodePage = 949;
constexpr int kAdultAge = 18;
constexpr float kDisplayModeWidth = 1024.0f;
constexpr float kDisplayModeHeight = 768.0f;
constexpr float kTileSize = 512.0f;
constexpr DWORD kStatusTextFormat = 0x220;
constexpr int kMenuAtlas = 256;
constexpr float kMenuButtonWidth = 126.0f;
constexpr float kMenuButtonHeight = 36.0f;
constexpr float kMenuButtonX = 40.0f;

// The whole texture stretched over the rectangle; nothing for a missing texture.
void DrawWholePicture(CRenderer& r, CBaseTexture* pTexture, float x, float y, float fWidth, float fHeight) {
    // A picture that is not loaded is skipped, and texture stage 0 then keeps whatever was bound
    // before.
    if (pTexture == nullptr) return;
    (void)r.SetTexture(0, pTexture);
    // The texture size is passed as 1 x 1, so the source rectangle counts in whole pictures and 0
    // to 1 covers the texture whatever its texel size.
    UI::DrawSprite(x, y, fWidth, fHeight, 0.0f, 0.0f, 1.0f, 1.0f, 1, 1, -1);
}

// Four tiles as a 2 x 2 grid over the screen, each 512 texels scaled from the 1024 x 768 mode to the
// display settings' size.
template <class TileOf>
void DrawTileGrid(CRenderer& r, TileOf tileOf) {
    // At 1280 x 960 a tile is 1280 / 1024 * 512 = 640 wide and 960 / 768 * 512 = 640 high. Two
    // rows make 1280, so the part of the lower tiles below texel row 256 falls off the screen.
    const float fWidth = static_cast<float>(g_DisplaySettings.m_nWidth) / kDisplayModeWidth * kTileSize;
    const float fHeight = static_cast<float>(g_DisplaySettings.m_nHeight) / kDisplayModeHeight * kTileSize;
    // The index runs along the rows: tile 1 is the upper right one and tile 2 the lower left one.
    for (int i = 0; i < 4; ++i)
        DrawWholePicture(r, tileOf(i), fWidth * static_cast<float>(i % 2),
                         fHeight * static_cast<float>(i / 2), fWidth, fHeight);
}

// Draws the splash tiles, then the rating mark over them, the latter only when the calling
// thread's keyboard layout maps to the Korean code page. The mark is one 512 x 64 texture from
// which the age setting picks the cells.
void DrawSplash(CRenderer& r) {
    DrawTileGrid(r, OverlayServices::GetSplashTile);
    const HKL hLayout = GetKeyboardLayout(0);
    if (GUI::GetCodePageFromLayout(static_cast<int>(reinterpret_cast<std::uintptr_t>(hLayout))) !=
        kKoreanCodePage)
        return;
    CBaseTexture* pMark = OverlayServices::GetRatingMark();
    if (pMark == nullptr) return;
    (void)r.SetTexture(0, pMark);
    // The two badges lie side by side, each 61 texels wide: from 18 up the one starting at u = 61
    // is drawn, below that the one at u = 0. The adult case adds a line of 392 x 16 texels, which
    // starts at u = 120 and so ends at the texture's edge, 512.
    if (g_nAgeValue >= kAdultAge) {
        UI::DrawSprite(939.0f, 17.0f, 60.0f, 60.0f, 61.0f, 0.0f, 61.0f, 64.0f, 512, 64, -1);
        UI::DrawSprite(596.0f, 745.0f, 392.0f, 16.0f, 120.0f, 0.0f, 392.0f, 16.0f, 512, 64, -1);
    } else {
        UI::DrawSprite(939.0f, 17.0f, 60.0f, 60.0f, 0.0f, 0.0f, 61.0f, 64.0f, 512, 64, -1);
    }
}

void DrawLoadingScreen(CRenderer& r) {
    DrawTileGrid(r, OverlayServices::GetLoadingTile);
    // Both axes of the text rectangle use the scale of the width, so the line holds its place over
    // the tiles when the display is 4:3.
    const float fScale = static_cast<float>(g_DisplaySettings.m_nWidth) / kDisplayModeWidth;
    const float cx = static_cast<float>(g_DisplaySettings.m_nWidth) * 0.5f;
    // At a width of 1280 the scale is 1.25 and the centre 640, which gives a rectangle from 140 to
    // 1140 across and from 795 to 810 down.
    CRectangle rect(static_cast<int>(cx - 400.0f * fScale), static_cast<int>(636.0f * fScale),
                    static_cast<int>(cx + 400.0f * fScale), static_cast<int>(648.0f * fScale));
    (void)GUI::BeginText(&r);
    GUI::DrawText(&rect, g_szStatusText, g_GUISkin.GetBoldFont(), 255, 255, 255, kStatusTextFormat, -1, -1,
                  -1);
    GUI::EndText(&r);
}

// Draws one button of the menu bar from the atlas the caller has already bound. A button has two
// cells side by side in the row at v: the plain one at u = 0 and, for the entry equal to
// g_nLobbyMenuIndex, the selected one at u = 126.
void DrawMenuButton(float y, float v, int nEntry) {
    const float u = nEntry == g_nLobbyMenuIndex ? kMenuButtonWidth : 0.0f;
    UI::DrawSprite(kMenuButtonX, y, kMenuButtonWidth, kMenuButtonHeight, u, v, kMenuButtonWidth,
                   kMenuButtonHeight, kMenuAtlas, kMenuAtlas, -1);
}

// Draws the menu tiles, then the two edge strips, then the buttons, each layer over the one
// before. It also advances the strip offsets, so every call moves the strips on by one frame time,
// including a call made for a screenshot.
void DrawMenuBackground(CRenderer& r) {
    const HudPicture tiles[4] = {HudPicture::MenuTile0, HudPicture::MenuTile1, HudPicture::MenuTile2,
                                 HudPicture::MenuTile3};
    // These tiles keep their 512 pixels and are not scaled to the display settings, unlike those
    // of DrawTileGrid.
    for (int i = 0; i < 4; ++i)
        DrawWholePicture(r, OverlayServices::GetHudPicture(tiles[i]), kTileSize * static_cast<float>(i % 2),
                         kTileSize * static_cast<float>(i / 2), kTileSize, kTileSize);

    g_fMenuRightStripOffset += g_fFrameTime;
    // One repetition is 1.0 long, so taking off a whole one leaves the picture unchanged: 0.98 +
    // 0.05 = 1.03 becomes 0.03. A single subtraction is enough as long as a frame time stays below
    // 1.
    if (g_fMenuRightStripOffset > 1.0f) g_fMenuRightStripOffset -= 1.0f;
    g_fMenuLeftStripOffset -= g_fFrameTime;
    // The left strip runs the other way and stays between -1 and 0. As v grows downwards, the
    // falling offset moves its picture down while the right one moves up.
    if (g_fMenuLeftStripOffset < -1.0f) g_fMenuLeftStripOffset += 1.0f;
    // Each strip shows 24 repetitions of its picture down the screen.
    const struct {
        HudPicture picture;
        float x;
        // The v at the top of the strip, counted in repetitions of the picture.
        float fOffset;
    } strips[2] = {{HudPicture::RightMark, 1006.0f, g_fMenuRightStripOffset},
                   {HudPicture::LeftMark, 8.0f, g_fMenuLeftStripOffset}};
    for (const auto& strip : strips) {
        CBaseTexture* pStrip = OverlayServices::GetHudPicture(strip.picture);
        // A missing picture drops only its own strip; the other one and the buttons are still
        // drawn.
        if (pStrip == nullptr) continue;
        (void)r.SetTexture(0, pStrip);
        // 24 repetitions over 768 pixels make each one 32 pixels high and 16 wide.
        UI::DrawSprite(strip.x, 0.0f, 16.0f, kDisplayModeHeight, 0.0f, strip.fOffset, 1.0f, 24.0f, 1, 1, -1);
    }

    CBaseTexture* pButtons = OverlayServices::GetHudPicture(HudPicture::MenuButtons);
    if (pButtons == nullptr) return;
    (void)r.SetTexture(0, pButtons);
    const bool bRoomList = OverlayServices::IsRoomListShown();
    const bool bSession = SessionGlue::HasSession();
    if (bRoomList) DrawMenuButton(424.0f, 144.0f, 0);
    // This button and the next share the place at y = 461 and the entry number 1. One needs a
    // session and the other needs none, so they are never drawn together.
    if (bRoomList && bSession) DrawMenuButton(461.0f, 108.0f, 1);
    if (!bSession && !OverlayServices::IsServerListShown()) DrawMenuButton(461.0f, 0.0f, 1);
    // The last four buttons do not depend on the lobby's state. They stand 37 pixels apart, the
    // height of 36 and a gap of one.
    DrawMenuButton(535.0f, 216.0f, 3);
    DrawMenuButton(572.0f, 180.0f, 4);
    DrawMenuButton(609.0f, 36.0f, 5);
    DrawMenuButton(646.0f, 72.0f, 6);
}

}  // namespace

// Puts the mark in the lower right corner of the frame. It has to be called inside an open scene
// and after everything it should cover, because it draws with the depth test off.
void DrawScreenShotMark() {
    CRenderer* pRenderer = GetGameRenderer();
    CBaseTexture* pMark = OverlayServices::GetHudPicture(HudPicture::ScreenShotMark);
    if (pRenderer == nullptr || pMark == nullptr) return;
    CRenderer& r = *pRenderer;
    const bool bLevel = g_bLevelLoaded.load(std::memory_order_acquire) != 0;
    // Without a level the lobby's fixed 1024 x 768 applies, which puts the 256 x 128 mark at 768,
    // 640. With a level the corner follows the display settings.
    const float w = bLevel ? static_cast<float>(g_DisplaySettings.m_nWidth) : kDisplayModeWidth;
    const float h = bLevel ? static_cast<float>(g_DisplaySettings.m_nHeight) : kDisplayModeHeight;
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    DrawWholePicture(r, pMark, w - 256.0f, h - 128.0f, 256.0f, 128.0f);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

namespace Render {

// Draws the one lobby screen that fits the loading state, and nothing once a level is loaded, so a
// caller may run it before the scene without checking.
void RenderBackground() {
    if (g_bLevelLoaded.load(std::memory_order_acquire) != 0) return;
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    // The order of the tests decides: until the engine data is loaded the splash is shown even if
    // a level is already loading, and the menu is what remains when neither case holds.
    if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0)
        DrawSplash(r);
    else if (g_bLevelLoading.load(std::memory_order_acquire) != 0)
        DrawLoadingScreen(r);
    else
        DrawMenuBackground(r);
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
}

void RenderScreenShotFrame() {
    CRenderer* pRenderer = GetGameRenderer();
    if (pRenderer == nullptr) return;
    CRenderer& r = *pRenderer;
    (void)r.Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    (void)r.Clear(0, nullptr, D3DCLEAR_TARGET, OverlayServices::GetFrameClearColour(), 1.0f, 0);
    // A scene that did not begin must not be ended, so a failure leaves here before any drawing
    // and before EndScene.
    if (FAILED(r.BeginScene())) return;
    // With a level loaded this returns at once, and the scene passes below fill the frame instead.
    RenderBackground();
    OverlayServices::ApplyFrameFog();
    OverlayServices::DrawFrameScene();
    RenderCrossHair();
    (void)r.SetTexture(0, nullptr);
    (void)r.SetTexture(1, nullptr);
    RenderUI();
    // Drawn last so that it lies over the interface, but still before EndScene.
    DrawScreenShotMark();
    (void)r.EndScene();
}

}  // namespace Render
