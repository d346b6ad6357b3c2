#pragma once
// What the update pass tests share: a fixture with a camera, an application object without a
// device, the recording owners reset, the level flags and frame time cleared, and a level that
// can be marked loaded.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "game/app/GameApp.h"
#include "game/app/tests/fakes/AppOwnersFake.h"

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Marks the level loaded (or not).
    static void SetLevelLoaded(bool bLoaded);

    CCamera m_camera;
    CGameApp m_app;
};
