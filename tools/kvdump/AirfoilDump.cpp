/*
 * Prints how many rows an airfoil table holds and the lift and drag found for each requested
 * angle. The whole table is read and the file closed before any lookup. A result of 0 needs a
 * complete table with at least one row; an angle without a match prints "none" and does not change
 * the result.
 */
#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>

#include "physics/records/AirfoilRows.h"
#include "tools/kvdump/KvDump.h"

namespace kvdump {

// Only a leading slash triggers conversion; a relative or Windows path passes unchanged, and null
// becomes an empty string.
std::string ToWindowsPath(const char* szPath) {
    if (szPath != nullptr && szPath[0] == '/') return platform::fs::NativeToWindows(szPath);
    return szPath != nullptr ? szPath : "";
}

int DumpAirfoil(const char* szPath, const std::vector<float>& angles, FILE* pOut) {
    const std::string strPath = ToWindowsPath(szPath);
    FILE* pFile = kv_fopen(strPath.c_str(), "r");
    if (pFile == nullptr) {
        std::fprintf(stderr, "kvdump: cannot open %s\n", szPath);
        return 1;
    }
    std::vector<CVector3> rows;
    bool bComplete = false;
    ReadAirfoilRows(pFile, szPath, rows, &bComplete);
    std::fclose(pFile);
    std::fprintf(pOut, "rows: %zu\n", rows.size());
    // The reader named the refused row on stderr; a developer checking a file must not see success.
    if (!bComplete) {
        std::fprintf(stderr, "kvdump: %s is damaged: reading stopped after %zu rows\n", szPath, rows.size());
        return 1;
    }
    if (rows.empty()) {
        std::fprintf(stderr, "kvdump: %s holds no row\n", szPath);
        return 1;
    }
    for (float fAngle : angles) {
        CVector3 row;
        if (LookupAirfoilRow(rows, fAngle, row))
            std::fprintf(pOut, "angle %g: lift %f drag %f\n", fAngle, row.y, row.z);
        else
            std::fprintf(pOut, "angle %g: none\n", fAngle);
    }
    return 0;
}

}  // namespace kvdump
