#pragma once
// The post-processing chain on the recording device over a throw-away installation: the game
// renderer is the fixture's, the display settings give the target size, the shared capabilities
// report vertex shaders 1.1 and pixel shaders 1.4, and the master switch is on with every effect
// off. Helpers write the eighteen shader files of the content generator loose or packed below
// "Data\", and name the targets, shaders and draws of the call log for the chain's traces.
#include <gtest/gtest.h>

#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/D3D8.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Resources.h"
#include "engine/services/GameGlobals.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/leveldata/FrameFlags.h"
#include "game/options/GameOption.h"
#include "models/renderstate/SharedRenderStates.h"
#include "render/effects/tests/EffectTestSupport.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "tools/kvcontent/ContentShaders.h"

namespace postprocess_test {

// The shader versions the device reports (the tokens of the capabilities).
inline void StoreShaderVersions(DWORD dwVertex, DWORD dwPixel) {
    D3DCAPS8 caps{};
    caps.MaxSimultaneousTextures = 8;
    caps.MaxActiveLights = 8;
    caps.VertexShaderVersion = dwVertex;
    caps.PixelShaderVersion = dwPixel;
    (void)StoreDeviceCaps(&caps);
}

inline void SetEffects(bool bGlare, bool bStar, bool bAfterImage, bool bCameraImage, bool bBlur) {
    g_Option.m_nGlare = bGlare ? 1 : 0;
    g_Option.m_nStar = bStar ? 1 : 0;
    g_Option.m_nAfterImage = bAfterImage ? 1 : 0;
    g_Option.m_nCameraImage = bCameraImage ? 1 : 0;
    g_Option.m_nBlur = bBlur ? 1 : 0;
    g_Option.m_nDepthOfField = 0;
}

// The shader file's text from the content generator; empty for a name it does not make.
inline std::string ContentShaderText(const char* szName) {
    for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles())
        if (std::string(f.szName) == szName) return f.Text();
    return {};
}

inline float FloatOfBits(std::uint32_t n) {
    float f = 0.0f;
    std::memcpy(&f, &n, sizeof f);
    return f;
}

inline std::uint32_t BitsOfFloat(float f) {
    std::uint32_t n = 0;
    std::memcpy(&n, &f, sizeof n);
    return n;
}

class PostProcessFixture : public texture_test::RecordRendererFixture<datafs_test::InstallFixture> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        effects_test::SetGameRenderer(&m_renderer);
        m_savedSettings = g_DisplaySettings;
        m_savedOption = g_Option;
        g_DisplaySettings.m_nWidth = 64;
        g_DisplaySettings.m_nHeight = 48;
        m_renderer.m_d3dsdBackBuffer.Width = 8;
        m_renderer.m_d3dsdBackBuffer.Height = 4;
        StoreShaderVersions(0xFFFE0101u, 0xFFFF0104u);
        SetEffects(false, false, false, false, false);
        g_bPostProcessAvailable = 1;
        g_fBlurMix = 0.0f;
        g_fFrameTime = 0.0f;
        PostProcess::g_nAfterImageIndex = 0;
        PostProcess::ResetFailureReports();
    }
    void TearDown() override {
        PostProcess::ReleaseShaders();
        (void)PostProcess::ReleaseTargets();
        g_bPostProcessAvailable = 0;
        g_fBlurMix = 0.0f;
        g_fFrameTime = 0.0f;
        PostProcess::g_nAfterImageIndex = 0;
        PostProcess::ResetFailureReports();
        g_DisplaySettings = m_savedSettings;
        g_Option = m_savedOption;
        StoreShaderVersions(0, 0);
        effects_test::SetGameRenderer(nullptr);
        RecordRendererFixture::TearDown();
    }

    // The eighteen files loose below "Data\" (all but szLeftOut), then the installation mounted.
    void InstallShaders(const char* szLeftOut = nullptr) {
        for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable()) {
            if (szLeftOut != nullptr && std::string(entry.szName) == szLeftOut) continue;
            std::string path = std::string("Data/") + entry.szName;
            for (char& c : path) c = c == '\\' ? '/' : c;
            const std::string text = ContentShaderText(entry.szName);
            ASSERT_FALSE(text.empty()) << entry.szName;
            ASSERT_TRUE(m_tree.WriteFile(path, text)) << entry.szName;
        }
        Install();
    }
    // Shaders and targets as after a device reset; asserts both succeeded.
    void MakeChain() {
        ASSERT_NO_FATAL_FAILURE(InstallShaders());
        ASSERT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
        ASSERT_EQ(PostProcess::CreateTargets(), 1);
        NameTargets();
    }

    // Names of the targets' level-0 surfaces and textures, the back buffer and the shaders, for
    // the traces.
    void NameTargets() {
        m_names.clear();
        CSurface back;
        ASSERT_EQ(m_renderer.GetRenderTarget(&back), D3D_OK);
        m_names[back.m_pSurface] = "Back";
        const PostProcess::CTargets& t = PostProcess::g_Targets;
        Name(t.pScene, "Scene");
        Name(t.pCompose, "Compose");
        Name(t.pBlur, "Blur");
        Name(t.pGlare, "Glare");
        Name(t.pCameraImage, "Camera");
        for (int i = 0; i < PostProcess::kQuarterTargetCount; ++i) Name(t.pQuarter[i], "Q" + std::to_string(i));
        Name(t.pDofDepth, "DofDepth");
        for (int i = 0; i < PostProcess::kHalfTargetCount; ++i) Name(t.pHalf[i], "S" + std::to_string(i));
        for (int i = 0; i < PostProcess::kDofBlurTargetCount; ++i) Name(t.pDofBlur[i], "P" + std::to_string(i));
        // Not a render target: named as a texture only.
        if (t.pFocusLookup != nullptr) m_names[t.pFocusLookup->m_pTexture] = "Focus";
    }
    // A missing target gets no name.
    void Name(CTexture* pTexture, const std::string& name) {
        if (pTexture == nullptr) return;
        m_names[pTexture->m_pTexture] = name;
        CSurface* pSurface = PostProcess::TargetSurface(pTexture);
        ASSERT_NE(pSurface, nullptr) << name;
        m_names[pSurface->m_pSurface] = name;
    }
    std::string NameOf(const void* p) const {
        if (p == nullptr) return "-";
        const auto it = m_names.find(p);
        return it != m_names.end() ? it->second : "?";
    }
    static std::string ShaderName(DWORD dwHandle) {
        for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable())
            if (*entry.pHandle == dwHandle) {
                const std::string name = entry.szName;
                return name.substr(name.rfind('\\') + 1);
            }
        return "?";
    }
    // Draw k as "target<-what(source)": a shader pass names its pixel shader and stage 0, a
    // full-screen quad "quad" and its stage-0 texture.
    std::string DrawTrace(size_t k) const {
        const auto shaders = m_pLog->ShadersAtDraw(k);
        const std::string what = shaders[1] != 0 ? ShaderName(shaders[1]) : "quad";
        return NameOf(m_pLog->RenderTargetAtDraw(k)) + "<-" + what + "(" + NameOf(m_pLog->TexturesAtDraw(k)[0]) +
               ")";
    }
    std::vector<std::string> DrawTraces(size_t nFrom = 0) const {
        std::vector<std::string> out;
        for (size_t k = nFrom; k < m_pLog->DrawCount(); ++k) out.push_back(DrawTrace(k));
        return out;
    }
    // The diffuse colour of the first vertex of a full-screen quad draw (28-byte vertices).
    std::uint32_t QuadColour(size_t k) const {
        const platform::d3d::CDrawRecord& draw = m_pLog->Draw(k);
        std::uint32_t dwColour = 0;
        if (draw.upVertices.size() >= 20) std::memcpy(&dwColour, draw.upVertices.data() + 16, sizeof dwColour);
        return dwColour;
    }
    // One frame of the chain inside a scene, as the frame function runs it.
    std::int16_t ChainFrame() {
        EXPECT_EQ(m_renderer.BeginScene(), D3D_OK);
        const std::int16_t n = PostProcess::RenderChain();
        EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
        return n;
    }

    CDisplaySettings m_savedSettings;
    GameOption m_savedOption;
    std::map<const void*, std::string> m_names;
};

}  // namespace postprocess_test
