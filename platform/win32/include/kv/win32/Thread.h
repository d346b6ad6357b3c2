#pragma once
// Threads with the runtime's names on pthreads. A thread started here begins in its creator's
// current directory (each thread has its own, see kv/fs/CurrentDir.h); any other thread begins
// in the directory the process started in.
#include <kv/base/Win32Types.h>
#include <kv/win32/Handle.h>

constexpr unsigned CREATE_SUSPENDED = 0x00000004u;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// Starts start_address(arglist) on a new thread and returns its handle as an integer, to be
// closed with CloseHandle; *thrdaddr (may be null) receives the thread id. The security
// attributes and stack size are ignored (the default stack). Returns 0 on failure: when
// start_address is null or initflag asks for a suspended start (not supported), with
// ERROR_INVALID_PARAMETER; when the system has no thread left, with ERROR_NOT_ENOUGH_MEMORY.
uintptr_t _beginthreadex(void* security, unsigned stack_size, unsigned (*start_address)(void*), void* arglist,
                         unsigned initflag, unsigned* thrdaddr);

// Ends the calling thread (started by _beginthreadex) with exit code retval, unwinding its stack.
// On any other thread it does nothing and returns.
void _endthreadex(unsigned retval);

// The kernel thread id (gettid), unique among running threads.
DWORD GetCurrentThreadId();

// A pseudo handle meaning "the calling thread", only for SetThreadPriority and GetThreadPriority;
// CloseHandle refuses it and nothing needs closing.
HANDLE GetCurrentThread();

// Accepted and remembered, with no effect on scheduling: raising a priority needs privileges here
// and a time-critical loading thread would starve the main thread. FALSE with
// ERROR_INVALID_HANDLE for a handle that is not a thread.
BOOL SetThreadPriority(HANDLE hThread, int nPriority);
int GetThreadPriority(HANDLE hThread);

// STILL_ACTIVE while the thread runs, then its exit code. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not a live thread handle, or a null lpExitCode (ERROR_INVALID_PARAMETER).
BOOL GetExitCodeThread(HANDLE hThread, DWORD* lpExitCode);
