// The water shader as its loader reaches it: a packed "Shader\Water.vsh" opened through
// OpenDataFile (which extracts it below the data folder) assembles as "Shader/Water.vsh" on a
// loading thread whose folder is the data folder, while the main thread's folder is elsewhere.
#include "engine/file/tests/DataFsTestSupport.h"
#include "tools/kvcontent/ContentShaders.h"

#include <kv/d3d8/ShaderIr.h>
#include <kv/d3dx8/D3DX8.h>

#include <thread>

namespace {

constexpr int kDataFolder = 7;

class ShaderDataFile : public datafs_test::InstallFixture {};

TEST_F(ShaderDataFile, PackedWaterShaderAssemblesOnALoadingThreadInTheDataFolder) {
    std::string water;
    for (const kvcontent::CShaderFile& f : kvcontent::ShaderFiles())
        if (std::string(f.szName) == "Shader\\Water.vsh") water = f.Text();
    ASSERT_FALSE(water.empty());
    ASSERT_NO_FATAL_FAILURE(WritePack("Data/shader.fpk", {{"Shader\\Water.vsh", water}}));
    ASSERT_EQ(SetupDataFolders(), 1);
    SetCurrentDataFolder(0);  // the main thread stays elsewhere
    ASSERT_FALSE(datafs_test::ExistsByName("Shader\\Water.vsh"));

    HRESULT hr = E_FAIL;
    DWORD version = 0;
    bool bExtracted = false, bGoneAfterClose = false;
    std::thread loader([&] {
        SetCurrentDataFolder(kDataFolder);
        CDataFile* pFile = OpenDataFile("Shader\\Water.vsh");
        if (!pFile) return;
        bExtracted = datafs_test::ExistsByName("Shader\\Water.vsh");
        ID3DXBuffer* pCode = nullptr;
        hr = D3DXAssembleShaderFromFileA("Shader/Water.vsh", 0, nullptr, &pCode, nullptr);
        if (pCode) {
            version = *static_cast<const DWORD*>(pCode->GetBufferPointer());
            pCode->Release();
        }
        CloseDataFile(pFile);
        bGoneAfterClose = !datafs_test::ExistsByName("Shader\\Water.vsh");
    });
    loader.join();
    EXPECT_TRUE(bExtracted);
    EXPECT_EQ(hr, D3D_OK);
    EXPECT_EQ(version, platform::d3d::kVertexShader11);
    EXPECT_TRUE(bGoneAfterClose);
    // The same name from the main thread's folder finds nothing.
    ID3DXBuffer* pCode = nullptr;
    EXPECT_EQ(D3DXAssembleShaderFromFileA("Shader/Water.vsh", 0, nullptr, &pCode, nullptr), E_FAIL);
}

}  // namespace
