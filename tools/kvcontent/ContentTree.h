#pragma once
// The table of the generated installation: one row per file, saying in which data folder it lies,
// its name there, whether it is loose or an entry of a pack in that folder, what it is for, and
// how its bytes are made. A reader of a new file format adds the rows of its files here.
//
// Where a file lies follows from how the client reads and cleans its folders; CheckContentTree
// enforces it, so a row that breaks a rule fails every run and every test:
// - the text and texture tables are loose (the script host opens them itself, never from a pack);
// - sound lists and waves are packed (the sound start-up deletes loose lists and sound folders);
// - cube textures, textures for LoadTextureEx, the airfoil table, the word list, the file code
//   table and the character files are loose (those readers do not look in packs), and so are the
//   decorations' density bitmaps, and the prefab files;
// - a map's description files and raw terrain files are loose in Maps (the file-code check reads
//   "Init.dat" from disk before the reader opens it);
// - anything below Texture\Sprite, Texture\InGame or Texture\Decal is packed, and nothing lies
//   below the folder named by the obsolete-folder text (the client deletes those folders);
// - shader files are loose below Data\Shader (the loaders assemble them from disk);
// - no pack is called "gg.fpk" (the client deletes it from Data);
// - the patch programs' version file is loose at the root, and nothing else lies there;
// - interface fonts are loose in Data (the font loader opens them as plain files);
// - no two packed entries share a name, in any folder or pack: the pack search matches the entry
//   name alone, so the first mounted pack would answer for both.
#include <functional>
#include <string>
#include <vector>

namespace kvcontent {

enum class EContentRole {
    Settings,        // System\Engine.ini
    TextTable,       // Lua text tables
    TextureTable,    // Lua texture-id tables
    SoundList,       // sound-list text
    Wave,            // a wave named by a sound list
    Texture,         // loaded with LoadTexture (packed or loose)
    TextureEx,       // loaded with LoadTextureEx: loose
    CubeTexture,     // loaded with LoadCubeTexture: loose
    PhysicsFile,     // a ".phy" part set and physics-info block, opened through the data folders
    AirfoilTable,    // the wings' lift and drag table: loose (read directly, never from a pack)
    AseExport,       // a ".ase" export, opened through the data folders (packed or loose)
    DataTable,       // an enciphered data table: loose (its loader opens it directly)
    WordList,        // the chat word list: loose (its CRC is checked on the file itself)
    FileCodeTable,   // "FileCodes.bin": loose (the start-up opens it directly)
    CharacterMesh,   // a ".chf" character mesh or ".cvf" hit-volume file: loose (opened as plain files)
    ShaderFile,      // vertex or pixel shader text: loose below Data\Shader (assembled from disk)
    DecorationMesh,  // a ".dmf" decoration node, opened through the data folders (packed or loose)
    DensityBitmap,   // a decoration's density bitmap: loose (read from disk, never from a pack)
    StandardMesh,    // a ".smf" standard mesh, opened through the data folders (packed or loose)
    TreeMesh,        // a ".tmf" tree mesh, opened through the data folders (packed or loose)
    PartMesh,        // a vehicle part mesh ("pkf"), opened through the data folders (packed or loose)
    PrefabMesh,      // a prefab (".prf"): loose (the flag loader opens it as a plain file)
    TerrainHeights,  // a map's terrain heights: loose in Maps (read with the map's own files)
    QuadMap,         // a map's material or property map of one code per quad: loose in Maps
    MapFile,         // a map's description file (".dat"): loose in Maps (checked before it is opened)
    VersionFile,     // the patch programs' "version.cfg": loose at the root, outside every data folder
    FontFile,        // an interface font (".fnt"): loose in Data (the font loader opens it as a plain file)
    ServerList,      // the server-list text "Serverlist.list": loose in System (opened as a plain file)
};

struct CContentRow {
    std::string strFolder;  // data folder below the root: "System", "Data", "Texture", "Sound";
                            // empty for the one file at the root (the version file)
    std::string strName;    // path below that folder, with backslashes: "Sprite\low_shadow.dds"
    std::string strPack;    // "" for a loose file; else the pack's file name in the same folder
    EContentRole eRole = EContentRole::Settings;
    // Makes the file's bytes; false when they cannot be made (a bug in the generator).
    std::function<bool(std::string& bytes)> make;

    bool IsPacked() const { return !strPack.empty(); }
    // Folder\name: the file on disk, or where the entry lands when it is extracted; the bare name
    // at the root.
    std::string Path() const { return strFolder.empty() ? strName : strFolder + "\\" + strName; }
    // Folder\pack.
    std::string PackPath() const { return strFolder + "\\" + strPack; }
};

// The role's name as it is written in the enumeration above ("Wave"), and back (false for a name
// that is no role).
[[nodiscard]] const char* ContentRoleName(EContentRole eRole);
[[nodiscard]] bool FindContentRole(const std::string& strName, EContentRole& eRole);

// The data folders below the root, all of which the tree creates (empty ones too).
const std::vector<std::string>& DataFolderNames();

// The rows of the installation, in the order they are written.
[[nodiscard]] std::vector<CContentRow> BuildContentTree();

// Checks the placement rules above. Returns false with strProblem naming the row and the rule.
[[nodiscard]] bool CheckContentTree(const std::vector<CContentRow>& rows, std::string& strProblem);

}  // namespace kvcontent
