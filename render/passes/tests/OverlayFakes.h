#pragma once
// Recording stand-ins of what the overlays, markers and backgrounds read of owners above them: the
// pictures (set by the test), the lobby screens' visibility, the frame function's steps and the
// text calls of the loading screen. Each recorded call appends its text and runs the hook.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "render/services/OverlayServices.h"

class CBaseTexture;

namespace overlay_fakes {

inline constexpr int kHudPictureCount = static_cast<int>(OverlayServices::HudPicture::MenuButtons) + 1;

struct State {
    std::array<CBaseTexture*, kHudPictureCount> hud{};
    std::array<CBaseTexture*, OverlayServices::kSplashTileCount> splash{};
    std::array<CBaseTexture*, OverlayServices::kLoadingTileCount> loading{};
    CBaseTexture* pRatingMark = nullptr;
    CBaseTexture* pSightAtlas = nullptr;
    bool bRoomList = false;
    bool bServerList = false;
    std::uint32_t dwClearColour = 0xFF102030u;
    // "ApplyFrameFog", "DrawFrameScene", "BeginText", "DrawText <text> <left> <top> <right> <bottom>
    // <format>", "EndText".
    std::vector<std::string> calls;
    std::function<void(const std::string&)> onCall;
};
State& Get();
// Empties the state, the lobby menu index (-1) and the age (33).
void Reset();
void SetHudPicture(OverlayServices::HudPicture picture, CBaseTexture* pTexture);

}  // namespace overlay_fakes
