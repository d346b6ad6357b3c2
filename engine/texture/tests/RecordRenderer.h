/*
 * Gives each test a renderer whose device records calls in a log the test can read. SetUp empties
 * the collected reports and installs their handler before it makes the device, so creation is
 * watched too. The test then works through m_renderer and m_pLog. TearDown turns reports nobody
 * took into failures, so a test that provokes a refusal must take its reports first.
 */
#pragma once
// A CRenderer on a recording device (8 x 4 back buffer) for tests of the wrappers and the
// texture cache; invalid device calls are collected instead of printed.
#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <kv/testing/ReportRecorder.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/renderer/Renderer.h"
#include "engine/texture/tests/RecordDevice.h"

namespace texture_test {

using CInvalidCalls = platform::testing::CReportRecorder;

// Base lets a test add another fixture's setup; its SetUp runs first and its TearDown last.
template <class Base>
class RecordRendererFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        CInvalidCalls::Take();
        platform::d3d::SetValidationHandler(&CInvalidCalls::Handler);
        ASSERT_TRUE(CreateRecordDevice(m_renderer));
        m_pLog = platform::d3d::GetMutableCallLog(m_renderer.m_pd3dDevice.get());
        ASSERT_NE(m_pLog, nullptr);
    }
    void TearDown() override {
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        ReleaseRecordDevice(m_renderer);
        platform::d3d::SetValidationHandler(nullptr);
        Base::TearDown();
    }
    IDirect3DDevice8* Dev() { return m_renderer.m_pd3dDevice.get(); }
    DWORD DeviceRenderState(D3DRENDERSTATETYPE state) {
        DWORD v = 0;
        EXPECT_EQ(Dev()->GetRenderState(state, &v), D3D_OK);
        return v;
    }
    size_t Calls(const char* szMethod) const { return m_pLog->CountCalls(szMethod); }

    CRenderer m_renderer;
    platform::d3d::CCallLog* m_pLog = nullptr;
};

using RecordRendererTest = RecordRendererFixture<::testing::Test>;

}  // namespace texture_test
