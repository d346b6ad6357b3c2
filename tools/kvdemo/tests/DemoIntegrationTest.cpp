// The engine core on the generated installation, in-process and headless: the demo's session
// mounts the tree, runs the tables, loads every texture as placed, draws frames whose quads show
// their textures' colours, and plays an Effect entry that the loopback device renders at 65/64 of
// its tone. Afterwards the tree holds the generator's files and nothing else.
#include "tools/kvdemo/DemoApp.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "tools/kvcontent/ContentSounds.h"
#include "tools/kvcontent/ContentTextures.h"
#include "tools/kvcontent/ContentWriter.h"
#include "tools/kvcontent/formats/FileOutput.h"

#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/mss/Mss.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using platform::testing::TempInstallTree;

std::map<std::string, std::string> ReadTree(const std::string& strNativeRoot) {
    std::map<std::string, std::string> files;
    for (const auto& entry : stdfs::recursive_directory_iterator(strNativeRoot)) {
        if (!entry.is_regular_file()) continue;
        std::string bytes;
        EXPECT_TRUE(formats::ReadFileBytes(platform::fs::NativeToWindows(entry.path().string()), bytes));
        files[stdfs::relative(entry.path(), strNativeRoot).string()] = bytes;
    }
    return files;
}

bool Near(uint32_t a, uint32_t b, unsigned nTolerance) {
    for (int nShift = 0; nShift < 24; nShift += 8) {  // colour channels; the back buffer has no alpha
        const int d = static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF);
        if (static_cast<unsigned>(std::abs(d)) > nTolerance) return false;
    }
    return true;
}

// The tone's frequency from rising zero crossings of the left channel, interpolated, in Hz.
double Frequency(const std::vector<float>& frames, std::size_t nFrom, std::size_t nTo) {
    double fFirst = -1, fLast = -1;
    int nCrossings = 0;
    bool bArmed = false;
    for (std::size_t i = nFrom + 1; i < nTo; ++i) {
        const float a = frames[2 * (i - 1)], b = frames[2 * i];
        if (b < -0.05f) bArmed = true;
        if (bArmed && a < 0.0f && b >= 0.0f) {
            const double t = double(i - 1) + double(-a) / double(b - a);
            if (fFirst < 0) fFirst = t;
            fLast = t;
            ++nCrossings;
            bArmed = false;
        }
    }
    return nCrossings > 1 ? (nCrossings - 1) * 44100.0 / (fLast - fFirst) : 0.0;
}

std::string OutputPath(const char* szName) {
    std::error_code ec;
    const stdfs::path dir = stdfs::current_path() / "test-output" / "kvdemo";
    stdfs::create_directories(dir, ec);
    return platform::fs::NativeToWindows((dir / szName).string());
}

class DemoIntegration : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(kvcontent::WriteContentTree(m_tree.WindowsRoot(), strError)) << strError;
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
    }
    void TearDown() override {
        (void)g_DataManager.finalize();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
    }
    TempInstallTree m_tree;
};

TEST_F(DemoIntegration, RunsTheEngineCoreOnTheGeneratedTree) {
    const auto before = ReadTree(m_tree.NativeRoot());
    ASSERT_NE(ActivateKeyboardLayout(LoadKeyboardLayoutA("00000412", 0), 0), nullptr);  // Korean
    {
        CDemoSession session(stderr);
        ASSERT_TRUE(session.Start());
        EXPECT_EQ(g_DisplaySettings.m_nWidth, 1024);
        EXPECT_EQ(g_DisplaySettings.m_nHeight, 768);
        EXPECT_EQ(g_DisplaySettings.m_nFullscreen, 0);

        // The Korean tables ran: the text is the CP949 bytes of the generator's literal.
        EXPECT_TRUE(session.IsKorean());
        EXPECT_EQ(GetScriptString("m155"), "[m155] \xBD\xC3\xC0\xDB");
        EXPECT_EQ(GetScriptString("tex13"), "Sprite\\low_shadow.dds");
        // And the English ones run as well.
        SetCurrentDataFolder(0);
        RunScriptFile("Data\\textdata_eng.lua");
        EXPECT_EQ(GetScriptString("m155"), "[m155] Start");

        ASSERT_TRUE(session.Run(3));
        std::vector<uint32_t> argb;
        UINT nWidth = 0, nHeight = 0;
        ASSERT_TRUE(session.ReadBackBuffer(argb, nWidth, nHeight));
        EXPECT_TRUE(session.SaveScreenshot(OutputPath("integration.png")));
        const std::vector<CDemoQuad>& quads = session.App().Quads();
        const std::vector<kvcontent::CTextureRow>& items = kvcontent::TextureRows();
        ASSERT_EQ(quads.size(), items.size());
        for (std::size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE(items[i].szName);
            const bool bCube = items[i].eRole == kvcontent::EContentRole::CubeTexture;
            EXPECT_EQ(quads[i].pTexture != nullptr, !bCube);  // no cube loader yet
            const UINT x = static_cast<UINT>(quads[i].nLeft + CDemoApp::kQuadSide / 2);
            const UINT y = static_cast<UINT>(quads[i].nTop + CDemoApp::kQuadSide / 2);
            ASSERT_LT(x, nWidth);
            ASSERT_LT(y, nHeight);
            const uint32_t nPixel = argb[static_cast<std::size_t>(y) * nWidth + x];
            const uint32_t nWant = bCube ? 0xFF7F7F7Fu : items[i].nColour;
            EXPECT_TRUE(Near(nPixel, nWant, items[i].nTolerance))
                << std::hex << nPixel << " instead of " << nWant;
        }

        // Effect 0: 441 Hz at 22050 Hz, started at 22050 × 65 / 64 = 22394 Hz.
        session.StopAmbient();
        std::vector<float> frames(2 * 8820);
        ASSERT_TRUE(platform::mss::RenderLoopback(frames.data(), 8820));  // let the ambient loop fade out
        const int nHandle = PlaySound2D(0, 0, false);
        ASSERT_GE(nHandle, 0);
        ASSERT_TRUE(platform::mss::RenderLoopback(frames.data(), 8820));
        const kvcontent::CWaveRow& effect = kvcontent::WaveRows().front();
        EXPECT_NEAR(Frequency(frames, 200, 8000), effect.ToneHz() * 22394.0 / 22050.0, 1.0);
        session.Shutdown();
    }
    // Every extracted copy is gone and no loose list appeared: only the generator's files remain.
    EXPECT_EQ(ReadTree(m_tree.NativeRoot()), before);
}

TEST_F(DemoIntegration, ADamagedTreeLosesOnlyWhatIsDamaged) {
    // The texture pack's trailer no longer matches its directory, Engine.ini and the loose
    // LoadTextureEx file are gone.
    std::string pack;
    const std::string strPack = m_tree.WindowsRoot() + "\\Texture\\texture.fpk";
    ASSERT_TRUE(formats::ReadFileBytes(strPack, pack));
    pack[pack.size() - 1] = static_cast<char>(0x7F);
    std::string strError;
    ASSERT_TRUE(formats::WriteFileBytes(strPack, pack, strError)) << strError;
    ASSERT_TRUE(DeleteFileA((m_tree.WindowsRoot() + "\\System\\Engine.ini").c_str()));
    ASSERT_TRUE(DeleteFileA((m_tree.WindowsRoot() + "\\Texture\\loose_ex.tga").c_str()));

    CDemoSession session(stderr);
    ASSERT_TRUE(session.Start());
    // The framework's defaults stand in for the missing file.
    EXPECT_EQ(g_DisplaySettings.m_nWidth, 1024);
    EXPECT_EQ(g_DisplaySettings.m_nHeight, 768);
    EXPECT_EQ(g_DisplaySettings.m_nColorBit, 16);
    EXPECT_EQ(g_DisplaySettings.m_nFullscreen, 1);
    ASSERT_TRUE(session.Run(2));
    for (const CDemoQuad& quad : session.App().Quads()) EXPECT_EQ(quad.pTexture, nullptr) << quad.strName;
    // The sound packs are intact: their lists loaded.
    EXPECT_EQ(CountLoadedSamples(), static_cast<int>(kvcontent::WaveRows().size()));
    session.Shutdown();
}

}  // namespace
