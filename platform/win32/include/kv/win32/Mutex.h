#pragma once
// Named mutexes between processes, on flock(2) of "<runtime folder>/<name>.lock". The kernel
// drops the lock when its holder ends, so a crashed holder never blocks the next program.
// Wait with WaitForSingleObject, close with CloseHandle (kv/win32/Handle.h).
#include <kv/base/Win32Types.h>
#include <kv/win32/Handle.h>

struct SECURITY_ATTRIBUTES;
constexpr DWORD SYNCHRONIZE = 0x00100000u;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001u;

// Creates (or opens) the named mutex. With bInitialOwner the caller owns it when nobody else
// does. When another process (or another handle of this one) already holds the lock, the handle
// refers to an unowned object and the last error is ERROR_ALREADY_EXISTS (183); otherwise it is
// ERROR_SUCCESS. NULL with ERROR_INVALID_NAME for a missing or unusable name.
[[nodiscard]] HANDLE CreateMutexA(SECURITY_ATTRIBUTES* lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName);

// Opens the named mutex only while some holder has it locked; NULL with ERROR_FILE_NOT_FOUND
// when nobody holds it. WaitForSingleObject(h, 0) then gives WAIT_TIMEOUT while the holder keeps
// it and WAIT_OBJECT_0 (now owned by the caller) once it has let go.
[[nodiscard]] HANDLE OpenMutexA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName);

// Lets go of one ownership; the lock is dropped with the last. FALSE with ERROR_NOT_OWNER (288)
// when the caller does not own it.
BOOL ReleaseMutex(HANDLE hMutex);

constexpr DWORD ERROR_NOT_OWNER = 288;
