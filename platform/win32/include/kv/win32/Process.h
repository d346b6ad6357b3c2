#pragma once
// Other processes: the process list (from /proc), and opening and ending processes. Only
// processes of the same user whose executable lies in this installation can be opened, so a
// program of this installation never ends anything else on the machine.
#include <kv/base/Win32Types.h>
#include <kv/win32/Handle.h>

constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002u;
constexpr DWORD PROCESS_TERMINATE = 0x0001u;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400u;
constexpr DWORD PROCESS_ALL_ACCESS = 0x001F0FFFu;

struct PROCESSENTRY32 {
    DWORD dwSize;  // the caller sets sizeof(PROCESSENTRY32) before Process32First
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    CHAR szExeFile[260];  // the executable's file name without its folder
};

// A list of the running processes as of the call; INVALID_HANDLE_VALUE with
// ERROR_INVALID_PARAMETER for flags without TH32CS_SNAPPROCESS. Close with CloseHandle.
[[nodiscard]] HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID);
// The first and following entries; FALSE with ERROR_NO_MORE_FILES at the end, with
// ERROR_BAD_LENGTH (24) when dwSize is not set.
BOOL Process32First(HANDLE hSnapshot, PROCESSENTRY32* lppe);
BOOL Process32Next(HANDLE hSnapshot, PROCESSENTRY32* lppe);

// NULL with ERROR_ACCESS_DENIED for a process of another user or outside this installation,
// ERROR_INVALID_PARAMETER when there is no such process. The handle is signalled when it ends.
[[nodiscard]] HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// Asks the process to end (SIGTERM) and ends it (SIGKILL) when it is still there after 2 s.
// The exit code asked for is what GetExitCodeProcess reports afterwards.
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
// STILL_ACTIVE while it runs; afterwards the code given to TerminateProcess, else 0.
BOOL GetExitCodeProcess(HANDLE hProcess, DWORD* lpExitCode);

constexpr DWORD ERROR_BAD_LENGTH = 24;

constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001u;
constexpr DWORD STARTF_FORCEONFEEDBACK = 0x00000040u;

struct SECURITY_ATTRIBUTES;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};

struct PROCESS_INFORMATION {
    HANDLE hProcess;  // close with CloseHandle; signalled when the process ends
    HANDLE hThread;   // always null: the layer has no handles to another process's threads
    DWORD dwProcessId;
    DWORD dwThreadId;  // the process id
};

// Starts a program, never through a shell. The command line is split by the system's argument
// rules (kv/app: SplitCommandLine); the program is lpApplicationName when given, else the first
// argument, a Windows path resolved against the calling thread's folder (case-insensitive). The
// child gets that argument list (its first entry the program's native path), the environment of
// this process (lpEnvironment must be null), lpCurrentDirectory (null: the calling thread's
// folder) as its working folder, and standard input, output and error alone: every other
// descriptor is closed in the child, whatever bInheritHandles says. Start-up information, the
// creation flags and the security attributes are not used. Nothing waits for the child.
// Errors: ERROR_FILE_NOT_FOUND for a missing program, ERROR_ACCESS_DENIED for one that is not
// executable (or a folder), ERROR_BAD_EXE_FORMAT for one the system cannot run, ERROR_DIRECTORY
// for a missing working folder, ERROR_INVALID_PARAMETER for an empty command line or an
// environment block.
BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, SECURITY_ATTRIBUTES* lpProcessAttributes,
                    SECURITY_ATTRIBUTES* lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    void* lpEnvironment, LPCSTR lpCurrentDirectory, STARTUPINFOA* lpStartupInfo,
                    PROCESS_INFORMATION* lpProcessInformation);
