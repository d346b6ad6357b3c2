// The passes' device hooks on the recording device: the effect models' buffers go with an
// invalidated device and come back with a restored one; while the engine data are still loading
// the hooks leave the loader's models alone.
#include <initializer_list>
#include <string>

#include "engine/file/tests/DataFsTestSupport.h"
#include "game/leveldata/FrameFlags.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/prefab/PrefabMesh.h"
#include "render/effects/EffectManager.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/passes/RenderPasses.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace {

// Checks that invalidating and restoring the render passes drops and rebuilds the vertex buffers
// in g_ShellModels, and that both hooks skip those models while g_bEngineDataLoaded is 0. The
// fixture writes small packs, installs them and loads the effects from them, then raises the flag.
// Each test then drives the hooks directly and reads m_pVertexBuffer on the shared models.
class PassDeviceHooksTest : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        datafs_test::Entries models;
        // The names run from m_shell00.ase to m_shell03.ase, one per entry the tests expect in
        // g_ShellModels.
        for (int n : {0, 1, 2, 3})
            models.push_back({"Effect\\m_shell0" + std::to_string(n) + ".ase",
                              formats::WriteAse(formats::MakeShellAse(n, "dxt1.dds"))});
        WritePack("StaticMesh/effect.fpk", models);
        WritePack(
            "Texture/sprite.fpk",
            {{"Sprite\\smk.dds", formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xB0B0B0u)}});
        Install();
        InitEffects();
        g_bEngineDataLoaded.store(1);
    }
    void TearDown() override {
        g_bEngineDataLoaded.store(0);
        ReleaseEffects();
        effects_test::SetGameRenderer(nullptr);
        RecordRendererFixture::TearDown();
    }
};

TEST_F(PassDeviceHooksTest, EffectModelsGoWithTheDeviceAndComeBack) {
    // Without this count, an empty list would let the loops below pass without checking a model.
    ASSERT_EQ(g_ShellModels.size(), 4u);
    Render::InvalidateRenderPasses();
    for (const auto& pModel : g_ShellModels) {
        // The model object itself must survive invalidation; only its buffer goes.
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->m_pVertexBuffer, nullptr);
    }
    Render::RestoreRenderPasses(&m_renderer);
    for (const auto& pModel : g_ShellModels) EXPECT_NE(pModel->m_pVertexBuffer, nullptr);
}

TEST_F(PassDeviceHooksTest, WhileTheEngineDataLoadTheHooksLeaveTheModelsAlone) {
    ASSERT_EQ(g_ShellModels.size(), 4u);
    g_bEngineDataLoaded.store(0);
    Render::InvalidateRenderPasses();
    for (const auto& pModel : g_ShellModels) {
        ASSERT_NE(pModel, nullptr);
        EXPECT_NE(pModel->m_pVertexBuffer, nullptr);
    }
    // Raised briefly so the buffers really are released; otherwise the restore below would have
    // nothing to leave undone, and null buffers afterwards would prove nothing.
    g_bEngineDataLoaded.store(1);
    Render::InvalidateRenderPasses();
    g_bEngineDataLoaded.store(0);
    Render::RestoreRenderPasses(&m_renderer);
    for (const auto& pModel : g_ShellModels) EXPECT_EQ(pModel->m_pVertexBuffer, nullptr);
}

}  // namespace
