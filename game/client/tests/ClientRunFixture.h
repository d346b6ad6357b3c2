#pragma once
// The client program in-process on a generated installation: a runtime folder of the test's own
// (parallel programs keep their single-instance locks apart), the installation kvcontent writes,
// WinMain run under the loop driver with a poller, the back buffer read back, and a frame written
// under test-output/level/ for a person to look at.
#include "engine/file/DataAccess.h"
#include "game/app/GameApp.h"
#include "game/client/MainLoop.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/services/UIManager.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "ui/toolkit/ImagePopup.h"
#include "ui/toolkit/WindowManager.h"

#include <kv/app/WinMain.h>
#include <kv/d3d8/D3D8.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/ImageWriter.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/RuntimeFolder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace client_test {

// The application's back buffer as 0xAARRGGBB pixels into px, whose storage a case that looks at
// every frame keeps from one read to the next; px is empty when the buffer cannot be read.
inline void ReadClientBackBuffer(std::vector<std::uint32_t>& px, UINT* pnWidth, UINT* pnHeight) {
    IDirect3DSurface8* pBack = nullptr;
    if (g_pGameApp->m_pd3dDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack) != D3D_OK) {
        px.clear();
        return;
    }
    if (!platform::d3d::ReadSurfacePixels(pBack, px, *pnWidth, *pnHeight)) px.clear();
    pBack->Release();
}
inline std::vector<std::uint32_t> ReadClientBackBuffer(UINT* pnWidth, UINT* pnHeight) {
    std::vector<std::uint32_t> px;
    ReadClientBackBuffer(px, pnWidth, pnHeight);
    return px;
}

// Closes the start-up picture as the player does, with Escape through the window manager, once the
// screens exist; true when it is closed. A poller that looks at the world or presses keys calls it
// first: the shown picture covers the middle of the screen and takes every key.
inline bool CloseStartUpPicture() {
    if (!g_bUICreated || g_hMainWnd == nullptr) return false;
    if (g_ImagePopup.IsVisible() != 0) (void)GUI::MsgProc(g_hMainWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    return g_ImagePopup.IsVisible() == 0;
}

class ClientInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szTemplate[] = "/tmp/kv-client-run-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_strRuntime = szTemplate;
        platform::SetRuntimeFolderForTests(m_strRuntime.c_str());
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        g_bQuit = 0;
    }
    void TearDown() override {
        // The packs a run mounted belong to this installation, which goes below; the next run in
        // this process mounts its own at start-up, and an initialised manager would keep these.
        (void)g_DataManager.finalize();
        platform::SetRuntimeFolderForTests(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_strRuntime, ec);
        g_bQuit = 0;
    }
    // WinMain with the poller running in every pass of its loop, under the loop driver (which ends
    // a run still going endLimit after its first frame), on the command line given (the login
    // mode); what it wrote to stderr. *pnResult is WinMain's result; pBoxes, when given, receives
    // the message boxes the run showed.
    static std::string RunClient(void (*poller)(), int* pnResult,
                                 std::chrono::seconds endLimit = CClientLoopDriver::kEndLimit,
                                 const char* szCommandLine = "1",
                                 std::vector<platform::testing::MessageBoxRecorder::Entry>* pBoxes = nullptr) {
        platform::testing::MessageBoxRecorder boxes;
        platform::AddMessagePoller(poller);
        CClientLoopDriver waiter([](HWND) {}, endLimit);
        std::string line = szCommandLine;
        ::testing::internal::CaptureStderr();
        *pnResult = WinMain(nullptr, nullptr, line.data(), 10);
        const std::string strLog = ::testing::internal::GetCapturedStderr();
        waiter.Returned();
        platform::RemoveMessagePoller(poller);
        if (pBoxes != nullptr) *pBoxes = boxes.Entries();
        return strLog;
    }
    // Removes the files an earlier run left in test-output/<szFolder>, so no stale frame stands
    // among this run's. The folder itself stays, and so do the files being written beside a frame
    // (".new"): another test run of the same build tree may be writing its frames into it.
    static void ClearFrames(const char* szFolder) {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / szFolder;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
            if (entry.is_regular_file(ec) && entry.path().extension() != ".new")
                std::filesystem::remove(entry.path(), ec);
    }
    // Writes the frame as test-output/<szFolder>/<szName>, whole (another run may write it too).
    static void WriteFrame(const char* szName, UINT nWidth, UINT nHeight,
                           const std::vector<std::uint32_t>& px, const char* szFolder = "level") {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / szFolder;
        std::filesystem::create_directories(dir, ec);
        const std::filesystem::path file = dir / szName;
        const std::string png = kvcontent::WriteReviewPng(nWidth, nHeight, px);
        ASSERT_FALSE(png.empty());
        EXPECT_TRUE(platform::testing::WriteBytesWhole(platform::fs::NativeToWindows(file.string()), png)) << file;
        std::printf("frame written: %s\n", file.string().c_str());
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strRuntime;
};

}  // namespace client_test
