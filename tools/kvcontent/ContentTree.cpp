/*
 * Assembles the list of generated files and checks that its rows obey the placement rules.
 * BuildContentTree collects the rows in writing order; CheckContentTree walks them once and stops
 * at the first broken rule, which Fail words for the caller. The check looks at the rows alone and
 * never runs their makers. Folder, pack and path comparisons go through Upper, so spellings that
 * differ only in ASCII case count as the same file. Roles have two sets of names: RoleName words
 * them for messages, while kRoleNames holds the enumerator spellings that are translated in both
 * directions.
 */
#include "tools/kvcontent/ContentTree.h"

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/ContentTexts.h"

#include <kv/crt/StrCompat.h>

#include <map>
#include <set>

namespace kvcontent {
namespace {

// Changes only the bytes a to z, whatever the locale; all others pass through as they are.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The added backslash makes the match end at a whole folder name: "sprite\a.dds" is below
// "Sprite", but "Sprites\a.dds" is not. A path shorter than the prefix simply compares unequal.
bool IsBelow(const std::string& strPath, const std::string& strFolder) {
    const std::string strPrefix = Upper(strFolder) + "\\";
    return Upper(strPath).compare(0, strPrefix.size(), strPrefix) == 0;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new role here. A value outside the enumeration gets the plain "file".
const char* RoleName(EContentRole eRole) {
    switch (eRole) {
        case EContentRole::Settings:
            return "settings";
        case EContentRole::ServerList:
            return "server list";
        case EContentRole::TextTable:
            return "text table";
        case EContentRole::TextureTable:
            return "texture table";
        case EContentRole::SoundList:
            return "sound list";
        case EContentRole::Wave:
            return "wave";
        case EContentRole::Texture:
            return "texture";
        case EContentRole::TextureEx:
            return "LoadTextureEx texture";
        case EContentRole::CubeTexture:
            return "cube texture";
        case EContentRole::PhysicsFile:
            return "physics file";
        case EContentRole::AirfoilTable:
            return "airfoil table";
        case EContentRole::AseExport:
            return "ase export";
        case EContentRole::DataTable:
            return "data table";
        case EContentRole::WordList:
            return "word list";
        case EContentRole::FileCodeTable:
            return "file code table";
        case EContentRole::CharacterMesh:
            return "character file";
        case EContentRole::ShaderFile:
            return "shader file";
        case EContentRole::DecorationMesh:
            return "decoration mesh";
        case EContentRole::DensityBitmap:
            return "density bitmap";
        case EContentRole::StandardMesh:
            return "standard mesh";
        case EContentRole::TreeMesh:
            return "tree mesh";
        case EContentRole::PartMesh:
            return "part mesh";
        case EContentRole::PrefabMesh:
            return "prefab";
        case EContentRole::TerrainHeights:
            return "terrain heights";
        case EContentRole::QuadMap:
            return "quad map";
        case EContentRole::MapFile:
            return "map file";
        case EContentRole::VersionFile:
            return "version file";
        case EContentRole::FontFile:
            return "font file";
    }
    return "file";
}

// Always returns false, so a check can report and leave in one statement. A loose wave "a.wav" in
// Sound reads "Sound\a.wav, wave: " and then the rule; a packed row also names its pack in
// brackets after the path.
bool Fail(const CContentRow& row, const std::string& strRule, std::string& strProblem) {
    strProblem = row.Path() + (row.IsPacked() ? " (in " + row.PackPath() + ")" : std::string()) + ", " +
                 RoleName(row.eRole) + ": " + strRule;
    return false;
}

// The obsolete-folder texts of both tables, as the client would look them up.
std::set<std::string> ObsoleteFolderNames() {
    // A set, so a folder text that is the same in both languages is tested once. The names are
    // stored upper-cased.
    std::set<std::string> names;
    for (const CTextRow& text : TextRows()) {
        // Converting to std::string compares the characters of the id, not the addresses of two
        // literals.
        if (std::string(text.szId) != kObsoleteFolderTextId) continue;
        names.insert(Upper(reinterpret_cast<const char*>(text.szEnglish)));
        names.insert(Upper(reinterpret_cast<const char*>(text.szKorean)));
    }
    return names;
}

}  // namespace

namespace {

struct CRoleName {
    EContentRole eRole;
    const char* szName;
};
// Needs one entry per enumerator, and the compiler does not check that: a role left out would get
// an empty name from ContentRoleName and could not be found by FindContentRole.
constexpr CRoleName kRoleNames[] = {
    {EContentRole::Settings, "Settings"},
    {EContentRole::ServerList, "ServerList"},
    {EContentRole::FontFile, "FontFile"},
    {EContentRole::TextTable, "TextTable"},
    {EContentRole::TextureTable, "TextureTable"},
    {EContentRole::SoundList, "SoundList"},
    {EContentRole::Wave, "Wave"},
    {EContentRole::Texture, "Texture"},
    {EContentRole::TextureEx, "TextureEx"},
    {EContentRole::CubeTexture, "CubeTexture"},
    {EContentRole::PhysicsFile, "PhysicsFile"},
    {EContentRole::AirfoilTable, "AirfoilTable"},
    {EContentRole::AseExport, "AseExport"},
    {EContentRole::DataTable, "DataTable"},
    {EContentRole::WordList, "WordList"},
    {EContentRole::FileCodeTable, "FileCodeTable"},
    {EContentRole::CharacterMesh, "CharacterMesh"},
    {EContentRole::ShaderFile, "ShaderFile"},
    {EContentRole::DecorationMesh, "DecorationMesh"},
    {EContentRole::DensityBitmap, "DensityBitmap"},
    {EContentRole::StandardMesh, "StandardMesh"},
    {EContentRole::TreeMesh, "TreeMesh"},
    {EContentRole::PartMesh, "PartMesh"},
    {EContentRole::PrefabMesh, "PrefabMesh"},
    {EContentRole::TerrainHeights, "TerrainHeights"},
    {EContentRole::QuadMap, "QuadMap"},
    {EContentRole::MapFile, "MapFile"},
    {EContentRole::VersionFile, "VersionFile"},
};

}  // namespace

// The result points at a string literal, so it stays valid for the whole run. A role without an
// entry gives an empty string, not null.
const char* ContentRoleName(EContentRole eRole) {
    for (const CRoleName& entry : kRoleNames)
        if (entry.eRole == eRole) return entry.szName;
    return "";
}

// The match is exact and case-sensitive: "Wave" is found, while "wave", RoleName's wording, is
// not. On failure eRole keeps its former value.
bool FindContentRole(const std::string& strName, EContentRole& eRole) {
    for (const CRoleName& entry : kRoleNames) {
        if (strName != entry.szName) continue;
        eRole = entry.eRole;
        return true;
    }
    return false;
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference.
const std::vector<std::string>& DataFolderNames() {
    static const std::vector<std::string> names = {"System",     "Texture", "Music",     "Sound",  "Maps",
                                                   "StaticMesh", "Data",    "Animation", "Script", "Shaders"};
    return names;
}

// Does not check its result; that is left to CheckContentTree. The order of the calls also decides
// which of two clashing rows is reported, since the check blames the later one.
std::vector<CContentRow> BuildContentTree() {
    std::vector<CContentRow> rows;
    AddVersionRows(rows);
    AddSettingsRows(rows);
    AddFontRows(rows);
    AddTableRows(rows);
    AddTextureRows(rows);
    AddSoundRows(rows);
    AddPhysicsRows(rows);
    AddGroundUnitRows(rows);
    AddModelRows(rows);
    AddSpriteRows(rows);
    AddDecalRows(rows);
    AddStaticMeshRows(rows);
    AddWaterRows(rows);
    AddTestGroundRows(rows);
    AddItemTableRows(rows);
    AddJapaneseRows(rows);
    AddCharacterRows(rows);
    AddShaderRows(rows);
    AddVehiclePartRows(rows);
    AddTransientUnitRows(rows);
    AddAirWaterUnitRows(rows);
    AddDemoMapRows(rows);
    AddFileCodeRows(rows);
    return rows;
}

// Reports only the first problem, in row order, and leaves strProblem untouched when every row
// passes.
bool CheckContentTree(const std::vector<CContentRow>& rows, std::string& strProblem) {
    const std::set<std::string> obsolete = ObsoleteFolderNames();
    // The pointers refer into rows, which stays unchanged during the walk, so they remain valid
    // for the message about a shared name.
    std::map<std::string, const CContentRow*> entries;  // upper-cased entry name -> first row
    std::set<std::string> loose;                        // upper-cased loose paths
    for (const CContentRow& row : rows) {
        // The version file is loose at the root, and nothing else is.
        if (row.eRole == EContentRole::VersionFile &&
            (!row.strFolder.empty() || row.IsPacked() || row.strName.find('\\') != std::string::npos))
            return Fail(row, "must be loose at the root: the patch programs read it there", strProblem);
        // The reverse of the version-file rule: from here on, an empty folder can only belong to
        // the version file.
        if (row.strFolder.empty() && row.eRole != EContentRole::VersionFile)
            return Fail(row, "needs a folder: only the version file lies at the root", strProblem);
        // Has to come before the next test, which calls front() on the name and must not meet an
        // empty string.
        if (row.strName.empty() || !row.make) return Fail(row, "needs a folder, a name and a maker", strProblem);
        // The search for ".." covers the whole name, so "a..b.dds" is refused as well as a step to
        // a parent folder.
        if (row.strName.find('/') != std::string::npos || row.strName.find("..") != std::string::npos ||
            row.strName.front() == '\\')
            return Fail(row, "the name must be a relative path with backslashes", strProblem);
        // Every role is listed and there is no default, so adding a role means deciding here where
        // its files may lie.
        switch (row.eRole) {
            case EContentRole::TextTable:
            case EContentRole::TextureTable:
                if (row.IsPacked())
                    return Fail(row, "must be loose: the script host opens it itself", strProblem);
                break;
            case EContentRole::SoundList:
            case EContentRole::Wave:
                if (!row.IsPacked())
                    return Fail(row, "must be packed: loose sound lists and folders are deleted at start",
                                strProblem);
                break;
            case EContentRole::TextureEx:
            case EContentRole::CubeTexture:
            case EContentRole::AirfoilTable:
            case EContentRole::DataTable:
            case EContentRole::WordList:
            case EContentRole::FileCodeTable:
            case EContentRole::CharacterMesh:
            case EContentRole::DensityBitmap:
            case EContentRole::PrefabMesh:
                if (row.IsPacked())
                    return Fail(row, "must be loose: its loader does not look in packs", strProblem);
                break;
            case EContentRole::TerrainHeights:
            case EContentRole::QuadMap:
            case EContentRole::MapFile:
                if (row.IsPacked() || Upper(row.strFolder) != "MAPS")
                    return Fail(row, "must be loose in Maps: it is read with the map's own files",
                                strProblem);
                break;
            case EContentRole::ServerList:
                if (row.IsPacked() || Upper(row.strFolder) != "SYSTEM")
                    return Fail(row, "must be loose in System: the login screen opens it as a plain file",
                                strProblem);
                break;
            case EContentRole::FontFile:
                if (row.IsPacked() || Upper(row.strFolder) != "DATA")
                    return Fail(row, "must be loose in Data: the font loader opens it as a plain file",
                                strProblem);
                break;
            case EContentRole::ShaderFile:
                // The loaders assemble the file from disk below the data folder, never from a pack.
                if (row.IsPacked() || Upper(row.strFolder) != "DATA" || !IsBelow(row.strName, "Shader"))
                    return Fail(row, "must be loose below Data\\Shader: it is assembled from disk",
                                strProblem);
                break;
            // These roles have no rule of their own in this switch: they may be loose or packed as
            // far as it is concerned. The version file was already settled at the top of the loop.
            case EContentRole::Settings:
            case EContentRole::Texture:
            case EContentRole::PhysicsFile:
            case EContentRole::AseExport:
            case EContentRole::DecorationMesh:
            case EContentRole::StandardMesh:
            case EContentRole::TreeMesh:
            case EContentRole::PartMesh:
            case EContentRole::VersionFile:
                break;
        }
        // Depends on the folder and not on the role, so it also covers rows whose role passed the
        // switch without a test. A loose "InGame\a.dds" fails here, while the same name in a pack
        // goes on.
        if (Upper(row.strFolder) == "TEXTURE") {
            for (const char* szCleaned : {"Sprite", "InGame", "Decal"})
                if (!row.IsPacked() && IsBelow(row.strName, szCleaned))
                    return Fail(
                        row, std::string("must be packed: Texture\\") + szCleaned + " is deleted when loose",
                        strProblem);
            // Packing does not help here, unlike with the three folders above: a packed row is
            // refused too. An empty text would give the prefix "\", which matches nothing because
            // names starting with a backslash were refused earlier.
            for (const std::string& strObsolete : obsolete)
                if (IsBelow(row.strName, strObsolete))
                    return Fail(row, "lies in the obsolete texture folder, which is deleted at start",
                                strProblem);
        }
        if (row.IsPacked()) {
            // Tested separately because "gg.fpk" would satisfy the general form of a pack name
            // below.
            if (Upper(row.strPack) == "GG.FPK") return Fail(row, "no pack may be called gg.fpk", strProblem);
            // Five characters are the least that leave a name before the extension, as in "a.fpk".
            // The length test must stay first: for a shorter string, size() - 4 could wrap around
            // and substr would throw.
            if (row.strPack.size() < 5 || Upper(row.strPack.substr(row.strPack.size() - 4)) != ".FPK" ||
                row.strPack.find('\\') != std::string::npos)
                return Fail(row, "a pack is a file name ending in .fpk", strProblem);
            // The key leaves out folder and pack, so "a.dds" packed under Texture clashes with
            // "A.dds" packed under Data. When the key exists, emplace keeps the old entry and
            // returns it, which lets the message name the earlier pack.
            const auto [it, bNew] = entries.emplace(Upper(row.strName), &row);
            if (!bNew)
                return Fail(row,
                            "shares its entry name with " + it->second->PackPath() +
                                ": the first mounted pack "
                                "would answer for both",
                            strProblem);
        } else if (!loose.insert(Upper(row.Path())).second) {
            // Loose files are keyed by their full path, so the same name may lie loose in two
            // folders. The two containers are separate, so a loose file may also share its name
            // with a packed entry.
            return Fail(row, "is written twice", strProblem);
        }
    }
    return true;
}

}  // namespace kvcontent
