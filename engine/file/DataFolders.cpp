#include "engine/file/DataFolders.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataManager.h"
#include "engine/script/Script.h"

#include <kv/fs/CurrentDir.h>
#include <kv/fs/Module.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

char g_szBaseDir[kDataFolderSize];
char g_szSystemDir[kDataFolderSize];
char g_szTextureDir[kDataFolderSize];
char g_szMusicDir[kDataFolderSize];
char g_szSoundDir[kDataFolderSize];
char g_szMapsDir[kDataFolderSize];
char g_szStaticMeshDir[kDataFolderSize];
char g_szDataDir[kDataFolderSize];
char g_szAnimationDir[kDataFolderSize];
char g_szScriptDir[kDataFolderSize];
char g_szShadersDir[kDataFolderSize];

namespace {

using FolderEntry = char[kDataFolderSize];

constexpr std::array<FolderEntry*, kDataFolderCount> kFolders = {
    &g_szBaseDir,       &g_szSystemDir, &g_szTextureDir,   &g_szMusicDir,  &g_szSoundDir,  &g_szMapsDir,
    &g_szStaticMeshDir, &g_szDataDir,   &g_szAnimationDir, &g_szScriptDir, &g_szShadersDir};

// What follows the root in entries 1 to 10; entry 0 gets a single backslash.
constexpr std::array<const char*, kDataFolderCount> kSuffixes = {
    "\\",       "\\System\\",    "\\Texture\\", "\\Music\\",  "\\Sound\\", "\\Maps\\", "\\StaticMesh\\",
    "\\Data\\", "\\Animation\\", "\\Script\\",  "\\Shaders\\"};

// The root from the executable's path: drop the file name and the folder it lies in, then join
// the components again with single backslashes and no final one. False when a component is too
// long or nothing is left.
bool RootFromModulePath(std::string_view modulePath, std::string& root) {
    const std::size_t nFileSlash = modulePath.rfind('\\');
    if (nFileSlash == std::string_view::npos) {
        std::fprintf(stderr, "data folders: no installation folder in %.*s\n",
                     static_cast<int>(modulePath.size()), modulePath.data());
        return false;
    }
    std::string_view folder = modulePath.substr(0, nFileSlash + 1);
    if (nFileSlash > 0) {
        const std::size_t nFolderSlash = modulePath.rfind('\\', nFileSlash - 1);
        if (nFolderSlash != std::string_view::npos) folder = modulePath.substr(0, nFolderSlash + 1);
    }
    std::string joined;
    std::size_t nStart = 0;
    while (nStart < folder.size()) {
        std::size_t nEnd = folder.find('\\', nStart);
        if (nEnd == std::string_view::npos) nEnd = folder.size();
        const std::string_view component = folder.substr(nStart, nEnd - nStart);
        if (component.size() > kMaxRootComponent) {
            std::fprintf(stderr, "data folders: a folder name of %zu characters in %.*s (at most %zu)\n",
                         component.size(), static_cast<int>(modulePath.size()), modulePath.data(),
                         kMaxRootComponent);
            return false;
        }
        if (!component.empty()) {
            if (!joined.empty()) joined += '\\';
            joined.append(component);
        }
        nStart = nEnd + 1;
    }
    if (joined.empty()) {
        std::fprintf(stderr, "data folders: no installation folder in %.*s\n",
                     static_cast<int>(modulePath.size()), modulePath.data());
        return false;
    }
    root = joined;
    return true;
}

void ClearTable() {
    for (FolderEntry* pEntry : kFolders) (*pEntry)[0] = '\0';
}

}  // namespace

const char* GetDataFolder(int nIndex) {
    if (nIndex < 0 || nIndex >= kDataFolderCount) return nullptr;
    return *kFolders[static_cast<std::size_t>(nIndex)];
}

int SetupDataFolders() {
    char szModule[kDataFolderSize] = {};
    const DWORD nLength = GetModuleFileNameA(nullptr, szModule, sizeof szModule);
    if (nLength == 0 || nLength >= sizeof szModule) {
        std::fprintf(stderr,
                     "data folders: the executable's path cannot be read or is longer than %zu characters\n",
                     kDataFolderSize - 1);
        return 0;
    }
    std::string root;
    if (!RootFromModulePath(std::string_view(szModule, nLength), root)) return 0;
    // Every entry must fit before any is written, so a failure leaves the table as it was.
    for (const char* szSuffix : kSuffixes) {
        if (root.size() + std::strlen(szSuffix) >= kDataFolderSize) {
            std::fprintf(stderr, "data folders: %s%s is longer than %zu characters\n", root.c_str(), szSuffix,
                         kDataFolderSize - 1);
            return 0;
        }
    }
    ClearTable();
    for (std::size_t i = 0; i < kFolders.size(); ++i) {
        std::snprintf(*kFolders[i], kDataFolderSize, "%s%s", root.c_str(), kSuffixes[i]);
    }
    if (!SetCurrentDirectoryA(g_szBaseDir))
        std::fprintf(stderr, "data folders: cannot enter %s\n", g_szBaseDir);
    return g_DataManager.initialize(g_szBaseDir).isSuccess() ? 1 : 0;
}

void SetCurrentDataFolder(int nIndex) {
    const char* szFolder = GetDataFolder(nIndex);
    if (szFolder == nullptr) {
        // Staying in the previous folder would read another folder's file of the same name. The
        // thread moves below a folder that does not exist, so every relative open fails (and
        // extraction cannot create it) until a valid folder is chosen.
        std::fprintf(stderr,
                     "data folders: no data folder %d (0-%d); relative opens fail until one is chosen\n",
                     nIndex, kDataFolderCount - 1);
        const std::string root = g_szBaseDir[0] != '\0' ? g_szBaseDir : "Z:\\";
        platform::fs::SetThreadDirectory(root + "(no data folder " + std::to_string(nIndex) + ")\\-");
        return;
    }
    if (szFolder[0] == '\0') return;
    if (!SetCurrentDirectoryA(szFolder)) std::fprintf(stderr, "data folders: cannot enter %s\n", szFolder);
}

bool InitEngine() {
    if (SetupDataFolders() == 0) std::fprintf(stderr, "engine: the data folders are incomplete\n");
    if (!InitScript()) std::fprintf(stderr, "engine: %s\n", GetScriptStatus().c_str());
    return true;
}
