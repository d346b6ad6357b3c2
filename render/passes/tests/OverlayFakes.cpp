// The overlays' owners for the pass tests; the client links the game world's, the application's,
// the loading screen's and the absent lobby screens' own.
#include "render/passes/tests/OverlayFakes.h"

#include <cstdio>

#include "engine/math/Rectangle.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "physics/services/GlueFrame.h"

// Serves the overlay code from one shared State that a test fills in through Get and
// SetHudPicture. The picture, visibility and colour queries just read that State, while the frame
// steps and the text calls go through RecordOverlayCall, so a single log keeps their relative
// order. Reset has to run between tests, because the State and the two globals last as long as the
// process.
int g_nLobbyMenuIndex = -1;
int g_nAgeValue = 33;

namespace {

overlay_fakes::State s_overlayFakeState;

// The call is appended before the hook runs, so a hook that looks at the log finds its own call as
// the last entry.
void RecordOverlayCall(const std::string& call) {
    s_overlayFakeState.calls.push_back(call);
    if (s_overlayFakeState.onCall) s_overlayFakeState.onCall(call);
}

template <std::size_t N>
CBaseTexture* TileOf(const std::array<CBaseTexture*, N>& tiles, int nTile) {
    // With N tiles, indices 0 to N - 1 give a tile; -1 or N gives null instead of reading outside
    // the array.
    return nTile >= 0 && nTile < static_cast<int>(N) ? tiles[static_cast<std::size_t>(nTile)] : nullptr;
}

}  // namespace

overlay_fakes::State& overlay_fakes::Get() {
    return s_overlayFakeState;
}
void overlay_fakes::Reset() {
    // Drops the hook and the log too, so install onCall after this.
    s_overlayFakeState = State{};
    g_nLobbyMenuIndex = -1;
    g_nAgeValue = 33;
}
void overlay_fakes::SetHudPicture(OverlayServices::HudPicture picture, CBaseTexture* pTexture) {
    // The array ends at MenuButtons, so an enumerator added behind that one would index past its
    // end.
    s_overlayFakeState.hud[static_cast<std::size_t>(picture)] = pTexture;
}

CBaseTexture* OverlayServices::GetHudPicture(HudPicture picture) {
    return s_overlayFakeState.hud[static_cast<std::size_t>(picture)];
}
CBaseTexture* OverlayServices::GetSplashTile(int nTile) {
    return TileOf(s_overlayFakeState.splash, nTile);
}
CBaseTexture* OverlayServices::GetRatingMark() {
    return s_overlayFakeState.pRatingMark;
}
CBaseTexture* OverlayServices::GetLoadingTile(int nTile) {
    return TileOf(s_overlayFakeState.loading, nTile);
}
CBaseTexture* OverlayServices::GetAircraftSightAtlas() {
    return s_overlayFakeState.pSightAtlas;
}
bool OverlayServices::IsRoomListShown() {
    return s_overlayFakeState.bRoomList;
}
bool OverlayServices::IsServerListShown() {
    return s_overlayFakeState.bServerList;
}
std::uint32_t OverlayServices::GetFrameClearColour() {
    return s_overlayFakeState.dwClearColour;
}
void OverlayServices::ApplyFrameFog() {
    RecordOverlayCall("ApplyFrameFog");
}
void OverlayServices::DrawFrameScene() {
    RecordOverlayCall("DrawFrameScene");
}

// The skin without fonts: the status line is recorded with a null font.
CGUISkin g_GUISkin;
CGUIFont* CGUISkin::GetBoldFont() const {
    return nullptr;
}

int GUI::BeginText(CRenderer*) {
    RecordOverlayCall("BeginText");
    return 1;
}
void GUI::EndText(CRenderer*) {
    RecordOverlayCall("EndText");
}
void GUI::DrawText(CRectangle* pRect, const char* szText, CGUIFont*, int, int, int, DWORD dwFormat, int, int,
                   int) {
    // Holds only the numbers, at most 59 characters with 32-bit values; the text is joined
    // separately, so its length does not matter.
    char sz[64];
    std::snprintf(sz, sizeof sz, " %d %d %d %d 0x%lx", pRect->left, pRect->top, pRect->right, pRect->bottom,
                  static_cast<unsigned long>(dwFormat));
    RecordOverlayCall(std::string("DrawText ") + szText + sz);
}
