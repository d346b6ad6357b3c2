#include "engine/renderer/DisplaySettings.h"

#include <kv/base/LastError.h>
#include <kv/fs/Module.h>
#include <kv/fs/Profile.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

CDisplaySettings g_DisplaySettings;
CDisplaySettings g_LobbyDisplaySettings;

namespace {

constexpr const char* kSection = "D3DMode";

// The executable's folder plus "\Engine.ini".
void IniPath(char (&path)[512]) {
    char module[512] = {};
    GetModuleFileNameA(nullptr, module, sizeof module);
    if (char* slash = std::strrchr(module, '\\')) *slash = '\0';
    // A folder too long for the name behind it reads and writes no file at all, rather than a cut
    // name beside it.
    if (std::snprintf(path, sizeof path, "%s\\Engine.ini", module) >= static_cast<int>(sizeof path)) path[0] = '\0';
}

int ReadInt(const char* szKey, const char* szDefault, const char* szPath) {
    char value[129] = {};
    GetPrivateProfileStringA(kSection, szKey, szDefault, value, 128, szPath);
    return std::atoi(value);
}

// Read as unsigned, so a negative value lands above 32.
int ClampBits(int n) {
    const unsigned u = static_cast<unsigned>(n);
    return u < 16 ? 16 : u > 32 ? 32 : static_cast<int>(u);
}

// Writes one key; a failed write keeps the first failure's error in dwFailure.
void WriteValue(const char* szKey, const char* szValue, const char* szPath, DWORD& dwFailure) {
    if (WritePrivateProfileStringA(kSection, szKey, szValue, szPath) || dwFailure != ERROR_SUCCESS) return;
    dwFailure = GetLastError();
    if (dwFailure == ERROR_SUCCESS) dwFailure = ERROR_WRITE_FAULT;
}

void WriteInt(const char* szKey, int n, const char* szPath, DWORD& dwFailure) {
    char value[32];
    std::snprintf(value, sizeof value, "%d", n);
    WriteValue(szKey, value, szPath, dwFailure);
}

}  // namespace

int LoadDisplaySettings(CDisplaySettings* p) {
    char path[512];
    IniPath(path);
    p->m_nWidth = ReadInt("Width", "1024", path);
    p->m_nHeight = ReadInt("Height", "768", path);
    p->m_nColorBit = ClampBits(ReadInt("ColorBit", "16", path));
    p->m_nDepthBit = ClampBits(ReadInt("DepthBit", "24", path));
    char gamma[129] = {};
    GetPrivateProfileStringA(kSection, "Gamma", "1,0", gamma, 128, path);
    p->m_fGamma = static_cast<float>(std::atof(gamma));  // "1,0" stops at the comma: 1.0
    p->m_nFullscreen = ReadInt("Fullscreen", "1", path) != 0 ? 1 : 0;
    return 0;
}

int SaveDisplaySettings(CDisplaySettings* p) {
    char path[512];
    IniPath(path);
    DWORD dwFailure = ERROR_SUCCESS;
    WriteInt("Width", p->m_nWidth, path, dwFailure);
    WriteInt("Height", p->m_nHeight, path, dwFailure);
    WriteInt("ColorBit", p->m_nColorBit, path, dwFailure);
    WriteInt("DepthBit", p->m_nDepthBit, path, dwFailure);
    char gamma[64];
    std::snprintf(gamma, sizeof gamma, "%f", static_cast<double>(p->m_fGamma));
    WriteValue("Gamma", gamma, path, dwFailure);
    WriteInt("Fullscreen", p->m_nFullscreen, path, dwFailure);
    if (dwFailure == ERROR_SUCCESS) return 0;
    SetLastError(dwFailure);
    return -1;
}
