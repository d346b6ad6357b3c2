// The process list from /proc and the guarded process calls. A process may be opened only when
// it runs as the same user and its executable lies inside this installation.
#include <kv/base/LastError.h>
#include <kv/fs/Module.h>
#include <kv/cmdline/CommandLine.h>
#include <kv/fs/Path.h>

#include <kv/win32/ProcStat.h>
#include <kv/win32/Process.h>
#include <stdio.h>

#include <dirent.h>
#include <spawn.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One row of a snapshot. Parent and thread count stay 0 when the stat line could not be read.
struct CProcessInfo {
    DWORD pid = 0;
    DWORD parent = 0;
    DWORD threads = 0;
    std::string exe;  // file name only
};

std::string ReadLink(const std::string& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    // readlink adds no terminating zero, so the length comes from its result. A failed read gives
    // an empty string, which callers take as "no path".
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// Reads at most 4096 bytes in one go and does not ask for the size first, because files under
// /proc report a size of 0. A missing file and an empty one both give an empty string.
std::string ReadSmallFile(const std::string& path) {
    FILE* file = ::fopen(path.c_str(), "re");
    if (!file) return std::string();
    char buffer[4096];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
    std::fclose(file);
    return std::string(buffer, n);
}

// Parent and thread count from /proc/<pid>/stat.
void ReadStat(CProcessInfo& info) {
    platform::CProcStat stat;
    if (!platform::ParseProcStat(ReadSmallFile("/proc/" + std::to_string(info.pid) + "/stat"), stat) ||
        !stat.bHasThreads)
        return;
    info.parent = stat.parent;
    info.threads = stat.threads;
}

// The executable's name: from /proc/<pid>/exe where we may read it, else the command name.
std::string ExeName(DWORD pid) {
    std::string exe = ReadLink("/proc/" + std::to_string(pid) + "/exe");
    // The kernel appends this to the link once the executable's file has been removed or replaced.
    // Without the cut, "/opt/a/tool (deleted)" would be listed as "tool (deleted)" instead of
    // "tool".
    const std::string deleted = " (deleted)";
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.resize(exe.size() - deleted.size());
    if (!exe.empty()) return exe.substr(exe.rfind('/') + 1);
    // Kernel threads and other users' processes often give no readable link. The command name
    // stands in for them, though the kernel cuts it to 15 characters.
    std::string comm = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
    while (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

// A process list frozen when it was taken, plus a read position shared by everyone who uses the
// handle. The private destructor leaves deletion to the reference count.
class CSnapshot final : public platform::CKernelObject {
public:
    DWORD Wait(DWORD) override { return WAIT_FAILED; }  // a list is never signalled

    std::vector<CProcessInfo> m_processes;
    std::size_t m_nNext = 0;
    // Guards the read position. The list itself is filled before the handle exists and does not
    // change afterwards.
    std::mutex m_mutex;

private:
    ~CSnapshot() override = default;
};

// Stands for a process by number and start time together, since the system reuses numbers. It
// holds no kernel resource, so closing the handle leaves the process running.
class CProcessObject final : public platform::CKernelObject {
public:
    CProcessObject(DWORD pid, unsigned long long startTime) : m_pid(pid), m_startTime(startTime) {}

    bool Running() const;
    // Polls, because waitpid works on our own children alone and a handle from OpenProcess may
    // name another process. The state is checked before the time, so a wait of 0 still makes one
    // check and reports a process that has already ended.
    DWORD Wait(DWORD dwMilliseconds) override {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (!Running()) return WAIT_OBJECT_0;
            if (dwMilliseconds != INFINITE &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(dwMilliseconds))
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    const DWORD m_pid;
    const unsigned long long m_startTime;  // tells the process from a later one with its number
    // Guards the exit code; the number and start time are constant and are read without it.
    std::mutex m_mutex;
    // Set by TerminateProcess, and reported by GetExitCodeProcess once the process no longer runs.
    DWORD m_dwExitCode = 0;

private:
    ~CProcessObject() override = default;
};

// Field 22 of /proc/<pid>/stat, 0 when the process is gone. A zombie counts as gone.
unsigned long long StartTime(DWORD pid, bool* pbZombie = nullptr) {
    platform::CProcStat stat;
    if (!platform::ParseProcStat(ReadSmallFile("/proc/" + std::to_string(pid) + "/stat"), stat)) return 0;
    // Written only after a successful parse, so the caller must initialise its flag first.
    if (pbZombie) *pbZombie = stat.state == 'Z' || stat.state == 'X';
    return stat.bHasStartTime ? stat.startTime : 0;
}

bool CProcessObject::Running() const {
    bool bZombie = false;
    const unsigned long long nStart = StartTime(m_pid, &bZombie);
    // A different start time means the number now belongs to a later process. The test for 0 comes
    // first, so an unreadable stat line counts as ended whatever start time was stored.
    if (nStart == 0 || nStart != m_startTime || bZombie) return false;
    // Our own child that has ended stays a zombie until reaped; reap it so it counts as gone.
    int status = 0;
    // 0 means our child is still running, and -1 that the process is not our child; both count as
    // running here, as the start time has already matched.
    return ::waitpid(static_cast<pid_t>(m_pid), &status, WNOHANG) <= 0;
}

// Shared body of Process32First and Process32Next, which differ just in whether the position is
// reset. The failures before the position is reached, a wrong handle or a short structure, leave
// it unmoved.
bool NextEntry(HANDLE hSnapshot, PROCESSENTRY32* lppe, bool bFirst) {
    platform::CKernelObject* pObject = platform::ReferenceHandle(hSnapshot);
    if (!pObject) return false;
    auto* pSnapshot = dynamic_cast<CSnapshot*>(pObject);
    bool bFound = false;
    if (!pSnapshot) {
        SetLastError(ERROR_INVALID_HANDLE);
    } else if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_BAD_LENGTH);
    } else {
        std::lock_guard lock(pSnapshot->m_mutex);
        if (bFirst) pSnapshot->m_nNext = 0;
        // Also the way an empty list ends: the very first call then reports ERROR_NO_MORE_FILES.
        if (pSnapshot->m_nNext >= pSnapshot->m_processes.size()) {
            SetLastError(ERROR_NO_MORE_FILES);
        } else {
            const CProcessInfo& info = pSnapshot->m_processes[pSnapshot->m_nNext++];
            // Clears everything after the leading DWORD, the caller's dwSize, so the same
            // structure can be passed to the next call without setting it again.
            std::memset(reinterpret_cast<char*>(lppe) + sizeof(DWORD), 0,
                        sizeof(PROCESSENTRY32) - sizeof(DWORD));
            lppe->cntUsage = 1;
            lppe->th32ProcessID = info.pid;
            lppe->cntThreads = info.threads;
            lppe->th32ParentProcessID = info.parent;
            lppe->pcPriClassBase = 8;
            std::snprintf(lppe->szExeFile, sizeof lppe->szExeFile, "%s", info.exe.c_str());
            bFound = true;
        }
    }
    // Gives back the reference ReferenceHandle took. It must come after the lock's scope has
    // closed, since this release may delete the object that holds the mutex.
    pObject->Release();
    return bFound;
}

// /proc gives the executable's resolved path; compare it with the resolved installation root.
bool ExeInsideInstallation(const std::string& exe) {
    std::string root;
    std::string nativeRoot;
    if (exe.empty() || !platform::fs::GetInstallationRoot(root) || !platform::fs::Resolve(root, nativeRoot))
        return false;
    char* szReal = ::realpath(nativeRoot.c_str(), nullptr);
    if (!szReal) return false;
    std::string real(szReal);
    std::free(szReal);
    // The closing slash makes the prefix test stop at a folder boundary: with root "/opt/game",
    // "/opt/game/bin/x" matches but "/opt/game2/x" does not. A root of "/" already ends in one.
    if (real != "/") real += '/';
    return exe.size() > real.size() && exe.compare(0, real.size(), real) == 0;
}

}  // namespace

// Fails with INVALID_HANDLE_VALUE, not null, so callers must test for that value. If /proc cannot
// be opened the result is still a valid handle, to an empty list.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
    if ((dwFlags & TH32CS_SNAPPROCESS) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto* pSnapshot = new CSnapshot;
    if (DIR* dir = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(dir)) {
            char* szEnd = nullptr;
            const unsigned long nPid = std::strtoul(entry->d_name, &szEnd, 10);
            // Keeps the entries that are wholly a number: "self" parses as 0 and "12a" stops at
            // the letter, so both are skipped.
            if (nPid == 0 || *szEnd != '\0' || nPid > 0xFFFFFFFFul) continue;
            CProcessInfo info;
            info.pid = static_cast<DWORD>(nPid);
            info.exe = ExeName(info.pid);
            if (info.exe.empty()) continue;  // ended while we looked
            ReadStat(info);
            pSnapshot->m_processes.push_back(std::move(info));
        }
        ::closedir(dir);
    }
    return platform::RegisterHandle(pSnapshot);
}

BOOL Process32First(HANDLE hSnapshot, PROCESSENTRY32* lppe) {
    return NextEntry(hSnapshot, lppe, true);
}
BOOL Process32Next(HANDLE hSnapshot, PROCESSENTRY32* lppe) {
    return NextEntry(hSnapshot, lppe, false);
}

// The access and inheritance arguments are ignored. An unknown number gives
// ERROR_INVALID_PARAMETER; a process of another user or outside the installation, or one whose
// executable link cannot be read, gives ERROR_ACCESS_DENIED.
HANDLE OpenProcess(DWORD, BOOL, DWORD dwProcessId) {
    const std::string procDir = "/proc/" + std::to_string(dwProcessId);
    struct stat st {};
    // Read before the owner and path checks: if the number passes to another process meanwhile,
    // the new object holds the old start time and Running reports it as ended.
    const unsigned long long nStart = dwProcessId ? StartTime(dwProcessId) : 0;
    if (nStart == 0 || ::stat(procDir.c_str(), &st) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (st.st_uid != ::getuid() || !ExeInsideInstallation(ReadLink(procDir + "/exe"))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(new CProcessObject(dwProcessId, nStart));
}

// Makes no owner or path check of its own: process objects come from OpenProcess, which has
// checked, and from CreateProcessA, which started the program itself.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    platform::CKernelObject* pObject = platform::ReferenceHandle(hProcess);
    if (!pObject) return FALSE;
    auto* pProcess = dynamic_cast<CProcessObject*>(pObject);
    BOOL bResult = FALSE;
    if (!pProcess) {
        SetLastError(ERROR_INVALID_HANDLE);
    } else {
        {
            // The lock covers just the store. Held through the waits below, it would block
            // GetExitCodeProcess for up to about four seconds.
            std::lock_guard lock(pProcess->m_mutex);
            pProcess->m_dwExitCode = uExitCode;
        }
        // Compares the start time right before signalling, so that a number since taken by another
        // process is not signalled.
        if (pProcess->Running()) {
            ::kill(static_cast<pid_t>(pProcess->m_pid), SIGTERM);
            // SIGTERM lets the program shut down in order, for instance through
            // QuitOnTerminateSignals; after two seconds SIGKILL, which cannot be caught, follows.
            if (pProcess->Wait(2000) == WAIT_TIMEOUT) {
                ::kill(static_cast<pid_t>(pProcess->m_pid), SIGKILL);
                pProcess->Wait(2000);
            }
        }
        bResult = TRUE;
    }
    pObject->Release();
    return bResult;
}

BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode) {
    platform::CKernelObject* pObject = platform::ReferenceHandle(hProcess);
    if (!pObject) return FALSE;
    auto* pProcess = dynamic_cast<CProcessObject*>(pObject);
    BOOL bResult = FALSE;
    if (!pProcess || !lpExitCode) {
        SetLastError(pProcess ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    } else {
        std::lock_guard lock(pProcess->m_mutex);
        *lpExitCode = pProcess->Running() ? STILL_ACTIVE : pProcess->m_dwExitCode;
        bResult = TRUE;
    }
    pObject->Release();
    return bResult;
}

namespace {

// What the system's start of a program says for errno: the file-system's words, and two of its own.
DWORD SpawnErrorToWin32(int nErr) {
    // The file exists but is in no format the system can execute.
    if (nErr == ENOEXEC) return ERROR_BAD_EXE_FORMAT;
    // The limit on processes or threads is reached.
    if (nErr == EAGAIN) return ERROR_NOT_ENOUGH_MEMORY;
    return platform::fs::LastErrorFromErrno(nErr);
}

}  // namespace

// Resolves and checks the program and folder first, so that a bad path gets its own error, then
// spawns. The caller must close hProcess. Security attributes, handle inheritance, creation flags
// and startup information are ignored, and a custom environment is refused because the child
// receives this process's own.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*,
                    BOOL, DWORD, void* lpEnvironment, LPCSTR lpCurrentDirectory, STARTUPINFOA*,
                    PROCESS_INFORMATION* lpProcessInformation) {
    if (lpEnvironment || !lpProcessInformation) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args = platform::app::SplitCommandLine(lpCommandLine ? lpCommandLine : "");
    const std::string program = lpApplicationName ? std::string(lpApplicationName) : args.empty() ? "" : args[0];
    if (program.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The application name may come without a command line, yet argv needs a first entry, which is
    // replaced by the native path below.
    if (args.empty()) args.push_back(program);

    std::string nativeProgram;
    if (!platform::fs::Resolve(program, nativeProgram)) return FALSE;  // the path rules set the error
    struct stat st {};
    if (::stat(nativeProgram.c_str(), &st) != 0) {
        SetLastError(SpawnErrorToWin32(errno));
        return FALSE;
    }
    if (S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string nativeFolder;
    // Without a given folder the child starts in the caller's current directory. It has to be
    // passed on explicitly, since each thread here has its own and the child would inherit the
    // process's.
    if (!platform::fs::Resolve(lpCurrentDirectory ? lpCurrentDirectory : ".", nativeFolder)) return FALSE;
    if (::stat(nativeFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }

    args[0] = nativeProgram;
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    // The pointers lead into the strings of args, so args must neither change nor go away before
    // posix_spawn returns.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // The child keeps descriptors 0, 1 and 2 alone: the layer's and the libraries' own files stay here.
    posix_spawn_file_actions_t actions;
    if (int nErr = posix_spawn_file_actions_init(&actions); nErr != 0) {
        SetLastError(SpawnErrorToWin32(nErr));
        return FALSE;
    }
    // These calls return the error number instead of setting errno. The first failure skips the
    // later steps but still reaches the destroy call, which must run once after a successful init.
    int nErr = posix_spawn_file_actions_addchdir_np(&actions, nativeFolder.c_str());
    if (nErr == 0) nErr = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    if (nErr == 0) nErr = posix_spawn(&pid, nativeProgram.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nErr != 0) {
        SetLastError(SpawnErrorToWin32(nErr));
        return FALSE;
    }
    const auto dwPid = static_cast<DWORD>(pid);
    // A child that has already ended keeps its number and stat entry until it is reaped, so its
    // start time can still be read here.
    lpProcessInformation->hProcess = platform::RegisterHandle(new CProcessObject(dwPid, StartTime(dwPid)));
    // There is no thread handle to give; CloseHandle on this null fails with ERROR_INVALID_HANDLE.
    lpProcessInformation->hThread = nullptr;
    lpProcessInformation->dwProcessId = dwPid;
    // On Linux the first thread's id equals the process id.
    lpProcessInformation->dwThreadId = dwPid;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}
