#include "tools/kvcontent/ContentTextures.h"

#include <kv/testing/ImageWriter.h>
#include "tools/kvcontent/AtlasPictures.h"
#include "tools/kvcontent/AtlasScenes.h"
#include "tools/kvcontent/ColourBlend.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/HudNamePages.h"
#include "tools/kvcontent/HudPictures.h"
#include "tools/kvcontent/PixelText.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <utility>

namespace kvcontent {
namespace {

constexpr uint32_t kDxt1 = 0x31545844;  // "DXT1"
constexpr uint32_t kDxt5 = 0x35545844;  // "DXT5"

// Colour channels on each format's grid: 0x00, 0xFF and, for R5G6B5, 5-bit 16 = 0x84 and 6-bit
// 33 = 0x86; for A4R4G4B4 multiples of 0x11.
const std::vector<CTextureRow> kTextures = {
    {"fmt1", "dxt1.dds", "texture.fpk", EContentRole::Texture, ETextureFile::DdsDxt1, 0xFFFF0000u, kDxt1, 0},
    {"fmt2", "dxt5.dds", "texture.fpk", EContentRole::Texture, ETextureFile::DdsDxt5, 0xFF00FF00u, kDxt5, 0},
    {"fmt3", "argb_mips.dds", "texture.fpk", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
     0xFF2060C0u, 21, 0},
    {"fmt4", "r5g6b5.dds", "texture.fpk", EContentRole::Texture, ETextureFile::DdsR5G6B5, 0xFF8486FFu, 23, 0},
    {"fmt5", "a4r4g4b4.dds", "texture.fpk", EContentRole::Texture, ETextureFile::DdsA4R4G4B4, 0xFF33CCFFu, 26,
     0},
    {"fmt6", "tga24_bottom.tga", "texture.fpk", EContentRole::Texture, ETextureFile::TgaType2Bits24BottomUp,
     0xFFFF00FFu, 22, 0},
    {"fmt7", "tga32_top.tga", "texture.fpk", EContentRole::Texture, ETextureFile::TgaType2Bits32TopDown,
     0xFFFF8000u, 21, 0},
    {"fmt8", "tga_rle.tga", "texture.fpk", EContentRole::Texture, ETextureFile::TgaType10Rle, 0xFF8000FFu, 21,
     0},
    {"fmt9", "bmp24.bmp", "texture.fpk", EContentRole::Texture, ETextureFile::Bmp24, 0xFF008080u, 22, 0},
    {"fmt10", "bmp8.bmp", "texture.fpk", EContentRole::Texture, ETextureFile::Bmp8Palette, 0xFF804000u, 22,
     0},
    {"fmt11", "image.png", "texture.fpk", EContentRole::Texture, ETextureFile::Png, 0xFF80FF80u, 22, 0},
    {"fmt12", "photo.jpg", "texture.fpk", EContentRole::Texture, ETextureFile::Jpeg, 0xFF4080C0u, 22, 2},
    {"fmt13", "Sprite\\low_shadow.dds", "texture.fpk", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
     0xFF404040u, 21, 0, ETexturePicture::SoftBlob},
    {"fmt14", "loose_ex.tga", "", EContentRole::TextureEx, ETextureFile::TgaType2Bits32TopDown, 0xFFC0C0C0u,
     21, 0},
    {"fmt15", "sky_cube.dds", "", EContentRole::CubeTexture, ETextureFile::DdsCube, 0xFFFF0000u, 21, 0},
};

constexpr uint32_t kCubeFaces[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u,
                                    0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};

void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}

uint32_t To565(uint32_t c) {
    return ((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F);
}
uint32_t To4444(uint32_t c) {
    return ((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F);
}

// A flat DXT colour block: both endpoints the colour, every index 0.
std::string ColourBlock(uint32_t c) {
    std::string s;
    Put16(s, To565(c));
    Put16(s, To565(c));
    s.append(4, '\0');
    return s;
}

// A flat DXT5 alpha block: both endpoints the alpha, every index 0.
std::string AlphaBlock(uint32_t c) {
    std::string s(8, '\0');
    s[0] = s[1] = static_cast<char>(c >> 24);
    return s;
}

CDdsLevel FlatLevel(uint32_t nFormat, uint32_t nSide, uint32_t c) {
    CDdsLevel level;
    level.nWidth = level.nHeight = nSide;
    const uint32_t nBlocks = ((nSide + 3) / 4) * ((nSide + 3) / 4);
    const uint32_t nPixels = nSide * nSide;
    if (nFormat == kDxt1) {
        for (uint32_t i = 0; i < nBlocks; ++i) level.bytes += ColourBlock(c);
    } else if (nFormat == kDxt5) {
        for (uint32_t i = 0; i < nBlocks; ++i) level.bytes += AlphaBlock(c) + ColourBlock(c);
    } else if (nFormat == 23 || nFormat == 26) {
        for (uint32_t i = 0; i < nPixels; ++i) Put16(level.bytes, nFormat == 23 ? To565(c) : To4444(c));
    } else {  // A8R8G8B8
        for (uint32_t i = 0; i < nPixels; ++i) {
            Put16(level.bytes, c & 0xFFFF);
            Put16(level.bytes, c >> 16);
        }
    }
    return level;
}

std::string Dds(uint32_t nFormat, uint32_t c, bool bMips) {
    std::vector<CDdsLevel> levels;
    for (uint32_t nSide = kTextureSide; nSide >= 1; nSide /= 2) {
        levels.push_back(FlatLevel(nFormat, nSide, c));
        if (!bMips) break;
    }
    return WriteDds(nFormat, levels);
}

// An A8R8G8B8 chain whose every level shows the row's picture at its own size.
std::string PictureDds(const CTextureRow& item) {
    std::vector<CDdsLevel> levels;
    for (uint32_t nSide = TextureSideOf(item); nSide >= 1; nSide /= 2) {
        CDdsLevel level;
        level.nWidth = level.nHeight = nSide;
        for (uint32_t y = 0; y < nSide; ++y)
            for (uint32_t x = 0; x < nSide; ++x) {
                const uint32_t c = TextureTexel(item, nSide, x, y);
                Put16(level.bytes, c & 0xFFFF);
                Put16(level.bytes, c >> 16);
            }
        levels.push_back(std::move(level));
    }
    return WriteDds(21, levels);
}

// Opaque out to this fraction of the half side, transparent from kBlobRim on.
constexpr double kBlobCore = 0.35;
constexpr double kBlobRim = 0.9;

uint32_t BlobTexel(uint32_t nColour, unsigned nSide, unsigned x, unsigned y) {
    if (nSide >= 4 && (x == 0 || y == 0 || x + 1 == nSide || y + 1 == nSide)) return 0;
    const double fHalf = nSide / 2.0;
    const double dx = (x + 0.5 - fHalf) / fHalf, dy = (y + 0.5 - fHalf) / fHalf;
    const double r = std::sqrt(dx * dx + dy * dy);
    double t = (kBlobRim - r) / (kBlobRim - kBlobCore);
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const auto nAlpha = static_cast<uint32_t>(std::lround(255.0 * t * t * (3.0 - 2.0 * t)));
    return nAlpha == 0 ? 0 : (nAlpha << 24) | (nColour & 0xFFFFFFu);
}

// Six A8R8G8B8 faces of one level each, in the order +X -X +Y -Y +Z -Z.
std::string CubeDds() {
    std::array<std::vector<CDdsLevel>, 6> faces;
    for (unsigned nFace = 0; nFace < 6; ++nFace)
        faces[nFace] = {FlatLevel(21, kTextureSide, kCubeFaces[nFace])};
    return WriteCubeDds(21, faces);
}

}  // namespace

uint32_t SpecularCubePixel(unsigned nFace, unsigned x, unsigned y) {
    // The spot: the middle 2 x 2 texels of +Z, white; everything else black.
    const bool bSpot = nFace == kSpecularSpotFace && x >= 1 && x <= 2 && y >= 1 && y <= 2;
    return bSpot ? 0xFFFFFFFFu : 0xFF000000u;
}

std::string SpecularCubeDds() {
    std::array<std::vector<CDdsLevel>, 6> faces;
    for (unsigned nFace = 0; nFace < 6; ++nFace) {
        CDdsLevel level;
        level.nWidth = level.nHeight = kSpecularCubeSide;
        for (unsigned y = 0; y < kSpecularCubeSide; ++y)
            for (unsigned x = 0; x < kSpecularCubeSide; ++x) {
                const uint32_t c = SpecularCubePixel(nFace, x, y);
                for (int b = 0; b < 4; ++b) level.bytes.push_back(static_cast<char>((c >> (8 * b)) & 0xFFu));
            }
        faces[nFace] = {level};
    }
    return WriteCubeDds(21, faces);
}

uint32_t RatingBannerTexel(unsigned nShift, unsigned x, unsigned y) {
    // Drawn at full size and sampled at the level's texel centre, so every level shows the same
    // banner and a reader can check any level against this function.
    const unsigned nScaleX = kRatingBannerWidth / std::max(1u, kRatingBannerWidth >> nShift);
    const unsigned nScaleY = kRatingBannerHeight / std::max(1u, kRatingBannerHeight >> nShift);
    const int u = static_cast<int>(x * nScaleX + nScaleX / 2),
              v = static_cast<int>(y * nScaleY + nScaleY / 2);
    constexpr int kW = static_cast<int>(kRatingBannerWidth), kH = static_cast<int>(kRatingBannerHeight);
    if (u == 0 || v == 0 || u == kW - 1 || v == kH - 1) return 0xFFD08020u;  // the rim
    // The rating disc, centred 16 texels in, radius 13, with "15" in dark digits.
    const int dx = u - 16, dy = v - 16;
    if (dx * dx + dy * dy <= 13 * 13) {
        const bool bDigit = HudDigitCovers(1, 7, 8, 3, u, v) || HudDigitCovers(5, 16, 8, 3, u, v);
        return bDigit ? 0xFF201008u : 0xFFF0C020u;
    }
    // Two lines of notice: pale words of varying length with gaps between them.
    for (const int nTop : {8, 19}) {
        if (v < nTop || v >= nTop + 5 || u < 40 || u >= kW - 16) continue;
        const int nWord = (u - 40) / 38, nIn = (u - 40) % 38;
        const int nLength = 18 + (nWord * 7 + nTop) % 17;
        if (nIn < nLength) return 0xFFD8D8D0u;
    }
    return 0xD0080808u;  // the band
}

std::string RatingBannerDds() {
    std::vector<CDdsLevel> levels;
    for (unsigned nShift = 0;; ++nShift) {
        CDdsLevel level;
        level.nWidth = std::max(1u, kRatingBannerWidth >> nShift);
        level.nHeight = std::max(1u, kRatingBannerHeight >> nShift);
        for (uint32_t y = 0; y < level.nHeight; ++y)
            for (uint32_t x = 0; x < level.nWidth; ++x) {
                const uint32_t c = RatingBannerTexel(nShift, x, y);
                Put16(level.bytes, c & 0xFFFF);
                Put16(level.bytes, c >> 16);
            }
        const bool bLast = level.nWidth == 1 && level.nHeight == 1;
        levels.push_back(std::move(level));
        if (bLast) break;
    }
    return WriteDds(21, levels);
}

namespace {

// Whether the row is an atlas some of whose captions have a Korean text.
bool HasKoreanCaptions(const CTextureRow& item);

// The Korean twin's file of an atlas: "UI\\Temp\\Interface.dds" -> "UI\\Temp\\InterfaceKor.dds".
std::string KoreanTwinName(const char* szName) {
    std::string strName = szName != nullptr ? szName : "";
    const std::size_t n = strName.rfind('.');
    return n == std::string::npos ? strName + "Kor" : strName.substr(0, n) + "Kor" + strName.substr(n);
}

// The loading screen's pictures: "<prefix><group><image>.dds" and the "_d" forms of the second
// game mode, for every map group the rooms name.
constexpr const char* kLoadingImagePrefix = "Loading\\load_";
// The four UI textures of the application object: the prefix "tex28" names, then 1 to 4 and
// ".dds".
constexpr const char* kUiTexturePrefix = "UI\\Frame\\frame_";
constexpr int kUiTextureCount = 4;
constexpr int kMapGroups[] = {0, 3, 4, 5, 12, 14};
constexpr int kLoadingImagesPerGroup = 4;
// The start-up picture: "tex30" names the prefix, the popup adds 0 and ".dds".
constexpr const char* kStartUpPicturePrefix = "UI\\Temp\\StartUp";
constexpr const char* kStartUpPictureFile = "UI\\Temp\\StartUp0.dds";
// The Korean table names a start-up picture of its own, so a language switch visibly changes it.
constexpr const char* kKoreanStartUpPicturePrefix = "UI\\Temp\\StartUpKor";
constexpr const char* kKoreanStartUpPictureFile = "UI\\Temp\\StartUpKor0.dds";
// The shared icon atlases: "tex19" names the vehicle atlases' prefix, the UI manager adds 1, 2 ...
// and ".dds"; the weapon atlases have fixed names.
constexpr const char* kVehicleIconPrefix = "UI\\Temp\\VehicleIcon";
constexpr int kWeaponsPerIconAtlas = 10;
constexpr int kVehiclesPerIconAtlas = 40;

// The HUD's textures that load by file name through the general texture manager.
constexpr const char* kHudFiles[] = {"layer_down01_1.dds",
                                     "UI\\Temp\\RightMark.dds",
                                     "UI\\Temp\\LeftMark.dds",
                                     "UI\\Temp\\number.dds",
                                     "UI\\Temp\\char_num_sec.dds",
                                     "UI\\Temp\\num_arrow.dds",
                                     "UI\\Temp\\arrow_a.dds",
                                     "UI\\Temp\\arrow_b.dds",
                                     "UI\\Temp\\arrow_c.dds",
                                     "UI\\lockon.dds",
                                     "t_bomb.dds"};

// The heads-up display window's pictures that load by file name and are drawn whole: each is its
// own picture (HudIconPicture of its index here).
constexpr const char* kHudIconFiles[kHudIconPictures] = {
    "UI\\Temp\\Voice.dds",         "InGame\\Car_Icon.dds",   "InGame\\Tank_Icon.dds",
    "InGame\\hel_icon_03.dds",     "InGame\\a10_icon.dds",   "InGame\\boat_icon.dds",
    "InGame\\motorcycle_icon.dds", "UI\\Temp\\Flag_a_s.dds", "UI\\Temp\\Flag_b_s.dds",
    "UI\\Temp\\Flag_n_s.dds",      "UI\\Temp\\player.dds",   "InGame\\Flag_Sel.dds",
    "InGame\\Flag_Spawn.dds",      "UI\\Temp\\point.dds",    "UI\\Temp\\circle.dds"};

// The page (from 0) of an icon atlas by its file name's number ("Weapon02.dds", "VehicleIcon2.dds",
// "ItemIcon2.dds": page 1).
int IconAtlasPage(const char* szName) {
    const std::string strName = szName != nullptr ? szName : "";
    const std::size_t nEnd = strName.rfind('.');
    std::size_t nStart = nEnd == std::string::npos ? 0 : nEnd;
    while (nStart > 0 && std::isdigit(static_cast<unsigned char>(strName[nStart - 1])) != 0) --nStart;
    if (nEnd == std::string::npos || nStart == nEnd) return 0;
    return std::max(std::atoi(strName.substr(nStart, nEnd - nStart).c_str()) - 1, 0);
}

// The index of a whole picture of the display in kHudIconFiles; -1 for another name.
int HudIconIndex(const char* szName) {
    for (int i = 0; i < kHudIconPictures; ++i)
        if (std::strcmp(kHudIconFiles[i], szName) == 0) return i;
    return -1;
}

// The spawn map's flags of the two sides and of neutral points, and its soldier icon: each a
// drawing in its colour, blue for the first side and red for the second as the sides' flags
// elsewhere.
struct CNamedColour {
    const char* szName;
    uint32_t nColour;
};
constexpr CNamedColour kSpawnMapFiles[] = {{"InGame\\Flag_b.dds", 0xFF2050E0u},
                                           {"InGame\\Flag_a.dds", 0xFFE03020u},
                                           {"InGame\\Flag_n.dds", 0xFFA0A0A0u},
                                           {"InGame\\Player_Icon.dds", 0xFFF0F0F0u}};

// The HUD's textures by id (tex22 to tex26).
const std::vector<CTextureRow> kHudIdTextures = {
    {"tex22", "UI\\Hud\\hud_gauge.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips, 0xFF20A020u,
     21, 0, ETexturePicture::HudMenuButtons},
    {"tex23", "UI\\Hud\\hud_radar.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips, 0xFF2080A0u,
     21, 0, ETexturePicture::LobbyTile},
    {"tex24", "UI\\Hud\\hud_ammo.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips, 0xFFA08020u,
     21, 0, ETexturePicture::LobbyTile},
    {"tex25", "UI\\Hud\\hud_health.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
     0xFFA02020u, 21, 0, ETexturePicture::LobbyTile},
    {"tex26", "UI\\Hud\\hud_kills.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips, 0xFF8020A0u,
     21, 0, ETexturePicture::LobbyTile},
};

// The overlays' atlases among the HUD files; the others are flat.
ETexturePicture HudFilePicture(const std::string& strName) {
    if (strName == "UI\\Temp\\number.dds") return ETexturePicture::HudDigits;
    if (strName == "UI\\Temp\\char_num_sec.dds") return ETexturePicture::HudLabels;
    if (strName == "UI\\lockon.dds") return ETexturePicture::HudLockOn;
    if (strName == "t_bomb.dds") return ETexturePicture::HudBombMarker;
    return ETexturePicture::Flat;
}

std::vector<CTextureRow> BuildGameTextureRows() {
    // The names of the generated rows live as long as the rows (function statics below).
    static std::deque<std::string> s_names;
    std::vector<CTextureRow> rows = kHudIdTextures;
    for (const char* szName : kHudFiles)
        rows.push_back({nullptr, szName, "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                        0xFF606060u, 21, 0, HudFilePicture(szName)});
    // The heads-up display's aircraft sight.
    rows.push_back({"tex8", "UI\\Hud\\aircraft_sight.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFF40FF40u, 21, 0, ETexturePicture::HudSight});
    // The falling blood drops' picture, which the effect textures load from beside the HUD's.
    rows.push_back({nullptr, "UI\\Temp\\blood_piece.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFFF0D0D0u, 21, 0});
    // The application object's: the two default clan marks, the clan-mark picture it loads by
    // name, and its four UI textures.
    rows.push_back({"tex21", "UI\\Clan\\clan_default.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFF3060C0u, 21, 0});
    rows.push_back({nullptr, "UI\\Temp\\Clan_1.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                    0xFFC06030u, 21, 0, ETexturePicture::PanelClanBadges});
    rows.push_back({nullptr, "Cland.jpg", "", EContentRole::Texture, ETextureFile::Jpeg, 0xFF8040C0u, 22, 2});
    for (int i = 1; i <= kUiTextureCount; ++i) {
        s_names.push_back(std::string(kUiTexturePrefix) + std::to_string(i) + ".dds");
        // The start-up splash's tiles; the first is also the UI atlas the name tags cut their
        // icons from.
        rows.push_back({nullptr, s_names.back().c_str(), "", EContentRole::Texture,
                        ETextureFile::DdsA8R8G8B8Mips, 0xFF000000u | static_cast<uint32_t>(i * 0x305070), 21,
                        0, i == 1 ? ETexturePicture::UiAtlas : ETexturePicture::SplashTile});
    }
    // The main interface atlas: the tooltip's frame and the cells later windows cut from it.
    rows.push_back({"tex1", "UI\\Temp\\Interface.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::InterfaceAtlas});
    // The skinned scroll bar of the item lists.
    rows.push_back({"tex36", "UI\\Temp\\SkinScroll.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::SkinScrollAtlas});
    // The panels' pictures: the prize notice's panel and smoke, the level icons, the start-up
    // picture ("tex30" names the series' prefix), the help picture and the four help pages.
    rows.push_back({"tex37", "UI\\Temp\\Prize.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                    0, 21, 0, ETexturePicture::PanelPrize});
    rows.push_back({nullptr, "UI\\Temp\\SmokeAni.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::PanelSmoke});
    // The server list screen's atlases.
    rows.push_back({"tex16", "UI\\Temp\\ServerTitle.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenServerHeader});
    rows.push_back({"tex34", "UI\\Temp\\Channel01.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenServerChannels});
    rows.push_back({"tex35", "UI\\Temp\\Channel02.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenServerChannelsLit});
    rows.push_back({"tex38", "UI\\Temp\\ServerPicture.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenServerPicture});
    rows.push_back({nullptr, "UI\\Temp\\Window02.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenServerEntries});
    // The lobby's room and player pictures: the user list's row and icon kinds, the invitation
    // icon and the room master's frame.
    rows.push_back({"tex4", "UI\\Temp\\RoomIcons.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRoomIcons});
    // The room list screen's atlases.
    rows.push_back({"tex3", "UI\\Temp\\RoomButtons.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRoomButtons});
    rows.push_back({"tex5", "UI\\Temp\\RoomButtonsOff.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRoomButtonsDisabled});
    rows.push_back({"tex39", "UI\\Temp\\MapPictures01.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRoomMaps});
    rows.push_back({"tex40", "UI\\Temp\\MapPictures02.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRoomMapsMore});
    // The room lobby's hold badge.
    rows.push_back({"tex10", "UI\\Temp\\RoomHold.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRoomHold});
    rows.push_back({nullptr, "UI\\Temp\\Level.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                    0, 21, 0, ETexturePicture::PanelLevels});
    // The equipment grid's frame, list and row atlases and the tile repeated under its tabs.
    rows.push_back({"tex15", "UI\\Temp\\EquipFrame.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenEquipFrame});
    rows.push_back({"tex14", "UI\\Temp\\EquipList.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenEquipList});
    rows.push_back({"tex11", "UI\\Temp\\EquipRows.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenEquipRows});
    rows.push_back({nullptr, "UI\\Temp\\Grid.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                    0xFF3A4450u, 21, 0});
    // The in-game windows: the ready banner's and the roster's panels, the big digits with the
    // heads-up display's second atlas, the notice's panel and the roster's level icons.
    rows.push_back({"tex6", "UI\\Temp\\ReadyPanels.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenReadyPanels});
    rows.push_back({"tex18", "UI\\Temp\\HudSecond.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenHudSecond});
    rows.push_back({nullptr, "UI\\Temp\\Window04.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenNoticePanel});
    rows.push_back({nullptr, "UI\\Temp\\Window06.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenRosterIcons});
    // The heads-up display's main atlas, with the cells its status panels cut.
    rows.push_back({"tex12", "UI\\Temp\\HudMain.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenHudMain});
    // The info panels' atlases: the round clock, the level bar and the quick select; the level bar's
    // rating banner is one colour.
    rows.push_back({"tex13", "UI\\Temp\\RoundClock.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::PanelRoundClock});
    rows.push_back({"tex2", "UI\\Temp\\LevelBar.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::PanelLevelBar});
    rows.push_back({"tex7", "UI\\Temp\\QuickSelect.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::PanelQuickSelect});
    rows.push_back({nullptr, kStartUpPictureFile, "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                    0xFF305878u, 21, 0, ETexturePicture::StartUp});
    rows.push_back({nullptr, kKoreanStartUpPictureFile, "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFF7A3050u, 21, 0, ETexturePicture::StartUp, true});
    rows.push_back({"tex9", "UI\\Temp\\HelpPicture.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFF587830u, 21, 0});
    for (int i = 1; i <= 4; ++i) {
        s_names.push_back("UI\\Temp\\Help0" + std::to_string(i) + ".dds");
        rows.push_back({nullptr, s_names.back().c_str(), "", EContentRole::Texture,
                        ETextureFile::DdsA8R8G8B8Mips, 0xFF000000u | static_cast<uint32_t>(0x203040 * i), 21,
                        0});
    }
    // The icon atlases: one weapon atlas per ten weapons and one vehicle atlas per forty vehicles
    // of the demo item table, and the two item atlases.
    const formats::ItemTableText items = formats::DemoItemTable();
    const auto AtlasCount = [](std::size_t nItems, int nPer) {
        return (static_cast<int>(nItems) + nPer - 1) / nPer;
    };
    for (int i = 1; i <= AtlasCount(items.rows[3].size(), kWeaponsPerIconAtlas); ++i) {
        char szName[64];
        std::snprintf(szName, sizeof szName, i < 10 ? "UI\\Temp\\Weapon0%d.dds" : "UI\\Temp\\Weapon%d.dds",
                      i);
        s_names.push_back(szName);
        rows.push_back({nullptr, s_names.back().c_str(), "", EContentRole::Texture,
                        ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::IconWeapons});
    }
    for (int i = 1; i <= AtlasCount(items.rows[4].size(), kVehiclesPerIconAtlas); ++i) {
        s_names.push_back(std::string(kVehicleIconPrefix) + std::to_string(i) + ".dds");
        rows.push_back({nullptr, s_names.back().c_str(), "", EContentRole::Texture,
                        ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::IconVehicles});
    }
    rows.push_back({"tex32", "UI\\Temp\\ItemIcon1.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::IconItems});
    rows.push_back({"tex33", "UI\\Temp\\ItemIcon2.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::IconItems});
    // The default skin's atlases, spelled as the skin names them (the file layer resolves case).
    rows.push_back({nullptr, "ui\\Button.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips, 0,
                    21, 0, ETexturePicture::SkinButton});
    rows.push_back({nullptr, "ui\\Dialog.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips, 0,
                    21, 0, ETexturePicture::SkinDialog});
    rows.push_back({nullptr, "UI\\Temp\\Window.dds", "", EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                    0, 21, 0, ETexturePicture::SkinWindow});
    // The code input box's picture. The box asks for "UI/temp/respawn.dds"; the file layer resolves
    // the slashes and the folder's case. The tree writes it into the one interface folder: a second
    // folder differing only in case would make every name below it ambiguous. One colour fills
    // the box's rectangle of it.
    rows.push_back({nullptr, "UI\\Temp\\respawn.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFF2F6F9Fu, 21, 0});
    for (int nGroup : kMapGroups)
        for (int i = 1; i <= kLoadingImagesPerGroup; ++i)
            for (const char* szForm : {"", "_d"}) {
                s_names.push_back(std::string(kLoadingImagePrefix) + std::to_string(nGroup) +
                                  std::to_string(i) + szForm + ".dds");
                // A colour per group and form, so a person sees which one is shown; the four tiles
                // of one picture share it, so they join without seams.
                const uint32_t nColour = 0xFF000000u | (static_cast<uint32_t>(nGroup * 16) << 16) |
                                         (0x78u << 8) | (szForm[0] != '\0' ? 0xC0u : 0x40u);
                rows.push_back({nullptr, s_names.back().c_str(), "", EContentRole::Texture,
                                ETextureFile::DdsA8R8G8B8Mips, nColour, 21, 0, ETexturePicture::LoadingTile});
            }
    // The heads-up display's own pictures by file name (markers, flags, vehicle and kill icons,
    // the voice mark and the lock-on frame) and its third atlas by id, each a labelled atlas, so a
    // person sees which picture and which cell a frame shows. The InGame folder is the packs' only
    // (a loose one is deleted).
    rows.push_back({"tex31", "UI\\Temp\\HudThird.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenHudThird});
    const auto PackOf = [](const char* szName) {
        return std::strncmp(szName, "InGame\\", 7) == 0 ? "kv_level.fpk" : "";
    };
    for (const char* szName : kHudIconFiles)
        rows.push_back({nullptr, szName, PackOf(szName), EContentRole::Texture, ETextureFile::DdsA8R8G8B8Mips,
                        0, 21, 0, ETexturePicture::HudIcon});
    rows.push_back({nullptr, "UI\\Temp\\miniWeapon.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenMiniWeapons});
    rows.push_back({nullptr, "UI\\Temp\\MiniEquipment.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenMiniEquipment});
    rows.push_back({nullptr, "InGame\\lockon.dds", "kv_level.fpk", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::ScreenLockOnWarning});
    // The radar's mask is round: its corners leave the screen behind the radar square alone.
    rows.push_back({nullptr, "UI\\Temp\\direction_alpha.dds", "", EContentRole::Texture,
                    ETextureFile::DdsA8R8G8B8Mips, 0xFFFFFFFFu, 21, 0, ETexturePicture::SoftBlob});
    // The display's weapon and vehicle name pages and its vehicle picture pages, as many as the demo
    // item table fills; the weapon pages' prefix is the "tex29" name.
    for (EItemPage page : {EItemPage::WeaponNames, EItemPage::VehicleNames, EItemPage::VehiclePictures})
        for (int i = 1; i <= ItemPageCount(page); ++i) {
            s_names.push_back(ItemPageFile(page, i));
            rows.push_back({nullptr, s_names.back().c_str(), "", EContentRole::Texture,
                            ETextureFile::DdsA8R8G8B8Mips, 0, 21, 0, ETexturePicture::HudItemPage});
        }
    for (const CNamedColour& file : kSpawnMapFiles)
        rows.push_back({nullptr, file.szName, "kv_level.fpk", EContentRole::Texture,
                        ETextureFile::DdsA8R8G8B8Mips, file.nColour, 21, 0, ETexturePicture::SpawnMapMark});
    // The Korean interface's own atlases: each atlas with captions that the texture tables name by
    // id gets a Korean twin beside it, which the Korean table names instead.
    const std::size_t nRows = rows.size();
    for (std::size_t i = 0; i < nRows; ++i)
        if (rows[i].szId != nullptr && HasKoreanCaptions(rows[i])) {
            CTextureRow twin = rows[i];
            s_names.push_back(KoreanTwinName(twin.szName));
            twin.szId = nullptr;
            twin.szName = s_names.back().c_str();
            twin.bKorean = true;
            rows.push_back(twin);
        }
    return rows;
}

}  // namespace

const std::vector<CTextureRow>& TextureRows() {
    return kTextures;
}

const std::vector<CTextureRow>& GameTextureRows() {
    static const std::vector<CTextureRow> rows = BuildGameTextureRows();  // thread-safe first build
    return rows;
}

namespace {

// The name tags' cells of the UI atlas, in texels of its 512-texel side: class icons 0..4 in
// columns 464..486 and the marker in columns 489..511. The atlas is also the splash's first tile,
// where the cells hang on the banner under the game's name: each class's badge a medal in its
// colour with a gold rim and the class's number, the marker a gold arrow head pointing down at
// the soldier it names.
struct CNameTagCell {
    unsigned nColumn, nRow;
    uint32_t nColour;
    const char* szNumber;  // null: the marker
};
constexpr unsigned kAtlasSide = 512;
constexpr unsigned kAtlasCellSide = 22;
constexpr CNameTagCell kAtlasCells[] = {
    {464, 229, 0xFF3070E0u, "1"}, {464, 185, 0xFFE04030u, "2"}, {464, 207, 0xFF30C050u, "3"},
    {464, 251, 0xFFE0C030u, "4"}, {464, 273, 0xFFA040D0u, "5"}, {489, 229, 0xFFFFF060u, nullptr},
};
constexpr uint32_t kBadgeGold = 0xFFE8C060u;

// The cell's texel (u, v from its top left corner) over what the banner shows there (behind).
uint32_t NameTagCellTexel(const CNameTagCell& c, int u, int v, uint32_t behind) {
    const double dx = u + 0.5 - kAtlasCellSide / 2.0, dy = v + 0.5 - kAtlasCellSide / 2.0;
    if (c.szNumber == nullptr) {
        // Down from a flat top two texels under the cell's top to its point near the foot.
        const double fHalf = (19.0 - (v + 0.5)) * 0.55;
        if (v < 3 || v >= 19 || std::fabs(dx) > fHalf) return behind;
        return std::fabs(dx) > fHalf - 1.5 || v < 4 ? BlendColour(c.nColour, 0xFF000000u, 0.45) : c.nColour;
    }
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d > 10.5) return behind;
    if (d > 9.0) return kBadgeGold;
    if (PixelTextCovers(c.szNumber, 5, 4, 12, 14, u, v, 2)) return 0xFFF8F4E8u;
    // The face lit from above.
    return BlendColour(c.nColour, 0xFF000000u, 0.1 + 0.25 * (v / static_cast<double>(kAtlasCellSide)));
}

uint32_t AtlasTexel(unsigned nSide, unsigned x, unsigned y) {
    const unsigned u = x * kAtlasSide / nSide, v = y * kAtlasSide / nSide;
    for (const CNameTagCell& c : kAtlasCells)
        if (u >= c.nColumn && u < c.nColumn + kAtlasCellSide && v >= c.nRow && v < c.nRow + kAtlasCellSide)
            return NameTagCellTexel(c, static_cast<int>(u - c.nColumn), static_cast<int>(v - c.nRow),
                                    SplashTileTexel(1, nSide, x, y));
    return SplashTileTexel(1, nSide, x, y);
}

}  // namespace

namespace {

bool HudPictureOf(ETexturePicture picture, EHudPicture* pHud) {
    switch (picture) {
        case ETexturePicture::HudDigits:
            *pHud = EHudPicture::Digits;
            return true;
        case ETexturePicture::HudLabels:
            *pHud = EHudPicture::ControlLabels;
            return true;
        case ETexturePicture::HudLockOn:
            *pHud = EHudPicture::LockOnFrames;
            return true;
        case ETexturePicture::HudBombMarker:
            *pHud = EHudPicture::BombMarker;
            return true;
        case ETexturePicture::HudMenuButtons:
            *pHud = EHudPicture::MenuButtons;
            return true;
        case ETexturePicture::HudSight:
            *pHud = EHudPicture::AircraftSight;
            return true;
        default:
            return false;
    }
}

bool SkinAtlasOf(ETexturePicture picture, ESkinAtlas* pAtlas) {
    switch (picture) {
        case ETexturePicture::SkinButton:
            *pAtlas = ESkinAtlas::Button;
            return true;
        case ETexturePicture::SkinDialog:
            *pAtlas = ESkinAtlas::Dialog;
            return true;
        case ETexturePicture::SkinWindow:
            *pAtlas = ESkinAtlas::Window;
            return true;
        default:
            return false;
    }
}

bool IconAtlasOf(ETexturePicture picture, EIconAtlas* pAtlas) {
    switch (picture) {
        case ETexturePicture::IconWeapons:
            *pAtlas = EIconAtlas::Weapons;
            return true;
        case ETexturePicture::IconVehicles:
            *pAtlas = EIconAtlas::Vehicles;
            return true;
        case ETexturePicture::IconItems:
            *pAtlas = EIconAtlas::Items;
            return true;
        default:
            return false;
    }
}

bool PanelAtlasOf(ETexturePicture picture, EPanelAtlas* pAtlas) {
    switch (picture) {
        case ETexturePicture::PanelPrize:
            *pAtlas = EPanelAtlas::PrizePanel;
            return true;
        case ETexturePicture::PanelSmoke:
            *pAtlas = EPanelAtlas::SmokeFrames;
            return true;
        case ETexturePicture::PanelLevels:
            *pAtlas = EPanelAtlas::LevelIcons;
            return true;
        case ETexturePicture::PanelClanBadges:
            *pAtlas = EPanelAtlas::ClanBadges;
            return true;
        case ETexturePicture::PanelRoundClock:
            *pAtlas = EPanelAtlas::RoundClock;
            return true;
        case ETexturePicture::PanelLevelBar:
            *pAtlas = EPanelAtlas::LevelBar;
            return true;
        case ETexturePicture::PanelQuickSelect:
            *pAtlas = EPanelAtlas::QuickSelect;
            return true;
        default:
            return false;
    }
}

bool ScreenAtlasOf(ETexturePicture picture, EScreenAtlas* pAtlas) {
    switch (picture) {
        case ETexturePicture::ScreenServerHeader:
            *pAtlas = EScreenAtlas::ServerHeader;
            return true;
        case ETexturePicture::ScreenServerChannels:
            *pAtlas = EScreenAtlas::ServerChannels;
            return true;
        case ETexturePicture::ScreenServerChannelsLit:
            *pAtlas = EScreenAtlas::ServerChannelsLit;
            return true;
        case ETexturePicture::ScreenServerPicture:
            *pAtlas = EScreenAtlas::ServerPicture;
            return true;
        case ETexturePicture::ScreenServerEntries:
            *pAtlas = EScreenAtlas::ServerEntries;
            return true;
        case ETexturePicture::ScreenRoomIcons:
            *pAtlas = EScreenAtlas::RoomIcons;
            return true;
        case ETexturePicture::ScreenRoomButtons:
            *pAtlas = EScreenAtlas::RoomButtons;
            return true;
        case ETexturePicture::ScreenRoomButtonsDisabled:
            *pAtlas = EScreenAtlas::RoomButtonsDisabled;
            return true;
        case ETexturePicture::ScreenRoomMaps:
            *pAtlas = EScreenAtlas::RoomMaps;
            return true;
        case ETexturePicture::ScreenRoomMapsMore:
            *pAtlas = EScreenAtlas::RoomMapsMore;
            return true;
        case ETexturePicture::ScreenRoomHold:
            *pAtlas = EScreenAtlas::RoomHold;
            return true;
        case ETexturePicture::ScreenEquipFrame:
            *pAtlas = EScreenAtlas::EquipFrame;
            return true;
        case ETexturePicture::ScreenEquipList:
            *pAtlas = EScreenAtlas::EquipList;
            return true;
        case ETexturePicture::ScreenEquipRows:
            *pAtlas = EScreenAtlas::EquipRows;
            return true;
        case ETexturePicture::ScreenReadyPanels:
            *pAtlas = EScreenAtlas::ReadyPanels;
            return true;
        case ETexturePicture::ScreenHudSecond:
            *pAtlas = EScreenAtlas::HudSecond;
            return true;
        case ETexturePicture::ScreenNoticePanel:
            *pAtlas = EScreenAtlas::NoticePanel;
            return true;
        case ETexturePicture::ScreenRosterIcons:
            *pAtlas = EScreenAtlas::RosterIcons;
            return true;
        case ETexturePicture::ScreenHudMain:
            *pAtlas = EScreenAtlas::HudMain;
            return true;
        case ETexturePicture::ScreenHudThird:
            *pAtlas = EScreenAtlas::HudThird;
            return true;
        case ETexturePicture::ScreenMiniWeapons:
            *pAtlas = EScreenAtlas::MiniWeapons;
            return true;
        case ETexturePicture::ScreenMiniEquipment:
            *pAtlas = EScreenAtlas::MiniEquipment;
            return true;
        case ETexturePicture::ScreenLockOnWarning:
            *pAtlas = EScreenAtlas::LockOnWarning;
            return true;
        default:
            return false;
    }
}

bool HasKoreanCaptions(const CTextureRow& item) {
    if (item.ePicture == ETexturePicture::HudMenuButtons) return true;
    if (item.ePicture == ETexturePicture::InterfaceAtlas)
        return AtlasPictureHasKoreanCaptions(InterfaceAtlasPicture());
    if (item.ePicture == ETexturePicture::SkinScrollAtlas)
        return AtlasPictureHasKoreanCaptions(SkinScrollAtlasPicture());
    EPanelAtlas panel{};
    if (PanelAtlasOf(item.ePicture, &panel)) return AtlasPictureHasKoreanCaptions(PanelAtlasPicture(panel));
    EScreenAtlas screen{};
    return ScreenAtlasOf(item.ePicture, &screen) && AtlasPictureHasKoreanCaptions(ScreenAtlasPicture(screen));
}

// The loading screen's tiles: 2 x 2 from the top left of the 1024 x 768 screen, each texture
// drawn over 512 x 512 of it (tile 1 at the top left, 2 at the top right, 3 and 4 below, whose
// lower third lies off the screen).
constexpr unsigned kLoadingTileSide = 256;
// The lobby backdrop's tiles are drawn on the screen at their full 512 texels.
constexpr unsigned kLobbyTileSide = 512;
// The start-up picture is shown 512 x 512; half that keeps the installation small.
constexpr unsigned kStartUpSide = 256;
// So are the splash's tiles (the UI atlas among them, whose cells stay 11 texels a side).
constexpr unsigned kSplashTileSide = 256;

// The tile number of a lobby backdrop's id: "tex23" is tile 1 ... "tex26" tile 4.
int LobbyTileOf(const char* szId) {
    const std::string strId = szId != nullptr ? szId : "";
    return strId.size() == 5 && strId.compare(0, 4, "tex2") == 0 && strId[4] >= '3' && strId[4] <= '6'
               ? strId[4] - '2'
               : 1;
}
constexpr int kScreenTileWidth = 512, kScreenTileHeight = 512;

// The tile number of a loading picture's file name: the digit before ".dds" (or "_d.dds").
int LoadingTileOf(const char* szName) {
    const std::string strName = szName != nullptr ? szName : "";
    std::size_t n = strName.rfind(".dds");
    if (n != std::string::npos && n >= 2 && strName.compare(n - 2, 2, "_d") == 0) n -= 2;
    return n != std::string::npos && n >= 1 && strName[n - 1] >= '1' && strName[n - 1] <= '4'
               ? strName[n - 1] - '0'
               : 1;
}

uint32_t LoadingTileTexel(uint32_t nColour, int nTile, unsigned nSide, unsigned x, unsigned y) {
    // The texel's place on the screen.
    const int sx =
        (nTile - 1) % 2 * kScreenTileWidth + static_cast<int>((x + 0.5) * kScreenTileWidth / nSide);
    const int sy =
        (nTile - 1) / 2 * kScreenTileHeight + static_cast<int>((y + 0.5) * kScreenTileHeight / nSide);
    const uint32_t nSky = BlendColour(nColour, 0xFFFFFFFFu, 0.55);
    const uint32_t nGround = BlendColour(nColour, 0xFF000000u, 0.7);
    // Two ranges of hills, the far one lighter.
    const double fFar = 430.0 + 28.0 * std::sin(sx * 0.011) + 14.0 * std::sin(sx * 0.037 + 1.0);
    const double fNear = 500.0 + 36.0 * std::sin(sx * 0.006 + 2.0) + 10.0 * std::sin(sx * 0.029);
    uint32_t c = BlendColour(nSky, nColour, sy / 520.0);
    if (sy >= fFar) c = BlendColour(nColour, 0xFF000000u, 0.35);
    if (sy >= fNear) c = BlendColour(nGround, 0xFF000000u, (sy - fNear) / 400.0);
    // The word across the foot, over a darker band that the status line below it reads on.
    if (sy >= 560 && sy < 664) c = BlendColour(c, 0xFF000000u, 0.5);
    if (PixelTextCovers("LOADING", 0, 570, 1024, 56, sx, sy, 8)) return 0xFFF4F4ECu;
    return c;
}

}  // namespace

unsigned TextureSideOf(const CTextureRow& item) {
    if (item.ePicture == ETexturePicture::HudItemPage) return kItemPageSide;
    if (item.ePicture == ETexturePicture::LoadingTile) return kLoadingTileSide;
    if (item.ePicture == ETexturePicture::LobbyTile) return kLobbyTileSide;
    if (item.ePicture == ETexturePicture::StartUp) return kStartUpSide;
    if (item.ePicture == ETexturePicture::UiAtlas || item.ePicture == ETexturePicture::SplashTile)
        return kSplashTileSide;
    EHudPicture hud{};
    if (HudPictureOf(item.ePicture, &hud)) return HudPictureSide(hud);
    if (item.ePicture == ETexturePicture::InterfaceAtlas) return InterfaceAtlasPicture().nSide;
    if (item.ePicture == ETexturePicture::SkinScrollAtlas) return SkinScrollAtlasPicture().nSide;
    EPanelAtlas panel{};
    if (PanelAtlasOf(item.ePicture, &panel)) return PanelAtlasPicture(panel).nSide;
    EScreenAtlas screen{};
    if (ScreenAtlasOf(item.ePicture, &screen)) return ScreenAtlasPicture(screen).nSide;
    EIconAtlas icons{};
    if (IconAtlasOf(item.ePicture, &icons)) return IconAtlasPicture(icons, 0).nSide;
    ESkinAtlas skin{};
    return SkinAtlasOf(item.ePicture, &skin) ? SkinAtlasPicture(skin).nSide : kTextureSide;
}

uint32_t TextureTexel(const CTextureRow& item, unsigned nSide, unsigned x, unsigned y) {
    if (item.ePicture == ETexturePicture::SoftBlob) return BlobTexel(item.nColour, nSide, x, y);
    if (item.ePicture == ETexturePicture::UiAtlas) return AtlasTexel(nSide, x, y);
    if (item.ePicture == ETexturePicture::SplashTile)
        return SplashTileTexel(LoadingTileOf(item.szName), nSide, x, y);
    EHudPicture hud{};
    if (HudPictureOf(item.ePicture, &hud)) return HudPictureTexel(hud, nSide, x, y, item.bKorean);
    ESkinAtlas skin{};
    if (SkinAtlasOf(item.ePicture, &skin)) return AtlasPictureTexel(SkinAtlasPicture(skin), nSide, x, y);
    if (item.ePicture == ETexturePicture::InterfaceAtlas)
        return AtlasPictureTexel(InterfaceAtlasPicture(), nSide, x, y, item.bKorean);
    if (item.ePicture == ETexturePicture::SkinScrollAtlas)
        return AtlasPictureTexel(SkinScrollAtlasPicture(), nSide, x, y, item.bKorean);
    EPanelAtlas panel{};
    if (PanelAtlasOf(item.ePicture, &panel))
        return AtlasPictureTexel(PanelAtlasPicture(panel), nSide, x, y, item.bKorean);
    EScreenAtlas screen{};
    // The lock-on warning is read as 128 x 64 from its 128-texel square: its rows twice as high.
    if (ScreenAtlasOf(item.ePicture, &screen) && screen == EScreenAtlas::LockOnWarning)
        return AtlasPictureTexel(ScreenAtlasPicture(screen), nSide, x, y / 2);
    if (ScreenAtlasOf(item.ePicture, &screen))
        return AtlasPictureTexel(ScreenAtlasPicture(screen), nSide, x, y, item.bKorean);
    EIconAtlas icons{};
    if (IconAtlasOf(item.ePicture, &icons))
        return AtlasPictureTexel(IconAtlasPicture(icons, IconAtlasPage(item.szName)), nSide, x, y);
    if (item.ePicture == ETexturePicture::HudIcon)
        return AtlasPictureTexel(HudIconPicture(HudIconIndex(item.szName)), nSide, x, y);
    if (item.ePicture == ETexturePicture::SpawnMapMark) {
        const bool bSoldier = std::strstr(item.szName, "Player_Icon") != nullptr;
        const CAtlasCell mark{0,       0,           64,
                              64,      0x00000000u, EAtlasLook::Label,
                              0,       0,           bSoldier ? EAtlasIcon::Person : EAtlasIcon::Flag,
                              nullptr, item.nColour};
        return AtlasPictureTexel({64, &mark, 1}, nSide, x, y);
    }
    if (item.ePicture == ETexturePicture::LobbyTile)
        return LobbyTileTexel(LobbyTileOf(item.szId), nSide, x, y);
    if (item.ePicture == ETexturePicture::StartUp)
        return StartUpTexel(item.nColour, item.bKorean, nSide, x, y);
    if (item.ePicture == ETexturePicture::LoadingTile)
        return LoadingTileTexel(item.nColour, LoadingTileOf(item.szName), nSide, x, y);
    EItemPage page{};
    int nPage = 0;
    if (item.ePicture == ETexturePicture::HudItemPage && ItemPageOf(item.szName, &page, &nPage))
        return ItemPageTexel(page, nPage, nSide, x, y);
    return item.nColour;
}

uint32_t CubeFaceColour(unsigned nFace) {
    return nFace < 6 ? kCubeFaces[nFace] : 0;
}

bool MakeTextureFile(const CTextureRow& item, std::string& bytes) {
    const std::vector<uint32_t> pixels(static_cast<std::size_t>(kTextureSide) * kTextureSide, item.nColour);
    switch (item.eFile) {
        case ETextureFile::DdsDxt1:
            bytes = Dds(kDxt1, item.nColour, false);
            break;
        case ETextureFile::DdsDxt5:
            bytes = Dds(kDxt5, item.nColour, false);
            break;
        case ETextureFile::DdsA8R8G8B8Mips:
            bytes = item.ePicture == ETexturePicture::Flat ? Dds(21, item.nColour, true) : PictureDds(item);
            break;
        case ETextureFile::DdsR5G6B5:
            bytes = Dds(23, item.nColour, false);
            break;
        case ETextureFile::DdsA4R4G4B4:
            bytes = Dds(26, item.nColour, false);
            break;
        case ETextureFile::DdsCube:
            bytes = CubeDds();
            break;
        case ETextureFile::TgaType2Bits24BottomUp:
            bytes = WriteTga(kTextureSide, kTextureSide, pixels, 24, false, false);
            break;
        case ETextureFile::TgaType2Bits32TopDown:
            bytes = WriteTga(kTextureSide, kTextureSide, pixels, 32, true, false);
            break;
        case ETextureFile::TgaType10Rle:
            bytes = WriteTga(kTextureSide, kTextureSide, pixels, 32, false, true);
            break;
        case ETextureFile::Bmp24:
            bytes = WriteBmp24(kTextureSide, kTextureSide, pixels);
            break;
        case ETextureFile::Bmp8Palette: {
            // Index 1 holds the colour, so a reader that ignored the palette would show black.
            const std::vector<uint8_t> indices(pixels.size(), 1);
            bytes = WriteBmp8(kTextureSide, kTextureSide, {0x000000u, item.nColour & 0xFFFFFFu}, indices);
            break;
        }
        case ETextureFile::Png:
            bytes = WritePng(kTextureSide, kTextureSide, pixels, false);
            break;
        case ETextureFile::Jpeg:
            bytes = WriteJpeg(kTextureSide, kTextureSide, pixels, 90);
            break;
    }
    return !bytes.empty();
}

void AddTextureRows(std::vector<CContentRow>& rows) {
    for (const auto* pList : {&TextureRows(), &GameTextureRows()})
        for (const CTextureRow& item : *pList)
            rows.push_back({"Texture", item.szName, item.szPack, item.eRole,
                            [item](std::string& bytes) { return MakeTextureFile(item, bytes); }});
    // The specular highlight map every reflective mesh shares; not a flat colour, so not a row of
    // the table above.
    rows.push_back({"Texture", kSpecularCubeName, "", EContentRole::CubeTexture, [](std::string& bytes) {
                        bytes = SpecularCubeDds();
                        return !bytes.empty();
                    }});
    rows.push_back({"Texture", kRatingBannerName, "", EContentRole::Texture, [](std::string& bytes) {
                        bytes = RatingBannerDds();
                        return !bytes.empty();
                    }});
}

std::vector<CTextureId> TextureIds() {
    std::vector<CTextureId> ids;
    for (const auto* pList : {&TextureRows(), &GameTextureRows()})
        for (const CTextureRow& item : *pList)
            if (item.szId != nullptr)
                ids.push_back(
                    {item.szId, item.szName, HasKoreanCaptions(item) ? KoreanTwinName(item.szName) : ""});
    ids.push_back(
        {"tex27", kLoadingImagePrefix});         // a name prefix: the loading screen adds group and picture
    ids.push_back({"tex28", kUiTexturePrefix});  // a name prefix: the application object adds 1 to 4
    // A name prefix: the image popup adds 0. The Korean table names its own picture.
    ids.push_back({"tex30", kStartUpPicturePrefix, kKoreanStartUpPicturePrefix});
    ids.push_back({"tex19", kVehicleIconPrefix});  // a name prefix: the UI manager adds the atlas number
    ids.push_back({"tex29", kWeaponNamePrefix});   // a name prefix: the display adds the page number 1 to 9
    return ids;
}

}  // namespace kvcontent
