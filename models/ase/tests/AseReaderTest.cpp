// The export reader: the edge cases of the format, the demo exports, line ends, opening paths and
// malformed files that are refused or clipped.
#include <gtest/gtest.h>
#include <kv/testing/MemoryLimit.h>
#include <kv/testing/TempInstallTree.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/file/tests/DataFsTestSupport.h"
#include "models/ase/AseModel.h"
#include "models/ase/AseReader.h"
#include "models/ase/tests/AseTestSupport.h"
#include "models/ase/tests/DemoExports.h"
#include "tools/kvcontent/formats/AseWriter.h"
#include "tools/kvcontent/formats/DemoAirWaterUnits.h"
#include "tools/kvcontent/formats/PartMeshWriter.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

using ase_test::LoadText;
using ase_test::Replace;

namespace {

// Files with animation keys need this block first, since their times come out in seconds: 30
// frames of 160 ticks make 4800 ticks a second, so samples 160 ticks apart are one frame apart.
// Without it a new model refuses the keys, as the malformed-export test checks.
constexpr const char* kScene =
    "*SCENE {\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME 100\n\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME "
    "160\n}\n";

// One triangle object with texture vertices, inside whatever text surrounds it.
std::string Triangle(const std::string& extraMesh = "", const std::string& extraObject = "") {
    // extraMesh lands inside the *MESH block after the texture faces, so it can declare a count
    // again or add normals; extraObject lands after the mesh closes but still inside the object,
    // where a *PHYSIQUE block finds the vertices already read. Other tests replace pieces of this
    // text by exact spelling, tabs and blanks included, so a change of spacing here must be
    // followed in their search strings.
    return std::string(
               "*GEOMOBJECT {\n\t*NODE_NAME \"Tri\"\n\t*MESH {\n\t\t*MESH_NUMVERTEX 3\n\t\t*MESH_NUMFACES "
               "1\n") +
           "\t\t*MESH_VERTEX_LIST {\n\t\t\t*MESH_VERTEX 0\t0 0 0\n\t\t\t*MESH_VERTEX 1\t1 0 "
           "0\n\t\t\t*MESH_VERTEX 2\t0 1 0\n\t\t}\n" +
           "\t\t*MESH_FACE_LIST {\n\t\t\t*MESH_FACE 0:    A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING "
           "1 \t*MESH_MTLID 1\n\t\t}\n" +
           "\t\t*MESH_NUMTVERTEX 3\n\t\t*MESH_TVERTLIST {\n\t\t\t*MESH_TVERT 0\t0 0.25 0\n\t\t\t*MESH_TVERT "
           "1\t1 0 0\n\t\t\t*MESH_TVERT 2\t0 1 0\n\t\t}\n" +
           "\t\t*MESH_NUMTVFACES 1\n\t\t*MESH_TFACELIST {\n\t\t\t*MESH_TFACE 0\t0\t1\t2\n\t\t}\n" +
           extraMesh + "\t}\n" + extraObject + "}\n";
}

// The w of a unit quaternion is the cosine of half the angle: w = 0.70711 gives acos 0.7854,
// doubled 1.5708, which is 90 degrees. A quaternion and its negative are the same rotation, hence
// the absolute value, so results lie between 0 and 180. Rounding can leave w slightly above 1,
// where acos would return NaN; the fmin prevents that.
float Degrees(const RotationKey& key) {
    return 2.0f * std::acos(std::fmin(1.0f, std::fabs(key.w))) * 57.29578f;
}

TEST(AseReader, EdgeCasesOfTheFormat) {
    {  // a quoted name with blanks becomes one word with "_" for each blank; texture v is flipped
        CAseModel model;
        ASSERT_EQ(LoadText(Replace(Triangle(), "\"Tri\"", "\"Left  hand\tgun\""), model), 1);
        ASSERT_EQ(model.m_Objects.size(), 1u);
        // Two blanks and a tab are each replaced singly, so the run is not collapsed: two blanks
        // leave two underscores. The node and the object must end with the same spelling.
        EXPECT_STREQ(model.m_Objects[0]->m_szName, "Left__hand_gun");
        EXPECT_STREQ(model.m_Nodes[0]->m_szName, "Left__hand_gun");
        // Texture vertex 0 has v = 0.25 in the file and is stored as 1 - 0.25 = 0.75.
        EXPECT_FLOAT_EQ(model.m_Objects[0]->m_Channels[0].m_pCoordinates[0][1], 0.75f);
        EXPECT_EQ(model.m_Objects[0]->m_bChannelPresent[0], 1);
        EXPECT_EQ(model.m_Objects[0]->m_bChannelPresent[1], 0);
        EXPECT_EQ(model.m_Objects[0]->m_pFaces[0].materialId, 1);
    }
    {  // *MESH_NUMTVERTEX 0 leaves channel 0 absent; a mapping channel block makes channel 1 present
        CAseModel model;
        const std::string text =
            "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 0\n*MESH_NUMFACES 0\n*MESH_NUMTVERTEX "
            "0\n*MESH_MAPPINGCHANNEL 2 {\n"
            "*MESH_NUMTVERTEX 0\n}\n}\n}\n";
        ASSERT_EQ(LoadText(text, model), 1);
        EXPECT_EQ(model.m_Objects[0]->m_bChannelPresent[0], 0);
        // Both texture vertex counts are 0 here, so the channel 1 flag comes from the mapping
        // channel block itself and not from its count. Channel number 2 in the file is index 1 in
        // the model.
        EXPECT_EQ(model.m_Objects[0]->m_bChannelPresent[1], 1);
    }
    {  // the reflection bitmap after the diffuse one wins; an opacity bitmap is ignored
        formats::AseSceneDesc scene;
        // The strings are the name, then the diffuse, reflection and opacity bitmaps, so three
        // candidates compete for the single bitmap the material keeps.
        scene.materials = {{"Metal AT", "diffuse.tga", "reflect.tga", "opacity.tga", {}}};
        CAseModel model;
        ASSERT_EQ(LoadText(formats::WriteAse(scene), model), 1);
        ASSERT_EQ(model.m_Materials.size(), 1u);
        EXPECT_STREQ(model.m_Materials[0]->m_szBitmap, "reflect.tga");
        EXPECT_EQ(model.m_Materials[0]->m_bAlphaTestName, 1);
        EXPECT_EQ(model.m_Materials[0]->m_bAlphaBlendName, 0);
    }
    {  // an angle of 4.0 wraps to about -2.2832; a zero axis becomes x
        CAseModel model;
        ASSERT_EQ(
            LoadText(
                "*GEOMOBJECT {\n*NODE_TM {\n*TM_ROTAXIS 0 0 0\n*TM_ROTANGLE 4.0\n*TM_SCALE 1 1 1\n}\n}\n",
                model),
            1);
        // 4.0 is above pi, so one turn comes off: 4.0 - 6.28319 = -2.28319.
        EXPECT_NEAR(model.m_Nodes[0]->m_fRotationAngle, -2.2832f, 1e-4f);
        EXPECT_EQ(model.m_Nodes[0]->m_vRotationAxis.x, 1.0f);
        // For a turn about x with unit scale the y diagonal element is the plain cosine of the
        // angle, about -0.6536, whichever way the matrix is laid out. This ties the wrapped angle
        // and the replaced axis to the matrix built from them.
        EXPECT_NEAR(model.m_Nodes[0]->m_LocalMatrix.m[1][1], std::cos(-2.2831853f), 1e-5f);
    }
    {  // tick 4800 at 30 frames a second and 160 ticks a frame is 1 s; the length is 3.333 s
        CAseModel model;
        const std::string text =
            std::string(kScene) +
            "*GEOMOBJECT {\n*TM_ANIMATION {\n*CONTROL_POS_TRACK {\n*CONTROL_POS_SAMPLE 4800 1 2 3\n}\n}\n}\n";
        ASSERT_EQ(LoadText(text, model), 1);
        ASSERT_EQ(model.m_Nodes[0]->m_PositionKeys.size(), 1u);
        // 4800 ticks / 160 ticks a frame = frame 30, and 30 / 30 frames a second = 1 second.
        EXPECT_FLOAT_EQ(model.m_Nodes[0]->m_PositionKeys[0].time, 1.0f);
        EXPECT_FLOAT_EQ(model.m_Nodes[0]->m_PositionKeys[0].y, 2.0f);
        EXPECT_NEAR(model.m_fLastFrame, 3.3333f, 1e-4f);
        EXPECT_EQ(model.m_fFirstFrame, 0.0f);
        // Key times and length are already in seconds after a load, so speed and ticks read 1 and
        // no longer the file's 30 and 160. Code that scales by them again leaves the times
        // unchanged.
        EXPECT_EQ(model.m_fFrameSpeed, 1.0f);
        EXPECT_EQ(model.m_fTicksPerFrame, 1.0f);
    }
    {  // samples accumulate (90 then 180 degrees), plain rotation keys do not; angles wrap
        // Both blocks turn by 90 degrees about z at ticks 0 and 160. In the sample block the
        // second entry is a further turn on top of the first, 90 + 90 = 180; in the linear block
        // each entry is the whole rotation at its time, so both stay at 90.
        CAseModel model;
        const std::string text =
            std::string(kScene) +
            "*GEOMOBJECT {\n*TM_ANIMATION {\n*CONTROL_ROT_TRACK {\n"
            "*CONTROL_ROT_SAMPLE 0 0 0 1 1.5707964\n*CONTROL_ROT_SAMPLE 160 0 0 1 1.5707964\n}\n"
            "*CONTROL_ROT_LINEAR {\n*CONTROL_ROT_KEY 0 0 0 1 1.5707964\n*CONTROL_ROT_KEY 160 0 0 1 "
            "1.5707964\n}\n}\n}\n";
        ASSERT_EQ(LoadText(text, model), 1);
        const auto& keys = model.m_Nodes[0]->m_RotationKeys;
        // The two blocks append to one list of the node, so keys 0 and 1 are the samples and keys
        // 2 and 3 the linear keys, in file order.
        ASSERT_EQ(keys.size(), 4u);
        EXPECT_NEAR(Degrees(keys[0]), 90.0f, 1e-3f);
        EXPECT_NEAR(Degrees(keys[1]), 180.0f, 1e-3f);
        EXPECT_NEAR(Degrees(keys[2]), 90.0f, 1e-3f);
        EXPECT_NEAR(Degrees(keys[3]), 90.0f, 1e-3f);
    }
}

TEST(AseReader, OnlyDiffuseReflectAndLightMapBlocksGiveTheBitmap) {
    // Map blocks other than the three listed ones are skipped whole, wherever they stand.
    for (const char* szKeyword :
         {"*MAP_BUMP", "*MAP_SPECULAR", "*MAP_SELFILLUM", "*MAP_SHINE", "*MAP_SHINESTRENGTH", "*MAP_REFRACT",
          "*MAP_AMBIENT", "*MAP_FILTERCOLOR", "*MAP_GENERIC", "*MAP_OPACITY"}) {
        SCOPED_TRACE(szKeyword);
        // The last member lists extra map blocks as keyword and bitmap pairs. The four materials
        // put the skipped block after a diffuse map, after a reflection map, alone, and in a
        // parent with sub-materials, so a bitmap wrongly taken from it shows either as a replaced
        // name or as a name where none belongs.
        formats::AseMaterialDesc afterDiffuse{"Plain", "diffuse.tga", "", "", {}, {{szKeyword, "other.tga"}}};
        formats::AseMaterialDesc afterReflect{"Shiny", "", "reflect.tga", "", {}, {{szKeyword, "other.tga"}}};
        formats::AseMaterialDesc alone{"Bare", "", "", "", {}, {{szKeyword, "other.tga"}}};
        formats::AseMaterialDesc parent{
            "Multi", "", "", "", {afterDiffuse, alone}, {{szKeyword, "other.tga"}}};
        formats::AseSceneDesc scene;
        scene.materials = {afterDiffuse, afterReflect, parent};
        CAseModel model;
        ASSERT_EQ(LoadText(formats::WriteAse(scene), model), 1);
        ASSERT_EQ(model.m_Materials.size(), 3u);
        EXPECT_STREQ(model.m_Materials[0]->m_szBitmap, "diffuse.tga");
        EXPECT_STREQ(model.m_Materials[1]->m_szBitmap, "reflect.tga");
        // The parent must stay empty on two grounds: its own block is one of the skipped ones, and
        // the bitmaps of its sub-materials must not reach it.
        EXPECT_STREQ(model.m_Materials[2]->m_szBitmap, "");
        ASSERT_EQ(model.m_Materials[2]->m_nSubCount, 2);
        EXPECT_STREQ(model.m_Materials[2]->m_pSubs[0].m_szBitmap, "diffuse.tga");
        EXPECT_STREQ(model.m_Materials[2]->m_pSubs[1].m_szBitmap, "");
    }
    {  // a light-map block after a skipped one still gives its bitmap
        // The bump block must be left exactly at its closing brace: if skipping ran on, light.tga
        // would be lost and diffuse.tga would remain.
        formats::AseSceneDesc scene;
        scene.materials = {
            {"Lit", "diffuse.tga", "", "", {}, {{"*MAP_BUMP", "bump.tga"}, {"*MAP_LIGHTMAP", "light.tga"}}}};
        CAseModel model;
        ASSERT_EQ(LoadText(formats::WriteAse(scene), model), 1);
        EXPECT_STREQ(model.m_Materials[0]->m_szBitmap, "light.tga");
    }
    {  // a bitmap in a map nested inside the diffuse block belongs to the diffuse block
        // *MAP_GENERIC directly in a material gives no bitmap, as the loop above checks, yet
        // within the diffuse block its bitmap counts. The bump block that follows must not replace
        // it.
        CAseModel model;
        ASSERT_EQ(LoadText("*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*MAP_DIFFUSE {\n"
                           "*MAP_CLASS \"Mix\"\n*MAP_GENERIC {\n*BITMAP \"inner.tga\"\n}\n}\n"
                           "*MAP_BUMP {\n*BITMAP \"bump.tga\"\n}\n}\n}\n",
                           model),
                  1);
        EXPECT_STREQ(model.m_Materials[0]->m_szBitmap, "inner.tga");
    }
}

// The two extra braces take the depth below zero. AseReadLine answers that with kAseBelowZero and
// drops the line, so the load neither fails nor starts another object.
TEST(AseReader, StrayBraceAfterAnObjectLeavesOneObject) {
    CAseModel model;
    ASSERT_EQ(LoadText(Triangle() + "}\n}\n", model), 1);
    EXPECT_EQ(model.m_Objects.size(), 1u);
    EXPECT_EQ(model.m_Nodes.size(), 1u);
}

// An empty file is a successful load, result 1, unlike a file that cannot be opened, which gives
// -1.
TEST(AseReader, EmptyFileGivesAnEmptyModel) {
    CAseModel model;
    EXPECT_EQ(LoadText("", model), 1);
    EXPECT_TRUE(model.m_Objects.empty());
    EXPECT_TRUE(model.m_Materials.empty());
    EXPECT_EQ(model.m_fLastFrame, 0.0f);  // no scene: length 0, never NaN
}

TEST(AseReader, DemoBoxSortsFacesAndPutsTheBlendedQuadLast) {
    CAseModel model;
    ASSERT_EQ(LoadText(formats::WriteAse(formats::MakeDemoBoxAse()), model), 1);
    ASSERT_EQ(model.m_Objects.size(), 2u);
    const AseGeomObject& box = *model.m_Objects[0];
    const AseGeomObject& quad = *model.m_Objects[1];
    EXPECT_STREQ(box.m_szName, "Crate_box");
    EXPECT_STREQ(model.m_Nodes[0]->m_szName, "Crate_box");
    EXPECT_STREQ(quad.m_szName, "Glow_quad");
    EXPECT_EQ(quad.m_bAlphaBlended, 1);
    EXPECT_EQ(box.m_bAlphaBlended, 0);
    // The 12 faces split into two material runs, 8 with id 0 and 4 with id 1. The loops below
    // check the order, and the group counts give the length of each run, so their sum must stay
    // equal to the face count.
    ASSERT_EQ(box.m_nFaceCount, 12);
    // The glass faces (id 1, "AB") were first in the file; the side faces (id 0) now lead.
    for (int f = 0; f < 8; ++f) EXPECT_EQ(box.m_pFaces[f].materialId, 0) << f;
    for (int f = 8; f < 12; ++f) EXPECT_EQ(box.m_pFaces[f].materialId, 1) << f;
    // Groups hold no start index in these checks: the second group starts where the first ends, at
    // face 8. That only works while faces are sorted by material before they are counted.
    ASSERT_EQ(box.m_nGroupCount, 2);
    EXPECT_EQ(box.m_pGroupFaceCounts[0], 8);
    EXPECT_EQ(box.m_pGroupFaceCounts[1], 4);
    EXPECT_EQ(quad.m_nGroupCount, 1);
    EXPECT_EQ(quad.m_pGroupFaceCounts[0], 2);
    // Normals are recomputed: every box vertex normal is a unit vector pointing outwards.
    for (int v = 0; v < box.m_nVertexCount; ++v) {
        // A squared length near 1 shows a unit normal. The positive dot product with the position
        // shows the outward side, which holds for a box around the origin because each corner then
        // points away from its centre.
        const float* n = box.m_pVertices[v].normal;
        const float* p = box.m_pVertices[v].position;
        EXPECT_NEAR(n[0] * n[0] + n[1] * n[1] + n[2] * n[2], 1.0f, 1e-4f);
        EXPECT_GT(n[0] * p[0] + n[1] * p[1] + n[2] * p[2], 0.0f);
    }
    EXPECT_STREQ(model.m_Materials[1]->m_pSubs[1].m_szBitmap, "dxt5.dds");
}

// Follows one material through the choice in AseChooseSubMaterial, changing its subs and its
// bitmap between calls, so the order of the steps matters: each expectation rests on the state
// left by the lines before it.
TEST(AseReader, OneEntrySubMaterialListIsLookedThrough) {
    AseMaterial outer;
    // The count and the array are separate members and must be set together; the count is what
    // says how many entries may be picked.
    outer.m_nSubCount = 1;
    outer.m_pSubs.reset(new AseMaterial[1]);
    AseMaterial& only = outer.m_pSubs[0];
    AseCopyName(only.m_szBitmap, kAseNameSize, "only.tga");
    EXPECT_EQ(AseChooseSubMaterial(&outer, 3), &only);  // no own subs: the entry itself
    only.m_nSubCount = 2;
    only.m_pSubs.reset(new AseMaterial[2]);
    // Once the single entry has two subs of its own, the id picks among those: id 1 is below 2 and
    // gives the second.
    EXPECT_EQ(AseChooseSubMaterial(&outer, 1), &only.m_pSubs[1]);
    // Id 2 is past the last of the two subs, so the choice falls back to the entry itself, which
    // is usable because it still has a bitmap.
    EXPECT_EQ(AseChooseSubMaterial(&outer, 2), &only);
    only.m_szBitmap[0] = '\0';
    // With its bitmap emptied the entry is no longer a usable fallback, so callers must be ready
    // for null, both for an id past the end and for a negative one.
    EXPECT_EQ(AseChooseSubMaterial(&outer, 2), nullptr);
    EXPECT_EQ(AseChooseSubMaterial(&outer, -1), nullptr);
}

TEST(AseReader, DemoBoneChainAppliesTheSkinRules) {
    CAseModel model;
    ASSERT_EQ(LoadText(formats::WriteAse(formats::MakeDemoBoneChainAse()), model), 1);
    ASSERT_EQ(model.m_Objects.size(), 4u);
    // The three bones come first and carry no faces; the skin is the last of the four objects.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.m_Objects[static_cast<std::size_t>(i)]->m_nFaceCount, 0);
    EXPECT_STREQ(model.m_Nodes[1]->m_szName, "Bone_Upper_Arm");
    // Bones are matched by name, so the parent name needs the same blank-to-underscore change as
    // the node name it refers to.
    EXPECT_STREQ(model.m_Nodes[2]->m_szParentName, "Bone_Upper_Arm");
    const AseGeomObject& skin = *model.m_Objects[3];
    ASSERT_NE(skin.m_pSkin, nullptr);
    // The skin has one entry for each mesh vertex, under the same index.
    ASSERT_EQ(skin.m_nSkinCount, skin.m_nVertexCount);
    // A vertex of kind 0 still names its bone through influence 0, as a blended vertex of kind 1
    // does.
    EXPECT_EQ(skin.m_pSkin[0].m_nKind, 0);
    EXPECT_STREQ(skin.m_pSkin[0].m_pInfluences[0].m_szBoneName, "Bone_Root");
    // Listed twice: one influence with the summed weight, the count one less.
    const SkinVertex& twice = skin.m_pSkin[1];
    EXPECT_EQ(twice.m_nKind, 1);
    ASSERT_EQ(twice.m_nInfluenceCount, 2);
    EXPECT_STREQ(twice.m_pInfluences[0].m_szBoneName, "Bone_Root");
    EXPECT_FLOAT_EQ(twice.m_pInfluences[0].m_fWeight, 0.5f);
    EXPECT_STREQ(twice.m_pInfluences[1].m_szBoneName, "Bone_Upper_Arm");
    // A weight of 0.0005 is dropped.
    ASSERT_EQ(skin.m_pSkin[2].m_nInfluenceCount, 1);
    EXPECT_STREQ(skin.m_pSkin[2].m_pInfluences[0].m_szBoneName, "Bone_Fore_Arm");
    // A skin entry carries a position of its own next to its influences.
    EXPECT_EQ(skin.m_pSkin[2].position[2], 20.0f);
}

// Each scene is written once and loaded with both line ends, and the two models are compared as
// wholes. AseNextWord keeps a CR as part of a word, so the carriage return has to go before the
// line is split.
TEST(AseReader, CrLfExportsReadAsLfExports) {
    const std::vector<formats::AseSceneDesc> scenes = {
        formats::MakeDemoBoxAse(), formats::MakeDemoBoneChainAse(), formats::MakeDemoAnimNodeAse()};
    for (const auto& scene : scenes) {
        const std::string text = formats::WriteAse(scene);
        CAseModel lf, crlf;
        ASSERT_EQ(LoadText(text, lf), 1);
        ASSERT_EQ(LoadText(ase_test::ToCrLf(text), crlf), 1);
        ase_test::ExpectSameModel(lf, crlf);
    }
    // An unquoted bone name ending a line would otherwise carry the CR and match no bone.
    CAseModel model;
    // A quoted name ends at its closing quote, so only an unquoted last word can show a leftover
    // CR. The assignment count is 3 because it must equal the triangle's vertex count, although
    // only vertex 0 is assigned.
    ASSERT_EQ(
        LoadText(ase_test::ToCrLf(Triangle("",
                                           "*PHYSIQUE {\n*PHYSIQUE_NUMVERTEXASSIGNMENT 3\n"
                                           "*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 0 Bip01\n}\n")),
                 model),
        1);
    EXPECT_STREQ(model.m_Objects[0]->m_pSkin[0].m_pInfluences[0].m_szBoneName, "Bip01");
}

class AsePackedExport : public datafs_test::InstallFixture {};

// The reader takes its text from an open data file or from a C stream. Both copies hold the same
// bytes, so a difference between the models could only come from the way the file was opened.
TEST_F(AsePackedExport, PackedAndLooseCopiesGiveTheSameModel) {
    const std::string text = formats::WriteAse(formats::MakeDemoBoxAse());
    WritePack("StaticMesh/effect.fpk", {{"Effect\\kv_box.ase", text}});
    ASSERT_TRUE(m_tree.WriteFile("Loose/kv_box.ase", text));
    Install();
    SetCurrentDataFolder(6);
    CAseModel packed;
    ASSERT_EQ(packed.Load("Effect\\kv_box.ase"), 1);
    EXPECT_FALSE(datafs_test::ExistsByName("Effect\\kv_box.ase"));  // no extracted copy stays
    CAseModel loose;
    ASSERT_EQ(loose.Load(Win("Loose\\kv_box.ase").c_str()), 1);
    ase_test::ExpectSameModel(packed, loose);
}

// A failed open returns -1 before anything in the model is replaced, so the triangle loaded first
// is still there. A null path gives the same result.
TEST(AseReader, MissingFileLeavesTheModelAsItWas) {
    CAseModel model;
    ASSERT_EQ(LoadText(Triangle(), model), 1);
    EXPECT_EQ(model.Load("Z:\\no\\such\\folder\\missing.ase"), -1);
    EXPECT_EQ(model.m_Objects.size(), 1u);
    EXPECT_EQ(model.Load(nullptr), -1);
}

// One malformed export: szWhat goes into the failure message to name the case, and text is the
// entire file to load.
struct RefusedCase {
    const char* szWhat;
    std::string text;
};

// Each level is the only sub-material of the one above, so the blocks nest instead of standing
// side by side. The material list and the material add two more: Deep(297) has 299 blocks open at
// its innermost point, which is kAseMaxBlocks.
std::string Deep(int nLevels) {
    std::string text = "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n";
    for (int i = 0; i < nLevels; ++i) text += "*NUMSUBMTLS 1\n*SUBMATERIAL 0 {\n";
    for (int i = 0; i < nLevels; ++i) text += "}\n";
    return text + "}\n}\n";
}

// Gives every face a material id of its own, so nIds faces form nIds groups. All faces share the
// same three vertices, which keeps the vertex count at 3 however many groups are asked for.
std::string ManyGroups(int nIds) {
    std::string faces;
    for (int i = 0; i < nIds; ++i)
        faces += "*MESH_FACE " + std::to_string(i) +
                 ": A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID " + std::to_string(i) +
                 "\n";
    return "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*NUMSUBMTLS 2\n}\n}\n*GEOMOBJECT {\n*MESH {\n"
           "*MESH_NUMVERTEX 3\n*MESH_NUMFACES " +
           std::to_string(nIds) + "\n*MESH_FACE_LIST {\n" + faces + "}\n}\n*MATERIAL_REF 0\n}\n";
}

// nCount defaults to 3 to agree with the triangle's vertices; a different number is itself a
// refused case. The list goes into the assignment list block, after the mesh has closed.
std::string Skin(const std::string& list, int nCount = 3) {
    return Triangle("", "*PHYSIQUE {\n*PHYSIQUE_NUMVERTEXASSIGNMENT " + std::to_string(nCount) +
                            "\n*PHYSIQUE_VERTEXASSIGNMENT_LIST {\n" + list + "}\n}\n");
}

// Comment lines that make a file about nBytes larger without adding records.
std::string Padding(std::size_t nBytes) {
    // A line is 112 bytes, 100 of them the filler, which fits the 256-byte line buffer, so each is
    // read in one piece. Whole lines are added until nBytes is reached, so the result may be up to
    // 111 bytes longer: Padding(65536) gives 586 lines, 65,632 bytes.
    const std::string line = "*COMMENT \"" + std::string(100, 'p') + "\"\n";
    std::string text;
    while (text.size() < nBytes) text += line;
    return text;
}

// nObjects objects that each declare nFaces faces (every count alone within the file's size).
std::string HugeFaceCounts(int nObjects, int nFaces) {
    // The padding makes the file at least nFaces bytes long, so no single count exceeds the file's
    // size and only the sum over the objects can use up the budget. With 3000 objects of 200,000
    // faces that is 600 million faces against about 398,000 bytes of file, a budget near 25
    // million bytes.
    std::string text = Padding(static_cast<std::size_t>(nFaces));
    for (int i = 0; i < nObjects; ++i)
        text += "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX 3\n*MESH_NUMFACES " + std::to_string(nFaces) +
                "\n}\n}\n";
    return text;
}

// With 40,000 entries and 64 KiB of padding the budget is about 4.2 million bytes, or 105 for each
// entry, less than the 128 a bitmap name of 127 characters and its NUL need. With 8192 entries it
// is about 513 each, so a sub-material record that grew past that would make the loading case
// below fail.
std::string SubMaterials(int nCount, std::size_t nPadding) {
    return Padding(nPadding) + "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*NUMSUBMTLS " +
           std::to_string(nCount) + "\n}\n}\n";
}

// nVertices blended vertices that each announce nInfluences influences.
std::string HugeInfluenceCounts(int nVertices, int nInfluences) {
    // The vertices list no influences, only the announced number, so it is the count that must be
    // charged to the budget. 200 vertices of 60,000 influences ask for 12 million records, while a
    // file of roughly 80,000 bytes allows about 5 million bytes.
    std::string list;
    for (int v = 0; v < nVertices; ++v)
        list += "*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE " + std::to_string(v) +
                " {\n*PHYSIQUE_VERTEXASSIGNMENT_NUMNODE " + std::to_string(nInfluences) + "\n}\n";
    return Padding(static_cast<std::size_t>(nInfluences)) + "*GEOMOBJECT {\n*MESH {\n*MESH_NUMVERTEX " +
           std::to_string(nVertices) + "\n}\n*PHYSIQUE {\n*PHYSIQUE_NUMVERTEXASSIGNMENT " +
           std::to_string(nVertices) + "\n*PHYSIQUE_VERTEXASSIGNMENT_LIST {\n" + list + "}\n}\n}\n";
}

// A refused load must have no effect. Each case starts from a model that already holds the
// triangle, so partly read data that reached the model would show as a changed count or length.
TEST(AseReader, MalformedExportsAreRefusedAndLeaveTheModelUnchanged) {
    const std::string tri = Triangle();
    // A material with one sub-material, well formed as it stands; the cases below change one count
    // or one index in it.
    const std::string mat =
        "*MATERIAL_LIST {\n*MATERIAL_COUNT 1\n*MATERIAL 0 {\n*NUMSUBMTLS 1\n*SUBMATERIAL 0 {\n}\n}\n}\n";
    // Most rows change one spot of a well-formed text. An index equal to its count is the first
    // invalid one, hence vertex 3 of 3 and face 1 of 1. 70000 is above kAseMaxVertices. The
    // shrinking row declares 1 texture vertex after a face has used numbers 0 to 2, so corners
    // must hold against the final count, not just when they are read. The skin row announces one
    // influence and lists two.
    const std::vector<RefusedCase> cases = {
        {"70000 vertices", Replace(tri, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 70000")},
        {"2147483647 vertices", Replace(tri, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 2147483647")},
        {"-1 vertices", Replace(tri, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX -1")},
        {"-1 faces", Replace(tri, "*MESH_NUMFACES 1", "*MESH_NUMFACES -1")},
        {"70000 texture vertices", Replace(tri, "*MESH_NUMTVERTEX 3", "*MESH_NUMTVERTEX 70000")},
        {"vertex index", Replace(tri, "*MESH_VERTEX 2\t", "*MESH_VERTEX 3\t")},
        {"face index", Replace(tri, "*MESH_FACE 0:", "*MESH_FACE 1:")},
        {"face corner", Replace(tri, "A: 0 B", "A: 3 B")},
        {"negative corner", Replace(tri, "A: 0 B", "A: -1 B")},
        {"face normal", Triangle("*MESH_NORMALS {\n*MESH_FACENORMAL 1 0 0 1\n}\n")},
        {"vertex normal", Triangle("*MESH_NORMALS {\n*MESH_VERTEXNORMAL 3 0 0 1\n}\n")},
        {"texture vertex", Replace(tri, "*MESH_TVERT 2\t", "*MESH_TVERT 3\t")},
        {"texture face corner", Replace(tri, "*MESH_TFACE 0\t0\t1\t2", "*MESH_TFACE 0\t0\t1\t3")},
        {"texture face index", Replace(tri, "*MESH_TFACE 0\t", "*MESH_TFACE 1\t")},
        {"texture-face count", Replace(tri, "*MESH_NUMTVFACES 1", "*MESH_NUMTVFACES 2")},
        {"texture vertices shrunk after use", Triangle("*MESH_NUMTVERTEX 1\n")},
        {"vertex before its array", "*GEOMOBJECT {\n*MESH {\n*MESH_VERTEX 0 1 2 3\n}\n}\n"},
        {"material index", Replace(mat, "*MATERIAL 0 {", "*MATERIAL 1 {")},
        {"material count -1", Replace(mat, "*MATERIAL_COUNT 1", "*MATERIAL_COUNT -1")},
        {"sub-material index", Replace(mat, "*SUBMATERIAL 0 {", "*SUBMATERIAL 1 {")},
        {"physique count", Skin("", 2)},
        {"physique vertex", Skin("*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE 3 \"Bone\"\n")},
        {"influence beyond the announced",
         Skin("*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE 0 {\n*PHYSIQUE_VERTEXASSIGNMENT_NUMNODE 1\n"
              "*PHYSIQUE_VERTEXASSIGNMENT_NODELIST {\n*PHYSIQUE_VERTEXASSIGNMENT_NODE 0 0.5 \"A\"\n"
              "*PHYSIQUE_VERTEXASSIGNMENT_NODE 1 0.5 \"B\"\n}\n}\n")},
        {"influence count -1",
         Skin(
             "*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE 0 {\n*PHYSIQUE_VERTEXASSIGNMENT_NUMNODE -1\n}\n")},
        {"301 nested blocks", Deep(301)},
        {"101 material groups", ManyGroups(101)},
        // Counts that each fit the file but together would take gigabytes.
        {"thousands of objects with huge face counts", HugeFaceCounts(3000, 200000)},
        {"sub-material count beyond the budget", SubMaterials(40000, 64 * 1024)},
        {"influence counts beyond the budget", HugeInfluenceCounts(200, 60000)},
        {"texture vertices of many objects beyond the budget",
         Padding(70000) +
             [] {
                 // 65536 is exactly kAseMaxVertices and below the 70,000 bytes of padding, so each
                 // object passes alone. Together the 400 objects ask for 26 million texture
                 // vertices from a budget of under 6 million bytes.
                 std::string objects;
                 for (int i = 0; i < 400; ++i)
                     objects += "*GEOMOBJECT {\n*MESH {\n*MESH_NUMTVERTEX 65536\n}\n}\n";
                 return objects;
             }()},
    };
    for (const RefusedCase& c : cases) {
        CAseModel model;
        // A fresh model for each case, loaded with a good file first, so one case cannot hide the
        // effect of another.
        ASSERT_EQ(LoadText(Triangle(), model), 1);
        const float fLength = model.m_fLastFrame;
        EXPECT_EQ(LoadText(c.text, model), -1) << c.szWhat;
        EXPECT_EQ(model.m_Objects.size(), 1u) << c.szWhat;
        EXPECT_EQ(model.m_Nodes.size(), 1u) << c.szWhat;
        EXPECT_TRUE(model.m_Materials.empty()) << c.szWhat;
        EXPECT_EQ(model.m_fLastFrame, fLength) << c.szWhat;
        EXPECT_EQ(model.m_Objects[0]->m_nFaceCount, 1) << c.szWhat;
    }
    {  // keys in a file without a scene block, read into a new model (a loaded one has frame speed 1)
        CAseModel model;
        // A key's tick becomes seconds through the scene's ticks per frame and frame speed. With
        // no scene block a new model has no rates to convert with, so the file is refused instead
        // of storing a meaningless time.
        EXPECT_EQ(LoadText("*GEOMOBJECT {\n*TM_ANIMATION {\n*CONTROL_POS_TRACK {\n*CONTROL_POS_SAMPLE 0 1 2 "
                           "3\n}\n}\n}\n",
                           model),
                  -1);
        EXPECT_TRUE(model.m_Objects.empty());
    }
    // The limits themselves load.
    CAseModel model;
    EXPECT_EQ(LoadText(Deep(297), model), 1);
    // 100 is kAseMaxGroups itself; one more id is the refused case above.
    EXPECT_EQ(LoadText(ManyGroups(100), model), 1);
    // 65536 is allowed as a vertex limit, but the triangle's text is far shorter than that many
    // bytes, so the check against the file's size refuses it first.
    EXPECT_EQ(LoadText(Replace(tri, "*MESH_NUMVERTEX 3", "*MESH_NUMVERTEX 65536"), model),
              -1);  // beyond the file size
    // Counts inside the budget load: a sub-material per eight bytes of file, and two objects that
    // each declare as many faces as the file has bytes.
    EXPECT_EQ(LoadText(SubMaterials(8 * 1024, 64 * 1024), model), 1);
    // 120,000 faces share a budget of about 3.85 million bytes, which leaves some 32 bytes for
    // everything allocated per face. Larger face records would make this load fail.
    EXPECT_EQ(LoadText(HugeFaceCounts(2, 60000), model), 1);
}

TEST(AseReaderDeathTest, RunningOutOfMemoryRefusesTheFile) {
    if (!platform::testing::CanLimitAddressSpace()) GTEST_SKIP() << "no address-space cap in this build";
    // Two objects of a million faces each: inside the budget of a two-megabyte file, but more than
    // the child process is allowed to take.
    platform::testing::TempInstallTree tree;
    // A file of about two million bytes has a budget near 128 million, room for 64 bytes for each
    // of the two million faces. The budget therefore lets the counts through and the allocation
    // itself has to fail.
    ASSERT_TRUE(tree.WriteFile("StaticMesh/big.ase", HugeFaceCounts(2, 1000000) + Padding(1000000)));
    const std::string path = tree.WindowsRoot() + "\\StaticMesh\\big.ase";
    // In this style the child process starts the test program again and runs this test up to the
    // statement below, so the address-space cap holds in the child alone and the other tests keep
    // their memory.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the outcomes apart: 3 when the cap could not be set, 1 when the load
    // gave another result or left objects behind, 0 when it was refused cleanly. The child's
    // stderr must also contain the given reason, so a refusal on other grounds does not pass.
    EXPECT_EXIT(
        {
            if (!platform::testing::LimitAddressSpace(24u << 20)) std::_Exit(3);
            CAseModel model;
            const int nResult = model.Load(path.c_str());
            std::_Exit(nResult == -1 && model.m_Objects.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "not enough memory");
}

TEST(AseReader, OverlongInputIsClippedNotRefused) {
    {  // 40 words: the first 30 are kept
        // The real words number 18, and the 22 added below make 40. The material id is word 17
        // counted from 0, well within the kAseMaxWords that are kept, so the face must still read
        // in full.
        std::string line = "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0 *MESH_SMOOTHING 1 *MESH_MTLID 1";
        for (int i = 0; i < 22; ++i) line += " x";
        CAseModel model;
        ASSERT_EQ(
            LoadText(
                Replace(
                    Triangle(),
                    "*MESH_FACE 0:    A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 1",
                    line),
                model),
            1);
        EXPECT_EQ(model.m_Objects[0]->m_pFaces[0].materialId, 1);
    }
    {  // a 200-character quoted path keeps 127 characters; a 300-character line reads in pieces
        const std::string path(200, 'p');
        formats::AseSceneDesc scene;
        scene.materials = {{"Long", path, "", "", {}}};
        CAseModel model;
        // The comment line is longer than the 255 characters the line buffer can hold, so its rest
        // arrives as a further line. That rest has no braces, so the block depth is not disturbed.
        // The path loses its end because a word buffer has 128 bytes with the NUL.
        ASSERT_EQ(LoadText(formats::WriteAse(scene) + "*COMMENT \"" + std::string(300, 'c') + "\"\n", model),
                  1);
        EXPECT_EQ(std::string(model.m_Materials[0]->m_szBitmap), path.substr(0, 127));
    }
    {  // 1500 samples in one block: 1000 are kept
        std::string samples;
        // 1500 samples exceed kAseMaxKeysPerBlock. They lie one frame apart, and the ones past the
        // limit are dropped while the load goes on to the block's end.
        for (int i = 0; i < 1500; ++i)
            samples += "*CONTROL_POS_SAMPLE " + std::to_string(i * 160) + " 1 2 3\n";
        CAseModel model;
        ASSERT_EQ(LoadText(std::string(kScene) + "*GEOMOBJECT {\n*TM_ANIMATION {\n*CONTROL_POS_TRACK {\n" +
                               samples + "}\n}\n}\n",
                           model),
                  1);
        EXPECT_EQ(model.m_Nodes[0]->m_PositionKeys.size(), 1000u);
    }
    {  // NUL bytes end the line's text early, nothing more
        std::string text = Triangle();
        // The length 7 is given because a string built from the bare literal would stop at its
        // first NUL and insert nothing. The inserted text ends with its own newline, so
        // *MESH_NUMTVFACES starts a fresh line and is still read.
        text.insert(text.find("*MESH_NUMTVFACES"), std::string("\0\0junk\n", 7));
        CAseModel model;
        EXPECT_EQ(LoadText(text, model), 1);
    }
}

TEST(AseReader, WordsSplitAsTheExporterQuotesThem) {
    // An array and not a literal, because the split writes into the line. The quoted path holds a
    // blank and the line ends in a carriage return without a newline.
    char line[] = "  *BITMAP \"C:\\maps\\a b.tga\" next\r";
    char word[kAseWordSize];
    char* pos = AseNextWord(line, word);
    EXPECT_STREQ(word, "*BITMAP");
    pos = AseNextWord(pos, word);
    EXPECT_STREQ(word, "C:\\maps\\a_b.tga");
    EXPECT_NE(std::string(line).find("a_b"), std::string::npos);  // changed in the line too
    pos = AseNextWord(pos, word);
    EXPECT_STREQ(word, "next\r");  // a CR inside the line stays part of its word
    // At the end of the line the result is null and the word buffer is emptied, so a caller cannot
    // take the previous word for a new one.
    EXPECT_EQ(AseNextWord(pos, word), nullptr);
    EXPECT_STREQ(word, "");
    EXPECT_EQ(AseToFloat("1.5e1"), 15.0f);
    EXPECT_EQ(AseToFloat("abc"), 0.0f);
    // Face numbers are written with a colon, as in "0:", so reading must stop at the first
    // character that is not a digit and keep what came before. A value beyond the int range is
    // clamped, not wrapped.
    EXPECT_EQ(AseToInt("12:"), 12);
    EXPECT_EQ(AseToInt("99999999999"), 2147483647);
}

}  // namespace

namespace {

// The loading thread and the main thread read exports at the same time: each load keeps its
// parse state to itself, so both models equal their one-at-a-time copies.
TEST(AseReader, TwoThreadsLoadAtOnce) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("a.ase", formats::WriteAse(formats::MakeDemoBoxAse())));
    ASSERT_TRUE(tree.WriteFile("b.ase", formats::WriteAse(formats::MakeDemoBoneChainAse())));
    const std::string a = tree.WindowsRoot() + "\\a.ase";
    const std::string b = tree.WindowsRoot() + "\\b.ase";
    // These two are loaded one after the other on a single thread and serve as the reference for
    // all rounds.
    CAseModel expectA, expectB;
    ASSERT_EQ(expectA.Load(a.c_str()), 1);
    ASSERT_EQ(expectB.Load(b.c_str()), 1);
    // Whether the two loads overlap depends on the scheduler, so one round proves little; twenty
    // give shared state more chances to show. The files differ, so mixed-up parse states would
    // give visibly different models.
    for (int round = 0; round < 20; ++round) {
        CAseModel modelA, modelB;
        // Written by the other thread and read only after the join, which is what makes the plain
        // int free of a data race.
        int nResultB = 0;
        std::thread other([&] { nResultB = modelB.Load(b.c_str()); });
        const int nResultA = modelA.Load(a.c_str());
        other.join();
        ASSERT_EQ(nResultA, 1);
        ASSERT_EQ(nResultB, 1);
        ase_test::ExpectSameModel(modelA, expectA);
        ase_test::ExpectSameModel(modelB, expectB);
    }
}

}  // namespace

namespace {

// The keyword lookup by binary search against the scan of the table from its start.
int ScanKeyword(const char* szWord) {
    // Returns the first match, so if a text stood in the table twice its lower number would win,
    // the same rule AseKeywordIndex has to keep. The comparison is case-sensitive.
    for (int i = 0; i < kAseKeywordCount; ++i)
        if (std::strcmp(szWord, g_AseKeywords[i]) == 0) return i;
    return -1;
}

// Compares the two lookups on every keyword and on near misses of each: one character longer, one
// shorter, and in lower case. A shortened keyword may be a keyword too, so the expected number
// always comes from the scan and is never assumed to be -1.
TEST(AseKeyword, TheSearchFindsWhatTheScanFinds) {
    std::vector<std::string> words;
    for (int i = 0; i < kAseKeywordCount; ++i) {
        const std::string keyword = g_AseKeywords[i];
        words.push_back(keyword);
        words.push_back(keyword + "_");                          // longer
        words.push_back(keyword.substr(0, keyword.size() - 1));  // a prefix, often another keyword
        std::string lower = keyword;
        // tolower is undefined for negative values other than EOF, and char may be signed, hence
        // the cast to unsigned char.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        words.push_back(lower);
    }
    for (const char* szOther : {"", "*", "{", "}", "0.5", "*ZZZZ", "\x7f", "*MESH_VERTEX_LIST"})
        words.emplace_back(szOther);
    int nFound = 0;
    for (const std::string& word : words) {
        EXPECT_EQ(AseKeywordIndex(word.c_str()), ScanKeyword(word.c_str())) << word;
        nFound += ScanKeyword(word.c_str()) >= 0 ? 1 : 0;
    }
    // Each keyword went into the list unchanged, so at least kAseKeywordCount words must be found.
    // This catches a run in which both lookups agree only because they find nothing.
    EXPECT_GE(nFound, kAseKeywordCount);
}

}  // namespace

namespace {

// The words of one line as the copying split gives them, and as the split that ends them in
// place gives them, with whether a word was cut.
struct SplitLine {
    std::vector<std::string> words;
    bool bClipped = false;
};

// Takes the line by value because AseNextWord rewrites quoted blanks in it. The clip flag is
// handed to each call and not cleared between them, so it ends up telling whether the line had a
// cut word anywhere.
SplitLine CopiedWords(std::string line) {
    SplitLine out;
    char word[kAseWordSize];
    for (char* pPos = line.data(); (pPos = AseNextWord(pPos, word, &out.bClipped)) != nullptr;)
        out.words.emplace_back(word);
    return out;
}

// pWord points into the local line, so each word is copied into the result before the line goes
// away. The split writes its NULs into that line as it advances, which is why it needs a copy of
// its own too.
SplitLine WordsEndedInPlace(std::string line) {
    SplitLine out;
    char* pWord = nullptr;
    for (char* pPos = line.data(); (pPos = AseSplitWord(pPos, &pWord, &out.bClipped)) != nullptr;)
        out.words.emplace_back(pWord);
    return out;
}

// The copying split is the reference. Both helpers receive the untouched line, so the changes one
// makes cannot reach the other.
void ExpectSameSplit(const std::string& line, const std::string& where) {
    const SplitLine copied = CopiedWords(line);
    const SplitLine inPlace = WordsEndedInPlace(line);
    EXPECT_EQ(inPlace.words, copied.words) << where << ": " << line;
    EXPECT_EQ(inPlace.bClipped, copied.bClipped) << where << ": " << line;
}

TEST(AseReader, WordsEndedInPlaceAreTheCopiedWords) {
    // Every line of every export the demo content holds.
    auto exports = ase_test::DemoMeshExports();
    exports.emplace_back("bone chain", formats::MakeDemoBoneChainAse());
    exports.emplace_back("animated node", formats::MakeDemoAnimNodeAse());
    std::size_t nLines = 0;
    for (const auto& [strName, scene] : exports) {
        std::istringstream text(formats::WriteAse(scene));
        // getline removes the newline, so it is put back to give the split the same line end as
        // text read from a file.
        for (std::string line; std::getline(text, line); ++nLines) ExpectSameSplit(line + "\n", strName);
    }
    // Guards against a loop that passes because the exports came out empty.
    EXPECT_GT(nLines, 1000u);

    // The forms the exporter and a damaged file can give: quotes closed, empty, unclosed or
    // glued to the next word, blanks in quotes, carriage returns, words at and past 127 characters.
    const std::string w127(127, 'w'), w128(128, 'x'), w200(200, 'y');
    // A word of 127 characters is the longest that fits and one of 128 the first to be cut, so
    // both are tried, plain and in quotes, at the end of a line and before another word. After a
    // cut the two splits must also agree on where the next word begins.
    for (const std::string& line : std::vector<std::string>{
             "", "\n", " \t \n", "*MESH_FACE    0:    A:    0 B:    1 C:    2 AB: 1\t*MESH_MTLID 3\n",
             "*BITMAP \"C:\\maps\\a b\tc.tga\" next\r\n", "\"\"\n", "\"\" \"\"", "\"unclosed word\n",
             "\"unclosed at the end", "\"glued\"next \"x\"\"y\"", "a\"b c\"d", "*KEY " + w127 + "\n",
             "*KEY " + w128 + " tail\n", "\"" + w200 + " z\" after", w200, w128 + "\n", "\"" + w127 + "\"\n",
             "end\r", "one\ttwo  three\n"})
        ExpectSameSplit(line, "edge form");

    // Random lines over the characters that end, open or fill a word.
    std::mt19937 rng(181);
    // The array has no closing NUL, so sizeof is the number of characters and the last index is
    // one less. Lengths stop at 254 so that with a newline and a NUL the line still fills no more
    // than the reader's 256 bytes.
    const char kChars[] = {' ', '\t', '"', 'a', '*', '1', '\r', '_', '.'};
    std::uniform_int_distribution<int> pickChar(0, sizeof kChars - 1), pickLength(0, 254), pickRun(0, 9);
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int nLength = pickLength(rng);
        while (static_cast<int>(line.size()) < nLength) {
            const char c = kChars[pickChar(rng)];
            // Long runs of one letter make words around and beyond 127 characters.
            line.append(c == 'a' && pickRun(rng) == 0 ? 90 + pickLength(rng) / 2 : 1, c);
        }
        line.resize(static_cast<std::size_t>(nLength));
        // Half of the lines have no newline, like the last line of a file that ends without one.
        if (i % 2 == 0) line += '\n';
        ExpectSameSplit(line, "random line " + std::to_string(i));
    }
}

}  // namespace

namespace {

// Whole numbers as from_chars reads them, with the clamps to the int range: the reference for the
// short form read directly.
int ReferenceToInt(const char* szText) {
    const char* pBegin = szText;
    // from_chars takes a minus but no plus, so one plus is skipped here. "+-7" therefore reads as
    // -7, while "-+7" has no digit after its sign and reads as 0.
    if (*pBegin == '+') ++pBegin;
    long long nValue = 0;
    const auto result = std::from_chars(pBegin, pBegin + std::strlen(pBegin), nValue);
    // The number did not fit even a long long and nValue was left unset, so the sign has to come
    // from the text: "-99999999999999999999" gives the smallest int.
    if (result.ec == std::errc::result_out_of_range)
        return pBegin[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    // Text without a leading number gives 0, including " 12", because from_chars does not skip
    // blanks.
    if (result.ec != std::errc()) return 0;
    if (nValue > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (nValue < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(nValue);
}

TEST(AseReader, WholeNumbersReadAsFromCharsReadsThem) {
    // The list covers signs alone and doubled, leading zeros, text after the digits, nine and ten
    // digits, and both ends of the int range with the value just beyond each: 2147483648 must
    // clamp to 2147483647.
    std::vector<std::string> texts = {"",
                                      "0",
                                      "-0",
                                      "+0",
                                      "7",
                                      "-7",
                                      "+7",
                                      "+-7",
                                      "-+7",
                                      "--7",
                                      "-",
                                      "+",
                                      "12:",
                                      "0:",
                                      "123456789",
                                      "-123456789",
                                      "1234567890",
                                      "999999999",
                                      "2147483647",
                                      "2147483648",
                                      "-2147483648",
                                      "-2147483649",
                                      "99999999999",
                                      "-99999999999999999999",
                                      "0000000000012",
                                      "12a",
                                      "a12",
                                      " 12",
                                      "1.5",
                                      "3e2"};
    // Every word of every line of a demo export.
    std::istringstream text(formats::WriteAse(formats::MakeDemoBoneChainAse()) +
                            formats::WriteAse(formats::MakeDemoCarInfoAse()));
    // Adds words as real exports spell them, including keywords and decimals, which must give the
    // same result as the reference although they are not whole numbers.
    for (std::string line; std::getline(text, line);)
        for (const std::string& word : WordsEndedInPlace(line).words) texts.push_back(word);
    std::mt19937 rng(181);
    // Digits mixed with signs, a colon and a letter. Up to 14 characters pass the ten digits of
    // the int range but stay within a long long, so these lines exercise the clamps; the overflow
    // of the long long itself is left to the fixed text above.
    const std::string kChars = "0123456789-+:x";
    std::uniform_int_distribution<std::size_t> pickChar(0, kChars.size() - 1), pickLength(0, 14);
    for (int i = 0; i < 20000; ++i) {
        std::string random;
        for (std::size_t n = pickLength(rng); n > 0; --n) random += kChars[pickChar(rng)];
        texts.push_back(random);
    }
    for (const std::string& t : texts) EXPECT_EQ(AseToInt(t.c_str()), ReferenceToInt(t.c_str())) << t;
}

}  // namespace
