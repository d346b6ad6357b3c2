#pragma once
// Shared set-up of the device tests: a device of the chosen backend on a small back buffer, and
// a validation recorder that turns every unexpected invalid call into a test failure.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <kv/testing/ReportRecorder.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace d3dtest {

using CValidationRecorder = platform::testing::CReportRecorder;

// A fixture base: installs the recorder, fails the test for reports nobody took.
class CValidatedTest : public ::testing::Test {
protected:
    void SetUp() override {
        CValidationRecorder::Take();
        platform::d3d::SetValidationHandler(&CValidationRecorder::Handler);
    }
    void TearDown() override {
        for (const std::string& s : CValidationRecorder::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        platform::d3d::SetValidationHandler(nullptr);
    }
    // The reports since the last call, for tests that provoke them on purpose.
    static std::vector<std::string> TakeReports() { return CValidationRecorder::Take(); }
};

inline LRESULT PlainWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProcA(h, m, w, l);
}

// A validated fixture that owns a device: OpenDevice in SetUp (wrapped in ASSERT_NO_FATAL_FAILURE
// when SetUp goes on using the device), and TearDown releases the device (expecting the last
// reference), Direct3D and the window, then checks the reports. Fixtures that release their own
// objects first override TearDown and call this one last.
class CDeviceTest : public CValidatedTest {
protected:
    // Selects the backend, makes a 64 × 64 pop-up window of class szWindowClass first when one is
    // named (pp.hDeviceWindow is set to it), then Direct3D and the device with the behaviour flags.
    void OpenDevice(const char* szBackend, D3DPRESENT_PARAMETERS& pp, DWORD behaviour,
                    const char* szWindowClass = nullptr) {
        m_szWindowClass = szWindowClass;
        if (szWindowClass) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = &PlainWindowProc;
            wc.lpszClassName = szWindowClass;
            (void)RegisterClassA(&wc);
            m_hWnd = CreateWindowExA(0, szWindowClass, szWindowClass, WS_POPUP, 0, 0, 64, 64, nullptr,
                                     nullptr, nullptr, nullptr);
            ASSERT_NE(m_hWnd, nullptr);
            pp.hDeviceWindow = m_hWnd;
        }
        platform::d3d::SetBackendForTests(szBackend);
        m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, behaviour, &pp, &m_pDev), D3D_OK);
    }
    void TearDown() override {
        if (m_pDev) {
            EXPECT_EQ(m_pDev->Release(), 0u);
        }
        m_pDev = nullptr;
        if (m_pD3D) m_pD3D->Release();
        m_pD3D = nullptr;
        if (m_hWnd) DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        if (m_szWindowClass) UnregisterClassA(m_szWindowClass, nullptr);
        platform::d3d::SetBackendForTests(nullptr);
        CValidatedTest::TearDown();
    }

    // The folder the pixel tests leave their frames in for review, made if missing.
    static std::filesystem::path ReviewDir() {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "d3d8";
        std::filesystem::create_directories(dir, ec);
        return dir;
    }
    // The current test's name with szSuffix, for the files it leaves in ReviewDir().
    static std::string ReviewName(const char* szSuffix) {
        return std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + szSuffix;
    }
    // Leaves the surface as ReviewDir()/<test><szSuffix>.bmp.
    static void SaveForReview(IDirect3DSurface8* pSurface, const char* szSuffix = "") {
        const std::string native = (ReviewDir() / (ReviewName(szSuffix) + ".bmp")).string();
        EXPECT_EQ(D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows(native).c_str(), D3DXIFF_BMP, pSurface,
                                         nullptr, nullptr),
                  D3D_OK);
    }
    // Leaves the back buffer as ReviewDir()/<test>.bmp.
    void SaveBackBufferForReview() {
        IDirect3DSurface8* pBack = nullptr;
        ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        SaveForReview(pBack);
        pBack->Release();
    }

    HWND m_hWnd = nullptr;
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDev = nullptr;

private:
    const char* m_szWindowClass = nullptr;
};

inline D3DPRESENT_PARAMETERS WindowedParams(UINT w, UINT h, HWND hWnd = nullptr) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = w;
    pp.BackBufferHeight = h;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = hWnd;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24X8;
    pp.FullScreen_PresentationInterval = 0;
    return pp;
}

struct CVertexRhw {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kFvfRhwTex1 = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A float render-state value (fog start and end, point size) as the DWORD SetRenderState takes.
inline DWORD FloatBits(float f) {
    DWORD d;
    std::memcpy(&d, &f, sizeof d);
    return d;
}

}  // namespace d3dtest
