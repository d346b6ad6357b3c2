#pragma once
// The generated textures: one per file format and variant, each a flat colour that its format
// stores exactly (the colours of the 16-bit and DXT textures are chosen on their formats' grids),
// so a test can check the colour that comes back and a person sees which texture is which.
#include "tools/kvcontent/ContentTree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvcontent {

enum class ETextureFile {
    DdsDxt1,
    DdsDxt5,
    DdsA8R8G8B8Mips,  // A8R8G8B8 with a full mip chain
    DdsR5G6B5,
    DdsA4R4G4B4,
    DdsCube,  // A8R8G8B8, six faces
    TgaType2Bits24BottomUp,
    TgaType2Bits32TopDown,
    TgaType10Rle,
    Bmp24,
    Bmp8Palette,
    Png,
    Jpeg,
};

// What the texels show. Flat: every texel the row's colour. SoftBlob: a round blob of the row's
// colour whose alpha falls from opaque in the middle to 0 at the rim, with every border texel 0
// (for a projected shadow under clamped addressing); only with DdsA8R8G8B8Mips.
// Flat: one colour. SoftBlob: a round soft spot. UiAtlas: the start-up splash's first tile with the
// name tags' cells of the 512-texel UI atlas (five class icons and the marker) in their own colours. The Hud kinds:
// the overlays' atlases at their own sides (HudPictures.h), transparent between their cells. The
// Skin kinds: the default skin's three atlases (AtlasPictures.h). InterfaceAtlas: the main
// interface atlas of texture id "tex1"; SkinScrollAtlas: the skinned scroll bar's atlas of texture
// id "tex36"; the Panel kinds: the panels' atlases, the Screen kinds the screens' (AtlasPictures.h).
enum class ETexturePicture {
    Flat,
    SoftBlob,
    UiAtlas,
    HudDigits,
    HudLabels,
    HudLockOn,
    HudBombMarker,
    HudMenuButtons,
    HudSight,
    SkinButton,
    SkinDialog,
    SkinWindow,
    InterfaceAtlas,
    SkinScrollAtlas,
    PanelPrize,
    PanelSmoke,
    PanelLevels,
    PanelClanBadges,
    PanelRoundClock,
    PanelLevelBar,
    PanelQuickSelect,
    ScreenServerHeader,
    ScreenServerChannels,
    ScreenServerChannelsLit,
    ScreenServerPicture,
    ScreenServerEntries,
    ScreenRoomButtons,
    ScreenRoomButtonsDisabled,
    ScreenRoomMaps,
    ScreenRoomMapsMore,
    ScreenRoomHold,
    ScreenEquipFrame,
    ScreenEquipList,
    ScreenEquipRows,
    IconWeapons,
    IconVehicles,
    IconItems,
    ScreenRoomIcons,
    ScreenReadyPanels,
    ScreenHudSecond,
    ScreenNoticePanel,
    ScreenRosterIcons,
    ScreenHudMain,
    ScreenHudThird,
    ScreenMiniWeapons,
    ScreenMiniEquipment,
    ScreenLockOnWarning,
    HudIcon,      // one of the display's whole pictures, by its file name
    HudItemPage,  // one of the display's item name or vehicle picture pages, by its file name
                  // (HudNamePages.h)
    LobbyTile,    // one of the lobby backdrop's four tiles, its number from its id (tex23 to tex26)
    StartUp,      // the start-up picture: an evening landscape with the game's name (Korean twin: bKorean)
    LoadingTile,  // one of the loading screen's four tiles (its number the file name's last digit), the
                  // row's colour the map group's: a sky over hills and the word "LOADING" across the foot
    SpawnMapMark,  // a spawn map mark: a flag (the soldier's a person) in the row's colour on clear texels
    SplashTile,    // one of the start-up splash's tiles 2 to 4 (its number the file name's last digit);
                   // tile 1 is the UI atlas, which shows the splash's first tile round its cells
};

struct CTextureRow {
    const char* szId;    // texture id in the texture tables; null for a file loaded by name
    const char* szName;  // path below the Texture folder
    const char* szPack;  // "" loose
    EContentRole eRole;  // Texture, TextureEx or CubeTexture
    ETextureFile eFile;
    uint32_t nColour;     // 0xAARRGGBB; for the cube the colour of face 0
    uint32_t nFormat;     // D3DFORMAT the loader gives: 21 A8R8G8B8, 22 X8R8G8B8, 23 R5G6B5 ...
    unsigned nTolerance;  // allowed difference per channel after decoding (JPEG only)
    ETexturePicture ePicture = ETexturePicture::Flat;
    bool bKorean = false;  // the Korean interface's twin of an atlas: its captions in Korean
};

inline constexpr unsigned kTextureSide = 64;

// The side of a row's largest level: kTextureSide, or the atlas side of a Hud or Skin picture.
[[nodiscard]] unsigned TextureSideOf(const CTextureRow& item);

// The format textures, one per file format and variant, in the order of their texture ids.
const std::vector<CTextureRow>& TextureRows();
// The game's own textures: the HUD's (ids "tex22" to "tex26", and by file name) and the loading
// screen's pictures of every map group ("tex27" names their prefix). Rows without an id have a
// null szId.
const std::vector<CTextureRow>& GameTextureRows();

// The colour of face nFace (0..5, +X -X +Y -Y +Z -Z) of the cube texture.
uint32_t CubeFaceColour(unsigned nFace);

// Texel (x, y) of a level nSide texels wide, as 0xAARRGGBB (the picture at that level).
[[nodiscard]] uint32_t TextureTexel(const CTextureRow& item, unsigned nSide, unsigned x, unsigned y);

// The file's bytes.
[[nodiscard]] bool MakeTextureFile(const CTextureRow& item, std::string& bytes);

// "Texture\CubeSpecular.dds": a loose A8R8G8B8 cube map of 4 x 4 texels a face, black except a
// white spot of 2 x 2 texels in the middle of one face, so a specular highlight is easy to see.
inline constexpr const char* kSpecularCubeName = "CubeSpecular.dds";
inline constexpr unsigned kSpecularCubeSide = 4;
inline constexpr unsigned kSpecularSpotFace = 4;  // +Z
// Texel (x, y) of face nFace (+X -X +Y -Y +Z -Z), 0xAARRGGBB.
[[nodiscard]] uint32_t SpecularCubePixel(unsigned nFace, unsigned x, unsigned y);
[[nodiscard]] std::string SpecularCubeDds();

// The level bar's age-rating banner, "UI\Temp\15.dds": 512 x 32 texels, the size the bar draws it
// at, so a single row of the square texture table cannot hold it. A dark translucent band with an
// amber rim, the rating "15" in a yellow disc at its left end and pale lines of notice beside it.
inline constexpr const char* kRatingBannerName = "UI\\Temp\\15.dds";
inline constexpr unsigned kRatingBannerWidth = 512;
inline constexpr unsigned kRatingBannerHeight = 32;
// Texel (x, y) of the level nShift halvings below the full size, 0xAARRGGBB.
[[nodiscard]] uint32_t RatingBannerTexel(unsigned nShift, unsigned x, unsigned y);
// The A8R8G8B8 file with its full mip chain down to 1 x 1.
[[nodiscard]] std::string RatingBannerDds();

}  // namespace kvcontent
