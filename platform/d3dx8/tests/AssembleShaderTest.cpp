// D3DXAssembleShaderFromFileA: the file found through the layer's paths, the function buffer a
// device takes, and each way a call is refused.
#include <kv/d3d8/ShaderIr.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes one sound and one faulty shader into a temporary tree and makes its Data directory
// current, so the tests can pass relative paths. The current directory belongs to the whole
// process, hence the old one is kept in m_old and restored in TearDown, before m_tree is
// destroyed.
class AssembleShader : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_tree.WriteFile("Data/Shader/Blur/Blur.vsh", "vs.1.1\nmov oPos, v0\nmov oT0, v2\n"));
        // The unknown instruction mull stands on the third line, which is the line number the
        // error message has to name.
        ASSERT_TRUE(m_tree.WriteFile("Data/Shader/Bad.psh", "ps.1.4\ntexld r0, t0\nmull r0, r0, c0\n"));
        char old[1024] = {};
        ASSERT_GT(GetCurrentDirectoryA(sizeof old, old), 0u);
        m_old = old;
        ASSERT_TRUE(SetCurrentDirectoryA((m_tree.WindowsRoot() + "\\Data").c_str()));
    }
    void TearDown() override { (void)SetCurrentDirectoryA(m_old.c_str()); }

    platform::testing::TempInstallTree m_tree;
    std::string m_old;
};

TEST_F(AssembleShader, FindsTheFileWithEitherSlashAndAnyCase) {
    for (const char* szName : {"Shader\\Blur\\Blur.vsh", "shader/blur/BLUR.VSH"}) {
        ID3DXBuffer* pCode = nullptr;
        ID3DXBuffer* pErrors = nullptr;
        ASSERT_EQ(D3DXAssembleShaderFromFileA(szName, 0, nullptr, &pCode, &pErrors), D3D_OK) << szName;
        ASSERT_NE(pCode, nullptr);
        EXPECT_EQ(pErrors, nullptr);
        const auto* words = static_cast<const DWORD*>(pCode->GetBufferPointer());
        // GetBufferSize counts bytes, so dividing by 4 gives the number of DWORDs; the end token
        // must be the last of them.
        const DWORD n = pCode->GetBufferSize() / 4;
        EXPECT_EQ(words[0], platform::d3d::kVertexShader11);
        EXPECT_EQ(words[n - 1], platform::d3d::kShaderEndToken);
        platform::d3d::CShaderIr ir;
        EXPECT_TRUE(platform::d3d::DeserializeShaderIr(words, pCode->GetBufferSize(), ir));
        // The two mov lines count as instructions; the vs.1.1 line does not, as it becomes the
        // version word.
        EXPECT_EQ(ir.instrs.size(), 2u);
        pCode->Release();
    }
}

TEST_F(AssembleShader, FaultyTextGivesInvalidDataAndItsLine) {
    // A non-null start value shows that the failing call itself clears the pointer.
    ID3DXBuffer* pCode = reinterpret_cast<ID3DXBuffer*>(1);
    ID3DXBuffer* pErrors = nullptr;
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Bad.psh", 0, nullptr, &pCode, &pErrors),
              D3DXERR_INVALIDDATA);
    EXPECT_EQ(pCode, nullptr);
    ASSERT_NE(pErrors, nullptr);
    const std::string text(static_cast<const char*>(pErrors->GetBufferPointer()));
    // rfind with position 0 can match just at the start, so this is a prefix test: further text
    // after the message is allowed.
    EXPECT_EQ(text.rfind("Shader/Bad.psh(3): error: unknown instruction 'mull'", 0), 0u) << text;
    pErrors->Release();
    // The Parts never ask for the messages; the call fails the same way without them.
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Bad.psh", 0, nullptr, &pCode, nullptr),
              D3DXERR_INVALIDDATA);
}

TEST_F(AssembleShader, MissingFileGivesFailWithItsPath) {
    ID3DXBuffer* pCode = nullptr;
    ID3DXBuffer* pErrors = nullptr;
    // A missing file gives E_FAIL, whereas a file that is found but does not assemble gives
    // D3DXERR_INVALIDDATA.
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Nowhere.vsh", 0, nullptr, &pCode, &pErrors), E_FAIL);
    EXPECT_EQ(pCode, nullptr);
    ASSERT_NE(pErrors, nullptr);
    EXPECT_NE(std::string(static_cast<const char*>(pErrors->GetBufferPointer())).find("Shader/Nowhere.vsh"),
              std::string::npos);
    pErrors->Release();
}

// Each call uses the sound shader and gets one argument wrong: a nonzero flag, a request for the
// constants buffer, then no place for the code. The refusal therefore comes from that argument and
// not from the file.
TEST_F(AssembleShader, FlagsAndConstantsBufferAreInvalidCalls) {
    ID3DXBuffer* pCode = nullptr;
    ID3DXBuffer* pConstants = nullptr;
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Blur/Blur.vsh", 1, nullptr, &pCode, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Blur/Blur.vsh", 0, &pConstants, &pCode, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Blur/Blur.vsh", 0, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(pCode, nullptr);
}

}  // namespace
