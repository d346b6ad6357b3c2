#pragma once
// The probe program of the process tests (platform/win32/tests/SpawnProbeMain.cpp) as the patch
// programs' tests use it in place of the program a patch program starts: where it is, and the
// lines it writes (each argument, its working folder, its open descriptors). Header only.
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace patcher::testing {

// The probe beside the running test program.
inline std::string SpawnProbePath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "kv_spawn_probe").string();
}

// The probe's lines once it has written them (it renames its file into place whole); empty when
// nothing came within 10 s.
inline std::vector<std::string> AwaitProbeLines(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string bytes;
    std::vector<std::string> lines;
    if (!platform::testing::ReadBytes(platform::fs::NativeToWindows(path), bytes)) return lines;
    for (std::size_t nStart = 0; nStart < bytes.size();) {
        std::size_t nEnd = bytes.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = bytes.size();
        lines.push_back(bytes.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

// "arg:" lines, then "cwd:", then "fd:" lines: true when the probe ran with args (argv[0] first)
// in szFolder with no descriptor above 2; why not in strWhy.
inline bool ProbeLinesAre(const std::vector<std::string>& lines, const std::vector<std::string>& args,
                          const std::string& folder, std::string& strWhy) {
    if (lines.size() < args.size() + 1) {
        strWhy = "only " + std::to_string(lines.size()) + " lines";
        return false;
    }
    for (std::size_t i = 0; i < args.size(); ++i)
        if (lines[i] != "arg:" + args[i]) {
            strWhy = "line " + std::to_string(i) + " is [" + lines[i] + "], not arg:" + args[i];
            return false;
        }
    if (lines[args.size()] != "cwd:" + folder) {
        strWhy = "[" + lines[args.size()] + "], not cwd:" + folder;
        return false;
    }
    for (std::size_t i = args.size() + 1; i < lines.size(); ++i)
        if (lines[i].rfind("fd:", 0) != 0 || std::stoi(lines[i].substr(3)) > 2) {
            strWhy = "[" + lines[i] + "]: only the standard descriptors may reach the program";
            return false;
        }
    return true;
}

// The probe as the program a patch program starts (szRelative below an installation's native
// root, '/' separators): its record goes to "probe.txt" in the root while this object lives, and
// the calling thread's folder is given back at the end.
class CProbeProgram {
public:
    CProbeProgram(std::string nativeRoot, std::string relative)
        : m_strRoot(std::move(nativeRoot)),
          m_strProgram(m_strRoot + "/" + relative),
          m_strOut(m_strRoot + "/probe.txt"),
          m_strFolderBefore(platform::fs::GetThreadDirectory()) {
        ::setenv("KV_SPAWN_PROBE_OUT", m_strOut.c_str(), 1);
    }
    ~CProbeProgram() {
        ::unsetenv("KV_SPAWN_PROBE_OUT");
        platform::fs::SetThreadDirectory(m_strFolderBefore);
    }
    CProbeProgram(const CProbeProgram&) = delete;
    CProbeProgram& operator=(const CProbeProgram&) = delete;

    // Copies the probe into place with these permissions (none: removes it). False on failure.
    [[nodiscard]] bool Install(std::filesystem::perms perms) const {
        std::error_code ec;
        std::filesystem::remove(m_strProgram, ec);
        if (perms == std::filesystem::perms::none) return true;
        if (!std::filesystem::copy_file(SpawnProbePath(), m_strProgram, ec)) return false;
        std::filesystem::permissions(m_strProgram, perms, ec);
        return !ec;
    }
    [[nodiscard]] const std::string& OutPath() const { return m_strOut; }
    [[nodiscard]] const std::string& ProgramPath() const { return m_strProgram; }
    // Waits for the record; true when the probe ran as this program with args, from the root,
    // with only the standard descriptors; why not in strWhy.
    [[nodiscard]] bool RanWith(const std::vector<std::string>& args, std::string& strWhy) const {
        std::vector<std::string> argv = {m_strProgram};
        argv.insert(argv.end(), args.begin(), args.end());
        return ProbeLinesAre(AwaitProbeLines(m_strOut), argv, m_strRoot, strWhy);
    }

private:
    std::string m_strRoot;
    std::string m_strProgram;
    std::string m_strOut;
    std::string m_strFolderBefore;
};

}  // namespace patcher::testing
