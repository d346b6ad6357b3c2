/*
 * Builds a throwaway install folder and sets the module file name to a program inside it. The
 * constructor makes a unique root with a fixed set of subfolders and aborts when one cannot be
 * made, so a test never runs on half a tree. WriteFile adds files below the root. The destructor
 * resets the module name before it deletes the tree.
 */
#include <kv/fs/Module.h>
#include <kv/fs/Path.h>
#include <kv/testing/TempInstallTree.h>

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::testing {
namespace {

constexpr const char* kFolders[] = {"System", "Data",       "Texture",   "Sound",  "Music",
                                    "Maps",   "StaticMesh", "Animation", "Script", "Shaders"};

// Callback for nftw; a nonzero result ends the walk and leaves the remaining entries in place.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

bool MakeParents(const std::string& native) {
    // Creates the folder before each slash but not the last part, which is the file: /t/Data/a.bin
    // makes /t and /t/Data.
    for (std::size_t slash = native.find('/', 1); slash != std::string::npos;
         slash = native.find('/', slash + 1)) {
        const std::string folder = native.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

}  // namespace

TempInstallTree::TempInstallTree(const char* szProgram) {
    const char* tmp = std::getenv("TMPDIR");
    // An unset, empty or relative TMPDIR falls back to /tmp. mkdtemp writes the unique name over
    // the XXXXXX in place.
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/kv-install-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror("TempInstallTree: mkdtemp");
        std::abort();
    }
    m_strNativeRoot = pattern;
    m_strWindowsRoot = platform::fs::NativeToWindows(m_strNativeRoot);
    for (const char* folder : kFolders) {
        if (::mkdir(NativePath(folder).c_str(), 0755) != 0) {
            std::perror("TempInstallTree: mkdir");
            std::abort();
        }
    }
    platform::fs::SetModuleFileNameForTests((m_strWindowsRoot + "\\" + szProgram).c_str());
}

// FTW_DEPTH visits the contents before their folder, since remove needs an empty one; FTW_PHYS
// removes symbolic links without following them.
TempInstallTree::~TempInstallTree() {
    platform::fs::SetModuleFileNameForTests(nullptr);
    ::nftw(m_strNativeRoot.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string TempInstallTree::NativePath(const std::string& relative) const {
    return m_strNativeRoot + "/" + relative;
}

bool TempInstallTree::WriteFile(const std::string& relative, const std::string& bytes) const {
    const std::string native = NativePath(relative);
    if (!MakeParents(native)) return false;
    std::FILE* f = std::fopen(native.c_str(), "wb");
    if (!f) return false;
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && bWritten;
}

}  // namespace platform::testing
