#pragma once
// The parse state of one CAseModel::Load and the operations that work on it. The state lives in
// the caller's frame, never in statics: the loading thread and the main thread read exports at
// the same time.
#include <cstdint>
#include <cstdio>

#include "models/mesh/AseRecords.h"

class CAseModel;
class CDataFile;

constexpr int kAseLineSize = 256;
constexpr int kAseMaxWords = 30;
constexpr int kAseWordSize = 128;
constexpr int kAseMaxBlocks = 299;
constexpr int kAseKeywordCount = 137;
constexpr int kAseMaxKeysPerBlock = 1000;
constexpr int kAseMaxGroups = 100;
// Corner indices are 16-bit.
constexpr int kAseMaxVertices = 65536;
// Bytes of records one load may allocate for each byte of the file. Every count that sizes an
// array draws from this one budget, so a small file cannot declare gigabytes across many objects;
// a real export needs well under a tenth of it.
constexpr long long kAseBudgetPerFileByte = 64;

// Results of AseReadLine and of the block operations.
constexpr int kAseLineRead = 0;
constexpr int kAseBlockClosed = 1;
constexpr int kAseBelowZero = -1;
constexpr int kAseEndOfFile = -2;
constexpr int kAseRefused = -3;  // the file is malformed; the reason is on stderr

struct AseReader {
    char line[kAseLineSize] = {};
    // Where each word starts in line: the split ends the words in place (AseSplitWord).
    std::uint16_t wordAt[kAseMaxWords] = {};
    int keyword = -1;
    int wordCount = 0;
    int depth = 0;
    int blockCount = 0;
    int blockDepths[kAseMaxBlocks] = {};
    int lastResult = 0;
    // The text stream: an open data file, else a C stream.
    CDataFile* dataFile = nullptr;
    FILE* stream = nullptr;
    CAseModel* model = nullptr;

    // Diagnostics and the limits that need the file's size.
    const char* path = "";
    long fileSize = 0;
    long long budgetLeft = 0;  // bytes the counts may still allocate (kAseBudgetPerFileByte each)
    int lineNumber = 0;
    bool failed = false;
};

// The keyword table: 137 entries of 64 bytes, numbered from 0.
extern const char g_AseKeywords[kAseKeywordCount][64];
// The number of the first keyword equal to szWord, or -1: looked up in a hash table of the texts
// that keeps each text's first number.
[[nodiscard]] int AseKeywordIndex(const char* szWord);

// Word i of the current line, or "" beyond the line's words.
const char* AseWord(const AseReader& reader, int i);
// Records the refusal (file, line and reason on stderr, once) and returns kAseRefused.
int AseFail(AseReader& reader, const char* szReason);
// Notes a clipped limit on stderr without refusing.
void AseWarn(AseReader& reader, const char* szWhat);

// Reads the next line, counts its braces, closes finished blocks and splits it into words.
// 0 a line was split, 1 a parsed block closed, -1 the depth fell below zero (the line is skipped),
// -2 end of file.
int AseReadLine(AseReader& reader);
// Copies the next word at szPos into szWord (at most 127 characters) and returns the position
// after it, or null when no word is left. Blanks inside quotes become "_" in the line too.
// *pClipped is set when the word was longer than its buffer.
char* AseNextWord(char* szPos, char* szWord, bool* pClipped = nullptr);
// The same words as AseNextWord, ended in place instead of copied: *pWord receives the start of
// the next word at szPos, which this ends with a NUL inside the line (at its 127th character when
// longer, setting *pClipped), and the position after it is returned; null when no word is left.
char* AseSplitWord(char* szPos, char** pWord, bool* pClipped);
void AseLookupKeyword(AseReader& reader);
// Opens a parsed block at the current depth; false (refused) beyond 299 nested blocks.
[[nodiscard]] bool AsePushBlock(AseReader& reader);

// Each block operation returns the AseReadLine result that ended it (1 closed, -2 end of file)
// or kAseRefused.
int AseParseScene(AseReader& reader);
int AseParseMaterialList(AseReader& reader);
int AseParseMaterial(AseReader& reader, AseMaterial* pMaterial);
int AseParseObject(AseReader& reader, int nObject);
int AseParseNodeTm(AseReader& reader, AseNode* pNode);
int AseParseMesh(AseReader& reader, AseGeomObject* pObject);
int AseParseTmAnimation(AseReader& reader, AseNode* pNode, float fFirstFrame, float fFrameSpeed,
                        float fTicksPerFrame);
int AseParsePhysique(AseReader& reader, AseGeomObject* pObject);
// The whole file: the top level until the end.
int AseParseFile(AseReader& reader);

// The node's rebuilt matrix: rotation from axis and angle, times its scale, with its position as
// the translation row.
CMatrix4 AseNodeMatrix(const AseNode& node);

// An angle above pi wraps by one turn down, as the exporter's angles do.
float AseWrapAngle(float fRadians);
// Decimal text to float / int in the C locale; text that is not a number reads as 0.
float AseToFloat(const char* szText);
int AseToInt(const char* szText);
