#pragma once
// A throw-away installation for tests: a fresh mkdtemp folder holding System/, Data/, Texture/,
// Sound/, Music/, Maps/, StaticMesh/, Animation/, Script/ and Shaders/, with GetModuleFileNameA
// reporting its System\Korvane.exe, or another program below the root (the patch programs stand
// in the root: "KVUpdater.exe"). The destructor restores the real module path and removes the
// whole tree. One tree at a time per process (the module path is process-wide).
#include <string>

namespace platform::testing {

class TempInstallTree {
public:
    // szProgram: the running program's path below the root, with backslashes. Aborts the test
    // program when the folder cannot be made.
    explicit TempInstallTree(const char* szProgram = "System\\Korvane.exe");
    ~TempInstallTree();
    TempInstallTree(const TempInstallTree&) = delete;
    TempInstallTree& operator=(const TempInstallTree&) = delete;

    // The root in native ("/tmp/kv-install-XXXXXX") and Windows ("Z:\tmp\kv-install-XXXXXX") form.
    const std::string& NativeRoot() const { return m_strNativeRoot; }
    const std::string& WindowsRoot() const { return m_strWindowsRoot; }
    // Native path of a file below the root; relative uses '/' ("Data/x.lua").
    std::string NativePath(const std::string& relative) const;
    // Writes bytes to a file below the root, creating missing folders; false on failure.
    [[nodiscard]] bool WriteFile(const std::string& relative, const std::string& bytes) const;

private:
    std::string m_strNativeRoot;
    std::string m_strWindowsRoot;
};

}  // namespace platform::testing
