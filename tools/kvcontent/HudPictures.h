#pragma once
// The pictures of the aiming overlays, markers and menu bar: each an atlas of the size the game
// cuts it as, with its cells where the overlays read them and transparent texels between them.
#include <cstdint>

namespace kvcontent {

enum class EHudPicture {
    Digits,         // "UI\Temp\number.dds", 32 x 32: glyphs 0 to 9 and the unit sign in 7 x 10 cells
    ControlLabels,  // "UI\Temp\char_num_sec.dds", 256 x 256: numbered 16 x 16 cells in bands at 0, 64, 128
    LockOnFrames,  // "UI\lockon.dds", 128 x 128: the aiming frame (1, 1, 41 x 41), the lock frame (1, 44, 126
                   // x 62)
    MenuButtons,   // "tex22", 256 x 256: 126 x 36 buttons, plain at u 0 and selected at u 126
    AircraftSight,  // "tex8", 512 x 512: the sight's panel parts, ladder, gauges and compass letters, and the
                    // display's announcement pictures (212 x 95 cells two a row from the top, a 212 x 190
                    // one at (0, 190)) and lag warning (212 x 95 at (212, 342))
    BombMarker,     // "t_bomb.dds", 128 x 128: the bomb site's marker, drawn whole 41 pixels wide
};

// The atlas side the game cuts the picture with.
[[nodiscard]] unsigned HudPictureSide(EHudPicture picture);
// The texel (x, y) of the picture stored with nSide texels a side (the atlas scaled to it):
// 0xAARRGGBB, alpha 0 between the cells. The Korean picture of the menu buttons has Korean captions.
[[nodiscard]] std::uint32_t HudPictureTexel(EHudPicture picture, unsigned nSide, unsigned x, unsigned y,
                                            bool bKorean = false);

// Whether the 3 x 5 glyph of the digit (0 to 9), drawn nScale texels a glyph texel with its top left
// at (x0, y0), covers (u, v). The other pictures number their cells with it.
[[nodiscard]] bool HudDigitCovers(int nDigit, int x0, int y0, int nScale, int u, int v);

}  // namespace kvcontent
