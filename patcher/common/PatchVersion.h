#pragma once
// The six version numbers of an installation, as "version.cfg" holds them locally and the patch
// server's "vs.zip" publishes them: both are the same ten-line text.
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <cstdio>

class CPatchVersion {
public:
    uint16_t m_nFormat = 0;    // generation of the client's data format
    uint16_t m_nLauncher = 0;  // version of the launcher's files
    uint16_t m_nUpdater = 0;   // version of the updater's files
    uint16_t m_nClient = 0;    // client patch number
    uint16_t m_nSub = 0;       // sub patch number
    uint16_t m_nOption = 0;    // client number below which the option archive is fetched

    void Clear();
};

// Reads a version text from the current position of pFile into version, by position: the values
// of the first block's value lines go to Format, Launcher, Updater, Client, Sub and Option in
// turn. Returns 1 when the sixth value was read, else 0 (null file, a blank or over-long line
// before it, an HTML document type line anywhere before the closing line). Fields not reached keep
// their values. The file stays open. Every caller passes key 0.
int ReadVersionFile(FILE* pFile, CPatchVersion& version, BYTE byKey);

// Creates or truncates "version.cfg" in the calling thread's current directory and writes the ten
// lines, each ended by CR LF. 1 on success, 0 when the file cannot be opened or written.
int WriteVersionFile(const CPatchVersion& version);

// A value's text read as atoi reads it (blanks, an optional sign, leading digits; 0 without any),
// saturating instead of overflowing, then kept in 16 bits: "70000" gives 4464, "-1" 65535.
[[nodiscard]] uint16_t ParseVersionValue(const char* szText);
