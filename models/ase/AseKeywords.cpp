/*
 * Turns a keyword of an ASE text file into its number, or -1 for a word that is not listed. The
 * array of texts is the single source: a text's position is its number, so inserting or moving a
 * row renumbers those after it for every user of the numbers. A hash table built from the array on
 * the first lookup holds only numbers, and each candidate is confirmed against the array's text.
 * Rows are 64 bytes, so a text can have at most 63 characters before its terminator.
 */
#include "models/ase/AseReader.h"

#include <array>
#include <cstdint>
#include <cstring>

// A keyword's number is its position; the lookup takes the first equal entry.
const char g_AseKeywords[kAseKeywordCount][64] = {
    "*3DSMAX_ASCIIEXPORT",                              // 0
    "*COMMENT",                                         // 1
    "*SCENE",                                           // 2
    "*SCENE_FILENAME",                                  // 3
    "*SCENE_FIRSTFRAME",                                // 4
    "*SCENE_LASTFRAME",                                 // 5
    "*SCENE_FRAMESPEED",                                // 6
    "*SCENE_TICKSPERFRAME",                             // 7
    "*SCENE_BACKGROUND_STATIC",                         // 8
    "*SCENE_AMBIENT_STATIC",                            // 9
    "*MATERIAL_LIST",                                   // 10
    "*MATERIAL_COUNT",                                  // 11
    "*MATERIAL",                                        // 12
    "*MATERIAL_NAME",                                   // 13
    "*MATERIAL_CLASS",                                  // 14
    "*MATERIAL_AMBIENT",                                // 15
    "*MATERIAL_DIFFUSE",                                // 16
    "*MATERIAL_SPECULAR",                               // 17
    "*MATERIAL_SHINE",                                  // 18
    "*MATERIAL_SHINESTRENGTH",                          // 19
    "*MATERIAL_TRANSPARENCY",                           // 20
    "*MATERIAL_WIRESIZE",                               // 21
    "*MATERIAL_SHADING",                                // 22
    "*MATERIAL_XP_FALLOFF",                             // 23
    "*MATERIAL_SELFILLUM",                              // 24
    "*MATERIAL_FALLOFF",                                // 25
    "*MATERIAL_SOFTEN",                                 // 26
    "*MATERIAL_XP_TYPE",                                // 27
    "*NUMSUBMTLS",                                      // 28
    "*SUBMATERIAL",                                     // 29
    "*MAP_DIFFUSE",                                     // 30
    "*MAP_REFLECT",                                     // 31
    "*MAP_OPACITY",                                     // 32
    "*MAP_NAME",                                        // 33
    "*MAP_CLASS",                                       // 34
    "*MAP_SUBNO",                                       // 35
    "*MAP_AMOUNT",                                      // 36
    "*BITMAP",                                          // 37
    "*MAP_TYPE",                                        // 38
    "*UVW_U_OFFSET",                                    // 39
    "*UVW_V_OFFSET",                                    // 40
    "*UVW_U_TILING",                                    // 41
    "*UVW_V_TILING",                                    // 42
    "*UVW_ANGLE",                                       // 43
    "*UVW_BLUR",                                        // 44
    "*UVW_BLUR_OFFSET",                                 // 45
    "*UVW_NOUSE_AMT",                                   // 46
    "*UVW_NOISE_SIZE",                                  // 47
    "*UVW_NOISE_LEVEL",                                 // 48
    "*UVW_NOISE_PHASE",                                 // 49
    "*BITMAP_FILTER",                                   // 50
    "*HELPEROBJECT",                                    // 51
    "*GEOMOBJECT",                                      // 52
    "*NODE_NAME",                                       // 53
    "*NODE_TM",                                         // 54
    "*INHERIT_POS",                                     // 55
    "*INHERIT_ROT",                                     // 56
    "*INHERIT_SCL",                                     // 57
    "*TM_ROW0",                                         // 58
    "*TM_ROW1",                                         // 59
    "*TM_ROW2",                                         // 60
    "*TM_ROW3",                                         // 61
    "*TM_POS",                                          // 62
    "*TM_ROTAXIS",                                      // 63
    "*TM_ROTANGLE",                                     // 64
    "*TM_SCALE",                                        // 65
    "*TM_SCALEAXIS",                                    // 66
    "*TM_SCALEAXISANG",                                 // 67
    "*MESH",                                            // 68
    "*TIMEVALUE",                                       // 69
    "*MESH_NUMVERTEX",                                  // 70
    "*MESH_NUMFACES",                                   // 71
    "*MESH_VERTEX_LIST",                                // 72
    "*MESH_VERTEX",                                     // 73
    "*MESH_FACE_LIST",                                  // 74
    "*MESH_FACE",                                       // 75
    "*MESH_NUMTVERTEX",                                 // 76
    "*MESH_TVERTLIST",                                  // 77
    "*MESH_TVERT",                                      // 78
    "*MESH_NUMTVFACES",                                 // 79
    "*MESH_TFACELIST",                                  // 80
    "*MESH_TFACE",                                      // 81
    "*MESH_NUMCVERTEX",                                 // 82
    "*MESH_CVERTLIST",                                  // 83
    "*MESH_VERTCOL",                                    // 84
    "*MESH_NUMCVFACES",                                 // 85
    "*MESH_CFACELIST",                                  // 86
    "*MESH_CFACE",                                      // 87
    "*MESH_NORMALS",                                    // 88
    "*MESH_FACENORMAL",                                 // 89
    "*MESH_VERTEXNORMAL",                               // 90
    "*PROP_MOTIONBLUR",                                 // 91
    "*PROP_CASTSHADOW",                                 // 92
    "*PROP_RECVSHADOW",                                 // 93
    "*MATERIAL_REF",                                    // 94
    "*NODE_PARENT",                                     // 95
    "*TM_ANIMATION",                                    // 96
    "*CONTROL_POS_BEZIER",                              // 97
    "*CONTROL_BEZIER_POS_KEY",                          // 98
    "*CONTROL_POS_LINEAR",                              // 99
    "*CONTROL_POS_KEY",                                 // 100
    "*CONTROL_POS_TCB",                                 // 101
    "*CONTROL_TCB_POS_KEY",                             // 102
    "*CONTROL_POS_TRACK",                               // 103
    "*CONTROL_POS_SAMPLE",                              // 104
    "*CONTROL_ROT_LINEAR",                              // 105
    "*CONTROL_ROT_KEY",                                 // 106
    "*CONTROL_ROT_TCB",                                 // 107
    "*CONTROL_TCB_ROT_KEY",                             // 108
    "*CONTROL_ROT_TRACK",                               // 109
    "*CONTROL_ROT_SAMPLE",                              // 110
    "*CONTROL_SCALE_BEZIER",                            // 111
    "*CONTROL_BEZIER_SCALE_KEY",                        // 112
    "*CONTROL_SCALE_LINEAR",                            // 113
    "*CONTROL_SCALE_KEY",                               // 114
    "*CONTROL_SCALE_TCB",                               // 115
    "*CONTROL_TCB_SCALE_KEY",                           // 116
    "*CONTROL_SCALE_TRACK",                             // 117
    "*CONTROL_SCALE_SAMPLE",                            // 118
    "*PHYSIQUE",                                        // 119
    "*PHYSIQUE_NUMVERTEXASSIGNMENT",                    // 120
    "*PHYSIQUE_VERTEXASSIGNMENT_LIST",                  // 121
    "*PHYSIQUE_VERTEXASSIGNMENT_BLENDED_RIGIDTYPE",     // 122
    "*PHYSIQUE_VERTEXASSIGNMENT_NONBLENDED_RIGIDTYPE",  // 123
    "*PHYSIQUE_VERTEXASSIGNMENT_NUMNODE",               // 124
    "*PHYSIQUE_VERTEXASSIGNMENT_NODELIST",              // 125
    "*PHYSIQUE_VERTEXASSIGNMENT_NODE",                  // 126
    "*CAMERAOBJECT",                                    // 127
    "*CAMERA_TYPE",                                     // 128
    "*CAMERA_SETTINGS",                                 // 129
    "*CAMERA_NEAR",                                     // 130
    "*CAMERA_FAR",                                      // 131
    "*CAMERA_FOV",                                      // 132
    "*CAMERA_TDIST",                                    // 133
    "*CAMERA_ANIMATION",                                // 134
    "*MESH_MAPPINGCHANNEL",                             // 135
    "*MAP_LIGHTMAP",                                    // 136
};

namespace {

// The keywords by a hash of their text in an open-addressed table, each text under its first
// (lowest) number, so a lookup answers as a scan of the table from its start.
class CKeywordTable {
public:
    // Enters the keywords in rising number order, which is what makes the lowest number win for a
    // repeated text. Each one starts at its hashed slot and walks on until it meets an empty slot
    // or its own text.
    CKeywordTable() {
        // Empty has to be -1 because 0 is a real keyword number; the zeroes from the member's
        // initialiser would make each slot look taken by the first keyword.
        m_Slots.fill(-1);
        for (int i = 0; i < kAseKeywordCount; ++i) {
            std::size_t n = Hash(g_AseKeywords[i]) & kMask;
            // The empty test comes first, since -1 must not be used as an index into the texts. A
            // slot held by a different text is a collision and sends the walk one slot further.
            while (m_Slots[n] >= 0 && std::strcmp(g_AseKeywords[m_Slots[n]], g_AseKeywords[i]) != 0)
                n = (n + 1) & kMask;
            // The walk also stops on a slot that already holds the same text, and then nothing is
            // written, so the earlier number stays.
            if (m_Slots[n] < 0) m_Slots[n] = static_cast<std::int16_t>(i);  // a repeated text keeps its first
        }
    }

    // Follows the same path as the constructor: same hash, same mask, same step of one. If either
    // side changed alone, stored words would no longer be found. The match is exact, including
    // upper and lower case and the leading asterisk, and the word must be a terminated string.
    [[nodiscard]] int Find(const char* szWord) const {
        // The loop has no end condition of its own; it relies on the table holding empty slots.
        // The mask wraps the walk, so after slot 511 comes (511 + 1) & 511 = 0.
        for (std::size_t n = Hash(szWord) & kMask;; n = (n + 1) & kMask) {
            const int nKeyword = m_Slots[n];
            // An empty slot proves the word absent, because the constructor would have used this
            // slot before going past it. This holds only while entries are never removed.
            if (nKeyword < 0) return -1;
            // Different words can share a slot, so equal hashes decide nothing until the texts
            // have been compared.
            if (std::strcmp(g_AseKeywords[nKeyword], szWord) == 0) return nKeyword;
        }
    }

private:
    // The mask below works as a remainder only for a power of two: 512 - 1 = 511 has its nine low
    // bits set, so any hash is cut down to 0..511.
    static constexpr std::size_t kSize = 512;  // a power of two well above the keyword count
    static constexpr std::size_t kMask = kSize - 1;
    // Keeps more than half of the slots empty, which ends the search for an unknown word and keeps
    // the walks short. The 137 texts listed fill at most about 27 % of 512 slots. With 256
    // keywords or more the build stops here, and kSize has to be doubled.
    static_assert(kSize > 2 * kAseKeywordCount);

    // This is the 32-bit FNV-1a hash with a final fold. Its values live only in memory for the
    // run, so the function may be changed as long as building and finding both go through it.
    static std::size_t Hash(const char* sz) {
        std::uint32_t h = 2166136261u;
        // The cast makes bytes above 127 hash alike whether char is signed or not. The product
        // wraps modulo 2^32, which is well defined for unsigned arithmetic and part of the method.
        for (; *sz != '\0'; ++sz) h = (h ^ static_cast<unsigned char>(*sz)) * 16777619u;
        // Only the nine low bits survive the mask, so the fold brings bits 15 to 23 down onto them
        // and lets the upper part of the hash affect the slot too.
        return h ^ (h >> 15);
    }

    // Holds keyword numbers, not texts, with -1 for an empty slot. Sixteen bits are ample, as the
    // assertion above keeps the count below 256.
    std::array<std::int16_t, kSize> m_Slots{};
};

}  // namespace

// Returns the position of the word in g_AseKeywords, or -1 if it is not there.
int AseKeywordIndex(const char* szWord) {
    // A local static is initialised once even if several threads make the first call together, and
    // later calls only read it, so lookups need no lock.
    static const CKeywordTable kTable;  // made once, read-only afterwards
    return kTable.Find(szWord);
}
