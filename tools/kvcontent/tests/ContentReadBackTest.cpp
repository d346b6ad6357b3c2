// Every generated file read back by the engine's own readers, from the places the tree puts them:
// the packs mounted by the data folders, each entry extracted by OpenDataFile.
#include "tools/kvcontent/AtlasPictures.h"
#include "tools/kvcontent/AtlasScenes.h"
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentShaders.h"
#include "tools/kvcontent/ContentSoundSynth.h"
#include "tools/kvcontent/ContentSounds.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/HudPictures.h"
#include "tools/kvcontent/KoreanCaptions.h"
#include "tools/kvcontent/PixelText.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/FileOutput.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"
#include "tools/kvserver/DemoRoom.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "game/datakey/DataTableKey.h"
#include "game/filecodes/FileCodeTable.h"
#include "game/services/GUISkin.h"
#include "models/ase/AseModel.h"
#include "models/char/CharMesh.h"
#include "models/deco/BitmapFile.h"
#include "models/mesh/MeshNode.h"
#include "models/part/PartMesh.h"
#include "models/prefab/PrefabMesh.h"
#include "models/static/StandardMesh.h"
#include "models/static/TreeMesh.h"
#include "models/terrain/Terrain.h"
#include "patcher/common/PatchVersion.h"
#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"
#include "physics/world/PhysicWorld.h"
#include "tools/kvcontent/ContentRows.h"
#include "ui/font/GUIFontData.h"

#include <kv/crt/Stdio.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3d8/ShaderIr.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/d3dx8/ImageFile.h>
#include <kv/mss/Wave.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::testing::TempInstallTree;
constexpr int kTextureFolder = 2, kSoundFolder = 4, kDataFolder = 7;

bool Near(uint32_t a, uint32_t b, unsigned nTolerance) {
    for (int nShift = 0; nShift < 32; nShift += 8) {
        const int d = static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF);
        if (static_cast<unsigned>(std::abs(d)) > nTolerance) return false;
    }
    return true;
}

// Opens szName in the calling thread's data folder as the loaders do and returns the bytes that a
// loader opening the name itself would read (the loose file or the extracted copy); closing the
// data file must remove an extracted copy again.
bool ReadLikeALoader(const std::string& strName, bool bPacked, std::string& bytes) {
    CDataFile* pFile = OpenDataFile(strName.c_str());
    if (!pFile) return false;
    const bool bRead = platform::testing::ReadBytes(strName, bytes);
    CloseDataFile(pFile);
    EXPECT_EQ(_access(strName.c_str(), 0) == 0, !bPacked)
        << strName << ": an extracted copy must go with its file";
    return bRead;
}

// Rising zero crossings of channel 0: one per period of a pure tone that starts at zero. A
// crossing counts only after the signal went well below zero, so coding noise around zero (IMA
// ADPCM) adds none.
int RisingCrossings(const std::vector<int16_t>& samples, int nChannels) {
    int nCount = 0;
    bool bArmed = false;
    const auto nStep = static_cast<std::size_t>(nChannels);
    for (std::size_t i = nStep; i < samples.size(); i += nStep) {
        if (samples[i] < -1000) bArmed = true;
        if (bArmed && samples[i - nStep] < 0 && samples[i] >= 0) {
            ++nCount;
            bArmed = false;
        }
    }
    return nCount;
}

// One tree for the suite: the data manager mounts once per process.
class ContentReadBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_pTree = new TempInstallTree();
        std::string strError;
        s_bWritten = kvcontent::PlaceContentTree(s_pTree->WindowsRoot(), strError);
        if (!s_bWritten) ADD_FAILURE() << strError;
        s_bMounted = SetupDataFolders() == 1;
    }
    static void TearDownTestSuite() {
        delete s_pTree;
        s_pTree = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(s_bWritten);
        ASSERT_TRUE(s_bMounted);
    }

    static TempInstallTree* s_pTree;
    static bool s_bWritten, s_bMounted;
};
TempInstallTree* ContentReadBack::s_pTree = nullptr;
bool ContentReadBack::s_bWritten = false;
bool ContentReadBack::s_bMounted = false;

TEST_F(ContentReadBack, SpecularCubeIsBlackButForOneSpot) {
    SetCurrentDataFolder(kTextureFolder);
    std::string bytes;
    ASSERT_TRUE(ReadLikeALoader(kvcontent::kSpecularCubeName, false, bytes));
    platform::d3dx::CImage cube;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeCubeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                                  cube, strWhy),
              1)
        << strWhy;
    ASSERT_EQ(cube.nFaces, 6u);
    ASSERT_EQ(cube.levels.size(), 6u);
    unsigned nBright = 0;
    for (unsigned f = 0; f < 6; ++f) {
        const platform::d3dx::CImageLevel& level = cube.levels[f];
        ASSERT_EQ(level.nWidth, kvcontent::kSpecularCubeSide);
        std::vector<uint32_t> argb(std::size_t{level.nWidth} * level.nHeight);
        ASSERT_TRUE(platform::d3d::DecodeToArgb(cube.format, level.data.data(), level.nPitch, level.nWidth,
                                                level.nHeight, argb.data()));
        for (unsigned y = 0; y < level.nHeight; ++y)
            for (unsigned x = 0; x < level.nWidth; ++x) {
                const uint32_t c = argb[y * level.nWidth + x];
                EXPECT_EQ(c, kvcontent::SpecularCubePixel(f, x, y)) << f << " " << x << " " << y;
                if (c == 0xFFFFFFFFu) {
                    ++nBright;
                } else {
                    EXPECT_EQ(c, 0xFF000000u);
                }
            }
    }
    EXPECT_EQ(nBright, 4u) << "one spot of 2 x 2 texels";
}

TEST(ContentTextureIds, TheLoadingImagePrefixNamesAPictureForEveryMapGroupAndForm) {
    std::string strPrefix;
    std::vector<std::string> ids;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds()) {
        ids.push_back(id.strId);
        if (id.strId == "tex27") strPrefix = id.strName;
    }
    for (const char* szId : {"tex22", "tex23", "tex24", "tex25", "tex26", "tex27"})
        EXPECT_NE(std::find(ids.begin(), ids.end(), szId), ids.end()) << szId;
    ASSERT_FALSE(strPrefix.empty());
    std::vector<std::string> names;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) names.push_back(row.szName);
    for (int nGroup : {0, 3, 4, 5, 12, 14})
        for (int i = 1; i <= 4; ++i)
            for (const char* szForm : {"", "_d"}) {
                const std::string name =
                    strPrefix + std::to_string(nGroup) + std::to_string(i) + szForm + ".dds";
                EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
            }
}

TEST_F(ContentReadBack, EveryTextureDecodesWithItsSizeFormatAndColour) {
    std::vector<kvcontent::CTextureRow> rows = kvcontent::TextureRows();
    rows.insert(rows.end(), kvcontent::GameTextureRows().begin(), kvcontent::GameTextureRows().end());
    for (const kvcontent::CTextureRow& item : rows) {
        SCOPED_TRACE(item.szName);
        SetCurrentDataFolder(kTextureFolder);
        std::string bytes;
        ASSERT_TRUE(ReadLikeALoader(item.szName, item.szPack[0] != '\0', bytes));
        platform::d3dx::CImage image;
        std::string strWhy;
        const int nDecoded = platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()),
                                                             bytes.size(), item.szName, image, strWhy);
        if (item.eRole == kvcontent::EContentRole::CubeTexture) {
            // The flat reader refuses a cube; the cube reader gives its six faces in order.
            EXPECT_EQ(nDecoded, 0);
            EXPECT_NE(strWhy.find("cube"), std::string::npos) << strWhy;
            platform::d3dx::CImage cube;
            ASSERT_EQ(platform::d3dx::DecodeCubeImageFile(reinterpret_cast<const BYTE*>(bytes.data()),
                                                          bytes.size(), cube, strWhy),
                      1)
                << strWhy;
            EXPECT_EQ(static_cast<uint32_t>(cube.format), item.nFormat);
            ASSERT_EQ(cube.nFaces, 6u);
            ASSERT_EQ(cube.levels.size(), 6u);  // one level a face
            for (unsigned f = 0; f < 6; ++f) {
                const platform::d3dx::CImageLevel& level = cube.levels[f];
                EXPECT_EQ(level.nWidth, kvcontent::kTextureSide);
                EXPECT_EQ(level.nHeight, kvcontent::kTextureSide);
                std::vector<uint32_t> argb(std::size_t{level.nWidth} * level.nHeight);
                ASSERT_TRUE(platform::d3d::DecodeToArgb(cube.format, level.data.data(), level.nPitch,
                                                        level.nWidth, level.nHeight, argb.data()));
                for (uint32_t nPixel : argb) ASSERT_EQ(nPixel, kvcontent::CubeFaceColour(f)) << "face " << f;
            }
            continue;
        }
        ASSERT_EQ(nDecoded, 1) << strWhy;
        EXPECT_EQ(static_cast<uint32_t>(image.format), item.nFormat);
        ASSERT_FALSE(image.levels.empty());
        const unsigned nSide = kvcontent::TextureSideOf(item);
        if (item.eFile == kvcontent::ETextureFile::DdsA8R8G8B8Mips) {
            std::size_t nLevels = 1;
            for (unsigned n = nSide; n > 1; n /= 2) ++nLevels;
            EXPECT_EQ(image.levels.size(), nLevels);
        }
        for (const platform::d3dx::CImageLevel& level : image.levels) {
            std::vector<uint32_t> argb(static_cast<std::size_t>(level.nWidth) * level.nHeight);
            ASSERT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch,
                                                    level.nWidth, level.nHeight, argb.data()));
            for (uint32_t y = 0; y < level.nHeight; ++y)
                for (uint32_t x = 0; x < level.nWidth; ++x) {
                    const uint32_t nPixel = argb[static_cast<std::size_t>(y) * level.nWidth + x];
                    const uint32_t nWant = kvcontent::TextureTexel(item, level.nWidth, x, y);
                    ASSERT_TRUE(Near(nPixel, nWant, item.nTolerance))
                        << std::hex << nPixel << " instead of " << nWant << " at level width " << std::dec
                        << level.nWidth << " (" << x << ", " << y << ")";
                }
        }
        EXPECT_EQ(image.levels[0].nWidth, nSide);
        EXPECT_EQ(image.levels[0].nHeight, nSide);
    }
}

// The ids the game loads name its own pictures: "tex8" the aircraft sight's 512-texel atlas, and no
// format-test picture hides under one of them.
TEST(ContentTextureIds, TheGameIdsNameGamePicturesAndTex8IsTheAircraftSight) {
    const char* const gameIds[] = {"tex1",  "tex2",  "tex7",  "tex8",  "tex9",  "tex13", "tex19",
                                   "tex21", "tex30", "tex32", "tex33", "tex36", "tex37", "tex22",
                                   "tex23", "tex24", "tex25", "tex26", "tex27", "tex28"};
    for (const kvcontent::CTextureRow& row : kvcontent::TextureRows()) {
        if (row.szId == nullptr) continue;
        for (const char* szGameId : gameIds) EXPECT_STRNE(row.szId, szGameId) << row.szName;
    }
    const kvcontent::CTextureRow* pSight = nullptr;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows())
        if (row.szId != nullptr && std::string(row.szId) == "tex8") pSight = &row;
    ASSERT_NE(pSight, nullptr);
    EXPECT_EQ(pSight->ePicture, kvcontent::ETexturePicture::HudSight);
    EXPECT_EQ(kvcontent::TextureSideOf(*pSight), 512u);
    int nNamed = 0;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds())
        if (id.strId == "tex8") {
            ++nNamed;
            EXPECT_EQ(id.strName, pSight->szName);
        }
    EXPECT_EQ(nNamed, 1);
}

// "tex1" names the 512-texel interface atlas, whose tooltip frame (82, 461, 11 x 11) is opaque
// from corner to corner and transparent around it.
TEST(ContentTextureIds, Tex1IsTheInterfaceAtlasWithTheTooltipFrame) {
    std::string strName;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds())
        if (id.strId == "tex1") strName = id.strName;
    const kvcontent::CTextureRow* pRow = nullptr;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows())
        if (row.szName == strName) pRow = &row;
    ASSERT_NE(pRow, nullptr) << strName;
    EXPECT_EQ(pRow->ePicture, kvcontent::ETexturePicture::InterfaceAtlas);
    ASSERT_EQ(kvcontent::TextureSideOf(*pRow), 512u);
    const auto alpha = [&](unsigned x, unsigned y) {
        return kvcontent::TextureTexel(*pRow, 512, x, y) >> 24;
    };
    EXPECT_EQ(alpha(82, 461), 0xFFu);
    EXPECT_EQ(alpha(92, 471), 0xFFu);
    EXPECT_EQ(alpha(81, 461), 0u);
    EXPECT_EQ(alpha(93, 471), 0u);
    EXPECT_EQ(alpha(87, 472), 0u);
}

// The panels' pictures are where the panels load them, with their cells where they cut them:
// "tex37" the notice's panel and pictures, the smoke frames, the level icons (level L at
// (22 (L mod 11), 22 (L div 11))), the badges and the hollow guild-mark frame; "tex30" the
// start-up picture's prefix and "tex9" the help picture; the info panels' "tex13" (clock plates,
// digits, notices), "tex2" (level bar), "tex7" (quick select), the banner and the bonus icon of
// "tex1"; the room list's and the room lobby's buttons of "tex3".
TEST(ContentTextureIds, PanelPicturesHoldTheCellsThePanelsCut) {
    std::map<std::string, std::string> ids;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds()) ids[id.strId] = id.strName;
    std::map<std::string, const kvcontent::CTextureRow*> rows;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) rows[row.szName] = &row;
    for (const std::string& strName :
         {ids["tex37"], ids["tex9"], ids["tex30"] + "0.dds", std::string("UI\\Temp\\SmokeAni.dds"),
          std::string("UI\\Temp\\Level.dds"), std::string("UI\\Temp\\Help04.dds"), ids["tex13"], ids["tex2"],
          ids["tex7"]})
        EXPECT_EQ(rows.count(strName), 1u) << strName;
    struct Probe {
        std::string strName;
        unsigned x, y;
        bool bOpaque;
    };
    const Probe probes[] = {
        {ids["tex37"], 148 + 170, 205 + 50, true},  // the panel
        {ids["tex37"], 205 + 1, 1, true},           // another player's winner picture
        {ids["tex37"], 296 + 146, 97 + 106, true},  // prize kind 2's bottom-right texel
        {ids["tex37"], 0, 205 + 53, true},          // prize kind 3
        {ids["tex37"], 500, 5, false},
        {"UI\\Temp\\SmokeAni.dds", 340 + 85, 340 + 85, true},  // the last frame's puff
        {"UI\\Temp\\SmokeAni.dds", 511, 511, false},
        {"UI\\Temp\\Level.dds", 220, 0, true},           // level 10
        {"UI\\Temp\\Level.dds", 21, 22 * 9 + 21, true},  // level 99
        {"UI\\Temp\\Level.dds", 250, 250, false},
        {"UI\\Temp\\Clan_1.dds", 105, 53, true},
        {"UI\\Temp\\Clan_1.dds", 129 + 21, 77 + 21, true},
        {"UI\\Temp\\Clan_1.dds", 157, 64, true},             // the frame's edge
        {"UI\\Temp\\Clan_1.dds", 157 + 10, 64 + 10, false},  // and its open middle
        {ids["tex13"], 195 + 15 * 9 + 14, 37 + 24, true},    // big digit 9's bottom-right texel
        {ids["tex13"], 195, 21, true},                       // small digit 0
        {ids["tex13"], 195 + 279, 18, true},                 // the in-game plate
        {ids["tex13"], 186 + 184, 131 + 51, true},           // the ended right plate
        // The lobby's plates end 52 texels down, above the lists' titles they are drawn over.
        {ids["tex13"], 186 + 184, 131 + 60, false},
        {ids["tex13"], 100, 131 + 55, false},
        {ids["tex13"], 100, 63 + 58, false},
        {ids["tex13"], 100, 63 + 40, true},
        {ids["tex13"], 157, 337 + 61, true},  // the lobby notice
        {ids["tex13"], 350, 30, false},
        {ids["tex2"], 319 + 46, 347 + 44, true},   // the frame
        {ids["tex2"], 102 + 195, 453 + 34, true},  // the plate
        {ids["tex2"], 102 + 58, 491 + 4, true},    // the ornament
        {ids["tex2"], 269, 190 + 36, true},        // the room lobby's second team header
        {ids["tex2"], 128 + 123, 270 + 24, true},  // the few-players picture
        {ids["tex2"], 400, 100, false},
        {ids["tex10"], 429 + 36, 79 + 12, true},  // the room lobby's hold badge
        {ids["tex10"], 500, 500, false},
        {ids["tex10"], 118, 233, true},            // the shop's item cell
        {ids["tex10"], 100, 110, false},           // inside the shop's body frame, clear
        {ids["tex36"], 40, 268, true},             // the shop's first category button
        {ids["tex1"], 241 + 131, 329 + 35, true},  // the room lobby's ready slot
        {ids["tex7"], 436 + 32, 34, true},         // set 4's number
        {ids["tex7"], 256 + 254, 145 + 16, true},  // set 4's label
        {ids["tex7"], 372, 241 + 28, true},        // the hint
        {ids["tex7"], 480, 200, false},
        {ids["tex7"], 128 + 63, 154 + 14, true},   // the spawn map's spawn button
        {ids["tex7"], 128 + 126, 212 + 27, true},  // its pressed state's bottom-right texel
        {ids["tex1"], 121 + 44, 488 + 17, true},   // the bonus icon
        // The room lobby's buttons in "tex3": ready and leave (hover), invite (pressed), start in
        // its row (normal and pressed); the room list's buttons around them stay where they were.
        {ids["tex3"], 29, 192 + 24, true},
        {ids["tex3"], 240 + 29, 192 + 24, true},
        {ids["tex3"], 29, 384 + 24, true},
        {ids["tex3"], 29, 432 + 24, true},
        {ids["tex3"], 120 + 29, 432 + 24, true},
        {ids["tex3"], 60 + 29, 24, true},
        {ids["tex3"], 360 + 29, 300, false},
    };
    for (const Probe& p : probes) {
        ASSERT_EQ(rows.count(p.strName), 1u) << p.strName;
        const kvcontent::CTextureRow& row = *rows[p.strName];
        const unsigned nSide = kvcontent::TextureSideOf(row);
        EXPECT_EQ(kvcontent::TextureTexel(row, nSide, p.x, p.y) >> 24 != 0, p.bOpaque)
            << p.strName << " at " << p.x << "," << p.y;
    }
    EXPECT_EQ(kvcontent::TextureSideOf(*rows["UI\\Temp\\Level.dds"]), 256u);
    EXPECT_EQ(kvcontent::TextureSideOf(*rows[ids["tex37"]]), 512u);
}

// The level bar draws its rating banner 512 x 32 from the whole texture: a square file would show
// squeezed. Every level of the chain keeps the banner's shape down to 1 x 1, and shows the disc with
// its rating and the band apart.
TEST(ContentTextureIds, TheRatingBannerIsAWideFileWithItsOwnChainAndSitsInTheTree) {
    std::vector<kvcontent::CContentRow> rows;
    kvcontent::AddTextureRows(rows);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [](const kvcontent::CContentRow& row) {
                                return row.strName == kvcontent::kRatingBannerName;
                            }),
              1);
    const std::string bytes = kvcontent::RatingBannerDds();
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              kvcontent::kRatingBannerName, image, strWhy),
              1)
        << strWhy;
    EXPECT_EQ(static_cast<uint32_t>(image.format), 21u);
    ASSERT_EQ(image.levels.size(), 10u);  // 512 x 32 halved down to 1 x 1
    for (std::size_t n = 0; n < image.levels.size(); ++n) {
        const platform::d3dx::CImageLevel& level = image.levels[n];
        EXPECT_EQ(level.nWidth, std::max(1u, kvcontent::kRatingBannerWidth >> n));
        EXPECT_EQ(level.nHeight, std::max(1u, kvcontent::kRatingBannerHeight >> n));
        std::vector<uint32_t> argb(static_cast<std::size_t>(level.nWidth) * level.nHeight);
        ASSERT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                                level.nHeight, argb.data()));
        for (uint32_t y = 0; y < level.nHeight; ++y)
            for (uint32_t x = 0; x < level.nWidth; ++x)
                ASSERT_EQ(argb[static_cast<std::size_t>(y) * level.nWidth + x],
                          kvcontent::RatingBannerTexel(static_cast<unsigned>(n), x, y))
                    << "level " << n << " (" << x << ", " << y << ")";
    }
    const uint32_t nDisc = kvcontent::RatingBannerTexel(0, 16, 4),
                   nBand = kvcontent::RatingBannerTexel(0, 300, 15);
    const uint32_t nDigit = kvcontent::RatingBannerTexel(0, 11, 9);  // the "1"'s top
    EXPECT_EQ(nDisc >> 24, 0xFFu);
    EXPECT_NE(nDisc, nBand);
    EXPECT_NE(nDigit, nDisc);
    EXPECT_GT(nBand >> 24, 0u);  // translucent, never invisible
}

// The shared icon atlases: one weapon atlas per ten demo weapons under the fixed names, the vehicle
// atlases under the "tex19" prefix, the item atlases of "tex32" and "tex33", each a grid of numbered
// cells (the shop's pages in its 242 x 102 cells, the vehicles' in 121 x 51); and the Korean
// texture table's own start-up picture, which the English one does not name.
TEST(ContentTextureIds, IconAtlasesFollowTheDemoItemsAndTheKoreanTableNamesItsOwnStartUpPicture) {
    std::map<std::string, kvcontent::CTextureId> ids;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds()) ids[id.strId] = id;
    std::map<std::string, const kvcontent::CTextureRow*> rows;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) rows[row.szName] = &row;
    const formats::ItemTableText items = formats::DemoItemTable();
    const std::size_t nWeaponAtlases = (items.rows[3].size() + 9) / 10;
    const std::size_t nVehicleAtlases = (items.rows[4].size() + 39) / 40;
    ASSERT_GE(nWeaponAtlases, 2u) << "the demo shows more than one weapon atlas";
    std::vector<std::pair<std::string, kvcontent::ETexturePicture>> wanted;
    for (std::size_t i = 1; i <= nWeaponAtlases + 1; ++i) {
        char szName[64];
        std::snprintf(szName, sizeof szName, "UI\\Temp\\Weapon%02zu.dds", i);
        if (i > nWeaponAtlases) {
            EXPECT_EQ(rows.count(szName), 0u) << szName << ": one atlas per ten weapons";
        } else {
            wanted.emplace_back(szName, kvcontent::ETexturePicture::IconWeapons);
        }
    }
    ASSERT_EQ(ids.count("tex19"), 1u);
    for (std::size_t i = 1; i <= nVehicleAtlases; ++i)
        wanted.emplace_back(ids["tex19"].strName + std::to_string(i) + ".dds",
                            kvcontent::ETexturePicture::IconVehicles);
    for (const char* szId : {"tex32", "tex33"})
        wanted.emplace_back(ids[szId].strName, kvcontent::ETexturePicture::IconItems);
    for (const auto& [strName, ePicture] : wanted) {
        ASSERT_EQ(rows.count(strName), 1u) << strName;
        const kvcontent::CTextureRow& row = *rows[strName];
        EXPECT_EQ(row.ePicture, ePicture) << strName;
        // The shop's weapon and item pages hold 242 x 102 cells on 512; the vehicles' forty 121 x 51
        // cells fill columns of ten on 512, the last cell ending at 484 x 510.
        const unsigned nSide = 512u;
        ASSERT_EQ(kvcontent::TextureSideOf(row), nSide) << strName;
        EXPECT_EQ(kvcontent::TextureTexel(row, nSide, 20, 20) >> 24, 0xFFu) << strName << ": the first cell";
        EXPECT_EQ(kvcontent::TextureTexel(row, nSide, nSide - 1, nSide - 1) >> 24, 0u)
            << strName << ": clear below the cells";
        if (ePicture == kvcontent::ETexturePicture::IconVehicles) {
            EXPECT_EQ(kvcontent::TextureTexel(row, nSide, 3 * 121 + 120, 9 * 51 + 50) >> 24, 0xFFu)
                << strName << ": cell 39";
            EXPECT_EQ(kvcontent::TextureTexel(row, nSide, 4 * 121 + 4, 20) >> 24, 0u)
                << strName << ": clear right of the fourth column";
        } else {
            EXPECT_EQ(kvcontent::TextureTexel(row, nSide, 242 + 120, 408 + 50) >> 24, 0xFFu)
                << strName << ": cell 9";
        }
    }

    const kvcontent::CTextureId& startUp = ids["tex30"];
    ASSERT_FALSE(startUp.strKoreanName.empty());
    EXPECT_NE(startUp.strKoreanName, startUp.strName);
    ASSERT_EQ(rows.count(startUp.strName + "0.dds"), 1u);
    ASSERT_EQ(rows.count(startUp.strKoreanName + "0.dds"), 1u);
    EXPECT_NE(rows[startUp.strName + "0.dds"]->nColour, rows[startUp.strKoreanName + "0.dds"]->nColour)
        << "a language switch changes the picture visibly";
    // Besides the start-up picture only the captioned atlases have Korean files of their own, each
    // its English file's twin (TheKoreanTableNamesAtlasesWithKoreanCaptions).
    for (const auto& [strId, id] : ids) {
        if (strId != "tex30" && !id.strKoreanName.empty()) {
            ASSERT_GT(id.strName.size(), 4u) << strId;
            EXPECT_EQ(id.strKoreanName, id.strName.substr(0, id.strName.size() - 4) + "Kor.dds") << strId;
        }
    }
}

// The icon atlases draw each demo item as what it is: every weapon's, vehicle's and other item's
// cell holds a light drawing over a fair part of its plate (not a flat plate, not a bare number);
// weapons of one type letter share their drawing (as do the two launchers, the two grenades and
// the bonus items), and the others differ, so the drawing follows the item and not its place. The
// first pages are left in test-output/atlases/.
TEST(ContentTextureIds, IconAtlasesDrawEveryDemoItemAsWhatItIs) {
    using kvcontent::EIconAtlas;
    const formats::ItemTableText items = formats::DemoItemTable();
    struct Kind {
        EIconAtlas eAtlas;
        std::size_t nKind;
        int nPerPage, w, h, nColumnRows, nRowColumns;
        const char* szFile;
    };
    const Kind kinds[] = {{EIconAtlas::Weapons, 3, 10, 242, 102, 5, 0, "weapons"},
                          {EIconAtlas::Vehicles, 4, 40, 121, 51, 10, 0, "vehicles"},
                          {EIconAtlas::Items, 2, 10, 242, 102, 0, 2, "items"}};
    const auto IsMark = [](std::uint32_t c) {
        return (c >> 24) == 0xFFu && ((c >> 16) & 0xFFu) >= 0xB0u && ((c >> 8) & 0xFFu) >= 0xB0u &&
               (c & 0xFFu) >= 0xB0u;
    };
    for (const Kind& k : kinds) {
        const std::vector<formats::ItemRow>& rows = items.rows[k.nKind];
        std::map<std::string, std::vector<bool>> drawingOfType;  // by the code's first two letters
        std::vector<std::vector<bool>> drawings;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int n = static_cast<int>(i) % k.nPerPage, nPage = static_cast<int>(i) / k.nPerPage;
            const int x0 = k.w * (k.nColumnRows > 0 ? n / k.nColumnRows : n % k.nRowColumns);
            const int y0 = k.h * (k.nColumnRows > 0 ? n % k.nColumnRows : n / k.nRowColumns);
            const kvcontent::CAtlasPicture& atlas = kvcontent::IconAtlasPicture(k.eAtlas, nPage);
            std::vector<bool> marks;
            for (int y = y0; y < y0 + k.h; ++y)
                for (int x = x0; x < x0 + k.w; ++x)
                    marks.push_back(IsMark(kvcontent::AtlasPictureTexel(atlas, 512, static_cast<unsigned>(x),
                                                                        static_cast<unsigned>(y))));
            const std::string strCode = rows[i].blocks[0][2];
            const long nMarks = std::count(marks.begin(), marks.end(), true);
            EXPECT_GT(nMarks, k.w * k.h / 25) << k.szFile << " " << strCode << ": no drawing";
            EXPECT_LT(nMarks, k.w * k.h / 2) << k.szFile << " " << strCode << ": a plate, not a drawing";
            static const std::map<std::string, std::string> kAlike = {
                {"DK", "DJ"}, {"DN", "DM"}, {"CD02", "CD01"}, {"CE01", "CD01"}, {"CE02", "CD01"}};
            std::string strType = strCode.substr(0, k.nKind == 3 ? 2 : 4);
            if (kAlike.count(strType) != 0) strType = kAlike.at(strType);
            if (drawingOfType.count(strType) != 0) {
                EXPECT_EQ(drawingOfType[strType], marks) << k.szFile << " " << strCode << ": as its type";
            } else {
                for (std::size_t j = 0; j < drawings.size(); ++j)
                    EXPECT_NE(drawings[j], marks) << k.szFile << " " << strCode << " looks like another type";
                drawingOfType[strType] = marks;
                drawings.push_back(marks);
            }
        }
        // The first page for a person to look at, over a grey ground.
        std::vector<std::uint32_t> page(512u * 512u);
        for (unsigned y = 0; y < 512; ++y)
            for (unsigned x = 0; x < 512; ++x) {
                const std::uint32_t c =
                    kvcontent::AtlasPictureTexel(kvcontent::IconAtlasPicture(k.eAtlas, 0), 512, x, y);
                page[y * 512 + x] = (c >> 24) != 0 ? c : 0xFF808080u;
            }
        EXPECT_TRUE(platform::testing::WriteBytes(
            platform::testing::TestOutputPath("atlases", std::string(k.szFile) + ".png"),
            kvcontent::WritePng(512, 512, page, false)));
    }
}

// The screens', boxes' and the popup menu's pictures in "tex1": each rectangle opaque at its four
// corners, and the hole the narrow title piece leaves for the title buttons transparent.
TEST(ContentTextureIds, Tex1HoldsTheScreensFrameTitleBarAndButtons) {
    const kvcontent::CAtlasPicture& atlas = kvcontent::InterfaceAtlasPicture();
    const auto alpha = [&](int x, int y) {
        return kvcontent::AtlasPictureTexel(atlas, 512, static_cast<unsigned>(x), static_cast<unsigned>(y)) >>
               24;
    };
    struct Rect {
        int x, y, w, h;
    };
    const Rect opaque[] = {
        {271, 409, 25, 25}, {0, 56, 11, 26},   {11, 56, 1, 26},     {13, 56, 323, 26},   {97, 83, 183, 26},
        {316, 83, 20, 26},  {0, 461, 17, 17},  {0, 478, 17, 17},    {0, 495, 17, 17},    {18, 461, 17, 17},
        {18, 478, 17, 17},  {18, 495, 17, 17}, {374, 353, 127, 28}, {374, 382, 127, 28}, {374, 411, 127, 28},
        {0, 24, 11, 11},  // the popup menu's frame
        {24, 0, 41, 41},    {70, 0, 46, 40},
    };
    for (const Rect& r : opaque)
        for (auto [x, y] : {std::pair{r.x, r.y}, std::pair{r.x + r.w - 1, r.y}, std::pair{r.x, r.y + r.h - 1},
                            std::pair{r.x + r.w - 1, r.y + r.h - 1}})
            EXPECT_EQ(alpha(x, y), 0xFFu) << r.x << "," << r.y << " at " << x << "," << y;
    EXPECT_EQ(alpha(97 + 239 - 56, 83 + 7), 0u) << "the title buttons' hole";
    EXPECT_EQ(alpha(97 + 239 - 21, 83 + 23), 0u) << "the title buttons' hole";
}

// A picked channel's picture is its lit look, and its name reads on it at 4.5 : 1 or more: over the
// band of the picture that holds the name, the two colours that cover most of it (the ground and
// the letters). The second channel's picked look (288, 0, 193 x 279) and the third's (0, 177,
// 193 x 279, the name in its lower part), in both languages.
TEST(ContentTextureIds, APickedChannelsNameReadsOnItsLitPicture) {
    const kvcontent::CAtlasPicture& lit =
        kvcontent::ScreenAtlasPicture(kvcontent::EScreenAtlas::ServerChannelsLit);
    const auto luminance = [](std::uint32_t c) {
        const auto channel = [](std::uint32_t v) {
            const double f = static_cast<double>(v & 0xFFu) / 255.0;
            return f <= 0.03928 ? f / 12.92 : std::pow((f + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
    };
    struct Band {
        const char* szWhat;
        int x0, y0, x1, y1;
    };
    const Band bands[] = {{"the second channel", 288 + 8, 100, 288 + 185, 180},
                          {"the third channel", 8, 177 + 150, 185, 177 + 230}};
    for (const bool bKorean : {false, true})
        for (const Band& band : bands) {
            SCOPED_TRACE(std::string(band.szWhat) + (bKorean ? ", Korean" : ""));
            std::map<std::uint32_t, int> counts;
            for (int y = band.y0; y < band.y1; ++y)
                for (int x = band.x0; x < band.x1; ++x)
                    ++counts[kvcontent::AtlasPictureTexel(lit, 512, static_cast<unsigned>(x),
                                                          static_cast<unsigned>(y), bKorean)];
            std::vector<std::pair<int, std::uint32_t>> byCount;
            for (const auto& [c, n] : counts) byCount.emplace_back(n, c);
            std::sort(byCount.rbegin(), byCount.rend());
            ASSERT_GE(byCount.size(), 2u) << "no name in the band";
            const double a = luminance(byCount[0].second), z = luminance(byCount[1].second);
            EXPECT_GE((std::max(a, z) + 0.05) / (std::min(a, z) + 0.05), 4.5);
        }
}

// The pieces a player reads carry their marks: every rectangle a screen cuts for a tool button, a
// caption, a place digit or a mark is opaque at its centre (the place digits, white on clear, have
// none there) and holds light mark texels, so none of them is a blank plate or a bare number. One
// piece per kind: the room lobby's buttons (normal and disabled), the result window's and score
// board's pieces, the inventory's marks, the grid's tabs and closed slot, the settings title and
// the shop's title, tabs and buy button. Both languages' pictures are looked at: a Korean caption
// is drawn in another face at another size, and must lie inside its piece just the same.
TEST(ContentTextureIds, ThePiecesAPlayerReadsShowTheirIconsAndCaptions) {
    using kvcontent::EScreenAtlas;
    struct Piece {
        const kvcontent::CAtlasPicture* pAtlas;
        const char* szWhat;
        int x, y, w, h;
        bool bOpaqueCentre = true;
        bool bWhole = false;  // the caption lies whole inside the piece: no mark at its sides
    };
    const auto& screen = kvcontent::ScreenAtlasPicture;
    const Piece pieces[] = {
        {&screen(EScreenAtlas::RoomButtons), "ready", 0, 144, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "hold", 120, 144, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "kick", 180, 192, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "leave", 240, 240, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "invite", 0, 288, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "start", 60, 432, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "hold disabled", 300, 0, 59, 48},
        {&screen(EScreenAtlas::RoomButtons), "create", 0, 0, 59, 48},
        {&screen(EScreenAtlas::RoomButtonsDisabled), "ready disabled", 240, 48, 59, 48},
        {&screen(EScreenAtlas::ReadyPanels), "column heads", 0, 0, 448, 17},
        {&screen(EScreenAtlas::ReadyPanels), "place digit 7", 444, 389, 10, 13, false},
        {&screen(EScreenAtlas::ReadyPanels), "close button", 346, 295, 166, 28},
        {&screen(EScreenAtlas::ReadyPanels), "list title", 0, 127, 126, 40},
        {&screen(EScreenAtlas::ReadyPanels), "score board title", 0, 347, 345, 60},
        {&screen(EScreenAtlas::EquipRows), "class picture", 122, 58, 51, 37},
        {&screen(EScreenAtlas::EquipRows), "equipped mark", 174, 58, 46, 37},
        {&screen(EScreenAtlas::EquipRows), "shop close", 0, 441, 96, 16},
        {&screen(EScreenAtlas::EquipFrame), "inventory tab", 192, 412, 132, 26},
        {&screen(EScreenAtlas::EquipFrame), "closed slot", 0, 432, 192, 62},
        {&screen(EScreenAtlas::EquipFrame), "class strip", 0, 225, 449, 55},
        {&kvcontent::InterfaceAtlasPicture(), "settings title", 264, 0, 214, 26},
        {&screen(EScreenAtlas::ServerChannels), "chat scope: all", 257, 379, 84, 24},
        {&screen(EScreenAtlas::ServerChannels), "chat scope: guild, lit", 172, 404, 84, 24},
        {&screen(EScreenAtlas::ServerChannels), "chat toggle: lobby", 172, 429, 93, 24},
        {&screen(EScreenAtlas::ServerChannels), "chat toggle: whispers", 266, 429, 93, 24},
        {&screen(EScreenAtlas::ServerChannels), "channel tab 1 pressed", 9, 9, 171, 99, true, true},
        {&screen(EScreenAtlas::HudSecond), "score label: side B", 0, 383, 67, 18, true, true},
        {&screen(EScreenAtlas::HudSecond), "score label: own kills", 67, 383, 67, 18, true, true},
        {&screen(EScreenAtlas::HudSecond), "score label: points", 245, 384, 31, 17},
        {&screen(EScreenAtlas::NoticePanel), "notice title", 113, 206, 89, 17},
        {&screen(EScreenAtlas::ServerPicture), "slide notice picture", 0, 0, 168, 170},
        {&screen(EScreenAtlas::RoomMaps), "the first map's view and name", 0, 0, 146, 101},
        {&screen(EScreenAtlas::RoomMaps), "the sixth map's view and name", 294, 408, 146, 101},
        {&screen(EScreenAtlas::RoomIcons), "user icon kind 1", 193, 128, 21, 21},
        {&screen(EScreenAtlas::RoomIcons), "user icon kind 2", 215, 128, 21, 21},
        {&screen(EScreenAtlas::RoomIcons), "invitation icon", 382, 172, 64, 64},
        {&screen(EScreenAtlas::HudMain), "standing", 245, 250, 62, 69},
        {&screen(EScreenAtlas::HudMain), "prone", 373, 250, 62, 69},
        {&screen(EScreenAtlas::HudMain), "seat 3", 226, 288, 17, 17},
        {&screen(EScreenAtlas::HudMain), "seat gun", 464, 251, 22, 22},
        {&screen(EScreenAtlas::HudMain), "seat launcher", 464, 273, 22, 22},
        {&screen(EScreenAtlas::HudMain), "class label 5", 345, 340, 80, 17},
        {&screen(EScreenAtlas::HudMain), "mode label", 263, 359, 105, 17},
        {&screen(EScreenAtlas::HudMain), "medic box", 1, 109, 110, 40},
        {&screen(EScreenAtlas::HudMain), "control point", 113, 109, 110, 40},
        {&screen(EScreenAtlas::HudSecond), "mission label", 407, 16, 105, 17},
        {&kvcontent::PanelAtlasPicture(kvcontent::EPanelAtlas::QuickSelect), "set label 4", 256, 127, 255,
         17},
        {&kvcontent::PanelAtlasPicture(kvcontent::EPanelAtlas::QuickSelect), "the closed panel's hint", 0,
         241, 373, 29},
        {&kvcontent::PanelAtlasPicture(kvcontent::EPanelAtlas::QuickSelect), "spawn button", 128, 154, 127,
         28},
        {&kvcontent::PanelAtlasPicture(kvcontent::EPanelAtlas::PrizePanel), "own win", 0, 0, 198, 96},
        {&kvcontent::PanelAtlasPicture(kvcontent::EPanelAtlas::PrizePanel), "prize kind 2", 296, 97, 147,
         107},
        {&screen(EScreenAtlas::RoomHold), "shop title", 337, 0, 127, 22, true, true},
        {&screen(EScreenAtlas::RoomHold), "Ridoz tab chosen", 0, 0, 114, 48, true, true},
        {&screen(EScreenAtlas::RoomHold), "Cash tab", 114, 0, 108, 48, true, true},
        {&screen(EScreenAtlas::RoomHold), "Ridoz tab", 0, 49, 114, 48, true, true},
        {&screen(EScreenAtlas::RoomHold), "Cash tab chosen", 114, 49, 108, 48, true, true},
        {&screen(EScreenAtlas::EquipList), "buy button", 176, 406, 127, 28, true, true},
        {&screen(EScreenAtlas::EquipList), "buy button, hover", 176, 435, 127, 28, true, true},
        {&screen(EScreenAtlas::EquipList), "buy button, pressed", 176, 464, 127, 28, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: all", 1, 255, 83, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: rifles", 85, 255, 133, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: heavy", 1, 336, 102, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: other", 104, 336, 102, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: all, chosen", 1, 309, 83, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: rifles, chosen", 85, 309, 133, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: heavy, chosen", 1, 390, 102, 26, true, true},
        {&kvcontent::SkinScrollAtlasPicture(), "category: other, chosen", 104, 390, 102, 26, true, true},
    };
    for (const bool bKorean : {false, true})
        for (const Piece& p : pieces) {
            SCOPED_TRACE(bKorean ? "Korean" : "English");
            const auto texel = [&](int x, int y) {
                return kvcontent::AtlasPictureTexel(*p.pAtlas, p.pAtlas->nSide, static_cast<unsigned>(x),
                                                    static_cast<unsigned>(y), bKorean);
            };
            if (p.bOpaqueCentre) {
                EXPECT_EQ(texel(p.x + p.w / 2, p.y + p.h / 2) >> 24, 0xFFu) << p.szWhat;
            }
            int nMarks = 0;
            for (int y = p.y; y < p.y + p.h; ++y)
                for (int x = p.x; x < p.x + p.w; ++x) {
                    // The mark colour, or the lightened grey of a disabled piece's marks.
                    const std::uint32_t c = texel(x, y);
                    const bool bLight = (c >> 24) == 0xFFu && ((c >> 16) & 0xFFu) >= 0xB0u &&
                                        ((c >> 8) & 0xFFu) >= 0xB0u && (c & 0xFFu) >= 0xB0u;
                    nMarks += bLight ? 1 : 0;
                }
            EXPECT_GE(nMarks, 8) << p.szWhat << ": no icon or caption";
            if (p.bWhole) {
                int nAtSides = 0;
                for (int y = p.y; y < p.y + p.h; ++y)
                    for (int x : {p.x + 1, p.x + 2, p.x + p.w - 3, p.x + p.w - 2})
                        nAtSides += (texel(x, y) & 0xFFFFFFu) == 0xF4F4ECu ? 1 : 0;
                EXPECT_EQ(nAtSides, 0) << p.szWhat << ": the caption is cut at the piece's sides";
            }
            EXPECT_LE(nMarks, p.w * p.h / 2) << p.szWhat << ": the mark fills the piece";
        }
    // The shop's captions (the last pieces) are in the interface's language: in Hangul on the
    // Korean pictures, so those differ from the English ones over a fair part of the caption.
    constexpr std::size_t kShopPieces = 16;
    for (std::size_t i = std::size(pieces) - kShopPieces; i < std::size(pieces); ++i) {
        const Piece& p = pieces[i];
        int nDiffer = 0;
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                const auto u = static_cast<unsigned>(x), v = static_cast<unsigned>(y);
                nDiffer += kvcontent::AtlasPictureTexel(*p.pAtlas, p.pAtlas->nSide, u, v, false) !=
                                   kvcontent::AtlasPictureTexel(*p.pAtlas, p.pAtlas->nSide, u, v, true)
                               ? 1
                               : 0;
            }
        EXPECT_GT(nDiffer, 40) << p.szWhat << ": the Korean caption is the English one";
    }
}

// The smoke frames are puffs over clear texels, every one seen and each thinner than the one before;
// the map views differ from map to map.
TEST(ContentTextureIds, SmokeFramesThinAndMapViewsDiffer) {
    const kvcontent::CAtlasPicture& smoke = kvcontent::PanelAtlasPicture(kvcontent::EPanelAtlas::SmokeFrames);
    const auto alpha = [&](int x, int y) {
        return kvcontent::AtlasPictureTexel(smoke, 512, static_cast<unsigned>(x), static_cast<unsigned>(y)) >>
               24;
    };
    unsigned nBefore = 256;
    for (int f = 0; f < 9; ++f) {
        const int x = 170 * (f % 3), y = 170 * (f / 3);
        EXPECT_EQ(alpha(x + 1, y + 1), 0u) << "frame " << f + 1 << "'s corner";
        const unsigned nMiddle = alpha(x + 85, y + 85);
        EXPECT_GT(nMiddle, 20u) << "frame " << f + 1;
        EXPECT_LT(nMiddle, nBefore) << "frame " << f + 1;
        nBefore = nMiddle;
    }
    const kvcontent::CAtlasPicture& maps = kvcontent::ScreenAtlasPicture(kvcontent::EScreenAtlas::RoomMaps);
    int nDiffer = 0;
    for (int y = 20; y < 100; y += 3)
        for (int x = 2; x < 144; x += 3)
            nDiffer += kvcontent::AtlasPictureTexel(maps, 512, x, y) !=
                               kvcontent::AtlasPictureTexel(maps, 512, 147 + x, 102 + y)
                           ? 1
                           : 0;
    EXPECT_GT(nDiffer, 300) << "the first and second maps look alike";
}

// The lobby's backdrop: the game's name dark on a light sky in the middle of the top, the plate of
// the menu bar behind its rows, and green ground at the foot; the menu bar's seven rows each carry a
// caption in their own hue.
TEST(ContentTextureIds, TheLobbyBackdropShowsTheGamesNameAndTheMenuItsRows) {
    const auto screen = [](int sx, int sy) {
        const int nTile = 1 + (sx >= 512 ? 1 : 0) + (sy >= 512 ? 2 : 0);
        return kvcontent::LobbyTileTexel(nTile, 512, static_cast<unsigned>(sx % 512),
                                         static_cast<unsigned>(sy % 512));
    };
    const auto light = [](std::uint32_t c) { return ((c >> 16) & 0xFFu) > 120 && (c & 0xFFu) > 180; };
    int nName = 0, nSky = 0;
    for (int y = 70; y < 160; ++y)
        for (int x = 250; x < 780; ++x) {
            nName += screen(x, y) == 0xFF1C2C48u ? 1 : 0;
            nSky += light(screen(x, y)) ? 1 : 0;
        }
    EXPECT_GT(nName, 3000) << "the name";
    EXPECT_GT(nSky, nName) << "the sky around it";
    EXPECT_TRUE(light(screen(600, 380)));
    EXPECT_EQ(screen(100, 600), 0xFF2C3844u) << "the menu bar's plate";
    const std::uint32_t ground = screen(700, 720);
    EXPECT_GT((ground >> 8) & 0xFFu, ((ground >> 16) & 0xFFu) + 20) << "green ground";
    using kvcontent::EHudPicture;
    using kvcontent::HudPictureTexel;
    for (int nRow = 0; nRow < 7; ++nRow) {
        const std::uint32_t fill = HudPictureTexel(EHudPicture::MenuButtons, 256, 4, 36 * nRow + 4);
        int nCaption = 0;
        for (int y = 36 * nRow + 2; y < 36 * nRow + 34; ++y)
            for (int x = 2; x < 124; ++x)
                nCaption += HudPictureTexel(EHudPicture::MenuButtons, 256, x, y) != fill ? 1 : 0;
        EXPECT_GT(nCaption, 120) << "row " << nRow;
        EXPECT_LT(nCaption, 122 * 32 / 3) << "row " << nRow;
    }
}

// The start-up picture: the game's name, light, across the upper middle, over a sky that is not one
// flat colour, and dark hills at the foot; the Korean picture says what the game is in Hangul, so
// the two differ only on that line.
TEST(ContentTextureIds, TheStartUpPictureShowsTheGamesName) {
    constexpr unsigned kSide = 256;
    constexpr std::uint32_t kColour = 0xFF305878u;
    const auto light = [](std::uint32_t c) {
        return ((c >> 16) & 0xFFu) > 0xE0u && ((c >> 8) & 0xFFu) > 0xD0u && (c & 0xFFu) > 0xB0u;
    };
    int nName = 0;
    std::vector<std::uint32_t> sky;
    for (unsigned y = 55; y < 110; ++y)
        for (unsigned x = 10; x < 246; ++x) {
            const std::uint32_t c = kvcontent::StartUpTexel(kColour, false, kSide, x, y);
            nName += light(c) ? 1 : 0;
            if (y < 60) sky.push_back(c);
        }
    EXPECT_GT(nName, 1500) << "the name";
    EXPECT_LT(nName, 236 * 55 / 2) << "the name fills its band";
    std::sort(sky.begin(), sky.end());
    EXPECT_GT(std::unique(sky.begin(), sky.end()) - sky.begin(), 1) << "a flat sky";
    const std::uint32_t foot = kvcontent::StartUpTexel(kColour, false, kSide, 128, 240);
    EXPECT_LT(((foot >> 16) & 0xFFu) + ((foot >> 8) & 0xFFu) + (foot & 0xFFu), 0x90u) << "the hills";
    int nBandDiffers = 0, nElsewhereDiffers = 0;
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x) {
            const bool bDiffers = kvcontent::StartUpTexel(kColour, false, kSide, x, y) !=
                                  kvcontent::StartUpTexel(kColour, true, kSide, x, y);
            (y >= 118 && y < 138 ? nBandDiffers : nElsewhereDiffers) += bDiffers ? 1 : 0;
        }
    EXPECT_GT(nBandDiffers, 150) << "the Korean picture's line";
    EXPECT_EQ(nElsewhereDiffers, 0);
    // The frame and the band around the line are the picture's own colour, which the client's
    // frames look for.
    EXPECT_EQ(kvcontent::StartUpTexel(kColour, false, kSide, 3, 3), kColour);
    EXPECT_EQ(kvcontent::StartUpTexel(kColour, true, kSide, 40, 128), kColour);
}

// The Korean texture table names Korean twins of the captioned atlases (the menu bar's, the
// interface atlas, the round display's), each a row of the tree whose captions are drawn in Hangul
// from the Korean interface face: they differ from the English captions and cover a fair share of
// their box; an atlas without captions keeps one file for both tables.
TEST(ContentTextureIds, TheKoreanTableNamesAtlasesWithKoreanCaptions) {
    std::map<std::string, kvcontent::CTextureId> ids;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds()) ids[id.strId] = id;
    std::map<std::string, const kvcontent::CTextureRow*> rows;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) rows[row.szName] = &row;
    for (const char* szId : {"tex22", "tex1", "tex12", "tex7", "tex13", "tex36"}) {
        SCOPED_TRACE(szId);
        const kvcontent::CTextureId& id = ids[szId];
        ASSERT_FALSE(id.strKoreanName.empty());
        EXPECT_NE(id.strKoreanName, id.strName);
        ASSERT_EQ(rows.count(id.strKoreanName), 1u);
        EXPECT_TRUE(rows[id.strKoreanName]->bKorean);
        EXPECT_EQ(rows[id.strKoreanName]->ePicture, rows[id.strName]->ePicture);
    }
    EXPECT_TRUE(ids["tex23"].strKoreanName.empty()) << "the backdrop has no caption to translate";
    EXPECT_TRUE(ids["tex39"].strKoreanName.empty()) << "the map pictures show the maps' own names";
    int nEnglish = 0, nKorean = 0, nDiffer = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 126; ++x) {
            const bool bEnglish = kvcontent::PixelTextCovers("QUIT", 0, 0, 126, 36, x, y, 2);
            const bool bKorean = kvcontent::KoreanCaptionCovers("QUIT", 0, 0, 126, 36, x, y);
            nEnglish += bEnglish ? 1 : 0;
            nKorean += bKorean ? 1 : 0;
            nDiffer += bEnglish != bKorean ? 1 : 0;
            const std::uint32_t korean =
                kvcontent::HudPictureTexel(kvcontent::EHudPicture::MenuButtons, 256, x, 72 + y, true);
            EXPECT_EQ(korean != kvcontent::HudPictureTexel(kvcontent::EHudPicture::MenuButtons, 256, 4,
                                                           72 + 4, true),
                      bKorean || x == 0 || y == 0 || x == 125 || y == 35)
                << x << "," << y;
        }
    EXPECT_GT(nKorean, 60) << "no Hangul drawn (is the Korean face there?)";
    EXPECT_LT(nKorean, 126 * 36 / 3);
    EXPECT_GT(nDiffer, nEnglish / 2);
    EXPECT_FALSE(kvcontent::KoreanCaptionCovers("KORVANE", 0, 0, 200, 40, 100, 20))
        << "names stay as they are";
}

// Every icon draws something inside its square and leaves the rest of it: none is empty or solid.
TEST(ContentTextureIds, EveryIconDrawsAShape) {
    for (int n = static_cast<int>(kvcontent::EAtlasIcon::PagePrevious);
         n <= static_cast<int>(kvcontent::EAtlasIcon::Player); ++n) {
        int nCovered = 0;
        for (int v = 0; v < 48; ++v)
            for (int u = 0; u < 59; ++u)
                nCovered +=
                    kvcontent::AtlasIconCovers(static_cast<kvcontent::EAtlasIcon>(n), 59, 48, u, v) ? 1 : 0;
        EXPECT_GT(nCovered, 40) << "icon " << n;
        EXPECT_LT(nCovered, 59 * 48 / 3) << "icon " << n;
    }
}

// "tex36" names the skinned scroll bar's 512-texel atlas, listed in both texture tables, with every
// part the bar cuts opaque at its corners and nothing between the parts.
TEST(ContentTextureIds, Tex36IsTheSkinnedScrollBarsAtlas) {
    std::string strName;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds())
        if (id.strId == "tex36") strName = id.strName;
    const kvcontent::CTextureRow* pRow = nullptr;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows())
        if (row.szName == strName) pRow = &row;
    ASSERT_NE(pRow, nullptr) << strName;
    EXPECT_EQ(pRow->ePicture, kvcontent::ETexturePicture::SkinScrollAtlas);
    ASSERT_EQ(kvcontent::TextureSideOf(*pRow), 512u);
    const auto alpha = [&](int x, int y) {
        return kvcontent::TextureTexel(*pRow, 512, static_cast<unsigned>(x), static_cast<unsigned>(y)) >> 24;
    };
    struct Part {
        int x, y, w, h;
    };
    const Part parts[] = {{274, 341, 16, 21}, {273, 312, 16, 24}, {294, 345, 8, 14},
                          {239, 309, 16, 17}, {239, 327, 16, 17}, {239, 345, 16, 17},
                          {256, 309, 16, 17}, {256, 327, 16, 17}, {256, 345, 16, 17}};
    for (const Part& p : parts)
        for (auto [x, y] : {std::pair{p.x, p.y}, std::pair{p.x + p.w - 1, p.y}, std::pair{p.x, p.y + p.h - 1},
                            std::pair{p.x + p.w - 1, p.y + p.h - 1}})
            EXPECT_EQ(alpha(x, y), 0xFFu) << p.x << "," << p.y << " at " << x << "," << y;
    EXPECT_EQ(alpha(291, 350), 0u) << "between the track and the grip";
    EXPECT_EQ(alpha(100, 100), 0u);
}

// The overlays' atlases carry their cells where the overlays cut them, transparent between.
TEST(ContentHudPictures, CellsSitWhereTheOverlaysReadThem) {
    using kvcontent::EHudPicture;
    using kvcontent::HudPictureTexel;
    // Digit 9 fills the middle row of its 7 x 10 cell at (7, 20); glyph 1's top row is only its middle.
    EXPECT_EQ(HudPictureTexel(EHudPicture::Digits, 32, 7 + 1, 20 + 4) >> 24, 0xFFu);
    EXPECT_EQ(HudPictureTexel(EHudPicture::Digits, 32, 7 + 1, 0 + 0) >> 24, 0u);
    EXPECT_EQ(HudPictureTexel(EHudPicture::Digits, 32, 30, 30), 0u) << "past the eleven glyphs";
    // Label bands: the border colour differs between team 0 (v 0), team 1 (v 64) and nobody (v 128).
    const std::uint32_t team0 = HudPictureTexel(EHudPicture::ControlLabels, 256, 0, 0);
    const std::uint32_t team1 = HudPictureTexel(EHudPicture::ControlLabels, 256, 0, 64);
    const std::uint32_t nobody = HudPictureTexel(EHudPicture::ControlLabels, 256, 0, 128);
    EXPECT_NE(team0, team1);
    EXPECT_NE(team1, nobody);
    EXPECT_EQ(team0 >> 24, 0xFFu);
    EXPECT_EQ(HudPictureTexel(EHudPicture::ControlLabels, 256, 10, 200), 0u) << "below the bands";
    // The lock-on frames' outlines.
    EXPECT_EQ(HudPictureTexel(EHudPicture::LockOnFrames, 128, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(HudPictureTexel(EHudPicture::LockOnFrames, 128, 20, 20), 0u);
    EXPECT_EQ(HudPictureTexel(EHudPicture::LockOnFrames, 128, 126, 105), 0xFFFFFFFFu);
    // Buttons: seven rows of 36 in two columns of 126, the selected one brighter.
    EXPECT_NE(HudPictureTexel(EHudPicture::MenuButtons, 256, 60, 18),
              HudPictureTexel(EHudPicture::MenuButtons, 256, 186, 18));
    EXPECT_EQ(HudPictureTexel(EHudPicture::MenuButtons, 256, 253, 18), 0u);
    // The sight: the aircraft symbol's outline, a compass letter cell, and nothing in between.
    EXPECT_EQ(HudPictureTexel(EHudPicture::AircraftSight, 512, 383, 254) >> 24, 0xFFu);
    EXPECT_EQ(HudPictureTexel(EHudPicture::AircraftSight, 512, 100, 400), 0u);
    // The display's announcement cells in the same atlas: each outlined at its four corners, each
    // in its own hue; the sight's cells beside them keep theirs.
    struct Cell {
        int u, v, w, h;
    };
    const Cell announcements[] = {{0, 0, 212, 95},    {212, 0, 212, 95},  {0, 95, 212, 95},
                                  {212, 95, 212, 95}, {0, 190, 212, 190}, {212, 342, 212, 95}};
    std::vector<std::uint32_t> hues;
    for (const Cell& c : announcements) {
        const auto texel = [&](int x, int y) {
            return HudPictureTexel(EHudPicture::AircraftSight, 512, static_cast<unsigned>(x),
                                   static_cast<unsigned>(y));
        };
        for (auto [x, y] : {std::pair{c.u, c.v}, std::pair{c.u + c.w - 1, c.v}, std::pair{c.u, c.v + c.h - 1},
                            std::pair{c.u + c.w - 1, c.v + c.h - 1}})
            EXPECT_EQ(texel(x, y) >> 24, 0xFFu) << c.u << "," << c.v << " at " << x << "," << y;
        EXPECT_GT(texel(c.u + c.w / 2, c.v + c.h / 2) >> 24, 0u) << "filled: " << c.u << "," << c.v;
        const std::uint32_t hue = texel(c.u, c.v);
        for (std::uint32_t other : hues) EXPECT_NE(hue, other) << c.u << "," << c.v;
        hues.push_back(hue);
    }
    EXPECT_EQ(HudPictureTexel(EHudPicture::AircraftSight, 512, 424, 50), 0u)
        << "right of the two-a-row cells";
    EXPECT_EQ(HudPictureTexel(EHudPicture::AircraftSight, 512, 425, 342), 0xFF40FF40u)
        << "the sight's box beside the lag warning";
    // The bomb site's marker, drawn whole and tinted white or red: a ring near white (so that it
    // takes the red tint whole) round a dark bomb, clear in the corners and opaque at the rim.
    const auto marker = [](unsigned x, unsigned y) {
        return HudPictureTexel(EHudPicture::BombMarker, 128, x, y);
    };
    const auto channels = [](std::uint32_t c) {
        return std::array<std::uint32_t, 4>{c >> 24, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    };
    EXPECT_EQ(marker(0, 0), 0u);
    EXPECT_EQ(marker(127, 127), 0u);
    for (auto [x, y] :
         {std::pair{64u, 12u}, std::pair{64u, 115u}, std::pair{12u, 64u}, std::pair{115u, 64u}}) {
        const auto ring = channels(marker(x, y));
        EXPECT_EQ(ring[0], 0xFFu) << x << "," << y;
        EXPECT_GE(std::min({ring[1], ring[2], ring[3]}), 0xE0u) << "the ring at " << x << "," << y;
    }
    const auto rim = channels(marker(64, 3));
    EXPECT_EQ(rim[0], 0xFFu);
    EXPECT_LT(rim[1], 0x40u) << "the dark outline round the ring";
    const auto body = channels(marker(60, 76));
    EXPECT_EQ(body[0], 0xFFu);
    EXPECT_LT(body[1], 0x50u) << "the bomb's body";
    int nSpark = 0;  // the lit fuse's spark, bright, above and right of the body
    for (unsigned y = 16; y < 40; ++y)
        for (unsigned x = 76; x < 96; ++x) nSpark += channels(marker(x, y))[3] >= 0xB0u ? 1 : 0;
    EXPECT_GT(nSpark, 40);
    // A smaller level is the atlas scaled down.
    EXPECT_EQ(HudPictureTexel(EHudPicture::BombMarker, 32, 16, 3), marker(64, 12));
    EXPECT_EQ(HudPictureTexel(EHudPicture::LockOnFrames, 64, 1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(HudPictureTexel(EHudPicture::LockOnFrames, 64, 10, 10), 0u);
}

// The atlas picture: cells framed by their tint's dark shade, a Numbered cell's digits lit in the
// middle, the first listed cell winning where two overlap, nothing between cells; a smaller level is
// the atlas scaled down.
TEST(ContentAtlasPictures, CellsAreFramedNumberedAndTinted) {
    using kvcontent::EAtlasLook;
    const kvcontent::CAtlasCell cells[] = {{4, 4, 20, 20, 0xFF4080C0u, EAtlasLook::Numbered, 7},
                                           {10, 10, 20, 20, 0xFFC08040u, EAtlasLook::Numbered, 12},
                                           {40, 4, 8, 8, 0xFF20A020u, EAtlasLook::Flat, 3}};
    const kvcontent::CAtlasPicture picture{64, cells, std::size(cells)};
    const auto texel = [&](unsigned x, unsigned y) {
        return kvcontent::AtlasPictureTexel(picture, 64, x, y);
    };
    EXPECT_EQ(texel(4, 4) >> 24, 0xFFu);
    EXPECT_NE(texel(4, 4), 0xFF4080C0u) << "the outline is darker than the tint";
    EXPECT_EQ(texel(5, 5), 0xFF4080C0u);
    // The 7 (three texels across its top at scale 2) lies in the middle of the first cell.
    int nLit = 0;
    for (unsigned y = 5; y < 23; ++y)
        for (unsigned x = 5; x < 23; ++x)
            nLit += texel(x, y) != 0xFF4080C0u && texel(x, y) >> 24 == 0xFFu ? 1 : 0;
    EXPECT_GT(nLit, 10);
    EXPECT_EQ(texel(22, 22), 0xFF4080C0u) << "the first cell covers the second where they overlap";
    EXPECT_EQ(texel(28, 28), 0xFFC08040u);
    EXPECT_EQ(texel(35, 35), 0u) << "between cells";
    EXPECT_EQ(texel(44, 8), 0xFF20A020u);
    EXPECT_EQ(kvcontent::AtlasPictureTexel(picture, 32, 22, 4), 0xFF20A020u)
        << "half size: (44, 8) of the atlas";
}

// The heads-up display's own pictures: each whole picture a drawing on clear texels (a mark in the
// middle, clear corners, no two alike), each cell the display cuts opaque where the display reads
// it and the texels between the cells clear, so a frame shows which picture and which cell reached
// the screen. (Every row also decodes from the demo tree with these texels:
// EveryTextureDecodesWithItsSizeFormatAndColour.)
TEST(ContentTextureIds, TheDisplaysPicturesAreLabelledAtlases) {
    std::map<std::string, const kvcontent::CTextureRow*> rows;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) rows[row.szName] = &row;
    std::map<std::string, std::string> ids;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds()) ids[id.strId] = id.strName;
    const std::vector<std::string> wholePictures = {
        "UI\\Temp\\Voice.dds",         "InGame\\Car_Icon.dds",   "InGame\\Tank_Icon.dds",
        "InGame\\hel_icon_03.dds",     "InGame\\a10_icon.dds",   "InGame\\boat_icon.dds",
        "InGame\\motorcycle_icon.dds", "UI\\Temp\\Flag_a_s.dds", "UI\\Temp\\Flag_b_s.dds",
        "UI\\Temp\\Flag_n_s.dds",      "UI\\Temp\\player.dds",   "InGame\\Flag_Sel.dds",
        "InGame\\Flag_Spawn.dds",      "UI\\Temp\\point.dds",    "UI\\Temp\\circle.dds"};
    std::vector<std::vector<uint32_t>> seen;
    for (const std::string& strName : wholePictures) {
        SCOPED_TRACE(strName);
        ASSERT_EQ(rows.count(strName), 1u);
        const kvcontent::CTextureRow& row = *rows[strName];
        const unsigned nSide = kvcontent::TextureSideOf(row);
        std::vector<uint32_t> texels;
        for (unsigned y = 0; y < nSide; ++y)
            for (unsigned x = 0; x < nSide; ++x) texels.push_back(kvcontent::TextureTexel(row, nSide, x, y));
        // A drawing: clear at the corners, and opaque over a fair part of the picture but not all.
        for (uint32_t nCorner : {texels.front(), texels.back()}) EXPECT_EQ(nCorner >> 24, 0u);
        const auto nDrawn =
            std::count_if(texels.begin(), texels.end(), [](uint32_t c) { return (c >> 24) == 0xFFu; });
        EXPECT_GT(nDrawn, static_cast<long>(texels.size() / 40)) << "a drawing, not a speck";
        EXPECT_LT(nDrawn, static_cast<long>(texels.size() / 2)) << "a drawing, not a plate";
        EXPECT_EQ(std::find(seen.begin(), seen.end(), texels), seen.end()) << "looks like another picture";
        seen.push_back(texels);
    }
    struct Probe {
        std::string strName;
        unsigned x, y;
        bool bOpaque;
    };
    const Probe probes[] = {
        {ids["tex31"], 447, 16, true},         // the score board's header
        {ids["tex31"], 10, 20 + 26, true},     // the plain row
        {ids["tex31"], 10, 50, true},          // the highlighted row
        {ids["tex31"], 10, 18, false},         // between the header and the rows
        {ids["tex31"], 453, 46, true},         // the capture bar's fill
        {ids["tex31"], 211, 253 + 94, true},   // the capture picture
        {ids["tex31"], 215, 391, true},        // its bar's frame
        {ids["tex31"], 100, 391 + 19, false},  // the frame is open inside
        {"UI\\Temp\\miniWeapon.dds", 505, 10, false},
        {"UI\\Temp\\MiniEquipment.dds", 10, 510, false},
    };
    for (const Probe& p : probes) {
        ASSERT_EQ(rows.count(p.strName), 1u) << p.strName;
        const kvcontent::CTextureRow& row = *rows[p.strName];
        const unsigned nSide = kvcontent::TextureSideOf(row);
        EXPECT_EQ(kvcontent::TextureTexel(row, nSide, p.x, p.y) >> 24 != 0, p.bOpaque)
            << p.strName << " at " << p.x << "," << p.y;
    }
    const auto Texel = [&](const std::string& strName, unsigned x, unsigned y) {
        const kvcontent::CTextureRow& row = *rows[strName];
        return kvcontent::TextureTexel(row, kvcontent::TextureSideOf(row), x, y);
    };
    // The opaque texels of a rectangle of the file, as a mask.
    const auto Mask = [&](const std::string& strName, unsigned x0, unsigned y0, unsigned w, unsigned h) {
        std::vector<bool> mask;
        for (unsigned y = y0; y < y0 + h; ++y)
            for (unsigned x = x0; x < x0 + w; ++x) mask.push_back(Texel(strName, x, y) >> 24 != 0);
        return mask;
    };
    const auto Drawn = [](const std::vector<bool>& mask) {
        return std::count(mask.begin(), mask.end(), true);
    };
    // The kill list's icons: a drawing for every demo weapon and vehicle, none past the last; a knife
    // (weapon 0) and a carbine (weapon 1), a car (vehicle 0) and a tank (vehicle 1) look different.
    const formats::ItemTableText items = formats::DemoItemTable();
    for (const auto& [strName, nItems] :
         {std::pair<std::string, std::size_t>{"UI\\Temp\\miniWeapon.dds", items.rows[3].size()},
          {"UI\\Temp\\MiniEquipment.dds", items.rows[4].size()}}) {
        for (unsigned n = 0; n < 60; ++n) {
            const long nDrawn = Drawn(Mask(strName, 100 * (n % 5), 42 * (n / 5), 100, 42));
            if (n < nItems) {
                EXPECT_GT(nDrawn, 100 * 42 / 25) << strName << ": icon " << n;
                EXPECT_LT(nDrawn, 100 * 42 / 2) << strName << ": icon " << n;
            } else {
                EXPECT_EQ(nDrawn, 0) << strName << ": icon " << n << " past the last item";
            }
        }
        EXPECT_NE(Mask(strName, 0, 0, 100, 42), Mask(strName, 100, 0, 100, 42)) << strName;
    }
    // The lock-on picture: a drawing in each row, the two rows unlike; the rows at twice their
    // height, so the file's rows 2y and 2y + 1 are alike.
    EXPECT_GT(Drawn(Mask("InGame\\lockon.dds", 0, 0, 128, 60)), 60);
    EXPECT_GT(Drawn(Mask("InGame\\lockon.dds", 0, 60, 128, 68)), 60);
    EXPECT_NE(Mask("InGame\\lockon.dds", 32, 0, 64, 60), Mask("InGame\\lockon.dds", 32, 64, 64, 60));
    for (unsigned y = 0; y < 128; y += 2)
        EXPECT_EQ(Mask("InGame\\lockon.dds", 0, y, 128, 1), Mask("InGame\\lockon.dds", 0, y + 1, 128, 1))
            << y;
    EXPECT_EQ(kvcontent::TextureSideOf(*rows["InGame\\lockon.dds"]), 128u);
    EXPECT_EQ(kvcontent::TextureSideOf(*rows[ids["tex31"]]), 512u);
    // The bomb site's marker file is the marker picture, round on clear corners.
    ASSERT_EQ(rows.count("t_bomb.dds"), 1u);
    EXPECT_EQ(kvcontent::TextureSideOf(*rows["t_bomb.dds"]), 128u);
    EXPECT_EQ(Texel("t_bomb.dds", 0, 0), 0u);
    EXPECT_EQ(Texel("t_bomb.dds", 64, 12),
              kvcontent::HudPictureTexel(kvcontent::EHudPicture::BombMarker, 128, 64, 12));
    // The radar's mask stays a round alpha mask: clear in its corners, opaque in its middle.
    EXPECT_EQ(Texel("UI\\Temp\\direction_alpha.dds", 1, 1) >> 24, 0u);
    EXPECT_EQ(Texel("UI\\Temp\\direction_alpha.dds", 32, 32) >> 24, 0xFFu);
}

// The default skin's atlases, opened by the skin's own spellings, are as wide as the skin says, and
// every rectangle the skin names is exactly one cell of its atlas, opaque at its corners and in its
// middle; the states of one control differ.
TEST_F(ContentReadBack, SkinAtlasesHoldEveryRectangleTheSkinNames) {
    const CGUISkin& skin = g_GUISkin;
    std::vector<const CSkinElement*> elements = {
        &skin.m_DialogFocused,  &skin.m_DialogUnfocused, &skin.m_ButtonHover, &skin.m_ButtonPressed,
        &skin.m_ButtonDisabled, &skin.m_ButtonNormal,    &skin.m_EditNormal,  &skin.m_EditDisabled,
        &skin.m_ListNormal,     &skin.m_ListDisabled,    &skin.m_ComboNormal, &skin.m_ComboDisabled,
        &skin.m_StaticFrame,    &skin.m_HorzTrack,       &skin.m_VertTrack,   &skin.m_SliderTrack,
        &skin.m_TabPage};
    for (const auto* pArray :
         {skin.m_CloseButton, skin.m_CaptionButton, skin.m_DropButton, skin.m_CheckBoxChecked,
          skin.m_CheckBoxUnchecked, skin.m_LeftArrow, skin.m_RightArrow, skin.m_DownArrow, skin.m_UpArrow})
        for (int i = 0; i < 4; ++i) elements.push_back(&pArray[i]);
    for (const auto* pArray : {skin.m_HorzThumb, skin.m_VertThumb, skin.m_SliderThumb, skin.m_Tab})
        for (int i = 0; i < 3; ++i) elements.push_back(&pArray[i]);

    std::map<std::string, std::vector<uint32_t>> atlases;
    const auto load = [&](const std::string& strName) -> const std::vector<uint32_t>& {
        auto it = atlases.find(strName);
        if (it != atlases.end()) return it->second;
        std::vector<uint32_t>& argb = atlases[strName];
        SetCurrentDataFolder(kTextureFolder);
        std::string bytes;
        EXPECT_TRUE(ReadLikeALoader(strName, false, bytes)) << strName;
        platform::d3dx::CImage image;
        std::string strWhy;
        if (platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                            strName.c_str(), image, strWhy) != 1 ||
            image.levels.empty()) {
            ADD_FAILURE() << strName << ": " << strWhy;
            return argb;
        }
        const platform::d3dx::CImageLevel& level = image.levels[0];
        argb.resize(static_cast<std::size_t>(level.nWidth) * level.nHeight);
        EXPECT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                                level.nHeight, argb.data()));
        return argb;
    };
    const auto pictureOf = [](const std::string& strName) {
        const std::string s = strName.substr(strName.find_last_of('/') + 1);
        return s == "Button.dds"   ? kvcontent::ESkinAtlas::Button
               : s == "Dialog.dds" ? kvcontent::ESkinAtlas::Dialog
                                   : kvcontent::ESkinAtlas::Window;
    };
    // A texel of the picture's tint: three in from the left, half-way down (off the marks).
    const auto tint = [&](const CSkinElement& e) {
        const std::vector<uint32_t>& px = load(e.file);
        const std::size_t i =
            static_cast<std::size_t>(e.y + e.height / 2) * static_cast<std::size_t>(e.atlasWidth) +
            static_cast<std::size_t>(e.x + 3);
        return i < px.size() ? px[i] : 0u;
    };
    for (const CSkinElement* pElement : elements) {
        const CSkinElement& e = *pElement;
        const std::vector<uint32_t>& px = load(e.file);
        ASSERT_EQ(px.size(), static_cast<std::size_t>(e.atlasWidth) * static_cast<std::size_t>(e.atlasHeight))
            << e.file;
        const kvcontent::CAtlasPicture& picture = kvcontent::SkinAtlasPicture(pictureOf(e.file));
        EXPECT_EQ(static_cast<int>(picture.nSide), e.atlasWidth) << e.file;
        int nCells = 0;
        for (std::size_t i = 0; i < picture.nCells; ++i) {
            const kvcontent::CAtlasCell& c = picture.pCells[i];
            nCells += c.x == e.x && c.y == e.y && c.nWidth == e.width && c.nHeight == e.height ? 1 : 0;
        }
        EXPECT_EQ(nCells, 1) << e.file << " " << e.x << "," << e.y << " " << e.width << "x" << e.height;
        for (const auto& [x, y] : {std::pair{e.x, e.y}, std::pair{e.x + e.width - 1, e.y + e.height - 1},
                                   std::pair{e.x + e.width / 2, e.y + e.height / 2}})
            EXPECT_EQ(px[static_cast<std::size_t>(y) * static_cast<std::size_t>(e.atlasWidth) +
                         static_cast<std::size_t>(x)] >>
                          24,
                      0xFFu)
                << e.file << " at " << x << "," << y;
    }
    for (const CSkinElement* states : {skin.m_CloseButton, skin.m_CaptionButton}) {
        const uint32_t a[4] = {tint(states[0]), tint(states[1]), tint(states[2]), tint(states[3])};
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_NE(a[i], a[j]) << states[0].file << " states " << i << " " << j;
    }
    const uint32_t buttons[4] = {tint(skin.m_ButtonNormal), tint(skin.m_ButtonHover),
                                 tint(skin.m_ButtonPressed), tint(skin.m_ButtonDisabled)};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(buttons[i], buttons[j]) << "button states " << i << " " << j;
    // The focused and unfocused dialogs differ in their title bars.
    const std::vector<uint32_t>& dialog = load(skin.m_DialogFocused.file);
    EXPECT_NE(dialog[10 * 256 + 29], dialog[10 * 256 + 59 + 29]);
}

// The water's textures, by the names the water loads them with (mixed slashes as written), decode
// to what the writer drew; the height frames tile, loop from the last to the first and move; the
// normal map holds unit normals facing up.
TEST_F(ContentReadBack, WaterTexturesDecodeTileAndLoop) {
    const auto decode = [](const std::string& name, int nSide) {
        SetCurrentDataFolder(kTextureFolder);
        std::string bytes;
        std::vector<uint32_t> argb;
        EXPECT_TRUE(ReadLikeALoader(name, false, bytes)) << name;
        platform::d3dx::CImage image;
        std::string strWhy;
        if (platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                            name.c_str(), image, strWhy) != 1 ||
            image.levels.empty()) {
            ADD_FAILURE() << name << ": " << strWhy;
            return argb;
        }
        const platform::d3dx::CImageLevel& level = image.levels[0];
        EXPECT_EQ(level.nWidth, static_cast<uint32_t>(nSide)) << name;
        argb.resize(static_cast<std::size_t>(level.nWidth) * level.nHeight);
        EXPECT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                                level.nHeight, argb.data()));
        return argb;
    };
    const int n = kvcontent::kWaterHeightMapSide;
    const auto alpha = [n](const std::vector<uint32_t>& px, int x, int y) {
        return static_cast<int>(px[static_cast<std::size_t>(((y + n) % n) * n + (x + n) % n)] >> 24);
    };
    // The largest step between neighbours, inside the square and across its wrapped edges.
    const auto steps = [&](const std::vector<uint32_t>& px, int* pnInside, int* pnWrap) {
        *pnInside = *pnWrap = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int d = std::max(std::abs(alpha(px, x + 1, y) - alpha(px, x, y)),
                                       std::abs(alpha(px, x, y + 1) - alpha(px, x, y)));
                int& nMax = (x == n - 1 || y == n - 1) ? *pnWrap : *pnInside;
                nMax = std::max(nMax, d);
            }
    };
    std::vector<std::vector<uint32_t>> frames;
    for (int i = 1; i <= kvcontent::kWaterFrameCount; ++i) {
        const std::string name = "Water\\ocean/ocean_h" + std::to_string(i) + ".tga";
        frames.push_back(decode(name, n));
        ASSERT_EQ(frames.back(), kvcontent::WaterHeightFramePixels(i - 1)) << name;
        int nInside = 0, nWrap = 0;
        steps(frames.back(), &nInside, &nWrap);
        EXPECT_GT(nInside, 0) << name << " is flat";
        EXPECT_LE(nWrap, nInside + 2) << name << " has a seam at its edges";
    }
    // Consecutive frames differ, and the step from the last back to the first is no larger than
    // the largest step between neighbours.
    const auto change = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int nMax = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            nMax = std::max(nMax, std::abs(static_cast<int>(a[i] >> 24) - static_cast<int>(b[i] >> 24)));
        return nMax;
    };
    int nLargest = 0;
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
        const int d = change(frames[i], frames[i + 1]);
        EXPECT_GT(d, 0) << "frame " << i + 1;
        nLargest = std::max(nLargest, d);
    }
    EXPECT_LE(change(frames.back(), frames.front()), nLargest + 2);

    const std::vector<uint32_t> normals = decode("Water\\water_normal.tga", kvcontent::kWaterNormalMapSide);
    ASSERT_EQ(normals, kvcontent::WaterNormalPixels());
    bool bTilted = false;
    for (uint32_t c : normals) {
        const auto component = [c](int nShift) {
            return (static_cast<int>((c >> nShift) & 0xFF) - 127.5) / 127.5;
        };
        const double nx = component(16), ny = component(8), nz = component(0);
        ASSERT_NEAR(nx * nx + ny * ny + nz * nz, 1.0, 0.03) << std::hex << c;
        ASSERT_GT(nz, 0.5) << std::hex << c;
        if (std::fabs(nx) > 0.05 || std::fabs(ny) > 0.05) bTilted = true;
    }
    EXPECT_TRUE(bTilted) << "the normal map is flat";
    EXPECT_EQ(decode("Water\\water.dds", 16).size(), 256u);
}

// The low-detail shadow is projected with clamped addressing: its border must be empty so the
// blob does not smear out, and it must fade so the shadow has a soft rim.
TEST_F(ContentReadBack, LowShadowIsASoftRoundBlobWithAnEmptyBorder) {
    SetCurrentDataFolder(kTextureFolder);
    std::string bytes;
    ASSERT_TRUE(ReadLikeALoader("Sprite\\low_shadow.dds", true, bytes));
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              "low_shadow.dds", image, strWhy),
              1)
        << strWhy;
    const platform::d3dx::CImageLevel& level = image.levels.at(0);
    const uint32_t n = level.nWidth;
    ASSERT_EQ(n, 64u);
    std::vector<uint32_t> argb(std::size_t{n} * n);
    ASSERT_TRUE(
        platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, n, n, argb.data()));
    auto at = [&](uint32_t x, uint32_t y) { return argb[std::size_t{y} * n + x]; };
    EXPECT_EQ(at(n / 2, n / 2), 0xFF404040u);
    EXPECT_EQ(at(n / 2 - 1, n / 2 - 1), 0xFF404040u);
    for (uint32_t i = 0; i < n; ++i) {
        ASSERT_EQ(at(i, 0), 0u) << i;
        ASSERT_EQ(at(i, n - 1), 0u) << i;
        ASSERT_EQ(at(0, i), 0u) << i;
        ASSERT_EQ(at(n - 1, i), 0u) << i;
    }
    // Round and fading: the same alpha in mirrored and transposed places, never rising outwards,
    // and partly transparent somewhere between the middle and the rim.
    int nSoft = 0;
    for (uint32_t y = 0; y < n; ++y)
        for (uint32_t x = 0; x < n; ++x) {
            const uint32_t a = at(x, y) >> 24;
            ASSERT_EQ(a, at(n - 1 - x, y) >> 24);
            ASSERT_EQ(a, at(y, x) >> 24);
            if (x >= n / 2 && x + 1 < n) {
                ASSERT_GE(a, at(x + 1, y) >> 24) << x << ", " << y;
            }
            if (a > 0 && a < 255) {
                ++nSoft;
                EXPECT_EQ(at(x, y) & 0xFFFFFFu, 0x404040u);
            }
        }
    EXPECT_GT(nSoft, static_cast<int>(n));
}

// The muzzle's side flash lies along the barrel: its quad runs v from the muzzle (the top row)
// forward and u across the barrel, so the streak runs down the picture's middle column, brightest
// at the muzzle, and nothing shows at the sides.
TEST_F(ContentReadBack, TheSideFlashStreaksDownThePictureFromTheMuzzle) {
    SetCurrentDataFolder(kTextureFolder);
    for (const char* szName : {"Sprite\\muzzleflash_ppsh_a.dds", "Sprite\\muzzleflash_ppsh_c.dds"}) {
        SCOPED_TRACE(szName);
        std::string bytes;
        ASSERT_TRUE(ReadLikeALoader(szName, true, bytes));
        platform::d3dx::CImage image;
        std::string strWhy;
        ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                                  szName, image, strWhy),
                  1)
            << strWhy;
        const platform::d3dx::CImageLevel& level = image.levels.at(0);
        const uint32_t n = level.nWidth;
        ASSERT_GE(n, 16u);
        std::vector<uint32_t> argb(std::size_t{n} * n);
        ASSERT_TRUE(
            platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, n, n, argb.data()));
        const auto red = [&](uint32_t x, uint32_t y) { return (argb[std::size_t{y} * n + x] >> 16) & 0xFFu; };
        EXPECT_GT(red(n / 2, 0), 200u) << "bright at the muzzle";
        EXPECT_GT(red(n / 2, 0), red(n / 2, n / 2)) << "fading along the barrel";
        EXPECT_GT(red(n / 2, n / 2), 60u) << "reaching half way along";
        for (uint32_t y = 0; y < n; ++y) {
            EXPECT_EQ(red(0, y), 0u) << y;
            EXPECT_EQ(red(n - 1, y), 0u) << y;
        }
    }
}

TEST_F(ContentReadBack, TheUiAtlasHoldsTheNameTagCellsInTheirOwnColours) {
    SetCurrentDataFolder(kTextureFolder);
    std::string bytes;
    ASSERT_TRUE(ReadLikeALoader("UI\\Frame\\frame_1.dds", false, bytes));
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              "frame_1.dds", image, strWhy),
              1)
        << strWhy;
    const platform::d3dx::CImageLevel& level = image.levels.at(0);
    const uint32_t n = level.nWidth;
    std::vector<uint32_t> argb(std::size_t{n} * n);
    ASSERT_TRUE(
        platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, n, n, argb.data()));
    // The middle of a cell given in texels of the 512-texel atlas.
    auto cell = [&](uint32_t u, uint32_t v) {
        return argb[std::size_t{(v + 11) * n / 512} * n + (u + 11) * n / 512];
    };
    // Round the cells the atlas is the splash's first tile, a picture of many colours: the banner
    // the cells hang on, just left of them, is none of theirs.
    const uint32_t banner = cell(446, 229);
    const uint32_t rows[] = {229, 185, 207, 251, 273};  // class 0..4
    std::vector<uint32_t> seen;
    // A class's badge is read on its face left of its number (8 texels left of the middle).
    for (uint32_t v : rows) {
        const uint32_t c = cell(464 - 8, v);
        EXPECT_NE(c, banner) << "class row " << v;
        EXPECT_EQ(c >> 24, 0xFFu);
        for (uint32_t other : seen) EXPECT_NE(c, other) << "class row " << v << " has its own colour";
        seen.push_back(c);
    }
    EXPECT_NE(cell(489, 229), banner) << "the marker";
    for (uint32_t c : seen) EXPECT_NE(cell(400, 229), c) << "left of the cells";
    std::vector<uint32_t> colours(argb);
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100)
        << "the atlas round its cells is the splash's picture, not a flat colour";
}

// The sky as a player sees it from the middle of its box: the colour a view ray meets (the box's
// texture coordinate where the ray leaves it, the generated sky texture read there as the filter
// reads it) depends on how high the view looks alone: the same all round at one height, towards
// the box's corners as towards its sides, and growing lighter from straight up down to the
// horizon, without bands.
TEST_F(ContentReadBack, TheSkyIsColouredByTheHeightOfTheViewAlone) {
    SetCurrentDataFolder(kTextureFolder);
    std::string bytes;
    ASSERT_TRUE(ReadLikeALoader("kv_sky.dds", false, bytes));
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              "kv_sky.dds", image, strWhy),
              1)
        << strWhy;
    const platform::d3dx::CImageLevel& level = image.levels.at(0);
    const uint32_t n = level.nWidth;
    std::vector<uint32_t> argb(std::size_t{n} * level.nHeight);
    ASSERT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, n, level.nHeight,
                                            argb.data()));
    // The texture read at v in the middle column, between its two nearest rows.
    const auto texel = [&](float v) {
        const float fRow = std::clamp(v * static_cast<float>(level.nHeight) - 0.5f, 0.0f,
                                      static_cast<float>(level.nHeight - 1));
        const auto r0 = static_cast<uint32_t>(fRow);
        const uint32_t r1 = std::min(r0 + 1, level.nHeight - 1);
        const float t = fRow - static_cast<float>(r0);
        std::array<float, 3> c{};
        for (int k = 0; k < 3; ++k) {
            const auto channel = [&](uint32_t row) {
                return static_cast<float>((argb[std::size_t{row} * n + n / 2] >> (16 - 8 * k)) & 0xFFu);
            };
            c[static_cast<std::size_t>(k)] = channel(r0) * (1.0f - t) + channel(r1) * t;
        }
        return c;
    };
    const formats::AseSceneDesc scene = formats::MakeDemoSkyAse();
    ASSERT_EQ(scene.objects.size(), 1u);
    const formats::AseObjectDesc& sky = scene.objects[0];
    // The texture coordinate v where a ray from the middle along the world direction (y up) leaves
    // the box (its sub-material 0): the export keeps y and z swapped and v turned over.
    const auto seen = [&](float fHeading, float fHeight) {
        const std::array<float, 3> d{std::cos(fHeight) * std::sin(fHeading),
                                     std::cos(fHeight) * std::cos(fHeading),
                                     std::sin(fHeight)};  // export axes: x, z, y
        float fBest = 1e30f, fV = -1.0f;
        for (std::size_t f = 0; f < sky.faces.size(); ++f) {
            if (sky.faces[f].materialId != 0) continue;
            const int idx[3] = {sky.faces[f].a, sky.faces[f].b, sky.faces[f].c};
            const auto& p0 = sky.vertices[static_cast<std::size_t>(idx[0])];
            const auto& p1 = sky.vertices[static_cast<std::size_t>(idx[1])];
            const auto& p2 = sky.vertices[static_cast<std::size_t>(idx[2])];
            const std::array<float, 3> e1{p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
            const std::array<float, 3> e2{p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
            const std::array<float, 3> h{d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2],
                                         d[0] * e2[1] - d[1] * e2[0]};
            const float a = e1[0] * h[0] + e1[1] * h[1] + e1[2] * h[2];
            if (std::fabs(a) < 1e-9f) continue;
            const std::array<float, 3> q0{-p0[0], -p0[1], -p0[2]};
            const float u = (q0[0] * h[0] + q0[1] * h[1] + q0[2] * h[2]) / a;
            if (u < -1e-5f || u > 1.0f + 1e-5f) continue;
            const std::array<float, 3> q{q0[1] * e1[2] - q0[2] * e1[1], q0[2] * e1[0] - q0[0] * e1[2],
                                         q0[0] * e1[1] - q0[1] * e1[0]};
            const float w = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / a;
            if (w < -1e-5f || u + w > 1.0f + 1e-5f) continue;
            const float fT = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / a;
            if (fT <= 0.0f || fT >= fBest) continue;
            fBest = fT;
            const auto& tf = sky.textureFaces[f];
            const float v0 = 1.0f - sky.textureVertices[static_cast<std::size_t>(tf[0])][1];
            const float v1 = 1.0f - sky.textureVertices[static_cast<std::size_t>(tf[1])][1];
            const float v2 = 1.0f - sky.textureVertices[static_cast<std::size_t>(tf[2])][1];
            fV = v0 * (1.0f - u - w) + v1 * u + v2 * w;
        }
        return fV;
    };
    constexpr float kDegree = 0.0174533f;
    for (const float fHeight : {5.0f, 20.0f, 35.3f, 50.0f, 70.0f, 86.0f}) {
        const std::array<float, 3> first = texel(seen(0.0f, fHeight * kDegree));
        for (const float fHeading : {20.0f, 45.0f, 70.0f, 135.0f, 225.0f, 300.0f}) {
            const float fV = seen(fHeading * kDegree, fHeight * kDegree);
            ASSERT_GE(fV, 0.0f) << "no side of the box at " << fHeading << ", " << fHeight;
            const std::array<float, 3> c = texel(fV);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_NEAR(c[k], first[k], 6.0f)
                    << "height " << fHeight << ": heading " << fHeading << " differs from straight ahead";
        }
    }
    float fLast = -1.0f;
    for (float fHeight = 88.0f; fHeight > 0.0f; fHeight -= 4.0f) {
        const std::array<float, 3> c = texel(seen(45.0f * kDegree, fHeight * kDegree));
        const float fLight = c[0] + c[1] + c[2];
        EXPECT_GE(fLight, fLast - 1.0f) << "a darker band at height " << fHeight;
        fLast = fLight;
    }
}

TEST_F(ContentReadBack, EveryListEntryNamesAWaveThatDecodesToItsTone) {
    for (int nList = 0; nList < 5; ++nList) {
        SCOPED_TRACE(kvcontent::SoundListFile(nList));
        SetCurrentDataFolder(nList == 4 ? kDataFolder : kSoundFolder);
        CDataFile* pList = OpenDataFile(kvcontent::SoundListFile(nList));
        ASSERT_NE(pList, nullptr);
        std::string text;
        char line[1024];
        while (!IsDataFileEnd(pList) && ReadDataFileLine(line, sizeof line, pList)) text += line;
        CloseDataFile(pList);
        EXPECT_NE(_access(kvcontent::SoundListFile(nList), 0), 0) << "the list's extracted copy stays";

        for (const kvcontent::CWaveRow& item : kvcontent::WaveRows()) {
            if (item.nList != nList) continue;
            SCOPED_TRACE(item.EntryName());
            const std::string strBlock = "index " + std::to_string(item.nIndex) + "\r\n";
            EXPECT_NE(text.find(strBlock), std::string::npos) << text;
            EXPECT_NE(text.find("path " + std::string(item.szFolder) + " " + item.szWave + "\r\n"),
                      std::string::npos)
                << text;

            std::string bytes;
            ASSERT_TRUE(ReadLikeALoader(item.EntryName(), true, bytes));
            platform::mss::WaveInfo info;
            ASSERT_TRUE(platform::mss::ParseWave(bytes.data(), bytes.size(), info));
            EXPECT_EQ(info.nSampleRate, item.nRate);
            EXPECT_EQ(info.nChannels, item.nChannels);
            EXPECT_EQ(info.nBitsPerSample, item.nBits);
            std::vector<int16_t> samples;
            if (item.nBits == 4) {
                ASSERT_TRUE(platform::mss::DecodeImaAdpcm(info, samples));
                EXPECT_GE(info.nFrameCount,
                          static_cast<uint32_t>(item.Frames()));  // the last block is padded
            } else {
                EXPECT_EQ(info.nFrameCount, static_cast<uint32_t>(item.Frames()));
                for (uint32_t i = 0; i < info.nFrameCount * static_cast<uint32_t>(info.nChannels); ++i)
                    samples.push_back(item.nBits == 8 ? static_cast<int16_t>((info.pData[i] - 128) * 256)
                                                      : static_cast<int16_t>(info.pData[2 * i] |
                                                                             (info.pData[2 * i + 1] << 8)));
            }
            // The wave keeps its row's pitch: never more rising crossings than its tone has
            // periods (a voice that dies away early has fewer loud enough to count).
            const int nCrossings = RisingCrossings(samples, item.nChannels);
            EXPECT_LE(nCrossings, item.nPeriods + 1);
            EXPECT_GE(nCrossings, 1);
            // A loop ends where it starts: the last sample lies below zero and no further from the
            // first than neighbours lie from each other anywhere in the wave, so it runs on without a seam.
            if (item.nBits == 16 && kvcontent::IsLoopKind(kvcontent::SoundKindOf(item))) {
                const auto nStep = static_cast<std::size_t>(item.nChannels);
                int nLargestStep = 0;
                for (std::size_t i = nStep; i < samples.size(); i += nStep)
                    nLargestStep = std::max(nLargestStep, std::abs(samples[i] - samples[i - nStep]));
                const int nLast = samples[samples.size() - nStep];
                EXPECT_LT(nLast, 0);
                EXPECT_LE(std::abs(nLast - samples[0]), nLargestStep);
            }
        }
    }
}

// The numbers the vehicles' glue and the lobby menu bar play are all in their lists, and no two waves share a
// tone, so a rendering tells which one played.
TEST(ContentSounds, TheUnitSoundsAreListedEachWithItsOwnTone) {
    const auto listed = [](int nList, int nIndex) {
        for (const kvcontent::CWaveRow& row : kvcontent::WaveRows())
            if (row.nList == nList && row.nIndex == nIndex) return true;
        return false;
    };
    for (int nEffect : {81, 82, 83, 109, 116, 124}) EXPECT_TRUE(listed(0, nEffect)) << "effect " << nEffect;
    EXPECT_TRUE(listed(0, 120)) << "the lobby menu bar's click";
    EXPECT_TRUE(listed(1, 64));
    for (int nVehicle = 0; nVehicle <= 22; ++nVehicle)
        EXPECT_TRUE(listed(2, nVehicle)) << "vehicle " << nVehicle;
    const std::vector<kvcontent::CWaveRow>& rows = kvcontent::WaveRows();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_GT(std::fabs(rows[i].ToneHz() - rows[j].ToneHz()), 5.0)
                << rows[i].EntryName() << " " << rows[j].EntryName();
}

// The demo car is read the way the map's unit loader will read it: through the data folders, the
// part set first and the info block right behind it. The airfoil table answers over 0° to 180°.
TEST_F(ContentReadBack, DemoCarAndAirfoilTableReadThroughTheirReaders) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    SetCurrentDataFolder(kDataFolder);
    CDataFile* pData = OpenDataFile("CAR_Demo.phy");
    ASSERT_NE(pData, nullptr);
    CloseDataFile(pData);
    FILE* pFile = kv_fopen("CAR_Demo.phy", "rb");
    ASSERT_NE(pFile, nullptr);
    CPhysicPartSet parts;
    CPhysicInfo info;
    std::string strReason;
    EXPECT_TRUE(parts.Read(pFile, strReason)) << strReason;
    EXPECT_TRUE(info.Read(pFile, strReason)) << strReason;
    std::fclose(pFile);
    EXPECT_EQ(parts.m_nPartCount, 7);  // the body, four wheels, the turret and its cannon
    EXPECT_GE(parts.FindPart("car_demo_body"), 0);
    EXPECT_EQ(info.m_nVersion, 4);
    // Every part's mesh name leads to a part mesh file of the StaticMesh folder, as the unit
    // loader builds the name: "Vehicle\\<name>" with "pkf" for the last three characters.
    SetCurrentDataFolder(6);
    for (const CPhysicPartInfo& part : parts.m_parts) {
        std::string name = std::string("Vehicle\\") + part.m_szName2;
        ASSERT_GT(name.size(), 3u);
        name.replace(name.size() - 3, 3, "pkf");
        CDataFile* pMesh = OpenDataFile(name.c_str());
        EXPECT_NE(pMesh, nullptr) << name;
        CloseDataFile(pMesh);
    }
    SetCurrentDataFolder(kDataFolder);

    CPhysicWorld world;
    ASSERT_TRUE(world.ReadAirfoilTable());
    EXPECT_EQ(world.m_airfoil.size(), 361u);
    for (float fAngle : {0.0f, 0.5f, 90.0f, 179.5f, 180.0f}) {
        CVector3 row;
        EXPECT_TRUE(world.LookupAirfoil(fAngle, row)) << fAngle;
    }
}

// Every drivable demo unit is drawn: each of its parts names a part mesh that the tree writes
// under StaticMesh, found as the unit loader builds the name, and that mesh loads.
TEST_F(ContentReadBack, EveryDemoUnitPartNamesAPartMeshThatLoads) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    for (const char* szPhy :
         {"CAR_Demo.phy", "FIXED_DemoGun.phy", "MOTORCYCLE_DemoBike.phy", "TANK_DemoTank.phy",
          "TANK_K200.phy", "AIRPLANE_DemoPlane.phy", "HEL_DemoHeli.phy", "BOAT_DemoBoat.phy"}) {
        SCOPED_TRACE(szPhy);
        SetCurrentDataFolder(kDataFolder);
        FILE* pFile = kv_fopen(szPhy, "rb");
        ASSERT_NE(pFile, nullptr);
        CPhysicPartSet parts;
        std::string strReason;
        EXPECT_TRUE(parts.Read(pFile, strReason)) << strReason;
        std::fclose(pFile);
        SetCurrentDataFolder(6);
        for (const CPhysicPartInfo& part : parts.m_parts) {
            std::string name = std::string("Vehicle\\") + part.m_szName2;
            ASSERT_GT(name.size(), std::string("Vehicle\\").size() + 3) << part.m_szName << " names no mesh";
            name.replace(name.size() - 3, 3, "pkf");
            CDataFile* pMesh = OpenDataFile(name.c_str());
            ASSERT_NE(pMesh, nullptr) << name;
            CPartMesh mesh;
            EXPECT_EQ(mesh.Load(pMesh->m_pStream, nullptr, nullptr), 1) << name;
            CloseDataFile(pMesh);
            EXPECT_FALSE(mesh.m_Nodes.empty()) << name;
        }
    }
    SetCurrentDataFolder(kDataFolder);
}

// The three exports load through the data folders from StaticMesh, the packed box included, and
// leave no extracted copy behind.
TEST_F(ContentReadBack, DemoExportsLoadPackedAndLoose) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    constexpr int kStaticMeshFolder = 6;
    SetCurrentDataFolder(kStaticMeshFolder);
    const struct {
        const char* szName;
        std::size_t nObjects;
    } exports[] = {
        {"Effect\\kv_box.ase", 2}, {"Effect\\kv_bone_chain.ase", 4}, {"Effect\\kv_anim_node.ase", 1}};
    for (const auto& e : exports) {
        CAseModel model;
        EXPECT_EQ(model.Load(e.szName), 1) << e.szName;
        EXPECT_EQ(model.m_Objects.size(), e.nObjects) << e.szName;
    }
    EXPECT_NE(_access("Effect\\kv_box.ase", 0), 0) << "the packed box's extracted copy must be gone";
}

// The vehicle parts load from StaticMesh as the unit loader finds them ("Vehicle\<part>" as a part
// mesh through the data folders, the rotor as an export), the flags open as plain files, and the
// textures their materials name lie loose in Texture.
TEST_F(ContentReadBack, VehiclePartsAndFlagsLoadFromStaticMesh) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    constexpr int kStaticMeshFolder = 6;
    SetCurrentDataFolder(kStaticMeshFolder);
    const struct {
        const char* szName;
        const char* szNode;
    } parts[] = {{"Vehicle\\CAR_Demo_Body.pkf", "CAR_Demo_Muzzle_R"},
                 {"Vehicle\\CAR_Demo_Wheel.pkf", "CAR_Demo_Wheel_Tyre"},
                 {"Vehicle\\1st_CAR_Demo_Body.pkf", "Seat[0]_Dash"},
                 // The exits a rider leaves by, looked up as nodes.
                 {"Vehicle\\CAR_Demo_Body.pkf", "Bone_Alight_Back"},
                 {"Vehicle\\CAR_Demo_Body.pkf", "Bone_Alight_Front"},
                 {"Vehicle\\CAR_Demo_Body.pkf", "Bone_Align"},
                 {"Vehicle\\CAR_Demo_Cannon.pkf", "CAR_Demo_Cannon_Muzzle_R"}};
    std::vector<std::string> textures;
    for (const auto& p : parts) {
        SCOPED_TRACE(p.szName);
        CDataFile* pFile = OpenDataFile(p.szName);
        ASSERT_NE(pFile, nullptr);
        CPartMesh mesh;
        EXPECT_EQ(mesh.Load(pFile->m_pStream, nullptr, nullptr), 1);
        EXPECT_EQ(std::fgetc(pFile->m_pStream), EOF) << "the animation ends the file";
        CloseDataFile(pFile);
        EXPECT_GE(mesh.FindNode(p.szNode), 0);
        for (const auto& node : mesh.m_Nodes)
            if (node->m_pMaterial != nullptr && node->m_pMaterial->m_szTextureName[0] != '\0')
                textures.emplace_back(node->m_pMaterial->m_szTextureName);
    }
    // The marker bones the unit's effects collect by a part of their names: two fires on the body,
    // a shell port per muzzle on the body's gun and on the cannon.
    const struct {
        const char* szPart;
        const char* szText;
        std::size_t nBones;
    } markers[] = {{"Vehicle\\CAR_Demo_Body.pkf", "Bone_BN_", 2},
                   {"Vehicle\\CAR_Demo_Body.pkf", "_Out", 2},
                   {"Vehicle\\CAR_Demo_Cannon.pkf", "_Out", 2}};
    for (const auto& m : markers) {
        SCOPED_TRACE(std::string(m.szPart) + " " + m.szText);
        CDataFile* pFile = OpenDataFile(m.szPart);
        ASSERT_NE(pFile, nullptr);
        CPartMesh mesh;
        EXPECT_EQ(mesh.Load(pFile->m_pStream, nullptr, nullptr), 1);
        CloseDataFile(pFile);
        std::vector<int> bones;
        (void)mesh.FindBonesContaining(m.szText, bones);
        EXPECT_EQ(bones.size(), m.nBones);
    }
    CAseModel rotor;
    ASSERT_EQ(rotor.Load("Vehicle\\kv_rotor.ase"), 1);
    CPartMesh rotorMesh;
    ASSERT_EQ(rotorMesh.BuildFromAse(&rotor, "kv_rotor", nullptr, nullptr), 1);
    EXPECT_GE(rotorMesh.FindNode("Seat[0,1,2,3]_BH_Fprofel_rot01"), 0);
    // The car's info model: an export only, with the mount nodes the unit binds to.
    EXPECT_NE(_access("Vehicle\\CAR_Demo_Body_Info.pkf", 0), 0);
    CAseModel info;
    ASSERT_EQ(info.Load("Vehicle\\CAR_Demo_Body_Info.ase"), 1);
    CPartMesh infoMesh;
    ASSERT_EQ(infoMesh.BuildFromAse(&info, "CAR_Demo_Body_Info", nullptr, nullptr), 1);
    for (const char* szNode : formats::kDemoCarInfoNodes) EXPECT_GE(infoMesh.FindNode(szNode), 0) << szNode;
    for (int nTeam = 0; nTeam < 3; ++nTeam) {
        const std::string name = "Flag\\Flag_" + std::to_string(nTeam) + ".prf";
        SCOPED_TRACE(name);
        EXPECT_EQ(_access(name.c_str(), 0), 0) << "flags are loose";
        FILE* pFile = kv_fopen(name.c_str(), "rb");
        ASSERT_NE(pFile, nullptr);
        CPrefabMesh flag;
        EXPECT_EQ(flag.Load(pFile, nullptr, nullptr), 1);
        EXPECT_EQ(std::fgetc(pFile), EOF);
        std::fclose(pFile);
        EXPECT_EQ(flag.m_fLength, 2.0f);
        textures.emplace_back(flag.m_Nodes[0]->m_pMaterial->m_szTextureName);
    }
    SetCurrentDataFolder(kTextureFolder);
    for (const std::string& texture : textures) EXPECT_EQ(_access(texture.c_str(), 0), 0) << texture;
}

// The interface fonts open as plain files in Data and load with the client's font reader: the
// ASCII glyphs and the non-ASCII characters of their code page are all in the file, so measuring
// them draws nothing through the system font.
TEST_F(ContentReadBack, InterfaceFontsLoadFromDataWithTheirCharacters) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    SetCurrentDataFolder(kDataFolder);
    const struct {
        const char* szName;
        int nHeight;
        const char* szWide;  // code-page bytes of its extra characters
    } fonts[] = {
        {"Dodum13.fnt", 13, "\xB0\xA1\xC7\xD1\xB1\xDB"},
        {"Dodum13_b.fnt", 13, "\xB0\xA1\xC7\xD1\xB1\xDB"},
        {"HYHeadLineM13.fnt", 13, "\xB0\xA1\xC7\xD1\xB1\xDB"},
        {"MS PGothic13.fnt", 14, "\x82\xA0\x82\xA2\x93\xFA"},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.szName);
        EXPECT_EQ(_access(f.szName, 0), 0) << "fonts are loose";
        CGUIFontData font(nullptr);
        ASSERT_EQ(font.Load(f.szName, "Dodum", f.nHeight, 1), 1);
        EXPECT_EQ(font.GetGlyphCount(), 95 + 3);
        EXPECT_EQ(font.GetMaxHeight(), f.nHeight) << "cells are the font's cell height";
        EXPECT_GT(font.GetTextWidth("Korvane"), 7 * 3);
        EXPECT_GT(font.GetTextWidth(f.szWide), font.GetTextWidth("iii"));
        EXPECT_EQ(font.GetGlyphCount(), 95 + 3) << "every character measured was in the file";
    }
}

// The character files open as plain files in Animation, as the character loader opens them: both
// meshes load, the hit volumes fit the soldier, and the textures their materials name are there.
TEST_F(ContentReadBack, CharacterFilesLoadFromAnimation) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    constexpr int kAnimationFolder = 8;
    SetCurrentDataFolder(kAnimationFolder);
    const struct {
        const char* szName;
        const char* szBone;
    } meshes[] = {{"3rd_motion.chf", "Bip01_Head"}, {"1st_motion01.chf", "Bone_m134_gun"}};
    for (const auto& m : meshes) {
        SCOPED_TRACE(m.szName);
        FILE* pFile = kv_fopen(m.szName, "rb");
        ASSERT_NE(pFile, nullptr);
        CCharMesh mesh;
        EXPECT_EQ(mesh.Load(pFile), 1);
        std::fclose(pFile);
        EXPECT_GE(mesh.FindBone(m.szBone), 0);
        if (std::string(m.szName) == "3rd_motion.chf") {
            FILE* pVolumes = kv_fopen("3rd_motion.cvf", "rb");
            ASSERT_NE(pVolumes, nullptr);
            EXPECT_EQ(mesh.LoadHitVolumes(pVolumes), 1);
            std::fclose(pVolumes);
            EXPECT_FLOAT_EQ(
                mesh.m_Bones[static_cast<std::size_t>(mesh.FindBone("Bip01_Head"))]->m_vHitExtents.z,
                0.13f * formats::kDemoSoldierSize);
        }
        SetCurrentDataFolder(kTextureFolder);
        for (const auto& node : mesh.m_Nodes) {
            std::string bytes;
            EXPECT_TRUE(ReadLikeALoader(node->m_pMaterial->m_szTextureName, false, bytes))
                << node->m_pMaterial->m_szTextureName;
        }
        SetCurrentDataFolder(kAnimationFolder);
    }
}

TEST_F(ContentReadBack, GrassDecorationMeshPackedAndDensityBitmapLoose) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    constexpr int kMapsFolder = 5;
    SetCurrentDataFolder(kMapsFolder);
    EXPECT_NE(_access("kv_grass.dmf", 0), 0) << "the mesh lies in a pack";
    CDataFile* pFile = OpenDataFile("kv_grass.dmf");
    ASSERT_NE(pFile, nullptr);
    CMeshNode node;
    EXPECT_TRUE(node.Read(pFile->m_pStream));
    EXPECT_EQ(std::fgetc(pFile->m_pStream), EOF) << "one node and nothing else";
    CloseDataFile(pFile);
    EXPECT_EQ(node.m_nFaceCount, 4);
    EXPECT_EQ(node.m_nVertexCount, 8);
    ASSERT_NE(node.m_pMaterial, nullptr);
    EXPECT_EQ(node.m_pMaterial->m_bEnabled, 1);
    EXPECT_NE(std::string(node.m_pMaterial->m_szName).find("AT"), std::string::npos);
    EXPECT_EQ(node.m_pMaterial->m_nAlphaTestEnable, 1);
    EXPECT_EQ(std::string(node.m_pMaterial->m_szTextureName), "kv_grass.dds");
    CBitmapFile bitmap;
    ASSERT_TRUE(bitmap.Load("kv_grass.bmp")) << bitmap.FailureReason();
    EXPECT_EQ(bitmap.width, 64);
    EXPECT_EQ(bitmap.height, 64);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    EXPECT_FLOAT_EQ(SampleBitmap(64, 64, 0.5f, 0.5f, bitmap.pixels.get(), 3), 1.0f);  // the disc
    EXPECT_FLOAT_EQ(SampleBitmap(64, 64, 0.0f, 0.0f, bitmap.pixels.get(), 3), 0.0f);  // black around it
    SetCurrentDataFolder(kTextureFolder);
    EXPECT_EQ(_access("kv_grass.dds", 0), 0) << "the grass texture is a loose texture row";
}

// The test ground reads back through the terrain's reader on its grid: flat outside its additions,
// the ramp at its slope, the basin at its floor; the material map holds one zero code per quad and
// the property map sets the slippery bit on its one quad only.
TEST_F(ContentReadBack, TestGroundHeightsAndQuadMapsReadLoose) {
    constexpr int kMapsFolder = 5;
    SetCurrentDataFolder(kMapsFolder);
    EXPECT_EQ(_access("kv_ground\\height.raw", 0), 0) << "loose";
    CTerrain ground;
    ASSERT_TRUE(ground.Create(nullptr, nullptr, kvcontent::kTestGroundPatches, kvcontent::kTestGroundPatches,
                              kvcontent::kTestGroundQuads, kvcontent::kTestGroundQuads,
                              kvcontent::kTestGroundQuadSize, 16));
    ASSERT_TRUE(ground.ReadHeightFile("kv_ground\\height.raw"));
    const float fSide =
        kvcontent::kTestGroundPatches * kvcontent::kTestGroundQuads * kvcontent::kTestGroundQuadSize;
    EXPECT_EQ(fSide, 4096.0f);
    const struct {
        float x, z, fHeight;
    } samples[] = {{0.0f, 0.0f, 0.0f},
                   {1024.0f, 1023.0f, 0.0f},
                   {2047.0f, 0.0f, 0.0f},
                   {100.5f, 1500.0f, 0.0f},
                   {1500.0f, 1800.0f, 0.0f},
                   // The ramp rises 10 degrees from x = 32 and falls again after x = 256.
                   {144.0f, 1792.0f, 112.0f * std::tan(10.0f * 3.14159265f / 180.0f)},
                   {368.0f, 1792.0f, 112.0f * std::tan(10.0f * 3.14159265f / 180.0f)},
                   {768.0f, 1792.0f, -150.0f},
                   // The basin runs on north of the ramp's band, and the ground is flat past it.
                   {1100.0f, 3400.0f, -150.0f},
                   {1100.0f, 3700.0f, 0.0f},
                   {1400.0f, 2500.0f, 0.0f},
                   {4095.0f, 4095.0f, 0.0f}};
    for (const auto& sample : samples) {
        float h = -1;
        ASSERT_TRUE(ground.GetHeight(&h, sample.x, sample.z));
        EXPECT_NEAR(h, sample.fHeight, 0.01f) << sample.x << ", " << sample.z;
    }
    const int nQuads = kvcontent::kTestGroundPatches * kvcontent::kTestGroundQuads;
    for (const char* szName : {"kv_ground\\material.raw", "kv_ground\\property.raw"}) {
        CDataFile* pFile = OpenDataFile(szName);
        ASSERT_NE(pFile, nullptr) << szName;
        std::vector<std::int32_t> codes;
        unsigned char word[4];
        while (std::fread(word, 1, 4, pFile->m_pStream) == 4)
            codes.push_back(
                static_cast<std::int32_t>(word[0] | word[1] << 8 | word[2] << 16 | word[3] << 24));
        CloseDataFile(pFile);
        ASSERT_EQ(codes.size(), static_cast<std::size_t>(nQuads) * nQuads) << szName;
        const bool bProperty = std::strstr(szName, "property") != nullptr;
        int nSet = 0;
        for (int qz = 0; qz < nQuads; ++qz)
            for (int qx = 0; qx < nQuads; ++qx) {
                const std::int32_t n = codes[static_cast<std::size_t>(qz * nQuads + qx)];
                if (n == 0) continue;
                ++nSet;
                EXPECT_TRUE(bProperty && n == 0x10 && qx == 80 && qz == 112)
                    << szName << " quad " << qx << ", " << qz;
            }
        EXPECT_EQ(nSet, bProperty ? 1 : 0) << szName;
    }
}

// The static meshes load from StaticMesh, the crate from its pack and the others loose; every
// texture their materials name is a loose texture row; the demo map's sky box builds from its
// export; and the level loader's check of a standard mesh passes on the extracted copy only.
TEST_F(ContentReadBack, StaticMeshesLoadAndTheCratePassesItsCheckWhileExtracted) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    constexpr int kStaticMeshFolder = 6;
    SetCurrentDataFolder(kDataFolder);
    CFileCodeTable codes;
    {
        FILE* pCodes = kv_fopen("FileCodes.bin", "rb");
        ASSERT_NE(pCodes, nullptr);
        codes.Load(pCodes, kDataTableKey);
        std::fclose(pCodes);
    }
    EXPECT_EQ(codes.GetGroup(6)->GetCount(), static_cast<int>(kvcontent::DemoStandardMeshNames().size()));
    std::vector<std::string> textures;
    auto collect = [&textures](const CMeshNode& node) {
        const CMeshMaterial& m = *node.m_pMaterial;
        if (m.m_szTextureName[0] != '\0') textures.push_back(m.m_szTextureName);
        for (int i = 0; i < m.m_nSubMaterialCount; ++i)
            if (m.m_pSubMaterials[i].m_szTextureName[0] != '\0')
                textures.push_back(m.m_pSubMaterials[i].m_szTextureName);
    };
    SetCurrentDataFolder(kStaticMeshFolder);
    const char* szCrate = "StandardMesh\\kv_crate.smf";
    EXPECT_NE(_access(szCrate, 0), 0) << "the crate lies in a pack";
    EXPECT_FALSE(codes.CheckFile(6, 0, szCrate, szCrate)) << "no extracted copy, nothing to check";
    for (const std::string& model : kvcontent::DemoStandardMeshNames()) {
        const std::string name = "StandardMesh\\" + model + ".smf";
        SCOPED_TRACE(name);
        CDataFile* pFile = OpenDataFile(name.c_str());
        ASSERT_NE(pFile, nullptr);
        CStandardMesh mesh;
        EXPECT_EQ(mesh.Load(pFile->m_pStream, nullptr, nullptr, 0), 1);
        EXPECT_TRUE(codes.CheckFile(6, 0, name.c_str(), name.c_str()));
        CloseDataFile(pFile);
        EXPECT_EQ(std::string(mesh.m_szName), model);
        for (const auto& pNode : mesh.m_Lods) collect(*pNode);
    }
    // The supply points, which the supply check finds by these names.
    for (const char* szModel : {"ammo_base", "repair_base"}) {
        const std::string name = std::string("StandardMesh\\") + szModel + ".smf";
        EXPECT_TRUE(codes.CheckFile(6, 0, name.c_str(), name.c_str())) << name;
    }
    EXPECT_NE(_access(szCrate, 0), 0) << "the extracted copy must be gone";
    EXPECT_FALSE(codes.CheckFile(6, 0, szCrate, szCrate));
    CDataFile* pPine = OpenDataFile("TreeMesh\\kv_pine.tmf");
    ASSERT_NE(pPine, nullptr);
    CTreeMesh pine;
    EXPECT_EQ(pine.Load(pPine->m_pStream, nullptr, nullptr, 0), 1);
    CloseDataFile(pPine);
    EXPECT_EQ(pine.m_SolidNodes.size(), 1u);
    EXPECT_EQ(pine.m_PassThroughNodes.size(), 2u);
    for (const auto& pNode : pine.m_SolidNodes) collect(*pNode);
    for (const auto& pNode : pine.m_PassThroughNodes) collect(*pNode);
    CAseModel sky;
    ASSERT_EQ(sky.Load((std::string("SkyBox\\") + kvcontent::kDemoMapName + ".ase").c_str()), 1);
    CStandardMesh skyMesh;
    ASSERT_EQ(skyMesh.BuildFromAse(&sky, nullptr, nullptr, 0), 1);
    ASSERT_EQ(skyMesh.m_Lods.size(), 1u);
    collect(*skyMesh.m_Lods[0]);
    SetCurrentDataFolder(kTextureFolder);
    EXPECT_GE(textures.size(), 9u);
    for (const std::string& texture : textures) EXPECT_EQ(_access(texture.c_str(), 0), 0) << texture;
}

// Each shader file lies loose below Data\Shader and assembles from there by its forward-slash
// name, as the loaders open and assemble it.
TEST_F(ContentReadBack, EveryShaderFileAssemblesFromTheDataFolder) {
    SetCurrentDataFolder(kDataFolder);
    const std::vector<kvcontent::CShaderFile> files = kvcontent::ShaderFiles();
    ASSERT_EQ(files.size(), 21u);
    for (const kvcontent::CShaderFile& f : files) {
        std::string bytes;
        ASSERT_TRUE(ReadLikeALoader(f.szName, false, bytes)) << f.szName;
        EXPECT_EQ(bytes, f.Text()) << f.szName;
        std::string slashed = f.szName;
        for (char& ch : slashed)
            if (ch == '\\') ch = '/';
        ID3DXBuffer* pCode = nullptr;
        ASSERT_EQ(D3DXAssembleShaderFromFileA(slashed.c_str(), 0, nullptr, &pCode, nullptr), D3D_OK)
            << slashed;
        const auto* words = static_cast<const DWORD*>(pCode->GetBufferPointer());
        const bool bVertex = slashed.size() > 4 && slashed.compare(slashed.size() - 4, 4, ".vsh") == 0;
        EXPECT_EQ(words[0], bVertex ? platform::d3d::kVertexShader11 : platform::d3d::kPixelShader14)
            << slashed;
        pCode->Release();
    }
}

}  // namespace

namespace {

// The demo map: its ten description files lie loose in Maps\Montana, every checked one passes the
// check of group 5 as the readers pass its name, and "StaticObject.dat" names every model by the
// name its file stores.
// The round intro stretches the map's banner over 400 x 100 pixels: it must be a wide band, see-
// through but dark, with white letters (and their dark outline) in its middle and nothing in its
// margins, not a pattern of opaque boxes.
TEST_F(ContentReadBack, TheDemoMapBannerShowsWhiteLettersOnATranslucentBand) {
    constexpr int kMapsFolder = 5;
    SetCurrentDataFolder(kMapsFolder);
    std::string bytes;
    ASSERT_TRUE(ReadLikeALoader(std::string(kvcontent::kDemoMapName) + "\\MapName.dds", false, bytes));
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              "MapName.dds", image, strWhy),
              1)
        << strWhy;
    const platform::d3dx::CImageLevel& level = image.levels.at(0);
    const uint32_t w = level.nWidth, h = level.nHeight;
    ASSERT_EQ(w, 4 * h) << "the banner's shape is the shape it is drawn in";
    std::vector<uint32_t> argb(std::size_t{w} * h);
    ASSERT_TRUE(
        platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, w, h, argb.data()));
    auto at = [&](uint32_t x, uint32_t y) { return argb[std::size_t{y} * w + x]; };
    const uint32_t band = at(4, h / 2);
    EXPECT_GT(band >> 24, 0x40u);
    EXPECT_LT(band >> 24, 0xFFu) << "the scene shows through the band";
    EXPECT_LT(band & 0xFFu, 0x60u) << "a dark band";
    int nWhite = 0, nOutline = 0;
    uint32_t nLeft = w, nRight = 0;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = at(x, y);
            if (c == 0xFFFFFFFFu) {
                ++nWhite;
                nLeft = std::min(nLeft, x);
                nRight = std::max(nRight, x);
                ASSERT_GT(y, h / 8) << "letters stay off the rim";
                ASSERT_LT(y, h - h / 8);
            }
            if (c == 0xFF000000u) ++nOutline;
        }
    EXPECT_GT(nWhite, static_cast<int>(w)) << "the letters";
    EXPECT_GT(nOutline, static_cast<int>(w) / 2) << "the letters' outline";
    EXPECT_GT(nLeft, w / 16) << "centred, with margins";
    EXPECT_LT(nRight, w - w / 16);
    EXPECT_LT(std::max(nLeft, w - 1 - nRight) - std::min(nLeft, w - 1 - nRight), w / 16) << "centred";
}

TEST_F(ContentReadBack, TheDemoMapFilesAreLooseAndPassTheirChecks) {
    ASSERT_TRUE(s_bWritten && s_bMounted);
    constexpr int kMapsFolder = 5;
    SetCurrentDataFolder(kDataFolder);
    CFileCodeTable codes;
    {
        FILE* pCodes = kv_fopen("FileCodes.bin", "rb");
        ASSERT_NE(pCodes, nullptr);
        codes.Load(pCodes, kDataTableKey);
        std::fclose(pCodes);
    }
    SetCurrentDataFolder(kMapsFolder);
    // Under both its names: the first map of the map list and the first small one, which the
    // bomb channel's rooms open with.
    const std::vector<std::string> maps = kvcontent::DemoMapNames();
    ASSERT_EQ(maps, (std::vector<std::string>{"Montana", "MARIEN"}));
    EXPECT_EQ(codes.GetGroup(5)->GetCount(),
              static_cast<int>(maps.size() * kvcontent::DemoMapCheckedFiles().size()));
    for (const std::string& map : maps) {
        for (const std::string& file : kvcontent::DemoMapFiles())
            EXPECT_EQ(_access((map + "\\" + file).c_str(), 0), 0) << map << "\\" << file << " is loose";
        for (const std::string& file : kvcontent::DemoMapCheckedFiles()) {
            const std::string path = map + "\\" + file;
            EXPECT_TRUE(codes.CheckFile(5, 0, path.c_str(), path.c_str())) << path;
        }
    }
    // The group-7 entries: the word list, the car, the ground units (the supply vehicle among them)
    // and the aeroplane, helicopter and boat always, the stone once its file is in the tree, and the
    // other transient units' files (wrecks, ragdoll); each unit's file passes its check.
    const bool bFragment = kvcontent::DemoMapHasFragmentSpawn(kvcontent::BuildContentTree());
    const auto transient = kvcontent::TransientPhysicsFiles();
    EXPECT_EQ(codes.GetGroup(7)->GetCount(), (bFragment ? 10 : 9) + static_cast<int>(transient.size()) - 1);
    SetCurrentDataFolder(kDataFolder);
    for (const char* szPhy :
         {"CAR_Demo.phy", "FIXED_DemoGun.phy", "MOTORCYCLE_DemoBike.phy", "TANK_DemoTank.phy",
          "TANK_K200.phy", "AIRPLANE_DemoPlane.phy", "HEL_DemoHeli.phy", "BOAT_DemoBoat.phy"})
        EXPECT_TRUE(codes.CheckFile(7, 0, szPhy, szPhy)) << szPhy;
    for (const auto& [name, make] : transient)
        EXPECT_TRUE(codes.CheckFile(7, 0, name.c_str(), name.c_str())) << name;
    SetCurrentDataFolder(kMapsFolder);
    const std::string objects = kvcontent::DemoMapFileText("StaticObject.dat", bFragment);
    for (const char* szModel : {"kv_crate", "kv_ladder", "kv_bomb"}) {
        EXPECT_NE(objects.find(std::string("StandardMesh.Name ") + szModel + "\r\n"), std::string::npos)
            << szModel;
        const auto names = kvcontent::DemoStandardMeshNames();
        EXPECT_NE(std::find(names.begin(), names.end(), szModel), names.end()) << szModel;
    }
    EXPECT_NE(objects.find("TreeMesh.Name kv_pine\r\n"), std::string::npos);
}

// The local servers' bomb sites of the demo map are its bomb objects, in the order its level lists
// them: a site the client plants at is the site the servers check the plant against.
TEST(ContentDemoMapSites, TheServersBombSitesAreTheDemoMapsBombObjectsInOrder) {
    const std::string objects = kvcontent::DemoMapFileText("StaticObject.dat", false);
    std::vector<std::array<float, 3>> bombs;
    std::size_t nAt = 0;
    while ((nAt = objects.find("StandardMesh.Name kv_bomb\r\n", nAt)) != std::string::npos) {
        nAt = objects.find("StandardMesh.Position ", nAt);
        ASSERT_NE(nAt, std::string::npos) << "a bomb object without its position";
        std::array<float, 3> p{};
        ASSERT_EQ(std::sscanf(objects.c_str() + nAt, "StandardMesh.Position %f/%f/%f", &p[0], &p[1], &p[2]),
                  3);
        bombs.push_back(p);
    }
    const std::vector<kvserver::BombSiteArea> sites = kvserver::DemoMapBombSites();
    ASSERT_EQ(sites.size(), bombs.size());
    ASSERT_FALSE(sites.empty());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        EXPECT_EQ(sites[i].x, bombs[i][0]) << "site " << i;
        EXPECT_EQ(sites[i].y, bombs[i][1]) << "site " << i;
        EXPECT_EQ(sites[i].z, bombs[i][2]) << "site " << i;
        // The client's zone round a bomb object (its value, 100 unless the map says otherwise).
        EXPECT_EQ(sites[i].fRadius, 100.0f) << "site " << i;
    }
    // Both names of the demo map plant at them.
    kvserver::ServerSettings settings;
    kvserver::SetDemoBombSites(settings);
    EXPECT_EQ(settings.bombSites.at(kvserver::kDemoRoomMap).size(), sites.size());
    EXPECT_EQ(settings.bombSites.at(kvserver::kDemoBombMap).size(), sites.size());
}

}  // namespace

TEST_F(ContentReadBack, TheVersionFileAtTheRootReadsAsTheDemoNumbers) {
    FILE* pFile = kv_fopen((s_pTree->WindowsRoot() + "\\version.cfg").c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    CPatchVersion version;
    EXPECT_EQ(ReadVersionFile(pFile, version, 0), 1);
    std::fclose(pFile);
    EXPECT_EQ(version.m_nFormat, 1);
    EXPECT_EQ(version.m_nLauncher, 1);
    EXPECT_EQ(version.m_nUpdater, 1);
    EXPECT_EQ(version.m_nClient, 1);
    EXPECT_EQ(version.m_nSub, 0);
    EXPECT_EQ(version.m_nOption, 0);
}

// The display's weapon and vehicle name pages and its vehicle picture pages: the pages the display
// asks for (the weapon pages by the "tex29" prefix, the others by name with its forward slashes)
// are in the tree, one per 120 names or 18 pictures of the demo items and no more; every item's
// cell, where the display cuts it, is an opaque plate with letters on it that differ from its
// neighbour's; the cell after the last item is clear.
TEST(ContentTextureIds, TheDisplaysItemPagesNameEveryDemoItemWhereTheDisplayCutsIt) {
    std::map<std::string, const kvcontent::CTextureRow*> rows;
    for (const kvcontent::CTextureRow& row : kvcontent::GameTextureRows()) rows[row.szName] = &row;
    std::map<std::string, std::string> ids;
    for (const kvcontent::CTextureId& id : kvcontent::TextureIds()) ids[id.strId] = id.strName;
    ASSERT_EQ(ids.count("tex29"), 1u);
    const formats::ItemTableText items = formats::DemoItemTable();
    auto backslashed = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '\\');
        return s;
    };
    struct Kind {
        const char* szWhat;
        std::string strPrefix;  // as the display spells it
        std::size_t nItems;
        int nPerPage, nPerRow, nWidth, nHeight;
        bool bPicture;
    };
    const Kind kinds[] = {
        {"weapon names", ids["tex29"], items.rows[3].size(), 120, 4, 105, 17, false},
        {"vehicle names", "UI/Temp/Equipment_name_0", items.rows[4].size(), 120, 4, 105, 17, false},
        {"vehicle pictures", "UI/Temp/Equipment_b_0", items.rows[4].size(), 18, 6, 83, 162, true},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.szWhat);
        ASSERT_GT(k.nItems, 0u);
        const std::size_t nPages =
            (k.nItems + static_cast<std::size_t>(k.nPerPage) - 1) / static_cast<std::size_t>(k.nPerPage);
        EXPECT_EQ(rows.count(backslashed(k.strPrefix + std::to_string(nPages + 1) + ".dds")), 0u)
            << "no page past the items";
        std::vector<uint32_t> previous;
        for (std::size_t n = 0; n <= k.nItems; ++n) {
            const std::string strPage =
                backslashed(k.strPrefix + std::to_string(n / k.nPerPage + 1) + ".dds");
            if (n == k.nItems && rows.count(strPage) == 0) break;  // the last page is full
            ASSERT_EQ(rows.count(strPage), 1u) << strPage;
            const kvcontent::CTextureRow& row = *rows[strPage];
            ASSERT_EQ(kvcontent::TextureSideOf(row), 512u);
            const int m = static_cast<int>(n % static_cast<std::size_t>(k.nPerPage));
            const unsigned u0 = static_cast<unsigned>(k.nWidth * (m % k.nPerRow));
            const unsigned v0 = static_cast<unsigned>(k.nHeight * (m / k.nPerRow));
            std::vector<uint32_t> cell;
            for (unsigned y = v0; y < v0 + static_cast<unsigned>(k.nHeight); ++y)
                for (unsigned x = u0; x < u0 + static_cast<unsigned>(k.nWidth); ++x)
                    cell.push_back(kvcontent::TextureTexel(row, 512, x, y));
            if (n == k.nItems) {
                EXPECT_TRUE(std::all_of(cell.begin(), cell.end(), [](uint32_t c) { return c >> 24 == 0; }))
                    << "clear after the last item";
                break;
            }
            EXPECT_GE(cell.front() >> 24, 0xE0u) << "item " << n << ": the plate's corner";
            EXPECT_GE(cell.back() >> 24, 0xE0u) << "item " << n << ": the plate's far corner";
            const uint32_t nPlate = cell[static_cast<std::size_t>(k.nWidth) + 1];
            const auto nInk = std::count_if(cell.begin(), cell.end(), [&](uint32_t c) {
                return c != nPlate && c != cell.front() && (c & 0xFFu) >= 0xD0u;  // light letters
            });
            EXPECT_GT(nInk, 12) << "item " << n << ": its name is written on it";
            if (k.bPicture) {
                // The panel prints the vehicle's name plate (105 x 17) at (54, 143) of its picture:
                // no letters of the picture's own there, which the plate would cut.
                int nUnderPlate = 0;
                for (int y = 143; y < k.nHeight; ++y)
                    for (int x = 54; x < k.nWidth; ++x) {
                        const uint32_t c = cell[static_cast<std::size_t>(y * k.nWidth + x)];
                        nUnderPlate += c != nPlate && c != cell.front() && (c & 0xFFu) >= 0xD0u ? 1 : 0;
                    }
                EXPECT_EQ(nUnderPlate, 0) << "item " << n << ": letters under the name plate";
            }
            EXPECT_NE(cell, previous) << "item " << n << " looks like the one before";
            previous = std::move(cell);
        }
    }
}

// The demo map's overview, as the radar and the spawn map read it (the level's box 0 .. 1024 on
// 256 texels, north the far z at the top), shows the level at its places: water over the pond's
// basin, the pine's dark crown, the crate's planks and the car's red hull, grass on the open flat
// and lighter grass on the hills, with the grid and the compass letters still over it.
TEST_F(ContentReadBack, TheDemoMapsOverviewShowsThePondTreeCrateAndCarAtTheirPlaces) {
    constexpr int kMapsFolder = 5;
    SetCurrentDataFolder(kMapsFolder);
    std::string bytes;
    ASSERT_TRUE(ReadLikeALoader("Montana\\Textures\\Minimap.dds", false, bytes));
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              "Minimap.dds", image, strWhy),
              1)
        << strWhy;
    ASSERT_FALSE(image.levels.empty());
    const platform::d3dx::CImageLevel& level = image.levels[0];
    ASSERT_EQ(level.nWidth, 256u);
    std::vector<uint32_t> argb(std::size_t{level.nWidth} * level.nHeight);
    ASSERT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                            level.nHeight, argb.data()));
    const auto at = [&](float x, float z) {
        const auto u = static_cast<std::size_t>(x / 4.0f), v = static_cast<std::size_t>(256.0f - z / 4.0f);
        return argb[v * 256 + u];
    };
    const auto r = [](uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); };
    const auto g = [](uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); };
    const auto b = [](uint32_t c) { return static_cast<int>(c & 0xFF); };
    const auto grass = [&](uint32_t c) { return g(c) > r(c) + 30 && g(c) > b(c) + 30; };
    SCOPED_TRACE("the level's places in world x and z");
    const uint32_t pond = at(400.0f, 516.0f), tree = at(410.0f, 650.0f), crate = at(482.0f, 514.0f),
                   car = at(590.0f, 660.0f), flat = at(560.0f, 440.0f), hill = at(140.0f, 860.0f);
    EXPECT_TRUE(b(pond) > g(pond) + 30 && b(pond) > r(pond) + 60) << std::hex << pond << " water";
    EXPECT_TRUE(grass(tree) && g(tree) < g(flat) - 25) << std::hex << tree << " the pine's dark crown";
    EXPECT_TRUE(r(crate) > g(crate) + 30 && g(crate) > b(crate) + 30) << std::hex << crate << " planks";
    EXPECT_TRUE(r(car) > 2 * g(car) && r(car) > 2 * b(car)) << std::hex << car << " the red hull";
    EXPECT_TRUE(grass(flat)) << std::hex << flat;
    EXPECT_TRUE(grass(hill) && g(hill) > g(flat)) << std::hex << hill << " lighter on the hills";
    EXPECT_EQ(at(256.0f + 1.0f, 300.0f), 0xFF2A552Au) << "a grid line";
    EXPECT_EQ(argb[50 * 256 + 118], 0xFFFFFFFFu) << "the N's first stroke";
}
