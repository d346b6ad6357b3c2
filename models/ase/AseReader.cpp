/*
 * Turns a text export into the records of a CAseModel, one line at a time. AseReadLine fetches a
 * line, tracks the brace depth, splits the words in place and looks up the keyword; AseParseFile
 * hands a block's opening line to its parser, which may call others for nested blocks. Each block
 * parser registers itself with AsePushBlock, loops on AseReadLine and returns why it stopped, so
 * an end of file or a refusal travels up through the callers. They share the current line, depth
 * and allocation budget in AseReader, so a word must be used or copied before the next read.
 * Counts must come before the records they size, *SCENE before animation keys, and the mesh before
 * its physique block.
 */
#include "models/ase/AseReader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/file/DataAccess.h"
#include "models/ase/AseModel.h"

namespace {

// Keyword numbers the parse operations act on (positions in g_AseKeywords).
enum : int {
    // The values must stay equal to the keyword positions in the table: an entry inserted there
    // shifts every number after it, and a parser would then act on the wrong lines.
    kwScene = 2,
    kwFirstFrame = 4,
    kwLastFrame = 5,
    kwFrameSpeed = 6,
    kwTicksPerFrame = 7,
    kwMaterialList = 10,
    kwMaterialCount = 11,
    kwMaterial = 12,
    kwMaterialName = 13,
    kwNumSubMtls = 28,
    kwSubMaterial = 29,
    kwMapDiffuse = 30,
    kwMapReflect = 31,
    kwMapOpacity = 32,
    kwBitmap = 37,
    kwHelperObject = 51,
    kwGeomObject = 52,
    kwNodeName = 53,
    kwNodeTm = 54,
    // The four row keywords must stay consecutive and in this order, because AseParseNodeTm
    // computes the matrix row as keyword minus kwTmRow0.
    kwTmRow0 = 58,
    kwTmRow1 = 59,
    kwTmRow2 = 60,
    kwTmRow3 = 61,
    kwTmPos = 62,
    kwTmRotAxis = 63,
    kwTmRotAngle = 64,
    kwTmScale = 65,
    kwMesh = 68,
    kwNumVertex = 70,
    kwNumFaces = 71,
    kwVertex = 73,
    kwFace = 75,
    kwNumTVertex = 76,
    kwTVert = 78,
    kwNumTVFaces = 79,
    kwTFace = 81,
    kwFaceNormal = 89,
    kwVertexNormal = 90,
    kwMaterialRef = 94,
    kwNodeParent = 95,
    kwTmAnimation = 96,
    kwBezierPosKey = 98,
    kwPosKey = 100,
    kwTcbPosKey = 102,
    kwPosSample = 104,
    kwRotLinear = 105,
    kwRotKey = 106,
    kwRotTcb = 107,
    kwTcbRotKey = 108,
    kwRotTrack = 109,
    kwRotSample = 110,
    kwBezierScaleKey = 112,
    kwScaleKey = 114,
    kwTcbScaleKey = 116,
    kwScaleSample = 118,
    kwPhysique = 119,
    kwNumVertexAssignment = 120,
    kwBlendedRigid = 122,
    kwNonBlendedRigid = 123,
    kwNumNode = 124,
    kwNode = 126,
    kwMappingChannel = 135,
    kwMapLightmap = 136,
};

// Reads three consecutive words starting at nFirst. Words missing from the line read as 0, so a
// short line gives a partly zero vector instead of a failure.
CVector3 WordsVector(const AseReader& reader, int nFirst) {
    return {AseToFloat(AseWord(reader, nFirst)), AseToFloat(AseWord(reader, nFirst + 1)),
            AseToFloat(AseWord(reader, nFirst + 2))};
}

// A count that sizes an array of nCount records of nBytesEach: refused when negative, larger
// than the file itself, or more than the load's allocation budget has left.
bool CheckCount(AseReader& reader, int nCount, const char* szWhat, std::size_t nBytesEach) {
    char szReason[112];
    if (nCount < 0 || static_cast<long>(nCount) > reader.fileSize) {
        std::snprintf(szReason, sizeof szReason, "%s count %d out of range", szWhat, nCount);
        AseFail(reader, szReason);
        return false;
    }
    // The product is formed in 64 bits, since a count that fits an int can exceed the int range
    // once multiplied by a record size. For example, 500 texture vertices of 12 bytes ask for 6000
    // bytes.
    const long long nBytes = static_cast<long long>(nCount) * static_cast<long long>(nBytesEach);
    if (nBytes > reader.budgetLeft) {
        std::snprintf(szReason, sizeof szReason, "%s count %d beyond the memory budget of the file", szWhat,
                      nCount);
        AseFail(reader, szReason);
        return false;
    }
    // The budget is only ever drawn down here: announcing the same array again charges it again
    // although the old array is freed, so repeated counts cannot allocate without end.
    reader.budgetLeft -= nBytes;
    return true;
}

// Accepts 0 to nCount - 1. A count of 0 refuses every index, which is why callers pass 0 when the
// array is not allocated yet: a record that comes before its count is then refused instead of
// being written through a null pointer.
bool CheckIndex(AseReader& reader, int nIndex, int nCount, const char* szWhat) {
    if (nIndex < 0 || nIndex >= nCount) {
        char szReason[96];
        std::snprintf(szReason, sizeof szReason, "%s index %d outside 0..%d", szWhat, nIndex, nCount - 1);
        AseFail(reader, szReason);
        return false;
    }
    return true;
}

// The common loop shape of a block: the result that ended it, or 0 for a line to act on.
bool BlockEnded(int nResult) {
    // A line skipped for a stray brace is neither of these, so the callers' loops follow this test
    // with a check for kAseLineRead and simply go on to the next line.
    return nResult == kAseBlockClosed || nResult == kAseEndOfFile;
}

// *MESH_NUMTVERTEX, *MESH_TVERT, *MESH_NUMTVFACES and *MESH_TFACE for one channel.
bool ParseUvLine(AseReader& reader, AseGeomObject* pObject, int nChannel) {
    // nChannel is 0 for lines directly in the mesh and 1 for lines in a mapping-channel block. The
    // false returned here always follows an AseFail, so the caller only has to pass kAseRefused
    // on.
    UvChannel& channel = pObject->m_Channels[nChannel];
    switch (reader.keyword) {
        case kwNumTVertex: {
            const int nCount = AseToInt(AseWord(reader, 1));
            if (!CheckCount(reader, nCount, "texture vertex", sizeof(float[3]))) return false;
            if (nCount > kAseMaxVertices)
                return AseFail(reader, "more texture vertices than 16-bit corners index"), false;
            // The mesh's own channel appears only with texture vertices; a mapping channel always.
            if (nChannel == 0 && nCount < 1) return true;
            // From here the object claims this channel, and ValidateObject will insist on texture
            // faces for it if the object has any faces.
            pObject->m_bChannelPresent[nChannel] = 1;
            // Cleared before the new array, so a failed allocation leaves nothing to free twice.
            delete[] channel.m_pCoordinates;
            channel.m_pCoordinates = nullptr;
            channel.m_nCount = 0;
            delete[] channel.m_pVertexMap;
            channel.m_pVertexMap = nullptr;
            channel.m_pCoordinates = nCount > 0 ? new float[nCount][3]() : nullptr;
            channel.m_nCount = nCount;
            return true;
        }
        case kwTVert: {
            const int i = AseToInt(AseWord(reader, 1));
            if (!CheckIndex(reader, i, channel.m_pCoordinates ? channel.m_nCount : 0, "texture vertex"))
                return false;
            channel.m_pCoordinates[i][0] = AseToFloat(AseWord(reader, 2));
            // The second coordinate is flipped on reading, so 0.25 in the file is stored as 0.75.
            // Code that writes the coordinates back or compares them with the file has to undo
            // this.
            channel.m_pCoordinates[i][1] = 1.0f - AseToFloat(AseWord(reader, 3));
            channel.m_pCoordinates[i][2] = AseToFloat(AseWord(reader, 4));
            return true;
        }
        case kwNumTVFaces: {
            const int nCount = AseToInt(AseWord(reader, 1));
            if (!CheckCount(reader, nCount, "texture face", 3 * sizeof(std::uint16_t))) return false;
            // The corner array has no count of its own and is indexed by the object's faces, so
            // the two counts must agree. This also means the face count has to be read before this
            // line.
            if (nCount != pObject->m_nFaceCount)
                return AseFail(reader, "texture-face count differs from the face count"), false;
            delete[] channel.m_pFaceCorners;
            channel.m_pFaceCorners = nullptr;
            channel.m_pFaceCorners =
                nCount > 0 ? new std::uint16_t[static_cast<std::size_t>(nCount) * 3]() : nullptr;
            return true;
        }
        case kwTFace: {
            const int i = AseToInt(AseWord(reader, 1));
            if (!CheckIndex(reader, i, channel.m_pFaceCorners ? pObject->m_nFaceCount : 0, "texture face"))
                return false;
            for (int k = 0; k < 3; ++k) {
                const int nCorner = AseToInt(AseWord(reader, 2 + k));
                // Corners are checked against the texture vertices announced so far, so those must
                // come first. The check also guarantees that the narrowing to 16 bits below loses
                // nothing, as the count was limited to kAseMaxVertices.
                if (!CheckIndex(reader, nCorner, channel.m_pCoordinates ? channel.m_nCount : 0,
                                "texture vertex"))
                    return false;
                channel.m_pFaceCorners[i * 3 + k] = static_cast<std::uint16_t>(nCorner);
            }
            return true;
        }
        default:
            return true;
    }
}

// Reads the texture lines of a nested block into channel 1. Further words on the opening line are
// not looked at, so a second such block in the same mesh writes to the same channel.
int ParseMappingChannel(AseReader& reader, AseGeomObject* pObject) {
    if (!AsePushBlock(reader)) return kAseRefused;
    // Set before any line is read, so even an empty block marks the channel as present. An object
    // with faces is then refused by ValidateObject, because the channel has no texture faces.
    pObject->m_bChannelPresent[1] = 1;
    for (;;) {
        const int nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) return nResult;
        if (nResult != kAseLineRead) continue;
        if (!ParseUvLine(reader, pObject, 1)) return kAseRefused;
    }
}

// Checks that hold across the whole object once its block is done, since counts may be announced
// again after the lines that used them.
bool ValidateObject(AseReader& reader, const AseGeomObject& object) {
    // Each corner was in range when its line was read, but a later count can shrink the list. With
    // 8 vertices announced, a face using corner 7, and then a new count of 4, only this pass
    // notices that 7 is now outside.
    for (int f = 0; f < object.m_nFaceCount; ++f) {
        const MeshFace& face = object.m_pFaces[f];
        if (face.a >= object.m_nVertexCount || face.b >= object.m_nVertexCount ||
            face.c >= object.m_nVertexCount)
            return AseFail(reader, "face corner outside the vertex list"), false;
    }
    for (int c = 0; c < 2; ++c) {
        // An object without faces may keep a channel with no corner array, since nothing would
        // index it.
        if (object.m_bChannelPresent[c] == 0 || object.m_nFaceCount == 0) continue;
        const UvChannel& channel = object.m_Channels[c];
        if (channel.m_pFaceCorners == nullptr)
            return AseFail(reader, "texture channel without texture faces"), false;
        for (int k = 0; k < object.m_nFaceCount * 3; ++k)
            if (channel.m_pFaceCorners[k] >= channel.m_nCount)
                return AseFail(reader, "texture face corner outside the texture vertices"), false;
    }
    if (object.m_pSkin != nullptr && object.m_nSkinCount != object.m_nVertexCount)
        return AseFail(reader, "physique assignment count differs from the vertex count"), false;
    return true;
}

}  // namespace

// Gives an empty text, never null, for an index outside the line, so callers can convert, compare
// or copy the result without a check. The pointer leads into the line buffer and its text is gone
// after the next AseReadLine.
const char* AseWord(const AseReader& reader, int i) {
    if (i < 0 || i >= reader.wordCount) return "";
    return reader.line + reader.wordAt[i];
}

// Reports only the first failure of a load, since later ones are mostly its consequence, and
// leaves the reader marked as failed. It returns kAseRefused so that a parser can fail and return
// in one statement; bool functions use the comma form to return false instead.
int AseFail(AseReader& reader, const char* szReason) {
    if (!reader.failed)
        std::fprintf(stderr, "%s(%d): export refused: %s\n", reader.path, reader.lineNumber, szReason);
    reader.failed = true;
    return kAseRefused;
}

void AseWarn(AseReader& reader, const char* szWhat) {
    std::fprintf(stderr, "%s(%d): %s\n", reader.path, reader.lineNumber, szWhat);
}

// Shifts an angle above pi down by one full turn, so 4.712389 becomes about -1.570796. Angles from
// 0 to two pi end up between -pi and pi; negative angles pass unchanged, and larger ones lose a
// single turn only.
float AseWrapAngle(float fRadians) {
    return fRadians > 3.1415927f ? fRadians - 6.2831855f : fRadians;
}

// Converts the leading number and ignores what follows it, so "1.5abc" gives 1.5. Null, text
// without a number and values a float cannot hold all give 0. The plus sign is skipped by hand
// because from_chars does not accept one.
float AseToFloat(const char* szText) {
    if (szText == nullptr) return 0.0f;
    const char* pBegin = szText;
    if (*pBegin == '+') ++pBegin;
    const char* pEnd = pBegin + std::strlen(pBegin);
    float fValue = 0.0f;
    // from_chars ignores the process locale, unlike strtod.
    const auto result = std::from_chars(pBegin, pEnd, fValue, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) return 0.0f;
    return result.ec == std::errc() ? fValue : 0.0f;
}

// Reads a leading integer and stops at the first other character, which lets an index written as
// "12:" read as 12. Text without a number gives 0, and values beyond the int range are clamped, so
// 3000000000 becomes 2147483647 and then fails the count and index checks.
int AseToInt(const char* szText) {
    if (szText == nullptr) return 0;
    const char* pBegin = szText;
    if (*pBegin == '+') ++pBegin;
    // One to nine digits, as indices and counts are written, cannot leave the int range: read
    // here. Longer or other text goes through from_chars and the clamps below.
    {
        const bool bNegative = *pBegin == '-';
        const char* p = pBegin + (bNegative ? 1 : 0);
        int nShort = 0;
        int nDigits = 0;
        // The cast turns characters below '0' into large values, so one comparison covers both
        // ends. The terminating NUL is not a digit either, which keeps the loop from running past
        // the text.
        auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
        for (; nDigits < 9 && isDigit(p[nDigits]); ++nDigits) nShort = nShort * 10 + (p[nDigits] - '0');
        // A digit still standing here means ten or more digits, which may not fit an int; the
        // partial value is dropped and the text is read again in 64 bits.
        if (nDigits > 0 && !isDigit(p[nDigits])) return bNegative ? -nShort : nShort;
    }
    long long nValue = 0;
    const auto result = std::from_chars(pBegin, pBegin + std::strlen(pBegin), nValue);
    if (result.ec == std::errc::result_out_of_range)
        return pBegin[0] == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    if (result.ec != std::errc()) return 0;
    if (nValue > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (nValue < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(nValue);
}

// Copies the next word into szWord, which must hold kAseWordSize characters, and returns the place
// after it, or null when only blanks are left. A quoted word may contain blanks, which become
// underscores in the source line as well. Characters beyond the buffer are dropped but still
// passed over, so the next call starts at the following word.
char* AseNextWord(char* szPos, char* szWord, bool* pClipped) {
    szWord[0] = '\0';
    if (szPos == nullptr) return nullptr;
    while (*szPos == ' ' || *szPos == '\t' || *szPos == '\n') ++szPos;
    if (*szPos == '\0') return nullptr;
    int nLength = 0;
    auto append = [&](char ch) {
        if (nLength < kAseWordSize - 1)
            szWord[nLength++] = ch;
        else if (pClipped != nullptr)
            *pClipped = true;
    };
    if (*szPos == '"') {
        ++szPos;
        for (; *szPos != '\0' && *szPos != '"' && *szPos != '\n'; ++szPos) {
            if (*szPos == ' ' || *szPos == '\t') *szPos = '_';
            append(*szPos);
        }
        if (*szPos == '"') ++szPos;
    } else {
        for (; *szPos != '\0' && *szPos != ' ' && *szPos != '\t' && *szPos != '\n'; ++szPos) append(*szPos);
    }
    szWord[nLength] = '\0';
    return szPos;
}

// Finds the next word by the same rules as AseNextWord, but leaves it in the line and ends it with
// a NUL instead of copying it. For example, "left hand" in quotes becomes left_hand without the
// quotes. An empty pair of quotes still counts as a word, which keeps the positions of the later
// words right.
char* AseSplitWord(char* szPos, char** pWord, bool* pClipped) {
    *pWord = nullptr;
    if (szPos == nullptr) return nullptr;
    while (*szPos == ' ' || *szPos == '\t' || *szPos == '\n') ++szPos;
    if (*szPos == '\0') return nullptr;
    char* pStart = szPos;
    if (*szPos == '"') {
        pStart = ++szPos;
        for (; *szPos != '\0' && *szPos != '"' && *szPos != '\n'; ++szPos)
            if (*szPos == ' ' || *szPos == '\t') *szPos = '_';
    } else {
        while (*szPos != '\0' && *szPos != ' ' && *szPos != '\t' && *szPos != '\n') ++szPos;
    }
    // szPos is at what ended the word. A blank, tab or closing quote is passed over; a newline is
    // the line's last character (it becomes the NUL) and the end stays where it is.
    char* pNext = *szPos == ' ' || *szPos == '\t' || *szPos == '"' ? szPos + 1 : szPos;
    // The place to continue from is taken before any NUL is written, since the NUL may replace the
    // very character that decides it. A word that is too long is ended early inside itself, and
    // reading still goes on after its real end.
    if (szPos - pStart > kAseWordSize - 1) {
        pStart[kAseWordSize - 1] = '\0';
        *pClipped = true;
    } else {
        *szPos = '\0';
    }
    *pWord = pStart;
    return pNext;
}

void AseLookupKeyword(AseReader& reader) {
    reader.keyword = AseKeywordIndex(AseWord(reader, 0));
}

// Must be called while the block's opening line is the current one: its brace has already raised
// the depth, so the value stored is the depth inside the block. With *SCENE { at the top level, 1
// is stored, and the closing brace brings the depth to 0, below it, which ends the block.
bool AsePushBlock(AseReader& reader) {
    if (reader.blockCount >= kAseMaxBlocks) {
        AseFail(reader, "more than 299 nested blocks");
        return false;
    }
    reader.blockDepths[reader.blockCount++] = reader.depth;
    return true;
}

// Reads one line and returns what it means to the innermost open block: a line to act on, a block
// closed, a stray brace, or the end of the file. Only for kAseLineRead do the keyword and words
// belong to the line just read, so callers must test the result before they use them.
int AseReadLine(AseReader& reader) {
    const char* pGot = reader.dataFile != nullptr
                           ? ReadDataFileLine(reader.line, kAseLineSize - 1, reader.dataFile)
                           : std::fgets(reader.line, kAseLineSize - 1, reader.stream);
    if (pGot == nullptr) return reader.lastResult = kAseEndOfFile;
    ++reader.lineNumber;
    // A CR that ends the line goes, so CR LF exports read as LF ones on every opening path.
    std::size_t nLength = std::strlen(reader.line);
    if (nLength >= 2 && reader.line[nLength - 1] == '\n' && reader.line[nLength - 2] == '\r') {
        reader.line[nLength - 2] = '\n';
        reader.line[nLength - 1] = '\0';
    } else if (nLength >= 1 && reader.line[nLength - 1] == '\r') {
        reader.line[nLength - 1] = '\0';
    }
    // A line counts for at most one opening and one closing brace, the opening one first. A line
    // with both therefore leaves the depth as it was, and a block that no parser registered just
    // raises and lowers the depth.
    if (std::strchr(reader.line, '{') != nullptr) ++reader.depth;
    if (std::strchr(reader.line, '}') != nullptr) {
        --reader.depth;
        if (reader.depth < 0) {
            // A stray brace: the line is skipped, and nothing of the previous line acts again.
            reader.depth = 0;
            reader.keyword = -1;
            reader.wordCount = 0;
            return reader.lastResult = kAseBelowZero;
        }
    }
    bool bClosed = false;
    // A block is over once the depth falls below the depth inside it. Closing an unregistered
    // inner block only brings the depth back to that value, so the parser around it keeps reading.
    while (reader.blockCount > 0 && reader.depth < reader.blockDepths[reader.blockCount - 1]) {
        --reader.blockCount;
        bClosed = true;
    }
    // The words of a closing line are not split, so keyword and wordCount still describe an
    // earlier line although the buffer has been overwritten.
    if (bClosed) return reader.lastResult = kAseBlockClosed;

    bool bClipped = false;
    char* pPos = reader.line;
    int nCount = 0;
    while (nCount < kAseMaxWords) {
        char* pWord = nullptr;
        pPos = AseSplitWord(pPos, &pWord, &bClipped);
        if (pPos == nullptr) break;
        // Words are kept as 16-bit offsets into the line, so kAseLineSize must not grow beyond
        // what 16 bits can address.
        reader.wordAt[nCount++] = static_cast<std::uint16_t>(pWord - reader.line);
    }
    if (nCount == kAseMaxWords) {
        char szExtra[kAseWordSize];
        // A line of exactly 30 words is complete, so a look for one more word decides whether
        // anything was really left out.
        if (AseNextWord(pPos, szExtra) != nullptr) AseWarn(reader, "words beyond 30 on the line ignored");
    }
    if (bClipped) AseWarn(reader, "word longer than 127 characters cut");
    reader.wordCount = nCount;
    AseLookupKeyword(reader);
    return reader.lastResult = kAseLineRead;
}

// Stores the frame range and rates in the model. AseParseObject hands three of them to the
// animation parser, so a scene block that follows the objects comes too late to time their keys.
int AseParseScene(AseReader& reader) {
    if (!AsePushBlock(reader)) return kAseRefused;
    CAseModel& model = *reader.model;
    for (;;) {
        const int nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) return nResult;
        if (nResult != kAseLineRead) continue;
        const float fValue = AseToFloat(AseWord(reader, 1));
        switch (reader.keyword) {
            case kwFirstFrame:
                model.m_fFirstFrame = fValue;
                break;
            case kwLastFrame:
                model.m_fLastFrame = fValue;
                break;
            case kwFrameSpeed:
                model.m_fFrameSpeed = fValue;
                break;
            case kwTicksPerFrame:
                model.m_fTicksPerFrame = fValue;
                break;
            default:
                break;
        }
    }
}

// Fills the model's material list by the number given on each *MATERIAL line. Numbers that are
// announced but never described stay null, so users of the list must test an entry first.
int AseParseMaterialList(AseReader& reader) {
    if (!AsePushBlock(reader)) return kAseRefused;
    auto& materials = reader.model->m_Materials;
    for (;;) {
        const int nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) return nResult;
        if (nResult != kAseLineRead) continue;
        if (reader.keyword == kwMaterialCount) {
            const int nCount = AseToInt(AseWord(reader, 1));
            if (!CheckCount(reader, nCount, "material", sizeof(std::unique_ptr<AseMaterial>)))
                return kAseRefused;
            materials.resize(static_cast<std::size_t>(nCount));  // dropped entries are deleted
        } else if (reader.keyword == kwMaterial) {
            const int i = AseToInt(AseWord(reader, 1));
            if (!CheckIndex(reader, i, static_cast<int>(materials.size()), "material")) return kAseRefused;
            // A number that occurs twice replaces the earlier material with a fresh one, so
            // nothing of the first description is left in the second.
            materials[static_cast<std::size_t>(i)] = std::make_unique<AseMaterial>();
            const int nBlock = AseParseMaterial(reader, materials[static_cast<std::size_t>(i)].get());
            if (nBlock != kAseBlockClosed) return nBlock;
        }
    }
}

// Parses one material and calls itself for each sub-material, with the element of the parent's
// array as the target. Every level registers a block, so the limit in AsePushBlock also bounds the
// recursion.
int AseParseMaterial(AseReader& reader, AseMaterial* pMaterial) {
    if (!AsePushBlock(reader)) return kAseRefused;
    // Set inside a diffuse, reflection or light-map block: nMapDepth is the depth inside it, and
    // the block is over once the depth falls below that. Any other map block (bump, specular,
    // self-illumination, ...) is skipped whole, also when it follows a listed one.
    bool bMapTakesBitmap = false;
    int nMapDepth = 0;
    for (;;) {
        const int nResult = AseReadLine(reader);
        // Has to run on every result, before the keyword is looked at. If a diffuse map opens at
        // depth 3, its closing brace gives depth 2 and switches the flag off, so a *BITMAP in a
        // following bump map at depth 3 is not taken for the diffuse one.
        if (bMapTakesBitmap && reader.depth < nMapDepth) bMapTakesBitmap = false;
        if (BlockEnded(nResult)) return nResult;
        if (nResult != kAseLineRead) continue;
        switch (reader.keyword) {
            case kwMaterialName:
                AseCopyName(pMaterial->m_szName, kAseNameSize, AseWord(reader, 1));
                // The letters are matched in capitals and anywhere in the stored name, so a
                // material called WATER sets the first flag as well.
                pMaterial->m_bAlphaTestName = std::strstr(pMaterial->m_szName, "AT") != nullptr ? 1 : 0;
                pMaterial->m_bAlphaBlendName = std::strstr(pMaterial->m_szName, "AB") != nullptr ? 1 : 0;
                break;
            case kwNumSubMtls: {
                const int nCount = AseToInt(AseWord(reader, 1));
                if (!CheckCount(reader, nCount, "sub-material", sizeof(AseMaterial))) return kAseRefused;
                // The sub-materials are one array owned by the parent, and a new count replaces
                // the array with all that was read into it. A *SUBMATERIAL before any count fails
                // the index check, as the count is still the one the material started with.
                pMaterial->m_pSubs.reset(nCount > 0 ? new AseMaterial[static_cast<std::size_t>(nCount)]
                                                    : nullptr);
                pMaterial->m_nSubCount = nCount;
                break;
            }
            case kwSubMaterial: {
                const int i = AseToInt(AseWord(reader, 1));
                if (!CheckIndex(reader, i, pMaterial->m_nSubCount, "sub-material")) return kAseRefused;
                const int nBlock = AseParseMaterial(reader, &pMaterial->m_pSubs[static_cast<std::size_t>(i)]);
                if (nBlock != kAseBlockClosed) return nBlock;
                break;
            }
            case kwMapDiffuse:
            case kwMapReflect:
            case kwMapLightmap:
                bMapTakesBitmap = true;
                nMapDepth = reader.depth;
                break;
            case kwMapOpacity:
                bMapTakesBitmap = false;
                break;
            // The diffuse, reflection and light-map blocks share the one bitmap name, and maps
            // nested deeper inside them count too. When several name a bitmap, the last one read
            // stays.
            case kwBitmap:
                if (bMapTakesBitmap && reader.depth >= nMapDepth)
                    AseCopyName(pMaterial->m_szBitmap, kAseNameSize, AseWord(reader, 1));
                break;
            default:
                break;
        }
    }
}

// Fills object nObject and the node with the same index, both created by AseParseFile just before.
// The raw pointers stay good during the call because only AseParseFile adds to these lists, and it
// does so between objects.
int AseParseObject(AseReader& reader, int nObject) {
    if (!AsePushBlock(reader)) return kAseRefused;
    CAseModel& model = *reader.model;
    AseGeomObject* pObject = model.m_Objects[static_cast<std::size_t>(nObject)].get();
    AseNode* pNode = model.m_Nodes[static_cast<std::size_t>(nObject)].get();
    int nResult = kAseEndOfFile;
    for (;;) {
        nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) break;
        if (nResult != kAseLineRead) continue;
        // Keywords that open no nested block leave this at closed, so the two tests after the
        // switch pass them by.
        int nBlock = kAseBlockClosed;
        switch (reader.keyword) {
            case kwNodeName:
                AseCopyName(pObject->m_szName, kAseNameSize, AseWord(reader, 1));
                AseCopyName(pNode->m_szName, kAseNameSize, AseWord(reader, 1));
                break;
            case kwNodeParent:
                AseCopyName(pObject->m_szParentName, kAseNameSize, AseWord(reader, 1));
                AseCopyName(pNode->m_szParentName, kAseNameSize, AseWord(reader, 1));
                break;
            case kwMaterialRef:
                pObject->m_nMaterialRef = AseToInt(AseWord(reader, 1));
                break;
            case kwNodeTm:
                nBlock = AseParseNodeTm(reader, pNode);
                break;
            case kwMesh:
                nBlock = AseParseMesh(reader, pObject);
                break;
            case kwTmAnimation:
                nBlock = AseParseTmAnimation(reader, pNode, model.m_fFirstFrame, model.m_fFrameSpeed,
                                             model.m_fTicksPerFrame);
                break;
            case kwPhysique:
                nBlock = AseParsePhysique(reader, pObject);
                break;
            default:
                break;
        }
        if (nBlock == kAseRefused) return kAseRefused;
        // An end of file inside a nested block leaves the loop instead of returning, so that the
        // object read so far still goes through ValidateObject.
        if (nBlock == kAseEndOfFile) {
            nResult = kAseEndOfFile;
            break;
        }
    }
    if (!ValidateObject(reader, *pObject)) return kAseRefused;
    return nResult;
}

// Collects the transform from separate lines and builds the local matrix once the block ends,
// because the parts may come in any order. The world matrix is taken from the row lines as
// written, while the local one is composed from position, axis, angle and scale.
int AseParseNodeTm(AseReader& reader, AseNode* pNode) {
    if (!AsePushBlock(reader)) return kAseRefused;
    int nResult = kAseEndOfFile;
    for (;;) {
        nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) break;
        if (nResult != kAseLineRead) continue;
        const int kw = reader.keyword;
        if (kw >= kwTmRow0 && kw <= kwTmRow3) {
            const int nRow = kw - kwTmRow0;
            const CVector3 v = WordsVector(reader, 1);
            pNode->m_WorldMatrix.m[nRow][0] = v.x;
            pNode->m_WorldMatrix.m[nRow][1] = v.y;
            pNode->m_WorldMatrix.m[nRow][2] = v.z;
            // The rows hold three numbers in the file; the fourth column is completed as 0, 0, 0,
            // 1, with the translation in the last row.
            pNode->m_WorldMatrix.m[nRow][3] = nRow == 3 ? 1.0f : 0.0f;
        } else if (kw == kwTmPos) {
            pNode->m_vPosition = WordsVector(reader, 1);
        } else if (kw == kwTmRotAxis) {
            pNode->m_vRotationAxis = WordsVector(reader, 1);
        } else if (kw == kwTmScale) {
            pNode->m_vScale = WordsVector(reader, 1);
        } else if (kw == kwTmRotAngle) {
            pNode->m_fRotationAngle = AseWrapAngle(AseToFloat(AseWord(reader, 1)));
        }
    }
    // A node without rotation may carry a zero axis, which has no direction to turn about. The x
    // axis takes its place, and with an angle of 0 that still means no rotation.
    if (FloatSqrt(pNode->m_vRotationAxis.LengthSq()) < 0.00001f)
        pNode->m_vRotationAxis = CVector3(1.0f, 0.0f, 0.0f);
    pNode->m_LocalMatrix = AseNodeMatrix(*pNode);
    return nResult;
}

// Combines rotation and scale first and writes the position into the last row afterwards, so
// neither of them moves it. Only the diagonal of the scale matrix is set here, so the function
// depends on a default CMatrix4 being an identity matrix.
CMatrix4 AseNodeMatrix(const AseNode& node) {
    CQuaternion rotation;
    rotation.SetRotationAxis(node.m_vRotationAxis, node.m_fRotationAngle);
    CMatrix4 rotate;
    rotate.SetRotationQuaternion(rotation);
    CMatrix4 scale;
    scale.m[0][0] = node.m_vScale.x;
    scale.m[1][1] = node.m_vScale.y;
    scale.m[2][2] = node.m_vScale.z;
    CMatrix4 local = rotate.Multiply(scale);
    local.m[3][0] = node.m_vPosition.x;
    local.m[3][1] = node.m_vPosition.y;
    local.m[3][2] = node.m_vPosition.z;
    return local;
}

// Reads the geometry of one object. The counts allocate zeroed arrays and the record lines fill
// them by index, so records may come in any order after their count, and those left out stay zero.
int AseParseMesh(AseReader& reader, AseGeomObject* pObject) {
    if (!AsePushBlock(reader)) return kAseRefused;
    for (;;) {
        const int nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) return nResult;
        if (nResult != kAseLineRead) continue;
        switch (reader.keyword) {
            case kwNumVertex: {
                const int nCount = AseToInt(AseWord(reader, 1));
                if (!CheckCount(reader, nCount, "vertex", sizeof(MeshVertex))) return kAseRefused;
                // The limit keeps every valid index within 16 bits, which the casts to
                // std::uint16_t in the face lines rely on.
                if (nCount > kAseMaxVertices)
                    return AseFail(reader, "more vertices than 16-bit corners index");
                pObject->FreeVertices();
                pObject->m_pVertices =
                    nCount > 0 ? new MeshVertex[static_cast<std::size_t>(nCount)]() : nullptr;
                pObject->m_nVertexCount = nCount;
                break;
            }
            case kwNumFaces: {
                const int nCount = AseToInt(AseWord(reader, 1));
                // Each face also gets a face normal, here or when the normals are computed.
                if (!CheckCount(reader, nCount, "face", sizeof(MeshFace) + sizeof(float[3])))
                    return kAseRefused;
                pObject->FreeFaces();
                pObject->m_pFaces = nCount > 0 ? new MeshFace[static_cast<std::size_t>(nCount)]() : nullptr;
                pObject->m_nFaceCount = nCount;
                break;
            }
            case kwVertex: {
                const int i = AseToInt(AseWord(reader, 1));
                if (!CheckIndex(reader, i, pObject->m_nVertexCount, "vertex")) return kAseRefused;
                const CVector3 v = WordsVector(reader, 2);
                float* position = pObject->m_pVertices[i].position;
                position[0] = v.x;
                position[1] = v.y;
                position[2] = v.z;
                break;
            }
            case kwFace: {
                const int i = AseToInt(AseWord(reader, 1));
                if (!CheckIndex(reader, i, pObject->m_nFaceCount, "face")) return kAseRefused;
                int nCorners[3];
                for (int k = 0; k < 3; ++k) {
                    // The line reads *MESH_FACE 0: A: 5 B: 6 C: 7 and so on, with labels between
                    // the values, so the corners are words 3, 5 and 7.
                    nCorners[k] = AseToInt(AseWord(reader, 3 + 2 * k));
                    if (!CheckIndex(reader, nCorners[k], pObject->m_nVertexCount, "vertex"))
                        return kAseRefused;
                }
                MeshFace& face = pObject->m_pFaces[i];
                face.a = static_cast<std::uint16_t>(nCorners[0]);
                face.b = static_cast<std::uint16_t>(nCorners[1]);
                face.c = static_cast<std::uint16_t>(nCorners[2]);
                // Word 17 is the material id when the corners are followed by three labelled edge
                // flags, then the smoothing keyword with one word, then the id keyword. A
                // smoothing list such as 1,2 has no blanks and counts as one word.
                face.materialId = AseToInt(AseWord(reader, 17));
                break;
            }
            case kwFaceNormal: {
                const int i = AseToInt(AseWord(reader, 1));
                if (!CheckIndex(reader, i, pObject->m_nFaceCount, "face normal")) return kAseRefused;
                // Allocated when the first normal arrives. The index check has passed, so the face
                // count is at least 1, and the memory was already charged together with the faces.
                if (pObject->m_pFaceNormals == nullptr)
                    pObject->m_pFaceNormals = new float[static_cast<std::size_t>(pObject->m_nFaceCount)][3]();
                const CVector3 v = WordsVector(reader, 2);
                pObject->m_pFaceNormals[i][0] = v.x;
                pObject->m_pFaceNormals[i][1] = v.y;
                pObject->m_pFaceNormals[i][2] = v.z;
                break;
            }
            // Normals are stored per vertex, so when several lines name the same vertex the last
            // one stays.
            case kwVertexNormal: {
                const int i = AseToInt(AseWord(reader, 1));
                if (!CheckIndex(reader, i, pObject->m_nVertexCount, "vertex normal")) return kAseRefused;
                const CVector3 v = WordsVector(reader, 2);
                float* normal = pObject->m_pVertices[i].normal;
                normal[0] = v.x;
                normal[1] = v.y;
                normal[2] = v.z;
                break;
            }
            case kwNumTVertex:
            case kwTVert:
            case kwNumTVFaces:
            case kwTFace:
                if (!ParseUvLine(reader, pObject, 0)) return kAseRefused;
                break;
            // The nested parser reads up to the end of its own block, so the texture lines inside
            // it never reach the cases above and cannot change channel 0.
            case kwMappingChannel: {
                const int nBlock = ParseMappingChannel(reader, pObject);
                if (nBlock != kAseBlockClosed) return nBlock;
                break;
            }
            default:
                break;
        }
    }
}

// Gathers the position, rotation and scale keys of a block and adds them to the node at the end.
// Different key keywords for the same quantity are stored alike, except that some rotations are
// relative and are accumulated here.
int AseParseTmAnimation(AseReader& reader, AseNode* pNode, float fFirstFrame, float fFrameSpeed,
                        float fTicksPerFrame) {
    if (!AsePushBlock(reader)) return kAseRefused;
    std::vector<PositionKey> positions;
    std::vector<RotationKey> rotations;
    std::vector<ScaleKey> scales;
    bool bWarned = false;
    CQuaternion running;
    int nResult = kAseEndOfFile;
    for (;;) {
        nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) break;
        if (nResult != kAseLineRead) continue;
        const int kw = reader.keyword;
        if (kw == kwRotLinear || kw == kwRotTcb || kw == kwRotTrack) {
            // A new rotation track starts its accumulation afresh; without this its first key
            // would be turned by the sum of the track before it.
            running = CQuaternion();
            continue;
        }
        const bool bPosition =
            kw == kwBezierPosKey || kw == kwPosKey || kw == kwTcbPosKey || kw == kwPosSample;
        const bool bScale =
            kw == kwBezierScaleKey || kw == kwScaleKey || kw == kwTcbScaleKey || kw == kwScaleSample;
        const bool bRotation = kw == kwRotKey || kw == kwTcbRotKey || kw == kwRotSample;
        if (!bPosition && !bScale && !bRotation) continue;
        // Both values are divisors in the time below, so a key is refused until the scene block
        // has supplied them.
        if (fFrameSpeed == 0.0f || fTicksPerFrame == 0.0f)
            return AseFail(reader, "animation keys without a scene frame speed and ticks per frame");
        // Turns ticks into seconds from the first frame. Tick 1600 at 160 ticks per frame is frame
        // 10; with first frame 4 and 30 frames per second the key lies at (10 - 4) / 30 = 0.2
        // seconds. Keys before the first frame get a negative time.
        const float fTime = (AseToFloat(AseWord(reader, 1)) / fTicksPerFrame - fFirstFrame) / fFrameSpeed;
        const CVector3 v = WordsVector(reader, 2);
        const std::size_t nHeld = bPosition ? positions.size() : bScale ? scales.size() : rotations.size();
        // The limit holds for each kind of key separately and for this block alone, while the
        // warning is given once per block whichever kind runs over.
        if (nHeld >= static_cast<std::size_t>(kAseMaxKeysPerBlock)) {
            if (!bWarned) AseWarn(reader, "keys beyond 1000 of a kind in one animation block ignored");
            bWarned = true;
            continue;
        }
        if (bPosition) {
            positions.push_back({v.x, v.y, v.z, fTime});
        } else if (bScale) {
            scales.push_back({v.x, v.y, v.z, fTime});
        } else {
            // A rotation key has the time in word 1, the axis in words 2 to 4 and the angle in
            // word 5. The quaternion needs half the angle, and it has unit length only when the
            // axis in the file has.
            const float fHalf = AseWrapAngle(AseToFloat(AseWord(reader, 5))) * 0.5f;
            const float fSin = std::sin(fHalf);
            CQuaternion key(v.x * fSin, v.y * fSin, v.z * fSin, std::cos(fHalf));
            // Apart from kwRotKey, the rotations are steps relative to the key before, so the
            // stored key is the product of all steps so far. Two steps of 30 degrees about one
            // axis are stored as 30 and then 60 degrees; with differing axes the order of the
            // product matters.
            if (kw != kwRotKey) {
                running = running.Multiply(key);
                key = running;
            }
            rotations.push_back({key.x, key.y, key.z, key.w, fTime});
        }
    }
    // Appending only now means that a refused block adds nothing to the node. Keys from an earlier
    // animation block of the same node are kept in front of these.
    pNode->m_PositionKeys.insert(pNode->m_PositionKeys.end(), positions.begin(), positions.end());
    pNode->m_RotationKeys.insert(pNode->m_RotationKeys.end(), rotations.begin(), rotations.end());
    pNode->m_ScaleKeys.insert(pNode->m_ScaleKeys.end(), scales.begin(), scales.end());
    return nResult;
}

// Attaches bones and weights to the vertices. A rigid vertex is complete in one line; a blended
// one is followed by its influence count and one line per influence, and pBlended with the three
// counters carries the state between those lines.
int AseParsePhysique(AseReader& reader, AseGeomObject* pObject) {
    if (!AsePushBlock(reader)) return kAseRefused;
    SkinVertex* pBlended = nullptr;
    int nTaken = 0;      // influences holding a name
    int nProcessed = 0;  // node lines seen for the blended vertex
    int nAnnounced = 0;
    // Frees the old names before the array that holds them, and sets pointer and count to empty
    // before the new allocation, so if that throws, the vertex does not refer to freed memory.
    auto resetInfluences = [](SkinVertex& vertex, int nCount) {
        for (int k = 0; k < vertex.m_nInfluenceCount; ++k) delete[] vertex.m_pInfluences[k].m_szBoneName;
        delete[] vertex.m_pInfluences;
        vertex.m_pInfluences = nullptr;
        vertex.m_nInfluenceCount = 0;
        vertex.m_pInfluences = nCount > 0 ? new SkinInfluence[static_cast<std::size_t>(nCount)]() : nullptr;
        vertex.m_nInfluenceCount = nCount;
    };
    for (;;) {
        const int nResult = AseReadLine(reader);
        if (BlockEnded(nResult)) return nResult;
        if (nResult != kAseLineRead) continue;
        switch (reader.keyword) {
            case kwNumVertexAssignment: {
                const int nCount = AseToInt(AseWord(reader, 1));
                if (!CheckCount(reader, nCount, "physique vertex", sizeof(SkinVertex))) return kAseRefused;
                if (nCount != pObject->m_nVertexCount)
                    return AseFail(reader, "physique assignment count differs from the vertex count");
                FreeSkin(pObject->m_pSkin, pObject->m_nSkinCount);
                pObject->m_pSkin = nullptr;
                pObject->m_nSkinCount = 0;
                pObject->m_pSkin = nCount > 0 ? new SkinVertex[static_cast<std::size_t>(nCount)]() : nullptr;
                pObject->m_nSkinCount = nCount;
                // It pointed into the array just freed, so an influence line that follows must
                // first name a blended vertex again.
                pBlended = nullptr;
                break;
            }
            case kwNonBlendedRigid:
            case kwBlendedRigid: {
                const int v = AseToInt(AseWord(reader, 1));
                if (!CheckIndex(reader, v, pObject->m_pSkin ? pObject->m_nSkinCount : 0, "physique vertex"))
                    return kAseRefused;
                SkinVertex& vertex = pObject->m_pSkin[v];
                // Position and normal are copied as they are at this moment, so the mesh has to be
                // read first; later changes to the object's vertices do not reach the skin.
                std::memcpy(vertex.position, pObject->m_pVertices[v].position, sizeof vertex.position);
                std::memcpy(vertex.normal, pObject->m_pVertices[v].normal, sizeof vertex.normal);
                if (reader.keyword == kwNonBlendedRigid) {
                    vertex.m_nKind = 0;
                    resetInfluences(vertex, 1);
                    vertex.m_pInfluences[0].m_szBoneName = DuplicateName(AseWord(reader, 2));
                    vertex.m_pInfluences[0].m_fWeight = 1.0f;
                    // Ends any blended vertex, so an influence line after a rigid one is refused
                    // instead of being added to the wrong vertex.
                    pBlended = nullptr;
                } else {
                    vertex.m_nKind = 1;
                    resetInfluences(vertex, 0);
                    pBlended = &vertex;
                    nTaken = nProcessed = nAnnounced = 0;
                }
                break;
            }
            case kwNumNode: {
                if (pBlended == nullptr) return AseFail(reader, "influence count outside a blended vertex");
                const int nCount = AseToInt(AseWord(reader, 1));
                if (!CheckCount(reader, nCount, "influence", sizeof(SkinInfluence))) return kAseRefused;
                resetInfluences(*pBlended, nCount);
                nTaken = nProcessed = 0;
                nAnnounced = nCount;
                break;
            }
            case kwNode: {
                // Slots are filled in the order of the lines, not by the index they carry. This
                // bound keeps nTaken below the allocated size, because nTaken never exceeds the
                // number of lines processed.
                if (pBlended == nullptr || nProcessed >= nAnnounced)
                    return AseFail(reader, "influence index outside the announced influences");
                ++nProcessed;
                const float fWeight = AseToFloat(AseWord(reader, 2));
                const char* szBone = AseWord(reader, 3);
                // Influences with next to no weight take no slot, and the count shrinks with them.
                // Four announced as A 0.5, B 0.0005, A 0.3 and C 0.2 end with a count of 2: B is
                // dropped, A is merged to 0.8 and C keeps 0.2.
                if (fWeight < 0.001f) {
                    --pBlended->m_nInfluenceCount;
                    break;
                }
                bool bMerged = false;
                for (int k = 0; k < nTaken && !bMerged; ++k)
                    if (std::strcmp(pBlended->m_pInfluences[k].m_szBoneName, szBone) == 0) {
                        pBlended->m_pInfluences[k].m_fWeight += fWeight;
                        bMerged = true;
                    }
                if (bMerged) {
                    // The count drops once for each line that takes no slot, so it never falls
                    // below nTaken and every stored name is still reached when the influences are
                    // freed.
                    --pBlended->m_nInfluenceCount;
                    break;
                }
                SkinInfluence& influence = pBlended->m_pInfluences[nTaken++];
                // szBone points into the line buffer, which the next read overwrites, so the
                // influence needs its own copy; resetInfluences releases it with delete[].
                influence.m_szBoneName = DuplicateName(szBone);
                influence.m_fWeight = fWeight;
                break;
            }
            default:
                break;
        }
    }
}

// Drives the parse from the top level and returns kAseBlockClosed for success or kAseRefused.
// Blocks without a case here are not registered but read through line by line, so a geometry
// object nested inside one is still found.
int AseParseFile(AseReader& reader) {
    CAseModel& model = *reader.model;
    for (;;) {
        const int nResult = AseReadLine(reader);
        // The end of the file is the normal way out, so it is reported as success.
        if (nResult == kAseEndOfFile) return kAseBlockClosed;
        if (nResult != kAseLineRead) continue;
        int nBlock = kAseBlockClosed;
        switch (reader.keyword) {
            case kwScene:
                nBlock = AseParseScene(reader);
                break;
            case kwMaterialList:
                nBlock = AseParseMaterialList(reader);
                break;
            case kwHelperObject:
            case kwGeomObject:
                // Objects and nodes are added in pairs, helpers included, which keeps entry i of
                // one list belonging to entry i of the other.
                model.m_Objects.push_back(std::make_unique<AseGeomObject>());
                model.m_Nodes.push_back(std::make_unique<AseNode>());
                nBlock = AseParseObject(reader, static_cast<int>(model.m_Objects.size()) - 1);
                break;
            default:
                break;
        }
        if (nBlock == kAseRefused || reader.failed) return kAseRefused;
        // A nested parser has already met the end of the file. That counts as a finished parse
        // here too, so a file that ends inside an open block is accepted with what was read.
        if (nBlock == kAseEndOfFile) return kAseBlockClosed;
    }
}
