// Loading the chain's eighteen shaders on the recording device: the device versions that load
// nothing, a second load, and a missing file in the middle of the table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "render/postprocess/tests/PostProcessTestSupport.h"

namespace {

using postprocess_test::PostProcessFixture;

// Loads the shader table and checks the outcome from two sides: the handles left in the table and
// the calls the recording device logged. The shader files have to be installed before LoadShaders,
// which reads them. This helper collects the handles that are set, and because it returns a set,
// two entries sharing one handle would show up as a count below eighteen.
std::set<DWORD> LoadedHandles() {
    std::set<DWORD> out;
    for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable())
        if (*entry.pHandle != PostProcess::kNoShader) out.insert(*entry.pHandle);
    return out;
}

TEST_F(PostProcessFixture, AllEighteenShadersLoadInTableOrderWithTheirDeclarations) {
    ASSERT_NO_FATAL_FAILURE(InstallShaders());
    ASSERT_EQ(PostProcess::ShaderTable().size(), 18u);
    EXPECT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
    EXPECT_EQ(LoadedHandles().size(), 18u);
    // Seven vertex and eleven pixel shaders make up the 18 entries, with one create call for each.
    EXPECT_EQ(Calls("CreateVertexShader"), 7u);
    EXPECT_EQ(Calls("CreatePixelShader"), 11u);
    // The folder the files were read from stays the thread's folder.
    EXPECT_TRUE(datafs_test::ExistsByName("Shader\\Glare\\Star.psh"));
}

TEST_F(PostProcessFixture, DevicesWithoutTheShaderVersionsLoadNothing) {
    ASSERT_NO_FATAL_FAILURE(InstallShaders());
    // The low word of a token is the version, so 0xFFFF0103 means pixel shaders 1.3. The first and
    // last case fall short in one kind only, which shows that both are required.
    const struct {
        const char* szCase;
        DWORD dwVertex, dwPixel;
    } cases[] = {{"pixel shaders 1.3", 0xFFFE0101u, 0xFFFF0103u},
                 {"shaders reported off", 0xFFFE0000u, 0xFFFF0000u},
                 {"vertex shaders 1.0", 0xFFFE0100u, 0xFFFF0104u}};
    for (const auto& c : cases) {
        postprocess_test::StoreShaderVersions(c.dwVertex, c.dwPixel);
        EXPECT_EQ(PostProcess::LoadShaders(), 0) << c.szCase;
        EXPECT_TRUE(LoadedHandles().empty()) << c.szCase;
    }
    // Counted after the loop, so it covers all three cases: the load gives up before it asks the
    // device for anything.
    EXPECT_EQ(Calls("CreateVertexShader") + Calls("CreatePixelShader"), 0u);
}

TEST_F(PostProcessFixture, ASecondLoadDeletesTheFirstSetBeforeCreatingTheNext) {
    ASSERT_NO_FATAL_FAILURE(InstallShaders());
    ASSERT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
    const std::set<DWORD> first = LoadedHandles();
    // Clears the log so that the counts and positions below belong to the second load alone.
    m_pLog->Clear();
    ASSERT_EQ(PostProcess::LoadShaders() & 0xFFFF, 1);
    EXPECT_EQ(Calls("DeleteVertexShader"), 7u);
    EXPECT_EQ(Calls("DeletePixelShader"), 11u);
    // Every delete came before the first create of the second set.
    const auto& calls = m_pLog->Calls();
    // calls.size() stands for "no create found yet". If the log held just 18 deletes and then 18
    // creates, the last delete would be at 17 and the first create at 18.
    size_t nLastDelete = 0, nFirstCreate = calls.size();
    for (size_t i = 0; i < calls.size(); ++i) {
        const std::string method = calls[i].szMethod;
        // rfind with position 0 is a test for a prefix. Asking for "Shader" as well keeps other
        // create calls, such as those for textures, out of the comparison.
        if (method.rfind("Delete", 0) == 0 && method.find("Shader") != std::string::npos) nLastDelete = i;
        if (method.rfind("Create", 0) == 0 && method.find("Shader") != std::string::npos && nFirstCreate == calls.size())
            nFirstCreate = i;
    }
    EXPECT_LT(nLastDelete, nFirstCreate);
    const std::set<DWORD> second = LoadedHandles();
    EXPECT_EQ(second.size(), 18u);
    // An entry left over from the first load would turn up here with its old handle.
    for (DWORD h : second) EXPECT_EQ(first.count(h), 0u) << "handle reused: " << h;
}

TEST_F(PostProcessFixture, AMissingStarShaderEndsTheLoadThereAndItsPassesDrawNothing) {
    // Packed: every file opened is extracted for the assembler and must be gone afterwards.
    datafs_test::Entries packed;
    // Packs 17 of the 18 files, leaving out the star's pixel shader.
    for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable())
        if (std::string(entry.szName) != "Shader\\Glare\\Star.psh")
            packed.push_back({entry.szName, postprocess_test::ContentShaderText(entry.szName)});
    WritePack("Data/shader.fpk", packed);
    Install();
    testing::internal::CaptureStderr();
    const long nLoaded = PostProcess::LoadShaders();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LT(nLoaded, 0);
    EXPECT_NE(log.find("Star.psh"), std::string::npos) << log;
    bool bBeforeStar = true;
    for (const PostProcess::CShaderEntry& entry : PostProcess::ShaderTable()) {
        // The flag drops before the checks, so the star's own entry already counts as not loaded,
        // along with all that follow it.
        if (std::string(entry.szName) == "Shader\\Glare\\Star.psh") bBeforeStar = false;
        if (bBeforeStar)
            EXPECT_NE(*entry.pHandle, PostProcess::kNoShader) << entry.szName;
        else
            EXPECT_EQ(*entry.pHandle, PostProcess::kNoShader) << entry.szName;
        std::string extracted = entry.szName;
        EXPECT_FALSE(datafs_test::ExistsByName(Win("Data\\" + extracted))) << entry.szName;
    }
    // With the targets in place, the missing shaders are the only reason for a pass to stop. That
    // is reported as 0, while a missing target gives -1.
    ASSERT_EQ(PostProcess::CreateTargets(), 1);
    m_pLog->Clear();
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(PostProcess::RenderStar(), 0);
    EXPECT_EQ(PostProcess::RenderAfterImage(), 0);
    EXPECT_EQ(PostProcess::RenderCameraImage(), 0);
    // The bright pass of the star and the after-image still runs: its shaders loaded.
    for (size_t k = 0; k < m_pLog->DrawCount(); ++k) {
        // Element 1 of the recorded pair is the pixel shader that was bound for draw k.
        const DWORD dwPixel = m_pLog->ShadersAtDraw(k)[1];
        EXPECT_TRUE(dwPixel == g_dwGlarePixelShader || dwPixel == g_dwBloomPixelShader) << k;
    }
    // These two need only shaders that come before the star in the table, so the broken load does
    // not stop them.
    EXPECT_EQ(PostProcess::RenderBlur(), 1);
    EXPECT_EQ(PostProcess::RenderGlare(), 1);
    EXPECT_EQ(m_renderer.EndScene(), D3D_OK);
}

}  // namespace
