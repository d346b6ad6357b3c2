/*
 * Exercises the placement check on lists of content rows, where a row carries a folder, a name, a
 * pack, a role and a maker. One test passes the list from BuildContentTree to CheckContentTree and
 * then pins the settings file and the version file in it. The other test hands the check small
 * lists that break a rule and expects a refusal whose text fits that rule, then one list that must
 * pass as a whole. The tests share no state and can run in any order.
 */
#include "tools/kvcontent/ContentTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kvcontent::CContentRow;
using kvcontent::EContentRole;

// The values are passed on by position, and the first three are all strings, so swapping folder,
// name and pack still compiles and only changes what is being tested. An empty szPack makes a
// loose row; otherwise it is the pack's file name without its folder.
CContentRow Row(const char* szFolder, const char* szName, const char* szPack, EContentRole eRole) {
    // A row needs a maker that can be called, because an empty one is refused by itself, as the
    // "row without maker" case shows. The single byte only fills that place: no expectation here
    // looks at the bytes.
    return {szFolder, szName, szPack, eRole, [](std::string& bytes) {
                bytes = "x";
                return true;
            }};
}

TEST(ContentTree, TheGeneratedTreeKeepsEveryPlacementRule) {
    // Built once and kept, so the check, the search and the look at the first row all see the same
    // list.
    const std::vector<CContentRow> rows = kvcontent::BuildContentTree();
    std::string strProblem;
    EXPECT_TRUE(kvcontent::CheckContentTree(rows, strProblem)) << strProblem;
    // This has to be an ASSERT: it leaves the test on an empty list, where front() further down
    // would be undefined behaviour.
    ASSERT_FALSE(rows.empty());
    // The settings file is searched for rather than expected at an index, so rows may be added or
    // reordered around it. It must be loose: a packed row with the same path leaves the flag
    // false.
    bool bSettings = false;
    for (const CContentRow& row : rows)
        if (row.Path() == "System\\Engine.ini" && !row.IsPacked()) bSettings = true;
    EXPECT_TRUE(bSettings);
    // The version file comes first, loose at the root.
    EXPECT_EQ(rows.front().Path(), "version.cfg");
    EXPECT_EQ(rows.front().eRole, EContentRole::VersionFile);
    EXPECT_FALSE(rows.front().IsPacked());
}

// A refusal alone proves little, since a list could be turned down for an unrelated reason. Each
// case therefore also names words that the problem text must contain.
TEST(ContentTree, EachPlacementRuleRefusesTheRowThatBreaksIt) {
    struct Case {
        const char* szWhat;
        // A list and not a single row, because the rules on duplicates need two rows to be broken.
        std::vector<CContentRow> rows;
        // Matched with case-sensitive find: for the pack "GG.fpk" the text must hold "gg.fpk" in
        // small letters, so echoing the row's own spelling is not enough.
        const char* szRule;  // part of the problem text
    };
    // Both duplicate cases differ in letter case, so they also pin that names are compared
    // ignoring it: "Effect\a.wav" in Sound\sound.fpk clashes with "effect\A.WAV" in
    // Data\extra.fpk, and the text must name the first pack. The row without a maker is written
    // out in braces because Row() always supplies one.
    const Case cases[] = {
        {"packed text table",
         {Row("Data", "textdata_eng.lua", "data.fpk", EContentRole::TextTable)},
         "must be loose"},
        {"packed texture table",
         {Row("Data", "texturedata_eng.lua", "data.fpk", EContentRole::TextureTable)},
         "must be loose"},
        {"loose sound list", {Row("Sound", "Effect.txt", "", EContentRole::SoundList)}, "must be packed"},
        {"loose wave", {Row("Sound", "Effect\\a.wav", "", EContentRole::Wave)}, "must be packed"},
        {"packed cube texture",
         {Row("Texture", "sky.dds", "tex.fpk", EContentRole::CubeTexture)},
         "must be loose"},
        {"packed LoadTextureEx texture",
         {Row("Texture", "ex.tga", "tex.fpk", EContentRole::TextureEx)},
         "must be loose"},
        {"packed data table",
         {Row("Data", "items.bin", "data.fpk", EContentRole::DataTable)},
         "must be loose"},
        {"packed word list",
         {Row("Data", "Unifilterword", "data.fpk", EContentRole::WordList)},
         "must be loose"},
        {"packed file code table",
         {Row("Data", "FileCodes.bin", "data.fpk", EContentRole::FileCodeTable)},
         "must be loose"},
        {"packed character file",
         {Row("Animation", "3rd_motion.chf", "anim.fpk", EContentRole::CharacterMesh)},
         "must be loose"},
        {"packed prefab",
         {Row("StaticMesh", "Flag\\Flag_0.prf", "mesh.fpk", EContentRole::PrefabMesh)},
         "must be loose"},
        {"packed density bitmap",
         {Row("Maps", "kv_grass.bmp", "kv_deco.fpk", EContentRole::DensityBitmap)},
         "must be loose"},
        {"loose sprite",
         {Row("Texture", "Sprite\\low_shadow.dds", "", EContentRole::Texture)},
         "Texture\\Sprite"},
        {"loose InGame texture",
         {Row("Texture", "ingame\\hud.tga", "", EContentRole::Texture)},
         "Texture\\InGame"},
        {"loose decal", {Row("Texture", "Decal\\hole.tga", "", EContentRole::Texture)}, "Texture\\Decal"},
        {"packed font", {Row("Data", "Dodum13.fnt", "data.fpk", EContentRole::FontFile)}, "loose in Data"},
        {"font outside Data", {Row("System", "Dodum13.fnt", "", EContentRole::FontFile)}, "loose in Data"},
        {"packed server list", {Row("System", "Serverlist.list", "sys.fpk", EContentRole::ServerList)},
         "loose in System"},
        {"server list outside System", {Row("Data", "Serverlist.list", "", EContentRole::ServerList)},
         "loose in System"},
        {"texture in the obsolete folder",
         {Row("Texture", "OldTexture\\a.tga", "tex.fpk", EContentRole::Texture)},
         "obsolete texture folder"},
        {"pack called gg.fpk", {Row("Data", "a.txt", "GG.fpk", EContentRole::Settings)}, "gg.fpk"},
        {"pack without .fpk", {Row("Data", "a.txt", "data.zip", EContentRole::Settings)}, "ending in .fpk"},
        {"one entry name in two packs",
         {Row("Sound", "Effect\\a.wav", "sound.fpk", EContentRole::Wave),
          Row("Data", "effect\\A.WAV", "extra.fpk", EContentRole::Wave)},
         "shares its entry name with Sound\\sound.fpk"},
        {"one loose file twice",
         {Row("Data", "a.lua", "", EContentRole::TextTable),
          Row("data", "A.lua", "", EContentRole::TextTable)},
         "written twice"},
        {"path escaping its folder",
         {Row("Data", "..\\x.lua", "", EContentRole::TextTable)},
         "relative path"},
        {"forward slash", {Row("Data", "a/x.lua", "", EContentRole::TextTable)}, "backslashes"},
        {"row without maker", {{"Data", "a.lua", "", EContentRole::TextTable, {}}}, "maker"},
        {"packed shader",
         {Row("Data", "Shader\\Water.vsh", "data.fpk", EContentRole::ShaderFile)},
         "Data\\Shader"},
        {"shader outside the shader folder",
         {Row("Data", "Water.vsh", "", EContentRole::ShaderFile)},
         "Data\\Shader"},
        {"packed terrain heights",
         {Row("Maps", "kv_ground\\height.raw", "maps.fpk", EContentRole::TerrainHeights)},
         "must be loose in Maps"},
        {"quad map outside Maps",
         {Row("Data", "kv_ground\\material.raw", "", EContentRole::QuadMap)},
         "must be loose in Maps"},
        {"packed map file",
         {Row("Maps", "Montana\\Init.dat", "maps.fpk", EContentRole::MapFile)},
         "must be loose in Maps"},
        {"map file outside Maps",
         {Row("Data", "Montana\\Sound.dat", "", EContentRole::MapFile)},
         "must be loose in Maps"},
        {"version file in a data folder",
         {Row("System", "version.cfg", "", EContentRole::VersionFile)},
         "loose at the root"},
        {"packed version file", {Row("", "version.cfg", "data.fpk", EContentRole::VersionFile)}, "loose at the root"},
        {"another file at the root", {Row("", "Engine.ini", "", EContentRole::Settings)}, "only the version file"},
        {"shader in the Shaders folder",
         {Row("Shaders", "Shader\\Water.vsh", "", EContentRole::ShaderFile)},
         "Data\\Shader"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so text left by an earlier refusal cannot satisfy the search below.
        std::string strProblem;
        // EXPECT lets the loop go on after a failure, so one run reports all the broken cases,
        // told apart by szWhat.
        EXPECT_FALSE(kvcontent::CheckContentTree(c.rows, strProblem)) << c.szWhat;
        EXPECT_NE(strProblem.find(c.szRule), std::string::npos) << c.szWhat << ": " << strProblem;
    }
    // The same rows placed right pass.
    const std::vector<CContentRow> good = {
        Row("", "version.cfg", "", EContentRole::VersionFile),
        Row("Data", "textdata_eng.lua", "", EContentRole::TextTable),
        Row("Sound", "Effect.txt", "sound.fpk", EContentRole::SoundList),
        Row("Data", "extra.txt", "extra.fpk", EContentRole::SoundList),
        Row("Texture", "sky.dds", "", EContentRole::CubeTexture),
        Row("Animation", "3rd_motion.cvf", "", EContentRole::CharacterMesh),
        Row("Texture", "Sprite\\low_shadow.dds", "tex.fpk", EContentRole::Texture),
        Row("Maps", "kv_grass.bmp", "", EContentRole::DensityBitmap),
        Row("Maps", "kv_grass.dmf", "kv_deco.fpk", EContentRole::DecorationMesh),
        Row("Maps", "loose.dmf", "", EContentRole::DecorationMesh),
        Row("StaticMesh", "StandardMesh\\kv_crate.smf", "kv_crate.fpk", EContentRole::StandardMesh),
        Row("StaticMesh", "StandardMesh\\kv_pane.smf", "", EContentRole::StandardMesh),
        Row("StaticMesh", "StandardMesh\\ammo_base.smf", "", EContentRole::StandardMesh),
        Row("StaticMesh", "StandardMesh\\repair_base.smf", "", EContentRole::StandardMesh),
        Row("StaticMesh", "TreeMesh\\kv_pine.tmf", "", EContentRole::TreeMesh),
        Row("StaticMesh", "TreeMesh\\kv_fir.tmf", "trees.fpk", EContentRole::TreeMesh),
        Row("StaticMesh", "Vehicle\\CAR_Demo_Body.pkf", "vehicle.fpk", EContentRole::PartMesh),
        Row("StaticMesh", "Vehicle\\CAR_Demo_Wheel.pkf", "", EContentRole::PartMesh),
        Row("StaticMesh", "Flag\\Flag_0.prf", "", EContentRole::PrefabMesh),
        Row("Data", "Shader\\Glare\\Glare.vsh", "", EContentRole::ShaderFile),
        Row("Maps", "kv_ground\\height.raw", "", EContentRole::TerrainHeights),
        Row("Maps", "kv_ground\\property.raw", "", EContentRole::QuadMap),
        Row("Maps", "Montana\\Init.dat", "", EContentRole::MapFile),
    };
    std::string strProblem;
    // The rows are checked as one list, so they must also not clash with each other. Some roles
    // appear both ways on purpose: "kv_grass.dmf" is packed and "loose.dmf" is loose, both as
    // DecorationMesh, so a rule forcing either placement on that role would fail here.
    EXPECT_TRUE(kvcontent::CheckContentTree(good, strProblem)) << strProblem;
}

}  // namespace
