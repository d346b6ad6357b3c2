#pragma once
// Shared set-up of the device tests: a device of the chosen backend on a small back buffer, and
// a validation recorder that turns every unexpected invalid call into a test failure.
#include <kv/d3d8/D3D8.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace d3dtest {

class CValidationRecorder {
public:
    static void Handler(const char* szWhat) {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_reports.emplace_back(szWhat);
    }
    static std::vector<std::string> Take() {
        std::lock_guard<std::mutex> lock(s_mutex);
        std::vector<std::string> r;
        r.swap(s_reports);
        return r;
    }

private:
    static inline std::mutex s_mutex;
    static inline std::vector<std::string> s_reports;
};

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

}  // namespace d3dtest
