// CRenderer on a scripted IDirect3D8 built from adapter tables (devices come from the recording
// backend): the device list, mode selection, creation and its fall-backs, the frame loop, device
// loss, pausing, the message table, the statistics text and the projection to the screen.
#include <kv/d3d8/AsmParser.h>
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/win32/Message.h>
#include <kv/win32/MessageBox.h>

#include "engine/camera/Camera.h"
#include "engine/renderer/FrameTimer.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/WorldToScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the script: what CScriptedD3D answers for a single adapter. The defaults describe a
// working HAL and REF adapter on a 32-bit desktop, but modes starts empty, so a test has to fill
// it before Create.
struct CFakeAdapter {
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;
    bool bHal = true;  // CheckDeviceType answers for HAL
    bool bRef = true;  // ... and for REF
    DWORD halCaps2 = D3DCAPS2_CANRENDERWINDOWED;
    DWORD halDevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    // D16 stands first on purpose: a list that simply took the first match would choose it, while
    // the tests expect D24X8 whenever that is offered.
    std::vector<D3DFORMAT> depth{D3DFMT_D16, D3DFMT_D24X8};
    std::string description = "Scripted adapter";
    // Makes only CreateDevice fail. The caps and type checks still report a good HAL, so the
    // device gets listed and chosen first.
    bool bHalCreateFails = false;
};

// Unsorted on purpose. Of the eight, 320 × 240 and 1024 × 300 are too small and one 640 × 480
// differs only in refresh rate, which leaves five. The mode indices 0 to 4 in the other tests
// depend on this table, so a change here shifts them.
std::vector<D3DDISPLAYMODE> StandardModes() {
    return {{640, 480, 60, D3DFMT_X8R8G8B8}, {640, 480, 75, D3DFMT_X8R8G8B8},  {800, 600, 60, D3DFMT_R5G6B5},
            {320, 240, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5},
            {800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 300, 60, D3DFMT_X8R8G8B8}};
}

// Answers the enumeration calls from the adapter table and passes device creation on to the
// recording backend, so the renderer gets a device whose calls can be counted. The at() look-ups
// throw on a bad adapter or mode index instead of reading past the table.
class CScriptedD3D final : public platform::CComObject<IDirect3D8> {
public:
    explicit CScriptedD3D(std::vector<CFakeAdapter> adapters) : m_adapters(std::move(adapters)) {
        // The backend has to be chosen before Direct3DCreate8, because that call makes the object
        // every device later comes from. The destructor takes the choice back.
        platform::d3d::SetBackendForTests("record");
        m_pRecord = Direct3DCreate8(D3D_SDK_VERSION);
    }
    ~CScriptedD3D() override {
        m_pRecord->Release();
        platform::d3d::SetBackendForTests(nullptr);
    }
    UINT GetAdapterCount() override { return static_cast<UINT>(m_adapters.size()); }
    HRESULT GetAdapterIdentifier(UINT a, DWORD, D3DADAPTER_IDENTIFIER8* p) override {
        std::memset(p, 0, sizeof *p);
        std::snprintf(p->Description, sizeof p->Description, "%s", m_adapters.at(a).description.c_str());
        return D3D_OK;
    }
    UINT GetAdapterModeCount(UINT a) override { return static_cast<UINT>(m_adapters.at(a).modes.size()); }
    HRESULT EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* p) override {
        *p = m_adapters.at(a).modes.at(m);
        return D3D_OK;
    }
    HRESULT GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* p) override {
        *p = m_adapters.at(a).desktop;
        return D3D_OK;
    }
    // The formats and the windowed flag are ignored; the device type alone decides. Every type
    // other than HAL is answered from bRef.
    HRESULT CheckDeviceType(UINT a, D3DDEVTYPE t, D3DFORMAT, D3DFORMAT, BOOL) override {
        const CFakeAdapter& ad = m_adapters.at(a);
        return (t == D3DDEVTYPE_HAL ? ad.bHal : ad.bRef) ? D3D_OK : D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDeviceFormat(UINT a, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                              D3DFORMAT f) override {
        // Only depth-stencil queries are looked up in the table; each other usage is accepted, so
        // a mode can fail here only for want of a depth format.
        if (!(usage & D3DUSAGE_DEPTHSTENCIL)) return D3D_OK;
        for (D3DFORMAT d : m_adapters.at(a).depth)
            if (d == f) return D3D_OK;
        return D3DERR_NOTAVAILABLE;
    }
    HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT, D3DFORMAT, D3DFORMAT) override {
        return D3D_OK;
    }
    HRESULT GetDeviceCaps(UINT a, D3DDEVTYPE t, D3DCAPS8* p) override {
        std::memset(p, 0, sizeof *p);
        p->DeviceType = t;
        const CFakeAdapter& ad = m_adapters.at(a);
        // The table governs the HAL caps alone. REF reports windowed rendering and hardware
        // transform whatever the adapter says, so a case without any windowed device must also
        // switch bRef off.
        p->Caps2 = t == D3DDEVTYPE_HAL ? ad.halCaps2 : D3DCAPS2_CANRENDERWINDOWED;
        p->DevCaps = t == D3DDEVTYPE_HAL ? ad.halDevCaps : D3DDEVCAPS_HWTRANSFORMANDLIGHT;
        return D3D_OK;
    }
    HRESULT CreateDevice(UINT a, D3DDEVTYPE t, HWND hFocus, DWORD behaviour, D3DPRESENT_PARAMETERS* pp,
                         IDirect3DDevice8** ppDevice) override {
        // Noted before the failure check, so a refused attempt counts too: a HAL that fails and a
        // REF that succeeds leave two entries.
        m_created.push_back(t);
        m_behaviours.push_back(behaviour);
        if (t == D3DDEVTYPE_HAL && m_adapters.at(a).bHalCreateFails) return D3DERR_NOTAVAILABLE;
        // The recorder is always asked for its own adapter 0 and HAL, even when the renderer
        // wanted REF. The type really requested can be read only from m_created.
        return m_pRecord->CreateDevice(0, D3DDEVTYPE_HAL, hFocus, behaviour, pp, ppDevice);
    }

    // Read anew on each call, so a test can change an answer after Create, as the statistics test
    // does with the desktop format.
    std::vector<CFakeAdapter> m_adapters;
    std::vector<D3DDEVTYPE> m_created;
    std::vector<DWORD> m_behaviours;

private:
    IDirect3D8* m_pRecord = nullptr;
};

// The factory is a plain function without arguments, so the object reaches it through this static.
// TakeScripted clears it, and a second call returns null instead of the same object again.
CScriptedD3D* s_pNextD3D = nullptr;  // handed to the renderer by the factory below
IDirect3D8* TakeScripted() {
    IDirect3D8* p = s_pNextD3D;
    s_pNextD3D = nullptr;
    return p;
}

// Logs the name of each hook as the renderer calls it. The hooks return 0, so a failure seen in a
// test comes from the renderer or the device, not from here.
class CTestApp : public CRenderer {
public:
    HRESULT OnResetDevice() override { return Note("OnResetDevice"); }
    HRESULT OnLostDevice() override { return Note("OnLostDevice"); }
    // How many device Resets the recording backend saw so far.
    size_t Resets() {
        // Without a device, before creation or after WM_CLOSE, there is no log to ask and the
        // count is 0.
        const platform::d3d::CCallLog* pLog =
            m_pd3dDevice ? platform::d3d::GetCallLog(m_pd3dDevice.get()) : nullptr;
        return pLog ? pLog->CountCalls("Reset") : 0;
    }
    HRESULT OnCreateDeviceObjects() override { return Note("OnCreateDeviceObjects"); }
    HRESULT OnDestroyDeviceObjects() override { return Note("OnDestroyDeviceObjects"); }
    HRESULT OnUpdateFrame() override { return Note("OnUpdateFrame"); }
    HRESULT OnRenderFrame() override { return Note("OnRenderFrame"); }
    // Adds one entry to each vector, so equal indices describe the same call. That holds only if
    // both are cleared while m_calls is empty; most tests clear m_calls alone and then leave
    // m_resetsAtCall unread.
    HRESULT Note(const char* s) {
        m_calls.emplace_back(s);
        m_resetsAtCall.push_back(Resets());
        return 0;
    }
    size_t Count(const char* s) const {
        size_t n = 0;
        for (const std::string& c : m_calls) n += c == s;
        return n;
    }
    std::vector<std::string> m_calls;
    std::vector<size_t> m_resetsAtCall;  // device Resets seen when each hook ran
};

// Builds a renderer over the tables; Create runs unless bCreate is false (then only the list).
class RendererTest : public ::testing::Test {
protected:
    // Has to run before Create, which fetches the object through the factory. TearDown releases
    // the one object held in m_pScript, so a test calls this once.
    CScriptedD3D* Script(std::vector<CFakeAdapter> adapters) {
        m_pScript = new CScriptedD3D(std::move(adapters));
        m_pScript->AddRef();  // the test keeps one reference to read what happened
        s_pNextD3D = m_pScript;
        m_app.SetDirect3DFactoryForTests(&TakeScripted);
        return m_pScript;
    }
    // The device goes before the test's reference to the script. The null check is for tests that
    // never call Script, such as the frame timer's.
    void TearDown() override {
        m_app.ReleaseDevice();
        if (m_pScript) m_pScript->Release();
    }
    // The recorder and the clock are declared before m_app, so they exist when the renderer is
    // constructed and outlast its destruction.
    platform::testing::MessageBoxRecorder m_boxes;
    // Nanoseconds: the clock starts at 1.0 s, the base of the absolute time checked in
    // FrameTimerCommands.
    platform::testing::FakeClock m_clock{1000000000ull};
    CTestApp m_app;
    CScriptedD3D* m_pScript = nullptr;
};

}  // namespace

TEST_F(RendererTest, DeviceListKeepsLargeDistinctModesSorted) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    const CDeviceInfo& hal = m_app.m_Adapters[0].m_Devices[0];
    EXPECT_EQ(m_app.m_dwNumAdapters, 1u);
    EXPECT_EQ(m_app.m_Adapters[0].m_dwNumDevices, 2u);  // HAL and REF
    EXPECT_EQ(hal.m_DeviceType, D3DDEVTYPE_HAL);
    // 320 × 240 and 1024 × 300 are dropped, the 75 Hz twin merges; R5G6B5 (23) sorts before X8R8G8B8 (22).
    const UINT want[][3] = {{640, 480, D3DFMT_R5G6B5},
                            {800, 600, D3DFMT_R5G6B5},
                            {640, 480, D3DFMT_X8R8G8B8},
                            {800, 600, D3DFMT_X8R8G8B8},
                            {1024, 768, D3DFMT_X8R8G8B8}};
    ASSERT_EQ(hal.m_dwNumModes, 5u);
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(hal.m_Modes[i].m_nWidth, want[i][0]) << i;
        EXPECT_EQ(hal.m_Modes[i].m_nHeight, want[i][1]) << i;
        EXPECT_EQ(static_cast<UINT>(hal.m_Modes[i].m_Format), want[i][2]) << i;
        // 24 bits of depth although the table lists D16 first; the 16-bit format is used only when
        // the search for 24 bits finds nothing, as the next test shows.
        EXPECT_EQ(hal.m_Modes[i].m_DepthStencilFormat, D3DFMT_D24X8) << i;
        EXPECT_EQ(hal.m_Modes[i].m_dwBehavior, D3DCREATE_HARDWARE_VERTEXPROCESSING) << i;
    }
    EXPECT_EQ(hal.m_dwCurrentMode, 0u);  // 640 × 480 × 16
    EXPECT_TRUE(hal.m_bWindowed);
    EXPECT_TRUE(m_app.m_bWindowed);
    EXPECT_EQ(m_app.m_dwMinDepthBits, 24u);
    EXPECT_TRUE(m_boxes.Entries().empty());
    // The device was made multithreaded, on the HAL, with a back buffer that is never empty.
    ASSERT_EQ(m_pScript->m_created.size(), 1u);
    // The listed behaviour above lacks the multithreaded flag; it is added only in the call to
    // CreateDevice.
    EXPECT_EQ(m_pScript->m_behaviours[0], D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    EXPECT_GT(m_app.m_d3dsdBackBuffer.Width, 0u);
    EXPECT_STREQ(m_app.m_strDeviceStats, "HAL (hw vp): Scripted adapter");
    EXPECT_TRUE(m_app.m_bActive);
    EXPECT_TRUE(m_app.m_bReady);
    EXPECT_EQ(m_app.Count("OnCreateDeviceObjects"), 1u);
    EXPECT_EQ(m_app.Count("OnResetDevice"), 1u);
}

// Each row gets its own renderer and script, so a lowered depth minimum or a failed creation
// cannot leak into the next. Only the fixture's box recorder is shared, and it is cleared for each
// row.
TEST_F(RendererTest, DeviceListFallBacksAndFailures) {
    struct Case {
        const char* szWhat;
        CFakeAdapter adapter;
        HRESULT hrCreate;
        const char* szBoxStart;  // nullptr: no box
        UINT uBoxType;
        // The renderer's minimum after Create: 24 unless the search had to be repeated with 16. It
        // is checked for failing rows too.
        DWORD nMinDepth;
        // The type of the last creation attempt. It is compared only when Create succeeds, so in
        // the failing rows its value has no effect.
        D3DDEVTYPE chosen;
    };
    CFakeAdapter d16;
    d16.modes = StandardModes();
    d16.depth = {D3DFMT_D16};
    CFakeAdapter noHal;
    noHal.modes = StandardModes();
    noHal.bHal = false;
    CFakeAdapter noWindow;
    noWindow.modes = StandardModes();
    // With the HAL's windowed bit gone and REF switched off, modes are still found but no device
    // is left that can draw in a window. That gives a different error from having no modes.
    noWindow.halCaps2 = 0;
    noWindow.bRef = false;
    CFakeAdapter small;
    // The second mode is wide enough at 640 and fails on its height alone, so both limits are
    // exercised.
    small.modes = {{320, 240, 60, D3DFMT_X8R8G8B8}, {640, 300, 60, D3DFMT_X8R8G8B8}};
    CFakeAdapter pure;
    pure.modes = StandardModes();
    pure.halDevCaps |= D3DDEVCAPS_PUREDEVICE;
    // Longer than the statistics text can hold, to show that the description is cut.
    pure.description = std::string(120, 'x');
    const Case cases[] = {
        {"D16 only lowers the minimum for good", d16, 0, nullptr, 0, 16, D3DDEVTYPE_HAL},
        {"no HAL gives the reference device", noHal, 0,
         "No hardware-accelerated Direct3D devices\nwere found.", MB_ICONWARNING, 24, D3DDEVTYPE_REF},
        {"no windowed device", noWindow, static_cast<HRESULT>(0x82000004u),
         "This sample cannot run in a desktop\nwindow", MB_ICONERROR, 24, D3DDEVTYPE_HAL},
        {"pure device and a long description", pure, 0, nullptr, 0, 24, D3DDEVTYPE_HAL},
        {"only modes under 640 x 400", small, static_cast<HRESULT>(0x82000003u),
         "Could not find any compatible Direct3D\ndevices.", MB_ICONERROR, 24, D3DDEVTYPE_HAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        m_boxes.Clear();
        CTestApp app;
        CScriptedD3D* pScript = new CScriptedD3D({c.adapter});
        pScript->AddRef();
        s_pNextD3D = pScript;
        app.SetDirect3DFactoryForTests(&TakeScripted);
        EXPECT_EQ(app.Create(nullptr, nullptr), c.hrCreate);
        const auto boxes = m_boxes.Entries();
        if (c.szBoxStart) {
            ASSERT_EQ(boxes.size(), 1u);
            // Searching backwards from position 0 can match only there, so this is a "starts with"
            // test.
            EXPECT_EQ(boxes[0].text.rfind(c.szBoxStart, 0), 0u) << boxes[0].text;
            EXPECT_EQ(boxes[0].uType, c.uBoxType);
            // A warning means the renderer goes on with the reference device; an error means
            // Create gives up, and the closing sentence of the box has to say which.
            const char* szTail = c.uBoxType == MB_ICONWARNING ? "Switching to the reference rasterizer"
                                                              : "This sample will now exit.";
            EXPECT_NE(boxes[0].text.find(szTail), std::string::npos);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(app.m_dwMinDepthBits, c.nMinDepth);
        if (SUCCEEDED(c.hrCreate)) {
            ASSERT_FALSE(pScript->m_created.empty());
            // The last attempt is the one that produced the device; earlier entries would be
            // refused ones.
            EXPECT_EQ(pScript->m_created.back(), c.chosen);
            const CAdapterInfo& ad = app.m_Adapters[app.m_dwAdapter];
            const CDeviceInfo& dev = ad.m_Devices[ad.m_dwCurrentDevice];
            EXPECT_EQ(dev.m_Modes[dev.m_dwCurrentMode].m_DepthStencilFormat,
                      c.nMinDepth == 16 ? D3DFMT_D16 : D3DFMT_D24X8);
        }
        if (c.adapter.halDevCaps & D3DDEVCAPS_PUREDEVICE) {
            // "HAL (pure hw vp): " takes 18 characters, so 71 of the 120 x's remain and the text
            // stops at 89.
            EXPECT_EQ(std::strlen(app.m_strDeviceStats), 89u);
            EXPECT_EQ(std::string(app.m_strDeviceStats).rfind("HAL (pure hw vp): xxx", 0), 0u);
        }
        app.ReleaseDevice();
        pScript->Release();
    }
}

// Here the list is sound and the failure comes only from CreateDevice, so the fall-back is taken
// at creation time, not while the devices are listed. One warning box covers the switch.
TEST_F(RendererTest, FailedHardwareDeviceFallsBackToTheReferenceDevice) {
    CFakeAdapter a;
    a.modes = StandardModes();
    a.bHalCreateFails = true;
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    ASSERT_EQ(m_pScript->m_created.size(), 2u);
    EXPECT_EQ(m_pScript->m_created[0], D3DDEVTYPE_HAL);
    EXPECT_EQ(m_pScript->m_created[1], D3DDEVTYPE_REF);
    const auto boxes = m_boxes.Entries();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].uType, MB_ICONWARNING);
    // Unlike the HAL's text, this one carries no adapter description.
    EXPECT_EQ(std::string(m_app.m_strDeviceStats), "REF (simulated hw vp)");
}

// The five modes in list order are 0: 640 × 480 × 16, 1: 800 × 600 × 16, 2: 640 × 480 × 32, 3: 800
// × 600 × 32 and 4: 1024 × 768 × 32.
TEST_F(RendererTest, SelectModeFallsBackToTheLastModeOfTheSizeThenModeZero) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    CDeviceInfo& hal = m_app.m_Adapters[0].m_Devices[0];
    struct Case {
        UINT w, h;
        int bits;
        UINT mode;
    };
    // 1024 × 768 exists only with 32 bits, so asking for 16 still gives 4. 640 × 480 × 8 matches
    // modes 0 and 2 by size alone, and the later one wins. 1600 × 1200 matches nothing and gives
    // 0.
    const Case cases[] = {
        {800, 600, 32, 3},  {800, 600, 16, 1},   {800, 600, 24, 3},  // no R8G8B8: the last 800 × 600
        {1024, 768, 16, 4}, {1600, 1200, 32, 0}, {640, 480, 8, 2},
    };
    for (const Case& c : cases) {
        // An index no mode has, so the result must have been written by SelectMode; without it the
        // 1600 × 1200 row could pass on a leftover 0.
        hal.m_dwCurrentMode = 99;
        m_app.SelectMode(&hal, c.w, c.h, c.bits);
        EXPECT_EQ(hal.m_dwCurrentMode, c.mode) << c.w << "x" << c.h << "x" << c.bits;
    }
}

// Pauses are counted, so each one needs its own resume. The size-move messages and direct Pause
// calls share the same count, which is why Pause(false) can end what WM_ENTERSIZEMOVE began.
TEST_F(RendererTest, PauseNestsAndDrivesTheFrameClock) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_ENTERSIZEMOVE, 0, 0), 0);
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_ENTERSIZEMOVE, 0, 0), 0);
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_EXITSIZEMOVE, 0, 0), 0);
    EXPECT_FALSE(m_app.m_bReady);  // two in, one out: still paused
    const double fPaused = FrameTimer(FRAMETIMER_APPTIME);
    m_clock.AdvanceMs(500);
    EXPECT_EQ(FrameTimer(FRAMETIMER_APPTIME), fPaused);  // the clock stands while paused
    EXPECT_EQ(m_app.Pause(false), 0);
    EXPECT_TRUE(m_app.m_bReady);
    m_clock.AdvanceMs(250);
    EXPECT_NEAR(FrameTimer(FRAMETIMER_APPTIME) - fPaused, 0.25, 1e-9);  // the paused span does not count
    m_app.m_bFrameMoving = false;
    EXPECT_EQ(m_app.Pause(true), 0);  // a first pause with frame moving off reports 0
    // The 2 shows that the previous call was counted although it returned 0; the two resumes then
    // count down to 1 and 0.
    EXPECT_EQ(m_app.Pause(true), 2);
    EXPECT_EQ(m_app.Pause(false), 1);
    EXPECT_EQ(m_app.Pause(false), 0);
}

TEST_F(RendererTest, FrameTimerCommands) {
    // The timer is a free function whose state is shared by all callers, so the test starts from a
    // reset instead of relying on what ran before.
    FrameTimer(FRAMETIMER_RESET);
    m_clock.AdvanceMs(1500);
    EXPECT_NEAR(FrameTimer(FRAMETIMER_APPTIME), 1.5, 1e-9);
    EXPECT_NEAR(FrameTimer(FRAMETIMER_ELAPSED), 1.5, 1e-9);
    // Each elapsed query moves the mark it measures from, so an extra call anywhere shortens the
    // step that the next caller sees.
    EXPECT_EQ(FrameTimer(FRAMETIMER_ELAPSED), 0.0);  // twice in a row: nothing passed
    FrameTimer(FRAMETIMER_STOP);
    m_clock.AdvanceMs(700);
    EXPECT_NEAR(FrameTimer(FRAMETIMER_APPTIME), 1.5, 1e-9);
    // Moves the stopped clock on by a tenth of a second, 1.5 to 1.6, without starting it.
    FrameTimer(FRAMETIMER_ADVANCE);
    EXPECT_NEAR(FrameTimer(FRAMETIMER_APPTIME), 1.6, 1e-9);
    // The start value of 1.0 s plus the 1.5 s and 0.7 s advances.
    EXPECT_NEAR(FrameTimer(FRAMETIMER_ABSOLUTE), 1.0 + 2.2, 1e-9);  // absolute time ignores the stop
    FrameTimer(FRAMETIMER_START);
    m_clock.AdvanceMs(100);
    // The 700 ms that passed during the stop are left out: the clock goes on from 1.6.
    EXPECT_NEAR(FrameTimer(FRAMETIMER_APPTIME), 1.6 + 0.1, 1e-6);
    // An unknown command answers -1, which no real time reading gives.
    EXPECT_EQ(FrameTimer(9), -1.0);
}

TEST_F(RendererTest, RunFrameSkipsZeroTimeAndWritesStatistics) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    FrameTimer(FRAMETIMER_ELAPSED);  // start the frame count from now
    m_app.m_calls.clear();
    const std::uint32_t nFirst = m_app.m_nFrameNumber;
    // The fake clock moves only through AdvanceMs, so the elapsed time is exactly zero here.
    EXPECT_EQ(m_app.RunFrame(), 0);  // no time passed: skipped
    EXPECT_EQ(m_app.Count("OnRenderFrame"), 0u);
    EXPECT_EQ(m_app.m_nFrameNumber, nFirst) << "a skipped call is no frame";
    for (int i = 0; i < 4; ++i) {
        m_clock.AdvanceMs(500);
        EXPECT_EQ(m_app.RunFrame(), 0);
        EXPECT_EQ(m_app.m_nFrameNumber, nFirst + static_cast<std::uint32_t>(i) + 1u);
    }
    EXPECT_EQ(m_app.Count("OnUpdateFrame"), 4u);
    EXPECT_EQ(m_app.Count("OnRenderFrame"), 4u);
    // The step of the last frame alone, not the two seconds of all four.
    EXPECT_NEAR(m_app.m_fElapsedTime, 0.5f, 1e-6f);
    // The desktop is X8R8G8B8, the only format shown as 32 bits; the depth format follows.
    char want[90];
    // The frame rate is taken from the renderer, so this checks the layout of the text and not the
    // figure; the line below the comparison only asks that it be positive.
    std::snprintf(want, sizeof want, "%.02f fps (%ux%ux32) (D24X8)", static_cast<double>(m_app.m_fFPS),
                  m_app.m_d3dsdBackBuffer.Width, m_app.m_d3dsdBackBuffer.Height);
    EXPECT_STREQ(m_app.m_strFrameStats, want);
    EXPECT_GT(m_app.m_fFPS, 0.0f);

    m_pScript->m_adapters[0].desktop.Format = D3DFMT_A8R8G8B8;  // anything else reads as 16
    // Long enough for this single frame to write the statistics again. The text then follows the
    // desktop mode as the script reports it now, not the one seen at creation.
    m_clock.AdvanceMs(1500);
    EXPECT_EQ(m_app.RunFrame(), 0);
    EXPECT_NE(std::string(m_app.m_strFrameStats).find("x16) (D24X8)"), std::string::npos)
        << m_app.m_strFrameStats;
}

// Covers the three states a frame can meet: device lost, device ready to be reset, and a reset
// that fails and is tried again.
TEST_F(RendererTest, LostDeviceSkipsFramesThenResetsInOrder) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    m_app.m_calls.clear();
    platform::d3d::SimulateDeviceLost(m_app.m_pd3dDevice.get());
    // Time has to pass, or the frame would be skipped for a zero step and the empty call list
    // would say nothing about the loss.
    m_clock.AdvanceMs(20);
    EXPECT_EQ(m_app.RunFrame(), 0);
    EXPECT_TRUE(m_app.m_calls.empty());  // nothing drawn while lost
    platform::d3d::RestoreLostDevice(m_app.m_pd3dDevice.get());
    // m_calls is still empty at this point, so clearing the other list now keeps their indices in
    // step for the two comparisons below.
    m_app.m_resetsAtCall.clear();
    EXPECT_EQ(m_app.RunFrame(), 0);
    // The frame that resets the device does nothing else: no update and no drawing until the next
    // one.
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string>{"OnLostDevice", "OnResetDevice"}));
    // 0 at the first hook also shows that creating the device does not count as a Reset.
    EXPECT_EQ(m_app.m_resetsAtCall, (std::vector<size_t>{0, 1}));  // the device Reset ran between them
    EXPECT_EQ(m_app.m_pd3dDevice->TestCooperativeLevel(), D3D_OK);
    m_clock.AdvanceMs(20);
    EXPECT_EQ(m_app.RunFrame(), 0);
    EXPECT_EQ(m_app.Count("OnRenderFrame"), 1u);
    // A default-pool buffer kept across the loss makes the reset fail, and RunFrame says so.
    IDirect3DVertexBuffer8* pVb = nullptr;
    // Direct3D 8 refuses to reset a device while resources in the default pool are alive, which is
    // why an application has to free them in OnLostDevice.
    ASSERT_EQ(m_app.m_pd3dDevice->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC, 0, D3DPOOL_DEFAULT, &pVb), D3D_OK);
    platform::d3d::SimulateDeviceLost(m_app.m_pd3dDevice.get());
    platform::d3d::RestoreLostDevice(m_app.m_pd3dDevice.get());
    EXPECT_EQ(m_app.RunFrame(), D3DERR_INVALIDCALL);
    pVb->Release();
    // The failed reset is not final: the device stays waiting, and once the buffer is gone the
    // next frame succeeds.
    EXPECT_EQ(m_app.RunFrame(), 0);
}

// The rows run in order on one renderer, so what a message leaves behind is still there for the
// next one.
TEST_F(RendererTest, HandleMessageTable) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    // Its address travels in the LPARAM of the first row; the handler fills it in, and the values
    // are checked after the loop.
    MINMAXINFO mmi{};
    struct Case {
        const char* szWhat;
        bool bWindowed;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        LRESULT result;
    };
    const Case cases[] = {
        {"min track size", true, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi), 0},
        {"sys size, full screen", false, WM_SYSCOMMAND, SC_SIZE, 0, 1},
        {"sys key menu, full screen", false, WM_SYSCOMMAND, SC_KEYMENU, 0, 1},
        {"sys monitor power, full screen", false, WM_SYSCOMMAND, SC_MONITORPOWER, 0, 1},
        {"sys size, windowed", true, WM_SYSCOMMAND, SC_SIZE, 0, 0},
        {"sys other, full screen", false, WM_SYSCOMMAND, 0xF020, 0, 0},
        {"hit test, full screen", false, WM_NCHITTEST, 0, 0, HTCLIENT},
        {"hit test, windowed", true, WM_NCHITTEST, 0, 0, 0},
        {"query suspend", true, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0, 1},
        {"resume", true, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0, 1},
        {"other power event", true, WM_POWERBROADCAST, 4, 0, 0},
        {"set cursor, full screen", false, WM_SETCURSOR, 0, 0, 1},
        {"set cursor, windowed", true, WM_SETCURSOR, 0, 0, 0},
        {"anything else", true, 0x7FFF, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Sets only the flag the handler looks at; the device itself does not change between
        // windowed and full screen.
        m_app.m_bWindowed = c.bWindowed;
        EXPECT_EQ(m_app.HandleMessage(nullptr, c.msg, c.wp, c.lp), c.result) << c.szWhat;
    }
    EXPECT_EQ(mmi.ptMinTrackSize.x, 100);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 100);
    m_app.m_bWindowed = true;
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_SIZE, SIZE_MINIMIZED, 0), 0);
    EXPECT_FALSE(m_app.m_bActive);
    // An inactive renderer refuses the frame with an error, unlike a zero time step or a lost
    // device, which return 0.
    EXPECT_EQ(m_app.RunFrame(), E_FAIL);
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_SIZE, SIZE_RESTORED, 0), 0);
    EXPECT_TRUE(m_app.m_bActive);
    m_app.m_calls.clear();
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_CLOSE, 0, 0), 0);
    // Closing lets the application drop its device-bound resources in the same order as a loss,
    // then destroy the rest, and only then gives up the device.
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string>{"OnLostDevice", "OnDestroyDeviceObjects"}));
    EXPECT_EQ(m_app.m_pd3dDevice, nullptr);
    // Sent after the close to show that restoring the window copes with a missing device.
    EXPECT_EQ(m_app.HandleMessage(nullptr, WM_SIZE, SIZE_RESTORED, 0), 0);
    EXPECT_EQ(m_app.RunFrame(), E_FAIL);  // active again, but there is no device to draw with
}

TEST_F(RendererTest, ApplyDisplaySettingsWithZeroSizesKeepsTheCurrentMode) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    // The settings go in as a request and come back as the mode really chosen, so a caller should
    // read them again afterwards.
    CDisplaySettings s;
    s.m_nWidth = 0;
    // Negative on purpose: any size that is not positive, not just zero, means "keep the current
    // one".
    s.m_nHeight = -4;
    s.m_nColorBit = 24;
    s.m_nFullscreen = 1;
    m_app.m_calls.clear();
    EXPECT_EQ(m_app.ApplyDisplaySettings(&s), 0);
    const CAdapterInfo& ad = m_app.m_Adapters[0];
    const CDeviceInfo& dev = ad.m_Devices[ad.m_dwCurrentDevice];
    EXPECT_EQ(dev.m_dwCurrentMode, 4u);  // 1024 × 768 (the desktop), the last of that size
    EXPECT_EQ(s.m_nWidth, 1024);
    EXPECT_EQ(s.m_nHeight, 768);
    // The 24 bits asked for match no listed mode, so the format of mode 4 is written back.
    EXPECT_EQ(s.m_nColorBit, 32);
    EXPECT_EQ(s.m_nDepthBit, 24);
    EXPECT_EQ(s.m_nFullscreen, 1);
    // The change is made by resetting the existing device; the create and destroy hooks do not
    // run.
    EXPECT_EQ(m_app.m_calls, (std::vector<std::string>{"OnLostDevice", "OnResetDevice"}));
    EXPECT_TRUE(m_app.m_bReady);
}

TEST_F(RendererTest, CameraMatricesReachTheDeviceAndProjectTheAxisToTheCentre) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    m_app.m_rcWindowClient = RECT{0, 0, 640, 480};
    CCamera camera;
    camera.SetEye(10, 5, -20);
    // The viewing direction, target minus eye, is (2, -1, 20); both test points below are built
    // from it.
    camera.SetTarget(12, 4, 0);
    m_app.SetupCamera(&camera);
    D3DMATRIX onDevice{};
    ASSERT_EQ(m_app.m_pd3dDevice->GetTransform(D3DTS_PROJECTION, &onDevice), D3D_OK);
    // Compared byte by byte, without tolerance: the device must get the very matrix the renderer
    // keeps.
    EXPECT_EQ(std::memcmp(&onDevice, m_app.m_matProj.m, sizeof onDevice), 0);  // unchanged, m33 included
    // An ordinary perspective matrix has 0 here, so code that rebuilds the projection instead of
    // using m_matProj would differ.
    EXPECT_EQ(m_app.m_matProj.m[3][3], 1.0f);
    ASSERT_EQ(m_app.m_pd3dDevice->GetTransform(D3DTS_VIEW, &onDevice), D3D_OK);
    EXPECT_EQ(std::memcmp(&onDevice, m_app.m_matView.m, sizeof onDevice), 0);

    CVector4 out;
    const CVector3 onAxis(12 + 2 * 3.0f, 4 - 1 * 3.0f, 0 + 20 * 3.0f);  // further along eye → target
    WorldToScreen(&out, &m_app, onAxis);
    // Whole-number halves: a width of 641 would give 320, not 320.5.
    EXPECT_NEAR(out.x, static_cast<float>(m_app.m_d3dsdBackBuffer.Width / 2), 1e-3f);
    EXPECT_NEAR(out.y, static_cast<float>(m_app.m_d3dsdBackBuffer.Height / 2), 1e-3f);
    EXPECT_GT(out.w, 0.0f);
    // One direction step back from the eye, at (8, 6, -40).
    const CVector3 behind(10 - 2, 5 + 1, -20 - 20);
    WorldToScreen(&out, &m_app, behind);
    // The sign of w is how a caller tells that a point lies behind the camera; x and y are not
    // checked for such a point.
    EXPECT_LE(out.w, 0.0f);
}

TEST_F(RendererTest, ShaderWrappersReachTheDeviceAndReturnItsResults) {
    CFakeAdapter a;
    a.modes = StandardModes();
    Script({a});
    ASSERT_EQ(m_app.Create(nullptr, nullptr), 0);
    // Turns shader text into the DWORD stream the create calls take. A parse error is reported
    // with the parser's message but does not stop the test here.
    auto function = [](const std::string& text) {
        platform::d3d::AsmParser parser("wrapper", text.data(), text.size());
        platform::d3d::CShaderIr ir;
        EXPECT_TRUE(parser.Parse(ir)) << parser.Error();
        return platform::d3d::SerializeShaderIr(ir);
    };
    const std::vector<DWORD> vs = function("vs.1.1\nm4x4 oPos, v0, c0\n");
    const std::vector<DWORD> ps = function("ps.1.4\nmov r0, c1\n");
    // Feeds register 0 from stream 0 as three floats, the v0 that the vertex shader reads.
    const DWORD decl[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    DWORD hVs = 0, hPs = 0;
    ASSERT_EQ(m_app.CreateVertexShader(decl, vs.data(), &hVs, 0), D3D_OK);
    ASSERT_EQ(m_app.CreatePixelShader(ps.data(), &hPs), D3D_OK);
    EXPECT_EQ(m_app.SetVertexShader(hVs), D3D_OK);
    EXPECT_EQ(m_app.SetPixelShader(hPs), D3D_OK);
    const float c[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_EQ(m_app.SetVertexShaderConstant(3, c, 1), D3D_OK);
    EXPECT_EQ(m_app.SetPixelShaderConstant(1, c, 1), D3D_OK);
    // Start 7 with count 2 would also write c8, while pixel shaders have c0 to c7.
    EXPECT_EQ(m_app.SetPixelShaderConstant(7, c, 2), D3DERR_INVALIDCALL);  // past c7: the device's answer
    const platform::d3d::CCallLog* pLog = platform::d3d::GetCallLog(m_app.m_pd3dDevice.get());
    ASSERT_NE(pLog, nullptr);
    EXPECT_EQ(pLog->CountCalls("SetVertexShaderConstant"), 1u);
    // Two, because the refused call is logged as well: the wrapper passes it on without checking
    // the range itself.
    EXPECT_EQ(pLog->CountCalls("SetPixelShaderConstant"), 2u);
    // Handle 0 unbinds the pixel shader before it is deleted.
    EXPECT_EQ(m_app.SetPixelShader(0), D3D_OK);
    EXPECT_EQ(m_app.DeletePixelShader(hPs), D3D_OK);
    EXPECT_EQ(m_app.DeleteVertexShader(hVs), D3D_OK);
    // The handle is already gone, and the wrapper returns the device's error unchanged.
    EXPECT_EQ(m_app.DeleteVertexShader(hVs), D3DERR_INVALIDCALL);
}
