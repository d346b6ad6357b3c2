#pragma once
// The line syntax every map description file shares ("Init.dat", "StaticObject.dat" and the
// others in a map's folder): one key and value per line, the key in the first column, the value
// one separator character after it. "rem" at the start of a line makes it a comment. Each reader
// gives a table of its keys; a key the table does not know is ignored.
//
// Values are read as the files were always written: "%d", "%f", "%s" (a word up to the first
// blank) and vectors of floats separated by "/" or blanks. A vector stops at the first field that
// does not parse; the fields before it are kept. A number that is not finite ("nan", "inf",
// "1e999") counts as a field that did not parse, so no such value reaches a transform, a light or
// the physics. A word longer than its field is not stored: the line is ignored with one log line.
#include "engine/math/Transform.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

class CDataFile;

// A line holds at most 1023 characters; the rest of a longer line is skipped, never read as a
// line of its own.
inline constexpr int kMapLineSize = 1024;
// Names, targets and file names hold at most 127 characters; sound paths 255.
inline constexpr std::size_t kMapFieldSize = 128;

// Where the lines come from: an open data file, or text in memory (tests, fuzzing).
class IMapLineSource {
public:
    // The next piece of at most nSize - 1 characters, up to and with its newline (as fgets);
    // false at the end.
    [[nodiscard]] virtual bool Next(char* szBuffer, int nSize) = 0;

protected:
    ~IMapLineSource() = default;
};

class CDataFileLineSource final : public IMapLineSource {
public:
    explicit CDataFileLineSource(CDataFile* pFile) : m_pFile(pFile) {}
    [[nodiscard]] bool Next(char* szBuffer, int nSize) override;

private:
    CDataFile* m_pFile;
};

class CTextLineSource final : public IMapLineSource {
public:
    explicit CTextLineSource(std::string_view text) : m_text(text) {}
    [[nodiscard]] bool Next(char* szBuffer, int nSize) override;

private:
    std::string_view m_text;
};

// The next line without its line end (CR and LF removed) into szLine; a longer line is cut at
// 1023 characters and its rest skipped. False at the end of the source.
[[nodiscard]] bool NextMapLine(IMapLineSource& source, char (&szLine)[kMapLineSize]);

// Splits a line into its key (the first blank-delimited word, at most 1023 characters, empty for
// a blank line) and its value, which starts key length + 1 characters from the start of the line
// (exactly one separator skipped; the end of the line when the line is shorter). False for a
// comment ("rem" as the first three characters) and for a line without a key.
[[nodiscard]] bool SplitMapLine(const char* szLine, char (&szKey)[kMapLineSize], const char*& szValue);
// The same split without copying the key: key is the key's characters inside the line.
[[nodiscard]] bool SplitMapLine(const char* szLine, std::string_view& key, const char*& szValue);
// Whether szKey (a table's key) is the key text whole, compared case-sensitively.
[[nodiscard]] inline bool IsMapKey(const char* szKey, std::string_view key) {
    return std::string_view(szKey) == key;
}

// One key line as a reader's handler sees it: the file and key name the line in log messages.
struct MapLine {
    const char* szFile = "";
    const char* szKey = "";
    const char* szValue = "";

    // "%d": false (nOut unchanged) when no number starts the value or it does not fit 32 bits.
    [[nodiscard]] bool Int(int& nOut) const;
    // "%f": false (fOut unchanged) when no number starts the value or it is not finite.
    [[nodiscard]] bool Float(float& fOut) const;
    // nCount floats separated by cSeparator ('/' exactly; ' ' any run of blanks, as a blank in a
    // scanf format). Stores the fields up to the first that does not parse; returns how many.
    int Floats(char cSeparator, float* pOut, int nCount) const;
    // "%s" into a field of nSize bytes: false, leaving it unchanged, for an empty value, and for a
    // word that does not fit, which also logs one line naming the file and the key.
    [[nodiscard]] bool Word(char* szOut, std::size_t nSize) const;
    // Whether the value holds a word at all (something besides blanks).
    [[nodiscard]] bool HasWord() const;
    template <std::size_t N>
    [[nodiscard]] bool Word(char (&szOut)[N]) const {
        return Word(szOut, N);
    }
    // "%f/%f/%f" into the transform's position, rotation (degrees) or scale, keeping the fields
    // after one that does not parse; the world matrix is rebuilt in every case.
    void Position(CTransform& transform) const;
    void Rotation(CTransform& transform) const;
    void Scale(CTransform& transform) const;
};

// One key of a reader's table and what it does to the reader's state.
template <typename State>
struct MapKey {
    const char* szKey;
    void (*handle)(State& state, const MapLine& line);
};

// Reads every line of the source and hands each key line to the first equal key of the table
// (case-sensitive, in table order). szFile names the file in log messages.
template <typename State>
void ReadMapLines(IMapLineSource& source, const char* szFile, std::span<const MapKey<State>> keys,
                  State& state) {
    // The table's keys with their lengths, measured once a file: a line's key is compared only
    // with the keys of its own length.
    constexpr std::size_t kMeasuredKeys = 64;
    std::string_view measured[kMeasuredKeys];
    const std::size_t nMeasured = std::min(keys.size(), kMeasuredKeys);
    for (std::size_t i = 0; i < nMeasured; ++i) measured[i] = keys[i].szKey;
    char szLine[kMapLineSize];
    while (NextMapLine(source, szLine)) {
        std::string_view lineKey;
        const char* szValue = nullptr;
        if (!SplitMapLine(szLine, lineKey, szValue)) continue;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const MapKey<State>& key = keys[i];
            if (i < nMeasured ? measured[i] != lineKey : !IsMapKey(key.szKey, lineKey)) continue;
            key.handle(state, MapLine{szFile, key.szKey, szValue});
            break;
        }
    }
}

// Closes a data file through CloseDataFile.
struct CDataFileCloser {
    void operator()(CDataFile* pFile) const;
};
using DataFilePtr = std::unique_ptr<CDataFile, CDataFileCloser>;

// "<map>\<file>" of the level being loaded (g_szLevelName) into szOut; false when it does not fit.
[[nodiscard]] bool MapFilePath(char* szOut, std::size_t nSize, const char* szFile);
// Opens a file relative to the calling thread's folder; null when it is missing or has no open
// stream (such a file is closed again).
[[nodiscard]] DataFilePtr OpenMapDataFile(const char* szPath);
