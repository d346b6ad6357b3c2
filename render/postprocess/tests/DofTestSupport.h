#pragma once
// What the depth-of-field tests share: the chain's shader files written from the project's own
// shader texts into a throw-away installation, and the chain's shaders and targets made for a frame
// size on the game renderer as a device reset makes them.
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/renderer/DisplaySettings.h"
#include "render/postprocess/PostProcess.h"
#include "render/postprocess/PostProcessShaders.h"
#include "render/postprocess/PostProcessTargets.h"
#include "render/postprocess/tests/PostProcessTestSupport.h"

namespace dof_test {

// Writes the chain's eighteen files below Data of the tree, as the content tool installs them (loose).
inline void WriteChainShaders(const platform::testing::TempInstallTree& tree) {
    for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable()) {
        const std::string text = postprocess_test::ContentShaderText(entry.szName);
        ASSERT_FALSE(text.empty()) << entry.szName << " is not among the project's shaders";
        std::string path = std::string("Data/") + entry.szName;
        for (char& c : path) c = c == '\\' ? '/' : c;
        ASSERT_TRUE(tree.WriteFile(path, text)) << entry.szName;
    }
}

// The chain's targets (and shaders) on the game renderer for an nWidth x nHeight frame; the display
// size and the shader versions the chain asks for hold until Release puts them back.
class ChainResources {
public:
    ChainResources() = default;
    ChainResources(const ChainResources&) = delete;
    ChainResources& operator=(const ChainResources&) = delete;
    ~ChainResources() { Release(); }

    void MakeTargets(int nWidth, int nHeight) {
        Hold();
        g_DisplaySettings.m_nWidth = nWidth;
        g_DisplaySettings.m_nHeight = nHeight;
        ASSERT_EQ(PostProcess::CreateTargets(), 1);
    }
    // The shader files must be installed.
    void LoadShaders() {
        Hold();
        ASSERT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
    }
    void Release() {
        if (!m_bHeld) return;
        m_bHeld = false;
        PostProcess::ReleaseShaders();
        (void)PostProcess::ReleaseTargets();
        PostProcess::ResetFailureReports();
        g_DisplaySettings = m_savedSettings;
        postprocess_test::StoreShaderVersions(0, 0);
    }

private:
    void Hold() {
        if (m_bHeld) return;
        m_bHeld = true;
        m_savedSettings = g_DisplaySettings;
        postprocess_test::StoreShaderVersions(0xFFFE0101u, 0xFFFF0104u);
        PostProcess::ResetFailureReports();
    }

    bool m_bHeld = false;
    CDisplaySettings m_savedSettings;
};

}  // namespace dof_test
