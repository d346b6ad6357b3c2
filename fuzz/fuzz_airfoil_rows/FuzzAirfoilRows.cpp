// Arbitrary text through the airfoil row reader, then the lookups a wing makes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "physics/records/AirfoilRows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "r");
    if (pFile == nullptr) return 0;
    std::vector<CVector3> rows;
    // Stop lines go to stderr; a null name must be accepted as well.
    (void)ReadAirfoilRows(pFile, nullptr, rows);
    std::fclose(pFile);
    CVector3 out;
    for (float fAngle : {-180.0f, -1.0f, 0.0f, 0.5f, 45.0f, 90.0f, 179.9f, 180.0f}) {
        (void)LookupAirfoilRow(rows, fAngle, out);
    }
    return 0;
}
