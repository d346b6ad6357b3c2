#pragma once
// Pictures of places and things the interface atlases and the lobby's background show: a map seen
// from above with its name, a puff of smoke, and the lobby's backdrop with the game's name.
#include <cstdint>

namespace kvcontent {

// The texel (u, v), 0xAARRGGBB, of a cell of nWidth x nHeight showing map nSeed from above:
// ground, water, a road and a village in the map's own palette, outlined, with the map's name (if
// any) on a dark band along the top.
[[nodiscard]] std::uint32_t MapViewTexel(int nSeed, const char* szName, int nWidth, int nHeight, int u,
                                         int v);

// The texel (u, v) of smoke frame nFrame (1 to 9, the puff spreading and thinning as it plays) in a
// cell of nWidth x nHeight: grey with the smoke's density as alpha, clear outside it.
[[nodiscard]] std::uint32_t SmokeTexel(int nFrame, int nWidth, int nHeight, int u, int v);

// The lobby's backdrop over the 1024 x 768 screen, drawn as four tiles of 512 x 512 (tile 1 at the
// top left, 2 at the top right, 3 and 4 below): a landscape under a light sky with the game's
// name, and a plate behind the menu bar's rows. The texel (x, y) of tile nTile stored nSide a side.
[[nodiscard]] std::uint32_t LobbyTileTexel(int nTile, unsigned nSide, unsigned x, unsigned y);

// The start-up picture, stored nSide a side and shown over the lobby: an evening sky over dark
// hills with the game's name across it and, below the name, what the game is (in Korean for the
// Korean interface's picture) on a band of the picture's own colour nColour, which also frames it.
// The texel (x, y).
[[nodiscard]] std::uint32_t StartUpTexel(std::uint32_t nColour, bool bKorean, unsigned nSide, unsigned x,
                                         unsigned y);

// The start-up splash over the 1024 x 768 screen, drawn as four tiles of 512 x 512 (tile 1 at the
// top left, 2 at the top right, 3 and 4 below, whose lower third lies off the screen): a soldier
// with his rifle and a car on a ridge against the dawn, the game's name across the sky, and under
// it a banner whose middle (screen columns 456 to 519, rows 175 to 305) holds tile 1's name-tag
// cells, which the UI atlas keeps there. The texel (x, y) of tile nTile stored nSide a side.
[[nodiscard]] std::uint32_t SplashTileTexel(int nTile, unsigned nSide, unsigned x, unsigned y);
// The splash's picture at (sx, sy) of its 1024 x 1024 plan, the screen's pixels at the top: the
// name lies in rows 48 to 160, the banner in rows 172 to 316, the soldier (columns 212 to 352)
// and the car (720 to 900) in rows 405 to 626, the sun at (640, 530), the ridge about row 600 and
// the word under them from row 680. Other pictures show pieces of the landscape.
[[nodiscard]] std::uint32_t SplashPlanTexel(int sx, int sy);

// The first channel's picture, nWidth x nHeight: a blue night over blue hills and, in its left
// column, a signpost whose boards are the rectangles of the boards table (x, y, width, height in
// the picture), enamel blue with a white rim, on a post under the first board's left part; golden
// stars of the stars table (centre and radius) shine in the night. The boards' captions are laid
// over them apart. The texel (u, v).
struct CSignBoard {
    int x, y, nWidth, nHeight;
};
struct CSignStar {
    int x, y, nRadius;
};
[[nodiscard]] std::uint32_t ChannelBoardTexel(const CSignBoard* pBoards, int nBoards, const CSignStar* pStars,
                                              int nStars, int nWidth, int nHeight, int u, int v);

}  // namespace kvcontent
