#pragma once
// What the aiming overlays, the markers and the backgrounds read of owners above the render
// libraries: the pictures the game managers, the application, the loading screen and the
// heads-up display load, the lobby screens' visibility and the frame function's own steps for the
// screenshot frame. The owners define them; the pass tests link recording stand-ins. Main thread
// only.
#include <cstdint>

class CBaseTexture;

namespace OverlayServices {

// The heads-up pictures the game managers load; each null while its file is missing.
enum class HudPicture {
    Number,          // "UI\Temp\number.dds": the digit glyphs
    ControlMarker,   // "UI\Temp\arrow_c.dds": the control-point marker
    ControlLabels,   // "UI\Temp\char_num_sec.dds": the control-point labels
    LockOn,          // "UI\lockon.dds"
    Bomb,            // "t_bomb.dds"
    ScreenShotMark,  // "layer_down01_1.dds"
    LeftMark,        // "UI\Temp\LeftMark.dds"
    RightMark,       // "UI\Temp\RightMark.dds"
    MenuTile0,       // "tex23" to "tex26": the menu background's four tiles
    MenuTile1,
    MenuTile2,
    MenuTile3,
    MenuButtons,  // "tex22": the lobby menu bar
};
[[nodiscard]] CBaseTexture* GetHudPicture(HudPicture picture);

inline constexpr int kSplashTileCount = 4;
inline constexpr int kLoadingTileCount = 4;
// The application's start-up splash tiles ("tex28" 1 to 4) and the rating mark ("tex21"); null
// for a tile outside 0 to 3 or a picture that did not load.
[[nodiscard]] CBaseTexture* GetSplashTile(int nTile);
[[nodiscard]] CBaseTexture* GetRatingMark();
// The loading screen's tiles ("tex27" set) of the level being loaded; null outside 0 to 3 or
// while a tile is missing.
[[nodiscard]] CBaseTexture* GetLoadingTile(int nTile);
// The heads-up display's aircraft-sight atlas ("tex8", 512 x 512); null before the display
// loaded it.
[[nodiscard]] CBaseTexture* GetAircraftSightAtlas();

// Whether the lobby's room list and server list screens are shown.
[[nodiscard]] bool IsRoomListShown();
[[nodiscard]] bool IsServerListShown();

// The frame function's steps that the screenshot frame draws again: its clear colour (the
// construction colour, or the water's deep colour under water), its fog set-up, and the scene
// (through the post-processing chain while it is on, else the scene pass).
[[nodiscard]] std::uint32_t GetFrameClearColour();
void ApplyFrameFog();
void DrawFrameScene();

}  // namespace OverlayServices
