#pragma once
// Sample ".phy" blocks built with the writer library, and a memory stream over bytes, shared by
// the record tests.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/kvcontent/formats/PhysicsFileWriter.h"

namespace phytest {

// A read-only stream over a copy of the bytes; closes itself.
class CMemoryStream {
public:
    explicit CMemoryStream(const std::vector<std::uint8_t>& bytes);
    ~CMemoryStream();
    CMemoryStream(const CMemoryStream&) = delete;
    CMemoryStream& operator=(const CMemoryStream&) = delete;
    FILE* Get() const { return m_pFile; }
    long Position() const { return std::ftell(m_pFile); }

private:
    std::vector<std::uint8_t> m_bytes;
    FILE* m_pFile = nullptr;
};

// One mesh with two geoms, three parts, two joints. Part 2 has no mesh; part 0 lists part 2 as
// a no-collision part; joint 0 joins parts 0 and 1, joint 1 joins part 1 to nothing. Joint 0's
// fourth axis is 1e-7 long.
formats::PhyPartSetRecord SamplePartSet();
// A block of the given version: distinct values, two bodies sharing a name (the first with two
// muzzles and recoil, the second without recoil), three seats, one link.
formats::PhyInfoRecord SampleInfo(int nVersion);

std::vector<std::uint8_t> Bytes(const formats::PhyPartSetRecord& set);
std::vector<std::uint8_t> Bytes(const formats::PhyPartSetRecord& set, const formats::PhyInfoRecord& info);

}  // namespace phytest
