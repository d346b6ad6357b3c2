// Materials: name options, states built from exports, loading textures through the cache and
// applying on the recording device, and the material each draw group is drawn with.
#include <kv/fs/CurrentDir.h>

#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "models/ase/AseModel.h"
#include "models/mesh/MeshMaterial.h"
#include "models/mesh/MeshNode.h"
#include <kv/testing/ImageWriter.h>

namespace {

using States = std::array<std::int32_t, 9>;  // blend, test, func, ref, dest, src, z, z write, cull

// Packs the nine states in the order of the States alias, which puts the destination blend before
// the source blend. Apply sends the source blend first, so a States value can't be read as the
// device's call order.
States StatesOf(const CMeshMaterial& m) {
    return {m.m_nAlphaBlendEnable, m.m_nAlphaTestEnable, m.m_nAlphaFunc,    m.m_nAlphaRef, m.m_nDestBlend,
            m.m_nSrcBlend,         m.m_nZEnable,         m.m_nZWriteEnable, m.m_nCullMode};
}

// Copies at most one character less than the field holds. strncpy fills the rest with zeros when
// the name is shorter, so a field can be renamed, but a longer name leaves the last byte as it was
// and needs it to be zero already.
void Name(char (&field)[kMaterialNameSize], const char* szName) {
    std::strncpy(field, szName, sizeof field - 1);
}

// The rows pin where an option counts: only directly behind "(/", in either case, with or without
// the closing bracket. "Chrome /R" and "Chrome (x) /R" therefore set nothing. Specular is expected
// only together with the reflective letter: "(/S/r)" gives 1 and 1, while "(/s)" alone gives 0 and
// 0.
TEST(MeshMaterial, NameOptions) {
    struct Row {
        const char* name;
        bool bEnabled;
        std::int16_t reflective, specular;
    } rows[] = {
        {"Chrome (/R)", true, 1, 0}, {"Chrome (/S/r)", true, 1, 1}, {"Chrome /R", true, 0, 0},
        {"Chrome (/s)", true, 0, 0}, {"Chrome (/R)", false, 0, 0},  {"Chrome (x) /R", true, 0, 0},
        {"Chrome (/r", true, 1, 0},  {"Chrome ()/S", true, 0, 0},   {"Chrome (/", true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CMeshMaterial material;
        // The flag has to be set before ParseFlags runs: the "(/R)" row that is disabled expects a
        // return of 0 and no option, although the same name sets reflective when enabled.
        material.m_bEnabled = row.bEnabled ? 1 : 0;
        Name(material.m_szName, row.name);
        EXPECT_EQ(material.ParseFlags(), row.bEnabled ? 1 : 0);
        EXPECT_EQ(material.m_nReflective, row.reflective);
        EXPECT_EQ(material.m_nSpecular, row.specular);
    }
    // Options are only ever set.
    CMeshMaterial material;
    material.m_bEnabled = 1;
    // Set by hand ahead of a name without options, so a parse that first cleared the fields would
    // fail here.
    material.m_nReflective = 1;
    Name(material.m_szName, "Plain");
    EXPECT_EQ(material.ParseFlags(), 1);
    EXPECT_EQ(material.m_nReflective, 1);
}

// Each name is crossed with the flag bits. Bit 4 turns z writing off, 8 turns the z test off and
// 0x10 swaps cull modes 2 and 3, so 0x1C on "Fence AB AT" gives z 0, z write 0 and cull 2. "AT"
// alone uses cull 1, which 0x10 leaves alone. With "AB" present too, the reference is 0 instead of
// kRef and the cull mode is that of "AB". Matching is case sensitive, so "ab at" gets the plain
// states.
TEST(MeshMaterial, StatesBuiltFromExportNamesAndFlags) {
    constexpr std::int32_t kRef = 0x3F3F3F3F;
    struct Row {
        const char* name;
        int flags;
        States states;
    } rows[] = {
        {"Plain", 0, {0, 0, 5, 0, 6, 5, 1, 1, 2}},       {"Plain", 4, {0, 0, 5, 0, 6, 5, 1, 0, 2}},
        {"Plain", 8, {0, 0, 5, 0, 6, 5, 0, 1, 2}},       {"Plain", 0x10, {0, 0, 5, 0, 6, 5, 1, 1, 3}},
        {"Glass AB", 0, {1, 0, 5, 0, 6, 5, 1, 1, 3}},    {"Glass AB", 4, {1, 0, 5, 0, 6, 5, 1, 0, 3}},
        {"Glass AB", 8, {1, 0, 5, 0, 6, 5, 0, 1, 3}},    {"Glass AB", 0x10, {1, 0, 5, 0, 6, 5, 1, 1, 2}},
        {"Leaf AT", 0, {0, 1, 5, kRef, 6, 5, 1, 1, 1}},  {"Leaf AT", 4, {0, 1, 5, kRef, 6, 5, 1, 0, 1}},
        {"Leaf AT", 8, {0, 1, 5, kRef, 6, 5, 0, 1, 1}},  {"Leaf AT", 0x10, {0, 1, 5, kRef, 6, 5, 1, 1, 1}},
        {"Fence AB AT", 0, {1, 1, 5, 0, 6, 5, 1, 1, 3}}, {"Fence AB AT", 4, {1, 1, 5, 0, 6, 5, 1, 0, 3}},
        {"Fence AB AT", 8, {1, 1, 5, 0, 6, 5, 0, 1, 3}}, {"Fence AB AT", 0x1C, {1, 1, 5, 0, 6, 5, 0, 0, 2}},
        {"WATER", 0, {0, 1, 5, kRef, 6, 5, 1, 1, 1}},  // a plain substring test, as the content expects
        {"ab at", 0, {0, 0, 5, 0, 6, 5, 1, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " flags " + std::to_string(row.flags));
        AseMaterial export_;
        AseCopyName(export_.m_szName, kAseNameSize, row.name);
        AseCopyName(export_.m_szBitmap, kAseNameSize, "Tex\\Leaf.TGA");
        // The count and the array are set separately and must agree, since the array doesn't carry
        // its own length.
        export_.m_nSubCount = 1;
        export_.m_pSubs = std::make_unique<AseMaterial[]>(1);
        AseCopyName(export_.m_pSubs[0].m_szName, kAseNameSize, row.name);  // no bitmap
        CMeshMaterial material;
        EXPECT_EQ(material.FromAse(&export_, 3, row.flags), 0);
        EXPECT_EQ(StatesOf(material), row.states);
        EXPECT_EQ(material.m_bEnabled, 1);
        EXPECT_STREQ(material.m_szTextureName, "Tex\\Leaf.TGA");  // as written in the export
        ASSERT_EQ(material.m_nSubMaterialCount, 1);
        // The bitmap alone decides whether a material is enabled. The states are still worked out
        // from its name, and the flags given to the parent reach the sub-material too, as the next
        // check shows.
        EXPECT_EQ(material.m_pSubMaterials[0].m_bEnabled, 0);  // without bitmap: applies nothing
        EXPECT_EQ(StatesOf(material.m_pSubMaterials[0]), row.states);
    }
}

// Textures are Texture\<name> files of a throw-away installation, loaded with that folder current.
class MaterialDevice : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        for (const char* szName : {"red.bmp", "green.bmp", "blue.bmp"}) {
            // The first letter of the file name picks the colour, and the four equal values fill a
            // 2 by 2 image. A further file would need its own letter, as anything but 'r' and 'g'
            // turns blue.
            const std::uint32_t dwColor =
                szName[0] == 'r' ? 0xFFFF0000u : (szName[0] == 'g' ? 0xFF00FF00u : 0xFF0000FFu);
            ASSERT_TRUE(
                m_tree.WriteFile(std::string("Texture/") + szName,
                                 kvcontent::WriteBmp24(2, 2, std::vector<std::uint32_t>(4, dwColor))));
        }
        // Read before the directory changes, so that TearDown can put it back. The tests name
        // their textures without a folder and rely on the new directory to find them.
        m_strPrevious = platform::fs::GetThreadDirectory();
        ASSERT_TRUE(SetCurrentDirectoryA((m_tree.WindowsRoot() + "\\Texture").c_str()));
    }
    // The directory is left before the members are destroyed, m_tree with its folder among them.
    // The cache is emptied before the base fixture is torn down because its entries hold textures
    // of that fixture's device.
    void TearDown() override {
        platform::fs::SetThreadDirectory(m_strPrevious);
        m_textures.Clear();
        texture_test::RecordRendererTest::TearDown();
    }
    // The render-state and texture calls since the log was cleared, as (method, a, b).
    std::vector<std::tuple<std::string, DWORD, DWORD>> StateCalls() const {
        // Keeps the log's order, so a comparison also checks the sequence. Calls of other methods
        // are dropped and can't make a test fail here.
        std::vector<std::tuple<std::string, DWORD, DWORD>> out;
        for (const platform::d3d::CCallRecord& call : m_pLog->Calls()) {
            const std::string method = call.szMethod;
            if (method == "SetRenderState" || method == "SetTexture")
                out.emplace_back(method, call.a, call.b);
        }
        return out;
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strPrevious;
    CTextureManager m_textures;
};

CMeshMaterial* Enabled(CMeshMaterial& material, const char* szName, const char* szTexture) {
    material.m_bEnabled = 1;
    Name(material.m_szName, szName);
    Name(material.m_szTextureName, szTexture);
    return &material;
}

TEST_F(MaterialDevice, ApplySetsNineStatesInOrderThenTheTexture) {
    CMeshMaterial material;
    Enabled(material, "Leaf", "green.bmp");
    // The two blend values differ (destination 2, source 3), so swapping them on the way to the
    // device would show up in the expected calls.
    const States states = {1, 1, 7, 0x3F3F3F3F, 2, 3, 0, 0, 1};
    material.m_nAlphaBlendEnable = states[0];
    material.m_nAlphaTestEnable = states[1];
    material.m_nAlphaFunc = states[2];
    material.m_nAlphaRef = states[3];
    material.m_nDestBlend = states[4];
    material.m_nSrcBlend = states[5];
    material.m_nZEnable = states[6];
    material.m_nZWriteEnable = states[7];
    material.m_nCullMode = states[8];
    EXPECT_EQ(material.LoadTextures(&m_renderer, &m_textures), 0);
    ASSERT_NE(material.m_pTexture, nullptr);
    // Loading makes device calls of its own; clearing afterwards leaves only what Apply does.
    m_pLog->Clear();
    EXPECT_EQ(material.Apply(&m_renderer, 2), 0);
    // The texture pointer is cut to a DWORD to match the log's argument type. The GetTexture check
    // below compares the full pointer.
    const std::vector<std::tuple<std::string, DWORD, DWORD>> expected = {
        {"SetRenderState", D3DRS_ALPHABLENDENABLE, 1},
        {"SetRenderState", D3DRS_ALPHATESTENABLE, 1},
        {"SetRenderState", D3DRS_ALPHAFUNC, 7},
        {"SetRenderState", D3DRS_ALPHAREF, 0x3F3F3F3F},  // unchanged; the device compares its low byte
        {"SetRenderState", D3DRS_SRCBLEND, 3},
        {"SetRenderState", D3DRS_DESTBLEND, 2},
        {"SetRenderState", D3DRS_ZENABLE, 0},
        {"SetRenderState", D3DRS_ZWRITEENABLE, 0},
        {"SetRenderState", D3DRS_CULLMODE, 1},
        {"SetTexture", 2, static_cast<DWORD>(reinterpret_cast<uintptr_t>(material.m_pTexture->m_pTexture))},
    };
    EXPECT_EQ(StateCalls(), expected);
    // GetTexture adds a reference, which the Release below gives back. The null test is needed
    // because a failed EXPECT doesn't end the test.
    IDirect3DBaseTexture8* pBound = nullptr;
    ASSERT_EQ(Dev()->GetTexture(2, &pBound), D3D_OK);
    EXPECT_EQ(pBound, material.m_pTexture->m_pTexture);
    if (pBound != nullptr) pBound->Release();

    // Nothing is restored and a sub-material is not touched: a disabled material sets nothing,
    // an enabled one without texture leaves the stage's texture as it was.
    CMeshMaterial disabled;
    Name(disabled.m_szName, "container");
    disabled.m_nSubMaterialCount = 1;
    disabled.m_pSubMaterials = std::make_unique<CMeshMaterial[]>(1);
    Enabled(disabled.m_pSubMaterials[0], "sub", "red.bmp");
    m_pLog->Clear();
    EXPECT_EQ(disabled.Apply(&m_renderer, 2), 0);
    EXPECT_TRUE(StateCalls().empty());
    CMeshMaterial untextured;
    Enabled(untextured, "untextured", "");
    EXPECT_EQ(untextured.Apply(&m_renderer, 2), 0);
    // The log wasn't cleared after the disabled material, which made none of these calls, so all
    // nine belong to this one.
    EXPECT_EQ(StateCalls().size(), 9u);
    EXPECT_EQ(m_pLog->CountCalls("SetTexture"), 0u);
    // The first material turned blending on. Reading 0 shows that the untextured one sent its own
    // default over it instead of skipping the state.
    EXPECT_EQ(DeviceRenderState(D3DRS_ALPHABLENDENABLE), 0u);
}

TEST_F(MaterialDevice, TexturesLoadOnceIncludingUnderDisabledMaterials) {
    CMeshMaterial material;  // a disabled container of two textured sub-materials and a missing one
    Name(material.m_szName, "Multi");
    Name(material.m_szTextureName, "blue.bmp");  // disabled: its own texture is not loaded
    material.m_nSubMaterialCount = 3;
    material.m_pSubMaterials = std::make_unique<CMeshMaterial[]>(3);
    // The file on disk is red.bmp, so this entry also checks that the lookup ignores case.
    Enabled(material.m_pSubMaterials[0], "Red", "RED.BMP");
    Enabled(material.m_pSubMaterials[1], "Green", "green.bmp");
    Enabled(material.m_pSubMaterials[2], "Missing", "missing.bmp");
    // A missing file isn't reported through the result: it is still 0, and only the null texture
    // pointer tells.
    EXPECT_EQ(material.LoadTextures(&m_renderer, &m_textures), 0);
    EXPECT_EQ(material.m_pTexture, nullptr);
    EXPECT_NE(material.m_pSubMaterials[0].m_pTexture, nullptr);
    EXPECT_NE(material.m_pSubMaterials[1].m_pTexture, nullptr);
    EXPECT_EQ(material.m_pSubMaterials[2].m_pTexture, nullptr);
    EXPECT_EQ(material.m_pSubMaterials[2].m_bEnabled, 1);  // still sets its states
    // Red and green only: the disabled container's blue.bmp was never asked for, and the missing
    // file leaves no entry behind.
    EXPECT_EQ(m_textures.GetCount(), 2);
    // Taken after the first load, so an equal count after the second proves that no texture was
    // created again.
    const std::size_t nCreated = Calls("CreateTexture");
    EXPECT_EQ(material.LoadTextures(&m_renderer, &m_textures), 0);
    EXPECT_EQ(Calls("CreateTexture"), nCreated);

    CMeshMaterial copy;
    // Success is 1 here, unlike LoadTextures and Apply, which return 0.
    EXPECT_EQ(copy.CopyFrom(material), 1);
    EXPECT_EQ(copy.m_pSubMaterials[0].m_pTexture, nullptr);  // a copy loads its own
    EXPECT_STREQ(copy.m_pSubMaterials[0].m_szTextureName, "RED.BMP");
    EXPECT_EQ(copy.LoadTextures(&m_renderer, &m_textures), 0);
    EXPECT_EQ(copy.m_pSubMaterials[0].m_pTexture,
              material.m_pSubMaterials[0].m_pTexture);  // the cache's entry
    EXPECT_EQ(m_textures.GetCount(), 2);
}

// A geometry whose groups hold the given material ids (an empty group for a negative count).
struct Grouped {
    CMeshGeometry geometry;
    // Every id gets one face and one group, even -1, so a negative id is tested on a group that
    // does have a face. Five ids make five faces and six groups with the counts 1, 1, 1, 1, 1, 0.
    // Taken in group order, face i is the one face of group i.
    explicit Grouped(const std::vector<int>& ids) {
        geometry.m_nFaceCount = static_cast<std::int32_t>(ids.size());
        geometry.m_pFaces = new MeshFace[ids.size()];
        for (std::size_t i = 0; i < ids.size(); ++i) geometry.m_pFaces[i].materialId = ids[i];
        geometry.m_nGroupCount = static_cast<std::int32_t>(ids.size()) + 1;
        geometry.m_pGroupFaceCounts = new std::int32_t[ids.size() + 1];
        for (std::size_t i = 0; i < ids.size(); ++i) geometry.m_pGroupFaceCounts[i] = 1;
        geometry.m_pGroupFaceCounts[ids.size()] = 0;  // the last group has no faces
    }
};

// Sub-materials are named by their path: under "m" they are "m.0", "m.1", and under "m.0" they are
// "m.0.0", "m.0.1". The parent must have its name before this is called, because the path is built
// from it.
void Subs(CMeshMaterial& material, int nCount) {
    material.m_nSubMaterialCount = nCount;
    material.m_pSubMaterials = std::make_unique<CMeshMaterial[]>(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        material.m_pSubMaterials[i].m_bEnabled = 1;
        Name(material.m_pSubMaterials[i].m_szName,
             (std::string(material.m_szName) + "." + std::to_string(i)).c_str());
    }
}

TEST(MeshMaterial, GroupMaterialChoice) {
    // The expected lists below follow this order, with the group without faces as a sixth entry.
    // Id 5 lies past every sub-material count used here.
    const std::vector<int> ids = {0, 1, 2, 5, -1};
    Grouped grouped(ids);
    // Turns the choice for each group into a name, "-" standing for no material, so that one
    // comparison covers all six groups.
    auto chosen = [&grouped](const CMeshMaterial* pMaterial) {
        std::vector<std::string> names;
        for (int g = 0; g < grouped.geometry.m_nGroupCount; ++g) {
            const CMeshMaterial* pChosen = ChooseGroupMaterial(pMaterial, grouped.geometry, g);
            names.push_back(pChosen == nullptr ? "-" : pChosen->m_szName);
        }
        return names;
    };
    using Names = std::vector<std::string>;
    {  // an enabled node material serves every group, even one without faces
        CMeshMaterial m;
        Enabled(m, "m", "");
        Subs(m, 3);
        EXPECT_EQ(chosen(&m), (Names{"m", "m", "m", "m", "m", "m"}));
    }
    {  // one sub-material with subs of its own: those by id, past them the sub itself
        CMeshMaterial m;
        Name(m.m_szName, "m");
        Subs(m, 1);
        Subs(m.m_pSubMaterials[0], 2);
        // Ids 0 and 1 find the inner subs; 2 and 5 are past their count of two and fall back to
        // "m.0". Neither -1 nor the empty group gets that fallback.
        EXPECT_EQ(chosen(&m), (Names{"m.0.0", "m.0.1", "m.0", "m.0", "-", "-"}));
        // Disabling the single sub-material removes only the fallback. Its own subs are still
        // found by id, since its enabled flag isn't asked for them.
        m.m_pSubMaterials[0].m_bEnabled = 0;
        EXPECT_EQ(chosen(&m), (Names{"m.0.0", "m.0.1", "-", "-", "-", "-"}));
    }
    {  // one plain sub-material serves every id while enabled; -1 picks none
        CMeshMaterial m;
        Name(m.m_szName, "m");
        Subs(m, 1);
        EXPECT_EQ(chosen(&m), (Names{"m.0", "m.0", "m.0", "m.0", "-", "-"}));
    }
    {  // several: by id; past the count, -1 or no faces: none
        CMeshMaterial m;
        Name(m.m_szName, "m");
        Subs(m, 3);
        // Id 5 is past the count of three and finds nothing: with several sub-materials there is
        // no fallback like the one a single sub-material gives.
        EXPECT_EQ(chosen(&m), (Names{"m.0", "m.1", "m.2", "-", "-", "-"}));
    }
    {  // a disabled material without subs, and no material at all
        CMeshMaterial m;
        // Nothing was set on this material, so the case also relies on a new CMeshMaterial being
        // disabled.
        EXPECT_EQ(chosen(&m), (Names{"-", "-", "-", "-", "-", "-"}));
        EXPECT_EQ(chosen(nullptr), (Names{"-", "-", "-", "-", "-", "-"}));
    }
}

TEST(MeshMaterial, GroupMaterialMatchesTheExportsChoice) {
    // One sub-material holding two bitmapped subs and a bitmap of its own.
    AseMaterial export_;
    AseCopyName(export_.m_szName, kAseNameSize, "Multi");
    export_.m_nSubCount = 1;
    export_.m_pSubs = std::make_unique<AseMaterial[]>(1);
    // A reference into the array owned by export_, so it is valid only while that array isn't
    // replaced.
    AseMaterial& only = export_.m_pSubs[0];
    AseCopyName(only.m_szName, kAseNameSize, "Only");
    AseCopyName(only.m_szBitmap, kAseNameSize, "only.dds");
    only.m_nSubCount = 2;
    only.m_pSubs = std::make_unique<AseMaterial[]>(2);
    AseCopyName(only.m_pSubs[0].m_szName, kAseNameSize, "First");
    AseCopyName(only.m_pSubs[0].m_szBitmap, kAseNameSize, "first.dds");
    AseCopyName(only.m_pSubs[1].m_szName, kAseNameSize, "Second");
    AseCopyName(only.m_pSubs[1].m_szBitmap, kAseNameSize, "second.dds");
    CMeshMaterial material;
    // The outer export has no bitmap, which leaves the built material disabled. Otherwise it would
    // serve every group itself and the sub-materials would never be compared.
    EXPECT_EQ(material.FromAse(&export_, 0, 0), 0);
    const std::vector<int> ids = {0, 1, 2, 7, -1};
    Grouped grouped(ids);
    // Runs over the ids rather than the groups, because the extra group without faces has no id to
    // give to the export's choice.
    for (std::size_t g = 0; g < ids.size(); ++g) {
        SCOPED_TRACE(ids[g]);
        const AseMaterial* pExport = AseChooseSubMaterial(&export_, ids[g]);
        const CMeshMaterial* pChosen = ChooseGroupMaterial(&material, grouped.geometry, static_cast<int>(g));
        // Both sides must agree on finding nothing, as they do for -1. Being an ASSERT, it stops
        // before the names are read through a null pointer, so testing pChosen alone is enough
        // below.
        ASSERT_EQ(pChosen == nullptr, pExport == nullptr);
        if (pChosen != nullptr) {
            EXPECT_STREQ(pChosen->m_szName, pExport->m_szName);
        }
    }
}

}  // namespace
