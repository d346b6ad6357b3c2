#pragma once
// What the update pass tests share: a fixture with a camera, an application object without a
// device, the recording owners and in-game windows reset (the score board hidden), the level
// flags and frame time cleared, and a level that can be marked loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "game/app/GameApp.h"
#include "game/app/tests/fakes/AppOwnersFake.h"

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Marks the level loaded (or not).
    static void SetLevelLoaded(bool bLoaded);
    // The recorded in-game window calls (InGameWindowsFake.h) that start with szPrefix.
    static std::vector<std::string> WindowCalls(const char* szPrefix);

    CCamera m_camera;
    CGameApp m_app;
};
