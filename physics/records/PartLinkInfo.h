#pragma once
// A link between two part models of a unit: node A of part A follows node B of part B.
#include <cstddef>
#include <cstdint>

class CRecordStream;

class CPartLinkInfo {
public:
    // One 1284-byte link record; the flag is second in the file. False on a short read.
    [[nodiscard]] bool Read(CRecordStream& in);

    static constexpr std::size_t kRecordBytes = 1284;

    char m_szLinkName[256] = {};
    char m_szPartA[256] = {};
    char m_szNodeA[256] = {};
    char m_szPartB[256] = {};
    char m_szNodeB[256] = {};
    std::int32_t m_nLinkFlag = 0;
};
