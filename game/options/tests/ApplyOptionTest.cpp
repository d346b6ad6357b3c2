// ApplyOption: the derived values, the mip levels on the recording device, the camera, and the
// language switch (gating, the toolkit calls, the tables of the three languages, the Japanese
// table's double-byte texts).
#include "game/options/ApplyOption.h"

#include "engine/camera/Camera.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordDevice.h"
#include "game/options/GameOption.h"
#include "game/options/tests/OptionTestTree.h"
#include "game/options/tests/fakes/OptionSeamFakes.h"
#include "game/services/GameRenderer.h"
#include "game/services/IMEInput.h"
#include "game/services/UIManager.h"
#include "tools/kvcontent/ContentJapanese.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/SharedContentTree.h"

#include <kv/d3d8/CallLog.h>
#include <kv/fs/FileOps.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// The low word of a layout handle is its language identifier; in these three the high word repeats
// it.
constexpr uintptr_t kKoreanLayout = 0x04120412;
constexpr uintptr_t kEnglishLayout = 0x04090409;
constexpr uintptr_t kJapaneseLayout = 0x04110411;

HKL Layout(uintptr_t n) {
    return reinterpret_cast<HKL>(n);
}
// Returned as an integer so that the checks can compare it with the constants above and print it
// readably.
uintptr_t CurrentLayout() {
    return reinterpret_cast<uintptr_t>(GetKeyboardLayout(0));
}

// Gives each test a known starting point for the globals the option code works with: no camera, no
// renderer, empty call records and a text input object. A test adds only what it needs. The
// keyboard layout belongs to the thread and outlives a test, so it is saved and put back.
class ApplyOptionTest : public options_test::OptionTreeTest {
protected:
    void SetUp() override {
        OptionTreeTest::SetUp();
        m_nSavedLayout = CurrentLayout();
        // The fakes are given the address of a fixture member, which is why TearDown resets them
        // with null before the fixture goes away.
        options_fake::Reset(&m_ime);
        g_pCamera = nullptr;
        options_fake::SetGameRenderer(nullptr);
        // An arbitrary nonzero handle; ExpectSwitchCalls checks that the font call received this
        // one.
        g_hMainWnd = reinterpret_cast<HWND>(uintptr_t{0x4D41});
    }
    void TearDown() override {
        (void)m_app.ReleaseDevice();  // the device and the Direct3D object
        // Comes after the device's release, so the backend is not replaced while a device made
        // from it is still alive.
        platform::d3d::SetBackendForTests(nullptr);
        options_fake::Reset(nullptr);
        g_pCamera = nullptr;
        options_fake::SetGameRenderer(nullptr);
        g_hMainWnd = nullptr;
        (void)ActivateKeyboardLayout(Layout(m_nSavedLayout), 0);
        OptionTreeTest::TearDown();
    }

    // A device of the recording backend in the application object, offering nTextures stages.
    void CreateDevice(DWORD nTextures) {
        // A failed ASSERT leaves only this helper, so callers test HasFatalFailure before they go
        // on.
        ASSERT_TRUE(texture_test::CreateRecordDevice(m_app));
        ASSERT_EQ(m_app.m_pd3dDevice->GetDeviceCaps(&m_app.m_d3dCaps), D3D_OK);
        // The capabilities are read from the device first and then this one field is overwritten,
        // which lets a test choose the number of stages.
        m_app.m_d3dCaps.MaxSimultaneousTextures = nTextures;
        options_fake::SetGameRenderer(&m_app);
    }

    // The generated installation below the tree's root, with a fresh script state.
    void WriteContent() {
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        ASSERT_TRUE(InitScript());
    }

    // Requests a switch to nLanguage from the System folder (so the root must be made current).
    void Switch(int16_t nLanguage) {
        SetCurrentDataFolder(1);
        g_bUICreated = true;
        g_Option.m_nSelectLanguage = nLanguage;
        g_Option.m_bLanguageChanged = true;
        EXPECT_EQ(ApplyOption(), 1);
        // ApplyOption must clear the request, or the switch would run again at the next call.
        EXPECT_FALSE(g_Option.m_bLanguageChanged);
    }

    // Checks the record of exactly one switch: fonts first, then the interface textures. A test
    // that switches twice must reset the fakes in between, or the count is four. The size is
    // asserted first so that the indexing below stays in range.
    void ExpectSwitchCalls(uintptr_t nLayout) {
        const std::vector<options_fake::CUiCall>& calls = options_fake::Calls();
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].strWhat, "CreateFonts");
        EXPECT_EQ(calls[0].nLayout, nLayout);  // the fonts follow the new layout
        EXPECT_EQ(calls[0].pDevice, static_cast<const void*>(GetGameRenderer()));
        EXPECT_EQ(calls[0].hWnd, g_hMainWnd);
        EXPECT_EQ(calls[1].strWhat, "LoadUITextures");
        EXPECT_EQ(CurrentLayout(), nLayout);
    }

    CRenderer m_app;  // the application object as the option code sees it
    CIMEInput m_ime;
    uintptr_t m_nSavedLayout = 0;
};

// The expected texts are held in UTF-8 while script strings are code page bytes, so they are
// converted before comparing. EXPECT is used because ASSERT cannot stand in a function that
// returns a value.
std::string CodePageText(unsigned nCodePage, const char8_t* szUtf8) {
    std::string text;
    EXPECT_TRUE(kvcontent::Utf8ToCodePage(nCodePage, reinterpret_cast<const char*>(szUtf8), text));
    return text;
}

}  // namespace

TEST_F(ApplyOptionTest, DerivedValues) {
    struct Case {
        int16_t nWorld, nTexture;
        float fKeyboardSmoothing;
        float fLod;
        int16_t nSoldierDetail;
        int32_t nMipSkip;
        float fKeyboardSmoothingAfter, fResponse;
    };
    const Case cases[] = {
        {0, 0, 0.9f, 4.0f, 0, 2, 0.8f, 0.48f},  // limited to 0.8: (1 - 0.8) x 1.9 + 0.1
        {1, 1, 0.5f, 1.0f, -1, 1, 0.5f, 1.05f},
        {2, 2, 0.0f, 0.5f, -1, 0, 0.0f, 2.0f},
        {1, 2, 0.8f, 1.0f, -1, 0, 0.8f, 0.48f},
        {2, 0, 1.0f, 0.5f, -1, 2, 0.8f, 0.48f},
    };
    for (const Case& c : cases) {
        // A fresh record for each case: the first one sets the soldier detail to 0, and the later
        // ones expect the initial -1.
        g_Option = GameOption{};
        g_Option.m_nWorldDetail = c.nWorld;
        g_Option.m_nTextureDetail = c.nTexture;
        g_Option.m_fKeyboardSmoothing = c.fKeyboardSmoothing;
        EXPECT_EQ(ApplyOption(), 1);  // no device, no camera, no interface: values only
        EXPECT_FLOAT_EQ(g_Option.m_fLodFactor, c.fLod) << c.nWorld;
        EXPECT_EQ(g_Option.m_nSoldierDetail, c.nSoldierDetail) << c.nWorld;
        EXPECT_EQ(g_Option.m_nTextureMipSkip, c.nMipSkip) << c.nTexture;
        EXPECT_FLOAT_EQ(g_Option.m_fKeyboardSmoothing, c.fKeyboardSmoothingAfter) << c.fKeyboardSmoothing;
        // Compared with a tolerance, since 0.8 has no exact float value and the subtraction
        // carries the rounding along.
        EXPECT_NEAR(g_Option.m_fKeyboardResponse, c.fResponse, 1e-6f) << c.fKeyboardSmoothing;
    }
    // No case asked for a language switch, so neither fonts nor textures may have been touched.
    EXPECT_TRUE(options_fake::Calls().empty());
}

TEST_F(ApplyOptionTest, MaxMipLevelOnEveryStageTheDeviceOffers) {
    struct Case {
        DWORD nTextures;
        int16_t nTextureDetail;
        DWORD nLevel;
    };
    // Stage count, texture detail and expected level, which is 2 minus the detail. The row with 12
    // claims more stages than kD3DMaxStages, so it checks that the loop stops at that limit.
    const Case cases[] = {{3, 0, 2}, {2, 1, 1}, {8, 0, 2}, {12, 1, 1}};
    for (const Case& c : cases) {
        CreateDevice(c.nTextures);
        ASSERT_FALSE(HasFatalFailure());
        platform::d3d::CCallLog* pLog = platform::d3d::GetMutableCallLog(m_app.m_pd3dDevice.get());
        ASSERT_NE(pLog, nullptr);
        // Drops the calls made while the device was created, leaving those of ApplyOption.
        pLog->Clear();
        g_Option.m_nTextureDetail = c.nTextureDetail;
        EXPECT_EQ(ApplyOption(), 1);

        const DWORD nStages = std::min<DWORD>(c.nTextures, kD3DMaxStages);
        std::vector<DWORD> stages;
        // In the record of this call, a is the stage, b the state and c the value. Other methods
        // are passed over.
        for (const platform::d3d::CCallRecord& call : pLog->Calls()) {
            if (std::string(call.szMethod) != "SetTextureStageState") continue;
            EXPECT_EQ(call.b, static_cast<DWORD>(D3DTSS_MAXMIPLEVEL));
            EXPECT_EQ(call.c, c.nLevel);
            stages.push_back(call.a);
        }
        std::vector<DWORD> expected;
        for (DWORD s = 0; s < nStages; ++s) expected.push_back(s);
        // Comparing whole lists demands one call per stage in ascending order, with no stage
        // missed or set twice.
        EXPECT_EQ(stages, expected) << c.nTextures;
        // Reads back the stages beyond the offered ones too; they must still hold the default
        // level 0.
        for (DWORD s = 0; s < kD3DMaxStages; ++s) {
            // A value no case expects, so a call that leaves the output unwritten fails the check.
            DWORD dwLevel = 99;
            EXPECT_EQ(m_app.m_pd3dDevice->GetTextureStageState(s, D3DTSS_MAXMIPLEVEL, &dwLevel), D3D_OK);
            EXPECT_EQ(dwLevel, s < nStages ? c.nLevel : 0u) << "stage " << s << " of " << c.nTextures;
        }
        (void)m_app.ReleaseDevice();
        options_fake::SetGameRenderer(nullptr);
    }
}

// Mouse smoothing must arrive unchanged, even at 1.0, while the camera gets the limited keyboard
// smoothing: 0.9 arrives as 0.8.
TEST_F(ApplyOptionTest, CameraFollowsInversionAndSmoothing) {
    CCamera camera;
    g_pCamera = &camera;
    struct Case {
        int16_t nInvert;
        float fMouse, fKeyboard;
        bool bInvert;
        float fKeyboardAfter;
    };
    // The same camera serves all rows, so inversion going 1, 0, 1 shows that it is switched off
    // again as well as on.
    const Case cases[] = {{1, 0.3f, 0.9f, true, 0.8f}, {0, 0.06f, 0.5f, false, 0.5f}, {1, 1.0f, 0.0f, true, 0.0f}};
    for (const Case& c : cases) {
        g_Option.m_nUseInvertMouse = c.nInvert;
        g_Option.m_fMouseSmoothing = c.fMouse;
        g_Option.m_fKeyboardSmoothing = c.fKeyboard;
        EXPECT_EQ(ApplyOption(), 1);
        EXPECT_EQ(camera.m_bInvert, c.bInvert);
        EXPECT_FLOAT_EQ(camera.m_fSmoothing, c.fMouse);
        EXPECT_FLOAT_EQ(camera.m_fKeyboardSmoothing, c.fKeyboardAfter);
    }
}

// Follows the options to their effect: ApplyOption sets the camera, an injected mouse move passes
// through the message queue, and UpdateMouseLook turns the pitch.
TEST_F(ApplyOptionTest, MouseLookUsesTheAppliedInversionAndSmoothing) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); };
    wc.lpszClassName = "KvOptionCamera";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND hWnd = CreateWindowExA(0, "KvOptionCamera", "camera", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    platform::testing::SdlEventInjector injector(hWnd);
    injector.Focus(true);
    CCamera camera;
    // Hands each waiting message to the camera and then to the window. WM_CLOSE is not dispatched,
    // because the default window procedure would destroy the window in the middle of the test.
    auto pump = [&camera] {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            camera.HandleMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            if (msg.message != WM_CLOSE) DispatchMessageA(&msg);
        }
    };
    // Empties the queue of what creating and focusing the window left there, before the camera's
    // input is created.
    pump();
    ASSERT_EQ(camera.Create(nullptr, hWnd), S_OK);
    g_pCamera = &camera;

    struct Case {
        int16_t nInvert;
        float fMouseSmoothing;
        float fPitchSign;  // direction of the pitch change for a downward move; 0: none yet
    };
    // Without smoothing the move turns the camera at once, up or down as the inversion says; with
    // full smoothing the newest reading has no weight, so the first frame does not turn.
    const Case cases[] = {{0, 0.0f, 1.0f}, {1, 0.0f, -1.0f}, {0, 1.0f, 0.0f}};
    for (const Case& c : cases) {
        g_Option.m_nUseInvertMouse = c.nInvert;
        g_Option.m_fMouseSmoothing = c.fMouseSmoothing;
        EXPECT_EQ(ApplyOption(), 1);
        // Readings left from the previous case would count in the smoothed move; the last case
        // expects no turn at all and needs an empty history.
        for (auto& entry : camera.m_nMouseHistory) entry[0] = entry[1] = 0;
        camera.m_fPitch = 0.0f;
        injector.MouseMove(10, 10, 0, 20);
        // Delivers the move to the camera; without this UpdateMouseLook would have nothing new to
        // work with.
        pump();
        ASSERT_EQ(camera.UpdateMouseLook(nullptr, nullptr), S_OK);
        // Multiplying by the sign lets one comparison serve both directions: an inverted move
        // gives a negative pitch, and times -1 it is above 0.
        if (c.fPitchSign == 0.0f) EXPECT_FLOAT_EQ(camera.m_fPitch, 0.0f) << c.nInvert << c.fMouseSmoothing;
        else EXPECT_GT(camera.m_fPitch * c.fPitchSign, 0.0f) << c.nInvert << c.fMouseSmoothing;
    }
    // The global is cleared before the local camera goes away. The input is released while its
    // window still exists, and the window is destroyed before its class, since a class with a
    // living window cannot be unregistered.
    g_pCamera = nullptr;
    camera.ReleaseInput();
    DestroyWindow(hWnd);
    UnregisterClassA("KvOptionCamera", nullptr);
}

// Goes through the four combinations of the two conditions; only screens and request together
// switch. With a request but no screens there are no calls, the layout stays Korean and the
// request stays set.
TEST_F(ApplyOptionTest, LanguageSwitchNeedsTheScreensAndARequest) {
    struct Case {
        bool bUICreated, bChanged;
        bool bSwitches;
    };
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        options_fake::Reset(&m_ime);
        (void)ActivateKeyboardLayout(Layout(kKoreanLayout), 0);
        g_bUICreated = c.bUICreated;
        // English differs from the Korean layout set above, so a switch that should not have run
        // would show in the layout.
        g_Option.m_nSelectLanguage = 1;
        g_Option.m_bLanguageChanged = c.bChanged;
        EXPECT_EQ(ApplyOption(), 1);
        EXPECT_EQ(options_fake::Calls().size(), c.bSwitches ? 2u : 0u) << c.bUICreated << c.bChanged;
        EXPECT_EQ(CurrentLayout(), c.bSwitches ? kEnglishLayout : kKoreanLayout);
        // A request made before the screens exist waits for them; a switch clears it.
        EXPECT_EQ(g_Option.m_bLanguageChanged, c.bChanged && !c.bSwitches) << c.bUICreated << c.bChanged;
    }
}

// Starts from the Japanese layout, so the switch to English and the one to Korean each have to
// change it.
TEST_F(ApplyOptionTest, KoreanAndEnglishRunTheirTables) {
    WriteContent();
    ASSERT_FALSE(HasFatalFailure());
    (void)ActivateKeyboardLayout(Layout(kJapaneseLayout), 0);

    Switch(1);
    ExpectSwitchCalls(kEnglishLayout);
    EXPECT_EQ(m_ime.m_nCodePage, 1252);
    // Switch started in the System folder, so this shows that ApplyOption made the root current.
    // g_szBaseDir ends with a backslash and the thread's directory does not.
    EXPECT_EQ(platform::fs::GetThreadDirectory() + "\\", std::string(g_szBaseDir));
    for (const kvcontent::CTextRow& row : kvcontent::TextRows())
        EXPECT_EQ(GetScriptString(row.szId), reinterpret_cast<const char*>(row.szEnglish)) << row.szId;

    // Forgets the first switch's two calls, because ExpectSwitchCalls accepts exactly two.
    options_fake::Reset(&m_ime);
    Switch(0);
    ExpectSwitchCalls(kKoreanLayout);
    EXPECT_EQ(m_ime.m_nCodePage, 949);
    for (const kvcontent::CTextRow& row : kvcontent::TextRows())
        EXPECT_EQ(GetScriptString(row.szId), CodePageText(949, row.szKorean)) << row.szId;

    // Without a text input object the switch still runs.
    options_fake::Reset(nullptr);
    Switch(1);
    ExpectSwitchCalls(kEnglishLayout);
}

// The Korean table is run first, so the state already holds texts and the Japanese ones must
// replace them.
TEST_F(ApplyOptionTest, JapaneseReadsTheUtf16TableWithItsDoubleByteTexts) {
    WriteContent();
    ASSERT_FALSE(HasFatalFailure());
    (void)ActivateKeyboardLayout(Layout(kKoreanLayout), 0);
    RunScriptFile("Data\\textdata_kor.lua");

    Switch(2);
    ExpectSwitchCalls(kJapaneseLayout);
    EXPECT_EQ(m_ime.m_nCodePage, 932);
    for (const kvcontent::CJapaneseTextRow& row : kvcontent::JapaneseTextRows())
        EXPECT_EQ(GetScriptString(row.szId), CodePageText(932, row.szJapanese)) << row.szId;

    // One text starts with 予 (97 5C) and ends with 能 (94 5C) just before its closing quote.
    const std::string strM159 = GetScriptString("m159");
    // Spelled out as bytes, independent of the conversion in CodePageText. Losing either 5C to the
    // lexer's escape handling would leave fewer than these eight bytes.
    EXPECT_EQ(strM159, "\x97\x5C\x96\xF1\x89\xC2\x94\x5C");
}

// A missing table does not stop the switch: layout, fonts and textures still change, and the
// English texts loaded beforehand stay in the script state.
TEST_F(ApplyOptionTest, JapaneseWithoutItsTableKeepsTheOldTexts) {
    WriteContent();
    ASSERT_FALSE(HasFatalFailure());
    RunScriptFile("Data\\textdata_eng.lua");
    // Asserted, because if the file were not there to delete, the test would not show that its
    // removal matters.
    ASSERT_TRUE(DeleteFileA(Win("Data\\textdataW_Jpn.txt").c_str()));
    Switch(2);
    ExpectSwitchCalls(kJapaneseLayout);
    EXPECT_EQ(GetScriptString("m155"), "Remember ID");
}
