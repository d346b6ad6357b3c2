// The focus lookup and its keys: the sharp band, the near and far branches and their limits for
// focus values inside and at the ends of the range, the clamps of the focus and blur scale, and the
// one locked write per frame read through the arrow keys of a real window.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/postprocess/DepthOfField.h"
#include "render/postprocess/tests/DofTestSupport.h"

namespace {

using PostProcess::DofFocusKeys;

// Wrapping the array in a struct lets the helpers return a table by value.
struct Lookup {
    std::uint8_t v[256] = {};
};

// Fills a table without a device or texture. The device tests use it as the expected content of
// the lookup texture.
Lookup LookupFor(float fFocus) {
    Lookup l;
    PostProcess::FillDofFocusLookup(fFocus, l.v);
    return l;
}

float DepthOf(int i) {
    return static_cast<float>(i) * (1.0f / 255.0f) * 2500.0f;
}

// Keeps the focus values of the run and puts them back after each test.
class DofFocusValues : public ::testing::Test {
protected:
    // MoveDofFocus changes these globals in place, so without the copy one test's focus would
    // carry over into the next.
    void SetUp() override {
        m_fFocus = g_fDofFocusDistance;
        m_fScale = g_fDofBlurScale;
    }
    void TearDown() override {
        g_fDofFocusDistance = m_fFocus;
        g_fDofBlurScale = m_fScale;
    }
    float m_fFocus = 0.0f;
    float m_fScale = 0.0f;
};

// The band reaches 350 to each side of the focus, here 250 to 950. Nearer entries follow a cosine
// from 255 at depth 0 down towards the band; farther ones rise to 127 at most.
TEST(DofFocusLookup, FocusAt600KeepsTheBandSharpAndFallsOffOnBothSides) {
    const Lookup l = LookupFor(600.0f);
    EXPECT_EQ(l.v[0], 255);
    const float hi = 950.0f;
    // A quarter of the way from 950 to 2500 is 387.5, so from depth 1337.5 onwards the value has
    // to stay at its limit.
    const float fFlatFrom = hi + (2500.0f - hi) / 4.0f;
    int nFarMaximum = 0;
    for (int i = 0; i < 256; ++i) {
        const float z = DepthOf(i);
        SCOPED_TRACE(i);
        if (z >= 250.0f && z <= 950.0f) {
            EXPECT_EQ(l.v[i], 0);
        } else if (z < 250.0f) {
            EXPECT_GT(l.v[i], 0);
            // The cast cuts off the fraction as the lookup does: for entry 25, 255 times cos(245.1
            // / 250 * pi/2) is about 7.85 and gives 7, still above 0.
            EXPECT_EQ(l.v[i], static_cast<int>(255.0f * std::cos(z / 250.0f * 1.5707963f)));
            if (i > 0) {
                EXPECT_LE(l.v[i], l.v[i - 1]) << "falls towards the band";
            }
        } else {
            EXPECT_LE(l.v[i], 127);
            if (z > fFlatFrom) {
                EXPECT_EQ(l.v[i], 127) << "flat beyond a quarter of the far side";
            }
            // Leaves out the first entry beyond the band, entry 97, whose neighbour is a sharp 0;
            // from there on no value may drop.
            if (l.v[i - 1] != 0) {
                EXPECT_GE(l.v[i], l.v[i - 1]) << "rises away from the band";
            }
            nFarMaximum = std::max<int>(nFarMaximum, l.v[i]);
        }
    }
    // The loop only shows that 127 is not exceeded; this shows that it is reached.
    EXPECT_EQ(nFarMaximum, 127);
    EXPECT_EQ(l.v[255], 127);
}

// One focus value and the sides of the band that should occur among the 256 depths.
struct FocusEndCase {
    const char* szName;
    float fFocus;
    bool bNearBranch;  // some entry below the band
    bool bFarBranch;   // some entry above the band
};

// With a focus of 350 or less the band starts at or below 0 and no depth is nearer. From 2150 on
// it ends at or beyond 2500, the last depth, and none is farther.
TEST(DofFocusLookup, FocusValuesAtAndPastTheEndsStayInRangeAndTakeOnlyTheirBranches) {
    const FocusEndCase cases[] = {
        {"focus 300: lo is not positive", 300.0f, false, true},
        {"focus 350: lo is exactly 0", 350.0f, false, true},
        {"focus at the lowest clamp", -0.001f, false, true},
        {"focus 2150: the band reaches the last depth", 2150.0f, true, false},
        {"focus at the highest clamp", 2500.0f, true, false},
    };
    for (const FocusEndCase& c : cases) {
        SCOPED_TRACE(c.szName);
        const Lookup l = LookupFor(c.fFocus);
        const float lo = c.fFocus - 350.0f;
        const float hi = c.fFocus + 350.0f;
        bool bNear = false;
        bool bFar = false;
        for (int i = 0; i < 256; ++i) {
            const float z = DepthOf(i);
            if (z < lo) bNear = true;
            if (z > hi) {
                bFar = true;
                EXPECT_LE(l.v[i], 127) << i;
            }
            // Both ends belong to the band, which matters for focus 350, where depth 0 is exactly
            // the lower end.
            if (z >= lo && z <= hi) {
                EXPECT_EQ(l.v[i], 0) << i;
            }
        }
        EXPECT_EQ(bNear, c.bNearBranch);
        EXPECT_EQ(bFar, c.bFarBranch);
        // Depth 0 gives the cosine its full 255 when the near branch exists.
        EXPECT_EQ(l.v[0], c.bNearBranch ? 255 : 0) << "depth 0 lies in the band unless the near branch exists";
    }
}

// One call of MoveDofFocus with the values before and after. The keys are listed in the order
// right, left, up, down.
struct KeyCase {
    const char* szName;
    DofFocusKeys keys;
    float fFrameTime;
    float fFocusBefore, fScaleBefore;
    float fFocusAfter, fScaleAfter;
};

// The focus moves by 100 and the blur scale by 0.2 per second, so one second takes 600 to 700 and
// 0.65 to 0.85. The limits are -0.001 to 2500 and 0.1 to 2: left for 0.01 s from 0.5 would reach
// -0.5 and stops at -0.001. A frame time that is zero, negative or not a number moves nothing.
TEST_F(DofFocusValues, KeysMoveAndClampTheFocusAndTheBlurScale) {
    const KeyCase cases[] = {
        {"right for a second", {true, false, false, false}, 1.0f, 600.0f, 0.65f, 700.0f, 0.65f},
        {"left for a second", {false, true, false, false}, 1.0f, 600.0f, 0.65f, 500.0f, 0.65f},
        {"right wins over left", {true, true, false, false}, 1.0f, 600.0f, 0.65f, 700.0f, 0.65f},
        {"up for a second", {false, false, true, false}, 1.0f, 600.0f, 0.65f, 600.0f, 0.85f},
        {"down for a second", {false, false, false, true}, 1.0f, 600.0f, 0.65f, 600.0f, 0.45f},
        {"up wins over down", {false, false, true, true}, 1.0f, 600.0f, 0.65f, 600.0f, 0.85f},
        {"right for a very long frame", {true, false, true, false}, 1.0e6f, 600.0f, 0.65f, 2500.0f, 2.0f},
        {"left for a very long frame", {false, true, false, true}, 1.0e6f, 600.0f, 0.65f, -0.001f, 0.1f},
        {"right at the top", {true, false, false, false}, 0.01f, 2500.0f, 0.65f, 2500.0f, 0.65f},
        {"left just above the bottom", {false, true, false, false}, 0.01f, 0.5f, 0.65f, -0.001f, 0.65f},
        {"up just below the top", {false, false, true, false}, 0.5f, 600.0f, 1.99f, 600.0f, 2.0f},
        {"down just above the bottom", {false, false, false, true}, 0.5f, 600.0f, 0.11f, 600.0f, 0.1f},
        {"a frame time of 0", {true, false, true, false}, 0.0f, 600.0f, 0.65f, 600.0f, 0.65f},
        {"a negative frame time", {true, false, true, false}, -1.0f, 600.0f, 0.65f, 600.0f, 0.65f},
        {"a frame time that is not a number", {true, false, true, false}, std::nanf(""), 600.0f, 0.65f, 600.0f,
         0.65f},
        {"no key", {}, 1.0f, 600.0f, 0.65f, 600.0f, 0.65f},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.szName);
        g_fDofFocusDistance = c.fFocusBefore;
        g_fDofBlurScale = c.fScaleBefore;
        PostProcess::MoveDofFocus(c.keys, c.fFrameTime);
        // Compared with a small tolerance, as the steps are computed in float; the clamped ends
        // further down are compared exactly.
        EXPECT_FLOAT_EQ(g_fDofFocusDistance, c.fFocusAfter);
        EXPECT_FLOAT_EQ(g_fDofBlurScale, c.fScaleAfter);
    }
    // Held long enough, the ends are exact.
    g_fDofFocusDistance = 600.0f;
    g_fDofBlurScale = 0.65f;
    // A thousand steps of 0.1 s would move the focus by 10000 and the scale by 20, far past either
    // limit from any start in range.
    for (int i = 0; i < 1000; ++i) PostProcess::MoveDofFocus({true, false, true, false}, 0.1f);
    EXPECT_EQ(g_fDofFocusDistance, 2500.0f);
    EXPECT_EQ(g_fDofBlurScale, 2.0f);
    for (int i = 0; i < 1000; ++i) PostProcess::MoveDofFocus({false, true, false, true}, 0.1f);
    EXPECT_EQ(g_fDofFocusDistance, -0.001f);
    EXPECT_EQ(g_fDofBlurScale, 0.1f);
}

// The lookup on the recording device with a window whose arrow keys the test holds.
class DofFocusDeviceTest : public texture_test::RecordRendererFixture<DofFocusValues> {
protected:
    // The base fixture comes first because it provides the renderer that is then made the game
    // renderer. That and the master switch are what the chain checks before it does any work.
    void SetUp() override {
        texture_test::RecordRendererFixture<DofFocusValues>::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "KvDofFocusKeys";
        (void)RegisterClassA(&wc);
        m_hWnd = CreateWindowExA(0, "KvDofFocusKeys", "keys", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(m_hWnd, nullptr);
        g_bPostProcessAvailable = 1;
        m_fSavedFrameTime = g_fFrameTime;
    }
    // Undoes SetUp from the end: the chain's resources go while the renderer is still in place,
    // and the base fixture with the device goes last. The window is tested because TearDown also
    // runs after a SetUp that stopped at its assertion.
    void TearDown() override {
        g_fFrameTime = m_fSavedFrameTime;
        g_bPostProcessAvailable = 0;
        m_chain.Release();
        if (m_hWnd) DestroyWindow(m_hWnd);
        UnregisterClassA("KvDofFocusKeys", nullptr);
        // Removes messages still queued for the window, so they do not reach the next test.
        Pump();
        effects_test::SetGameRenderer(nullptr);
        texture_test::RecordRendererFixture<DofFocusValues>::TearDown();
    }
    // Key events take effect only when the queue is processed, so the tests pump after each group
    // of them.
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    // Reads the texture back through a read-only lock. One row of one-byte texels makes the 256
    // bytes contiguous, so the pitch plays no part. The check is an EXPECT because a fatal
    // assertion cannot be used in a function that returns a value.
    Lookup ReadLookup() {
        Lookup l;
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(PostProcess::g_Targets.pFocusLookup->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const auto* p = static_cast<const std::uint8_t*>(locked.pBits);
        for (int i = 0; i < 256; ++i) l.v[i] = p[i];
        (void)PostProcess::g_Targets.pFocusLookup->UnlockRect(0);
        return l;
    }

    HWND m_hWnd = nullptr;
    float m_fSavedFrameTime = 0.0f;
    dof_test::ChainResources m_chain;
};

// Two seconds at 100 and 0.2 per second take the focus from 600 to 800 and the scale from 0.65 to
// 0.25.
TEST_F(DofFocusDeviceTest, HeldArrowsMoveTheFocusAndTheLookupIsRewritten) {
    ASSERT_NO_FATAL_FAILURE(m_chain.MakeTargets(64, 48));
    g_fDofFocusDistance = 600.0f;
    g_fDofBlurScale = 0.65f;
    g_fFrameTime = 2.0f;
    platform::testing::SdlEventInjector keys(m_hWnd);
    keys.KeyDown(VK_RIGHT);
    keys.KeyDown(VK_DOWN);
    Pump();
    // The top bit means the key is down. Checked first, so that a key press that never arrived is
    // not mistaken for a fault in the focus code.
    ASSERT_NE(GetAsyncKeyState(VK_RIGHT) & 0x8000, 0);
    EXPECT_EQ(PostProcess::UpdateDofFocus(), 1);
    keys.KeyUp(VK_RIGHT);
    keys.KeyUp(VK_DOWN);
    Pump();
    EXPECT_FLOAT_EQ(g_fDofFocusDistance, 800.0f);
    EXPECT_FLOAT_EQ(g_fDofBlurScale, 0.25f);
    // The table is compared with the one for the moved focus, which holds only if the keys are
    // applied before the lookup is written.
    const Lookup expected = LookupFor(800.0f);
    const Lookup written = ReadLookup();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(written.v[i], expected.v[i]) << i;

    // No key held: nothing moves, the lookup is written again.
    EXPECT_EQ(PostProcess::UpdateDofFocus(), 1);
    EXPECT_FLOAT_EQ(g_fDofFocusDistance, 800.0f);
    // Each update has to unlock the texture it locked.
    EXPECT_EQ(platform::d3d::AuditResources(Dev()).nOutstandingLocks, 0);
}

// Tells the two refusals apart: -1 when the chain is on but the texture is missing, 0 when the
// master switch is off.
TEST_F(DofFocusDeviceTest, NoLookupOrNoMasterSwitchWritesNothing) {
    EXPECT_EQ(PostProcess::UpdateDofFocus(), -1) << "no lookup texture";
    EXPECT_EQ(PostProcess::DrawDofFocusBar(), 0);
    ASSERT_NO_FATAL_FAILURE(m_chain.MakeTargets(64, 48));
    g_fDofFocusDistance = 600.0f;
    ASSERT_EQ(PostProcess::UpdateDofFocus(), 1);
    g_bPostProcessAvailable = 0;
    // Changed after the switch goes off, so that a forbidden write would show: depth 598 is inside
    // the band for 600 and gives 0, but lies before the band for 1800, which starts at 1450.
    g_fDofFocusDistance = 1800.0f;
    EXPECT_EQ(PostProcess::UpdateDofFocus(), 0);
    EXPECT_EQ(PostProcess::DrawDofFocusBar(), 0);
    const Lookup expected = LookupFor(600.0f);
    const Lookup kept = ReadLookup();
    for (int i = 0; i < 256; ++i) EXPECT_EQ(kept.v[i], expected.v[i]) << "not written again: " << i;
    // Covers both calls of DrawDofFocusBar: a result of 0 must also mean that nothing was sent to
    // the device.
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

}  // namespace
