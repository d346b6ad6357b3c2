/*
 * RunDemoViewWindow lends the caller's renderer, camera and run to ViewWndProc through three
 * file-level pointers, since a window procedure gets no object of its own. Each pass of its loop
 * empties the message queue, calls the run's hook and asks for one frame, until the frame count, a
 * quit message or a failure ends it. Success and failure meet in one tear-down: device and camera
 * input first, then the pointers, then the window and its class.
 */
#include "tools/kvdemo/DemoViewWindow.h"

#include <kv/fs/Path.h>
#include <kv/testing/BackBufferPng.h>
#include <kv/testing/ImageWriter.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "engine/renderer/DisplaySettings.h"
#include "engine/services/GameGlobals.h"
#include "tools/kvcontent/formats/FileOutput.h"

namespace {

constexpr const char* kViewWindowClass = "KvDemoView";

// What the window procedure forwards to; set while a view's window may receive messages.
std::atomic<CRenderer*> s_pViewApp{nullptr};
std::atomic<CCamera*> s_pViewCamera{nullptr};
std::atomic<const CDemoViewRun*> s_pViewRun{nullptr};

LRESULT ViewWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Closing only posts the quit message. Passing WM_CLOSE on would let DefWindowProcA destroy
    // the window while the device still uses it.
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    if (const CDemoViewRun* pRun = s_pViewRun.load(); pRun != nullptr && pRun->message)
        if (pRun->message(hWnd, msg, wParam, lParam)) return 0;
    // The camera's result is not looked at, so the renderer gets the same message too.
    if (CCamera* pCamera = s_pViewCamera.load()) pCamera->HandleMessage(hWnd, msg, wParam, lParam);
    if (CRenderer* pApp = s_pViewApp.load())
        if (pApp->HandleMessage(hWnd, msg, wParam, lParam)) return 0;
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

bool TakeDemoViewOption(const std::vector<std::string>& args, std::size_t& i, CDemoViewOptions& options) {
    if (i + 1 >= args.size()) return false;
    if (args[i] == "--frames") {
        // Text that is no number gives 0, which means running until the window closes.
        options.nFrames = std::atoi(args[++i].c_str());
        return true;
    }
    if (args[i] == "--screenshot") {
        std::error_code ec;
        options.strScreenshot =
            platform::fs::NativeToWindows(std::filesystem::absolute(args[++i], ec).string());
        return true;
    }
    return false;
}

void PlaceOrbitCamera(CCamera& camera, const CVector3& vCentre, float fDistance, float fPitch, float fYaw) {
    camera.m_nMode = 1;
    camera.m_vPosition = vCentre;
    camera.m_fDistance = fDistance;
    camera.m_fPitch = fPitch;
    camera.m_fYaw = fYaw;
    camera.Orbit(0.0f, 0.0f, nullptr);
}

bool WriteDemoScreenshot(CRenderer& app, const std::string& strScreenshot) {
    std::vector<uint32_t> argb;
    UINT w = 0, h = 0;
    if (!platform::testing::ReadBackBuffer(app.m_pd3dDevice.get(), argb, w, h)) return false;
    const std::string png = kvcontent::WritePng(w, h, argb, false);
    std::string strError;
    // An empty PNG counts as a failure and stops before the file is written.
    return !png.empty() && formats::WriteFileBytes(strScreenshot, png, strError);
}

int RunDemoViewWindow(CRenderer& app, CCamera& camera, const CDemoViewRun& run, FILE* pLog) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &ViewWndProc;
    wc.lpszClassName = kViewWindowClass;
    const bool bRegistered = RegisterClassA(&wc) != 0;
    // Set before CreateWindowExA, which already sends messages to ViewWndProc while it runs.
    s_pViewApp.store(&app);
    s_pViewCamera.store(&camera);
    s_pViewRun.store(&run);
    const int nWidth = g_DisplaySettings.m_nWidth > 0 ? g_DisplaySettings.m_nWidth : 1024;
    const int nHeight = g_DisplaySettings.m_nHeight > 0 ? g_DisplaySettings.m_nHeight : 768;
    HWND hWnd = CreateWindowExA(0, kViewWindowClass, run.szTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, nWidth, nHeight, nullptr, nullptr, nullptr, nullptr);
    const CDemoViewOptions& options = run.options;
    int nStatus = 0;
    if (hWnd == nullptr) {
        std::fprintf(
            pLog, "kvdemo: cannot open a window: no display? SDL_VIDEODRIVER=offscreen runs without one\n");
        nStatus = 1;
    } else {
        g_hMainWnd = hWnd;
        ShowWindow(hWnd, SW_SHOWNORMAL);
        camera.m_nMode = 1;
        (void)camera.Create(nullptr, hWnd);
        g_pCamera = &camera;
        const bool bMade = app.Create(nullptr, hWnd) == 0;
        // ready runs even when Create failed, so that it can log the reason. It is called without
        // a check for an empty function, unlike beforeFrame and message.
        if (!run.ready(bMade)) nStatus = 1;
        // Frames are skipped while no time has passed; a bounded number of tries keeps a stuck
        // clock from hanging a headless run.
        for (long nTries = 0; nStatus == 0 && (options.nFrames == 0 || run.framesDrawn() < options.nFrames);
             ++nTries) {
            MSG msg;
            bool bQuit = false;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == WM_QUIT) bQuit = true;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            // Leaves without drawing another frame. The status stays 0, so closing the window
            // early still counts as success and a requested screenshot is still taken.
            if (bQuit) break;
            if (run.beforeFrame) run.beforeFrame();
            if (FAILED(app.RunFrame())) {
                std::fprintf(pLog, "kvdemo: a frame failed\n");
                nStatus = 1;
            }
            // Only a run with a frame count is bounded; an open-ended one may loop for as long as
            // the window stays open.
            if (options.nFrames != 0 && nTries > 1000000) nStatus = 1;
        }
        // Must come before the tear-down, because the back buffer is read from the live device.
        if (nStatus == 0 && !options.strScreenshot.empty()) {
            if (!WriteDemoScreenshot(app, options.strScreenshot)) nStatus = 1;
            std::fprintf(pLog, "kvdemo: screenshot %s\n", nStatus == 0 ? "written" : "not written");
        }
    }
    (void)app.OnDestroyDeviceObjects();
    (void)app.ReleaseDevice();
    (void)camera.ReleaseInput();
    if (g_pCamera == &camera) g_pCamera = nullptr;
    // Cleared before DestroyWindow, whose last messages then go to DefWindowProcA alone and not to
    // a renderer that has released its device.
    s_pViewApp.store(nullptr);
    s_pViewCamera.store(nullptr);
    s_pViewRun.store(nullptr);
    if (hWnd != nullptr) {
        DestroyWindow(hWnd);
        if (g_hMainWnd == hWnd) g_hMainWnd = nullptr;
    }
    if (bRegistered) (void)UnregisterClassA(kViewWindowClass, nullptr);
    return nStatus;
}
