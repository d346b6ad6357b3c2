// Bytes as an INI file: every section and key is listed and read back, numbers too, and one write
// must then read back as written.
#include <kv/crt/Stdio.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/Path.h>
#include <kv/fs/Profile.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One folder for the whole run, removed at exit.
struct CFuzzFolder {
    std::string m_strWindows;
    std::string m_strFile;
    CFuzzFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kv-fuzz-profile-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        m_strWindows = platform::fs::NativeToWindows(pattern);
        m_strFile = m_strWindows + "\\fuzz.ini";
    }
    ~CFuzzFolder() {
        DeleteFileA(m_strFile.c_str());
        RemoveDirectoryA(m_strWindows.c_str());
    }
};

const CFuzzFolder& Folder() {
    static const CFuzzFolder s_folder;
    return s_folder;
}

// Splits a zero-separated list as the list calls return it.
std::vector<std::string> SplitList(const char* list, DWORD nLength) {
    std::vector<std::string> names;
    for (DWORD i = 0; i < nLength;) {
        const std::string name(list + i);
        names.push_back(name);
        i += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* file = Folder().m_strFile.c_str();
    FILE* f = kv_fopen(file, "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    std::vector<char> buffer(size + 64);
    const DWORD nSize = static_cast<DWORD>(buffer.size());
    const DWORD nSections = GetPrivateProfileStringA(nullptr, nullptr, "", buffer.data(), nSize, file);
    if (nSections >= nSize) std::abort();
    for (const std::string& section : SplitList(buffer.data(), nSections)) {
        const DWORD nKeys =
            GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), nSize, file);
        if (nKeys >= nSize) std::abort();
        for (const std::string& key : SplitList(buffer.data(), nKeys)) {
            char small[8];
            const DWORD n =
                GetPrivateProfileStringA(section.c_str(), key.c_str(), "", small, sizeof small, file);
            if (n >= sizeof small || small[n] != '\0') std::abort();
            std::vector<char> value(size + 1);
            const DWORD nFull = GetPrivateProfileStringA(section.c_str(), key.c_str(), "", value.data(),
                                                         static_cast<DWORD>(value.size()), file);
            // The whole value fits (it came from the file); the short read is its cut prefix.
            if (nFull > size || nFull < n || std::memcmp(value.data(), small, n) != 0) std::abort();
            (void)GetPrivateProfileIntA(section.c_str(), key.c_str(), 0, file);
        }
    }

    if (!WritePrivateProfileStringA("Fuzz", "Key", "Value", file)) std::abort();
    char value[16];
    if (GetPrivateProfileStringA("fuzz", "KEY", "", value, sizeof value, file) != 5 ||
        std::strcmp(value, "Value") != 0)
        std::abort();
    return 0;
}
