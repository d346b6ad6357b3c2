// The engine core on the generated installation, in-process and headless: the demo's session
// mounts the tree, runs the tables, loads every texture as placed, draws frames whose quads show
// their textures' colours, and plays an Effect entry that the loopback device renders at 65/64 of
// its tone. Afterwards the tree holds the generator's files and nothing else.
#include "tools/kvdemo/DemoApp.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/file/PackFile.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "engine/texture/TextureManager.h"
#include "tools/kvcontent/ContentSounds.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/ContentTree.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/FileOutput.h"

#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/mss/Mss.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using platform::testing::TempInstallTree;

// Maps each file's path relative to the root to its bytes, so two snapshots compare with ==. An
// unreadable file fails the test but does not stop the walk. Directories are not recorded, so an
// empty one left behind goes unnoticed.
std::map<std::string, std::string> ReadDemoTree(const std::string& strNativeRoot) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(strNativeRoot)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes;
        EXPECT_TRUE(
            platform::testing::ReadBytes(platform::fs::NativeToWindows(entry.path().string()), bytes));
        files[stdfs::relative(entry.path(), strNativeRoot).string()] = bytes;
    }
    return files;
}

// Compares channel by channel, not by a summed distance: with a tolerance of 8, 0x7F against 0x87
// passes and 0x7F against 0x88 fails, whatever the other two channels are.
bool NearColour(uint32_t a, uint32_t b, unsigned nTolerance) {
    for (int nShift = 0; nShift < 24; nShift += 8) {  // colour channels; the back buffer has no alpha
        const int d = static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF);
        if (static_cast<unsigned>(std::abs(d)) > nTolerance) return false;
    }
    return true;
}

// The tone's frequency from rising zero crossings of the left channel, interpolated, in Hz.
double Frequency(const std::vector<float>& frames, std::size_t nFrom, std::size_t nTo) {
    // -1 marks that no crossing has been found yet; real positions are never negative.
    double fFirst = -1, fLast = -1;
    int nCrossings = 0;
    bool bArmed = false;
    for (std::size_t i = nFrom + 1; i < nTo; ++i) {
        // The samples are interleaved stereo, so frame i has its left sample at 2 * i.
        const float a = frames[2 * (i - 1)], b = frames[2 * i];
        // A crossing counts only after the signal has dropped below -0.05. Faint noise around zero
        // would otherwise add crossings and raise the result.
        if (b < -0.05f) bArmed = true;
        if (bArmed && a < 0.0f && b >= 0.0f) {
            // The crossing lies between two frames: a = -0.1 and b = 0.3 put it 0.25 of a frame
            // after i - 1.
            const double t = double(i - 1) + double(-a) / double(b - a);
            if (fFirst < 0) fFirst = t;
            fLast = t;
            ++nCrossings;
            bArmed = false;
        }
    }
    // n crossings enclose n - 1 periods: 11 crossings spread over 1000 frames give 10 * 44100 /
    // 1000 = 441 Hz. With fewer than two there is no period to measure, and the 0.0 fails the
    // caller's comparison.
    return nCrossings > 1 ? (nCrossings - 1) * 44100.0 / (fLast - fFirst) : 0.0;
}

// What the middle of a quad must show when its texture could not be loaded.
constexpr uint32_t kUntexturedGrey = 0xFF7F7F7Fu;

// The loader name a quad must report for its role; the damaged-tree test also looks for it in the
// log through the quad.
const char* LoaderOf(kvcontent::EContentRole eRole) {
    switch (eRole) {
        case kvcontent::EContentRole::CubeTexture:
            return "LoadCubeTexture";
        case kvcontent::EContentRole::TextureEx:
            return "LoadTextureEx";
        default:
            return "LoadTexture";
    }
}

// The folder lies under the working directory and not in m_tree, so the screenshot stays out of
// the before and after snapshots of the installation.
std::string OutputPath(const char* szName) {
    std::error_code ec;
    const stdfs::path dir = stdfs::current_path() / "test-output" / "kvdemo";
    stdfs::create_directories(dir, ec);
    return platform::fs::NativeToWindows((dir / szName).string());
}

// Gives every test its own freshly generated installation and a sound device whose output the test
// can read. The pack manager and the device kind are process-wide, so both ends of a test reset
// what the next one would inherit.
class DemoIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        (void)g_DataManager.finalize();  // packs an earlier test in this process mounted
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        // Chosen before a test starts its session, since RenderLoopback is how the test later gets
        // at the mixed samples.
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
    }
    // Runs before m_tree is destroyed, so the packs are unmounted while their files still exist.
    // It also runs when SetUp failed an assertion.
    void TearDown() override {
        (void)g_DataManager.finalize();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
    }
    TempInstallTree m_tree;
};

TEST_F(DemoIntegration, RunsTheEngineCoreOnTheGeneratedTree) {
    // Taken before the session exists and compared after its scope has ended, so files that the
    // session creates and removes again do not count.
    const auto before = ReadDemoTree(m_tree.NativeRoot());
    ASSERT_NE(ActivateKeyboardLayout(LoadKeyboardLayoutA("00000412", 0), 0), nullptr);  // Korean
    {
        CDemoSession session(stderr);
        ASSERT_TRUE(session.Start());
        EXPECT_EQ(g_DisplaySettings.m_nWidth, 1024);
        EXPECT_EQ(g_DisplaySettings.m_nHeight, 768);
        EXPECT_EQ(g_DisplaySettings.m_nFullscreen, 0);

        // The Korean tables ran: the text is the CP949 bytes of the generator's literal.
        EXPECT_TRUE(session.IsKorean());
        EXPECT_EQ(GetScriptString("m155"), "\xBE\xC6\xC0\xCC\xB5\xF0 \xC0\xFA\xC0\xE5");
        EXPECT_EQ(GetScriptString("fmt13"), "Sprite\\low_shadow.dds");
        // And the English ones run as well.
        SetCurrentDataFolder(0);
        RunScriptFile("Data\\textdata_eng.lua");
        EXPECT_EQ(GetScriptString("m155"), "Remember ID");

        ASSERT_TRUE(session.Run(3));
        std::vector<uint32_t> argb;
        UINT nWidth = 0, nHeight = 0;
        ASSERT_TRUE(session.ReadBackBuffer(argb, nWidth, nHeight));
        EXPECT_TRUE(session.SaveScreenshot(OutputPath("integration.png")));
        const std::vector<CDemoQuad>& quads = session.App().Quads();
        const std::vector<kvcontent::CTextureRow>& items = kvcontent::TextureRows();
        CTextureManager& textures = session.App().Textures();
        // Quads and rows are matched by index from here on, so a difference in length has to stop
        // the test.
        ASSERT_EQ(quads.size(), items.size());
        // Coordinates are relative to the quad's top left corner. Nothing is checked here: the
        // bounds assertions in the loop must come before the first call for a quad.
        auto pixelAt = [&](const CDemoQuad& quad, int nX, int nY) {
            return argb[static_cast<std::size_t>(quad.nTop + nY) * nWidth +
                        static_cast<std::size_t>(quad.nLeft + nX)];
        };
        for (std::size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE(items[i].szName);
            const bool bCube = items[i].eRole == kvcontent::EContentRole::CubeTexture;
            EXPECT_STREQ(quads[i].szLoader, LoaderOf(items[i].eRole));
            // Loaded by the table's name for the id, as the cache recorded it, as its kind, with
            // the file's size and format.
            int nPool = 0;
            std::string strName, strDirectory;
            ASSERT_TRUE(textures.DescribeEntry(quads[i].nTexture, nPool, strName, strDirectory));
            EXPECT_EQ(strName, items[i].szName);
            EXPECT_EQ(nPool, static_cast<int>(D3DPOOL_MANAGED));
            CBaseTexture* pTexture = textures.GetTexture(quads[i].nTexture);
            ASSERT_NE(pTexture, nullptr);
            // Has to be an assertion: the casts below rely on the kind, and going on with a wrong
            // one would call through the wrong class.
            ASSERT_EQ(pTexture->m_nKind, bCube ? TEXTUREKIND_CUBE : TEXTUREKIND_PLAIN);
            D3DSURFACE_DESC desc{};
            ASSERT_EQ(bCube ? static_cast<CCubeTexture*>(pTexture)->GetLevelDesc(0, &desc)
                            : static_cast<CTexture*>(pTexture)->GetLevelDesc(0, &desc),
                      D3D_OK);
            EXPECT_EQ(desc.Width, kvcontent::kTextureSide);
            EXPECT_EQ(desc.Height, kvcontent::kTextureSide);
            EXPECT_EQ(static_cast<uint32_t>(desc.Format), items[i].nFormat);

            ASSERT_LE(static_cast<UINT>(quads[i].nLeft + CDemoApp::kQuadSide), nWidth);
            ASSERT_LE(static_cast<UINT>(quads[i].nTop + CDemoApp::kQuadSide), nHeight);
            // Sample points 6 pixels in from each border, plus the middle. A side of 100 would
            // give 6, 50 and 93.
            constexpr int kMid = CDemoApp::kQuadSide / 2, kEdge = 6, kFar = CDemoApp::kQuadSide - 1 - kEdge;
            const uint32_t nPixel = pixelAt(quads[i], kMid, kMid);
            EXPECT_TRUE(NearColour(nPixel, items[i].nColour, items[i].nTolerance))
                << std::hex << nPixel << " instead of " << items[i].nColour;
            // Faces are numbered as in Direct3D: 0 and 1 are +X and -X, 2 and 3 are +Y and -Y, 4
            // and 5 are +Z and -Z.
            if (bCube) {
                // Around the +X face: +Y above, -Y below, -Z on the left, +Z on the right.
                const struct {
                    int nX, nY;
                    unsigned nFace;
                } around[] = {{kMid, kEdge, 2}, {kMid, kFar, 3}, {kEdge, kMid, 5}, {kFar, kMid, 4}};
                // The colours must match exactly, without the row's tolerance; only the top byte
                // is masked off.
                for (const auto& at : around)
                    EXPECT_EQ(pixelAt(quads[i], at.nX, at.nY) & 0xFFFFFFu,
                              kvcontent::CubeFaceColour(at.nFace) & 0xFFFFFFu)
                        << "face " << at.nFace;
            }
        }

        // Effect 0: 441 Hz at 22050 Hz, started at 22050 × 65 / 64 = 22394 Hz.
        session.StopAmbient();
        // Two floats per frame; 8820 frames are 0.2 s at 44100 Hz.
        std::vector<float> frames(2 * 8820);
        ASSERT_TRUE(platform::mss::RenderLoopback(frames.data(), 8820));  // let the ambient loop fade out
        const int nHandle = PlaySound2D(0, 0, false);
        ASSERT_GE(nHandle, 0);
        ASSERT_TRUE(platform::mss::RenderLoopback(frames.data(), 8820));
        const kvcontent::CWaveRow& effect = kvcontent::WaveRows().front();
        // The first 200 frames and the tail are left out of the measurement. A tone of 441 Hz must
        // come out as 441 * 22394 / 22050 = 447.88 Hz, so with a tolerance of 1 Hz an unshifted
        // tone fails.
        EXPECT_NEAR(Frequency(frames, 200, 8000), effect.ToneHz() * 22394.0 / 22050.0, 1.0);

        // A left click in the window plays the next Effect entry.
        EXPECT_EQ(session.App().LastClickSound(), -1);
        // The click is only queued here; it takes the following Run to have it handled.
        ASSERT_TRUE(PostMessageA(g_hMainWnd, WM_LBUTTONDOWN, MK_LBUTTON, 0));
        ASSERT_TRUE(session.Run(1));
        EXPECT_GE(session.App().LastClickSound(), 0);
        session.Shutdown();
    }
    // Every extracted copy is gone and no loose list appeared: only the generator's files remain.
    EXPECT_EQ(ReadDemoTree(m_tree.NativeRoot()), before);
}

// The demo's log, kept in memory.
class CMemoryLog {
public:
    // open_memstream keeps the addresses of both members and updates them on a flush or close, so
    // the object must stay where it is.
    CMemoryLog() : m_pFile(open_memstream(&m_pText, &m_nSize)) {}
    // Closing comes first because it may still write to the buffer and move it. The buffer belongs
    // to the caller of open_memstream and has to be freed separately.
    ~CMemoryLog() {
        if (m_pFile) std::fclose(m_pFile);
        std::free(m_pText);
    }
    // A copy would close the same stream and free the same buffer a second time.
    CMemoryLog(const CMemoryLog&) = delete;
    CMemoryLog& operator=(const CMemoryLog&) = delete;
    FILE* File() const { return m_pFile; }
    std::string Text() {
        // Pointer and size are valid only after a flush, and later writes may move the buffer,
        // hence the returned copy.
        std::fflush(m_pFile);
        return std::string(m_pText, m_nSize);
    }

private:
    char* m_pText = nullptr;
    std::size_t m_nSize = 0;
    // Declared last so that it is initialised last: the initialisers of m_pText and m_nSize would
    // otherwise overwrite what open_memstream had stored there.
    FILE* m_pFile;
};

enum class EDamage { PackTrailer, MissingTexture, MissingEngineIni, SoundEntry };

struct CDamageCase {
    EDamage eDamage;
    const char* szName;
};
// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const CDamageCase& c, std::ostream* pOut) {
    *pOut << c.szName;
}

// Inherits the fixture, so each case damages a fresh tree and no damage carries over to the next
// one.
class DamagedTree : public DemoIntegration, public ::testing::WithParamInterface<CDamageCase> {
protected:
    // Applies the damage with the writer library's file calls.
    void Damage(EDamage eDamage) {
        const std::string strRoot = m_tree.WindowsRoot();
        std::string strError;
        switch (eDamage) {
            case EDamage::PackTrailer: {
                // The last byte of the trailer no longer matches the pack's directory.
                std::string pack;
                ASSERT_TRUE(platform::testing::ReadBytes(strRoot + "\\Texture\\texture.fpk", pack));
                // XOR with a nonzero value changes the byte whatever it held, so the damage cannot
                // turn out to be a no-op.
                pack.back() = static_cast<char>(pack.back() ^ 0x5A);
                ASSERT_TRUE(formats::WriteFileBytes(strRoot + "\\Texture\\texture.fpk", pack, strError))
                    << strError;
                break;
            }
            case EDamage::MissingTexture:  // both loose ones: the LoadTextureEx and the cube texture
                ASSERT_TRUE(DeleteFileA((strRoot + "\\Texture\\loose_ex.tga").c_str()));
                ASSERT_TRUE(DeleteFileA((strRoot + "\\Texture\\sky_cube.dds").c_str()));
                break;
            case EDamage::MissingEngineIni:
                ASSERT_TRUE(DeleteFileA((strRoot + "\\System\\Engine.ini").c_str()));
                break;
            case EDamage::SoundEntry: {
                // One wave's first zlib stream is corrupted; the pack and its other entries stay good.
                const std::string strPack = strRoot + "\\Sound\\sound.fpk";
                std::string pack;
                ASSERT_TRUE(platform::testing::ReadBytes(strPack, pack));
                // Opened only to find where a wave lies. It is finalized before the file is
                // rewritten, and the bytes to change come from the separate copy in pack.
                CPackFile reader;
                ASSERT_TRUE(reader.open(strPack.c_str()).isSuccess());
                const CPackEntry* pWave = reader.m_pFirstEntry;
                while (pWave != nullptr && std::string(pWave->m_szName).find(".wav") == std::string::npos)
                    pWave = pWave->m_pNext;
                ASSERT_NE(pWave, nullptr);
                // Kept because the test expects exactly this name in the log.
                m_strDamagedWave = pWave->m_szName;
                // Index into the whole pack: an m_nOffset of 101 gives 100 + 8 + 4 = 112.
                const std::size_t nAt = static_cast<std::size_t>(pWave->m_nOffset) - 1 + 8 + 4;
                (void)reader.finalize();
                pack[nAt] = static_cast<char>(pack[nAt] ^ 0x5A);
                ASSERT_TRUE(formats::WriteFileBytes(strPack, pack, strError)) << strError;
                break;
            }
        }
    }

    std::string m_strDamagedWave;  // the pack entry SoundEntry damages
};

// Runs the demo on a tree with one fault and checks both sides: what the fault hits is missing and
// named in the log, and everything else loads and draws as usual.
TEST_P(DamagedTree, LosesOnlyWhatIsDamagedAndNamesIt) {
    const EDamage eDamage = GetParam().eDamage;
    Damage(eDamage);
    // Taken after the damage: the session must neither repair the tree nor add to it.
    const auto before = ReadDemoTree(m_tree.NativeRoot());
    CMemoryLog log;
    ASSERT_NE(log.File(), nullptr);
    {
        CDemoSession session(log.File());
        ASSERT_TRUE(session.Start());
        ASSERT_TRUE(session.Run(2));
        std::vector<uint32_t> argb;
        UINT nWidth = 0, nHeight = 0;
        ASSERT_TRUE(session.ReadBackBuffer(argb, nWidth, nHeight));
        // A copy of the log up to this point; lines written during Shutdown are not part of it.
        const std::string text = log.Text();

        if (eDamage == EDamage::MissingEngineIni) {
            // The framework's defaults stand in for the missing file.
            EXPECT_EQ(g_DisplaySettings.m_nWidth, 1024);
            EXPECT_EQ(g_DisplaySettings.m_nHeight, 768);
            // Colour depth and fullscreen tell the defaults apart from the generated file, which
            // gives 32 and 0. The size is the same in both.
            EXPECT_EQ(g_DisplaySettings.m_nColorBit, 16);
            EXPECT_EQ(g_DisplaySettings.m_nDepthBit, 24);
            EXPECT_EQ(g_DisplaySettings.m_nFullscreen, 1);
            EXPECT_NE(text.find("\\System\\Engine.ini\" is missing"), std::string::npos) << text;
        } else {
            EXPECT_EQ(g_DisplaySettings.m_nColorBit, 32);
            EXPECT_EQ(text.find("Engine.ini"), std::string::npos) << text;
        }
        const bool bPackRefused = eDamage == EDamage::PackTrailer;
        // Comparing two truth values checks both directions: the refusal must be logged for the
        // damaged trailer and must be absent in the other cases.
        EXPECT_EQ(text.find("texture.fpk refused") != std::string::npos, bPackRefused) << text;
        EXPECT_NE(text.find("sound.fpk: "), std::string::npos) << text;
        EXPECT_EQ(text.find("sound.fpk refused"), std::string::npos) << text;

        const std::vector<kvcontent::CTextureRow>& items = kvcontent::TextureRows();
        const std::vector<CDemoQuad>& quads = session.App().Quads();
        ASSERT_EQ(quads.size(), items.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE(items[i].szName);
            // A row without a pack name is a loose file. A refused pack therefore loses just the
            // packed rows, and the deleted files lose just the loose ones.
            const bool bLost = (bPackRefused && items[i].szPack[0] != '\0') ||
                               (eDamage == EDamage::MissingTexture && items[i].szPack[0] == '\0');
            EXPECT_EQ(quads[i].nTexture < 0, bLost);
            // A lost texture must be logged with -1. For a loaded one the expected text stops
            // after "texture", so whatever follows on that line does not matter.
            const std::string strLine = std::string(quads[i].szLoader) + " " + items[i].szId + " = \"" +
                                        items[i].szName + "\": " + (bLost ? "-1" : "texture");
            EXPECT_NE(text.find(strLine), std::string::npos) << strLine << " in\n" << text;
            const uint32_t nPixel =
                argb[static_cast<std::size_t>(quads[i].nTop + CDemoApp::kQuadSide / 2) * nWidth +
                     static_cast<std::size_t>(quads[i].nLeft + CDemoApp::kQuadSide / 2)];
            // A lost texture does not remove its quad: the quad is still drawn, in plain grey.
            const uint32_t nWant = bLost ? kUntexturedGrey : items[i].nColour;
            EXPECT_TRUE(NearColour(nPixel, nWant, items[i].nTolerance))
                << std::hex << nPixel << " instead of " << nWant;
        }
        // Every list entry made its sound; only a damaged wave is named, and not counted as loaded.
        EXPECT_EQ(CountLoadedSamples(), static_cast<int>(kvcontent::WaveRows().size()));
        const bool bWaveLost = eDamage == EDamage::SoundEntry;
        // The damaged wave still counts as a sample above but not as a loaded wave here, so the
        // two totals differ by one in that case.
        const int nLoaded = static_cast<int>(kvcontent::WaveRows().size()) - (bWaveLost ? 1 : 0);
        // The leading comma and space keep a count of 5 from matching inside "15 waves loaded".
        EXPECT_NE(text.find(", " + std::to_string(nLoaded) + " waves loaded\n"), std::string::npos) << text;
        if (bWaveLost) {
            EXPECT_NE(text.find("kvdemo: sound entry " + m_strDamagedWave + " could not be loaded\n"),
                      std::string::npos)
                << text;
        } else {
            EXPECT_EQ(text.find("could not be loaded"), std::string::npos) << text;
        }
        session.Shutdown();
    }
    EXPECT_EQ(ReadDemoTree(m_tree.NativeRoot()), before);
}

// The last argument turns each case's szName into the test name's suffix, as in "/PackTrailer".
// The names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Demo, DamagedTree,
                         ::testing::Values(CDamageCase{EDamage::PackTrailer, "PackTrailer"},
                                           CDamageCase{EDamage::MissingTexture, "MissingTexture"},
                                           CDamageCase{EDamage::MissingEngineIni, "MissingEngineIni"},
                                           CDamageCase{EDamage::SoundEntry, "SoundEntry"}),
                         [](const ::testing::TestParamInfo<CDamageCase>& info) { return info.param.szName; });

}  // namespace
