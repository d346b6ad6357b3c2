#pragma once
// The fixture of the effect tests that build the manager's pools on an installation: a sprite pack
// of the test's pictures written and installed, InitEffects run on the recording device, a view
// down +z; everything released again afterwards.
#include <string>
#include <utility>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "render/effects/Effects.h"
#include "render/effects/tests/EffectTestSupport.h"

namespace effects_test {

class PoolInstallTest : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        SetGameRenderer(&m_renderer);
    }
    void TearDown() override {
        ReleaseEffects();
        SetGameRenderer(nullptr);
        ClearView();
        RecordRendererFixture::TearDown();
    }
    // Writes "Texture/sprite.fpk" with the pictures, installs it, builds the pools and looks down +z.
    void BuildPools(const datafs_test::Entries& pictures) {
        WritePack("Texture/sprite.fpk", pictures);
        Install();
        InitEffects();
        LookDownZ(m_renderer);
    }
};

}  // namespace effects_test
