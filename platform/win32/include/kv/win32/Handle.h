#pragma once
// Kernel-style handles: a HANDLE points at a reference-counted object of the layer (thread, and
// later mutex, event, process). Each handle holds one reference, so CloseHandle on a running
// thread only drops the handle and the thread runs on, as on Windows.
#include <kv/base/ComObject.h>
#include <kv/base/Win32Types.h>

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0x00000000u;
constexpr DWORD WAIT_ABANDONED = 0x00000080u;
constexpr DWORD WAIT_TIMEOUT = 0x00000102u;  // 258
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
// The exit code of a thread or process that has not ended yet.
constexpr DWORD STILL_ACTIVE = 259;

// Drops the handle's reference. FALSE with ERROR_INVALID_HANDLE (6) for null, INVALID_HANDLE_VALUE,
// a pseudo handle or a handle that was already closed. Any thread may call it.
BOOL CloseHandle(HANDLE hObject);

// Waits until the object is signalled (a thread has ended) or dwMilliseconds pass (INFINITE:
// no limit; 0: just test). WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);

namespace platform {

// Base of every object a HANDLE points at. Subclasses say how to wait for them.
class CKernelObject : public CComObject<IUnknownLike> {
public:
    // Wait as WaitForSingleObject describes; never called with the object's last reference gone.
    virtual DWORD Wait(DWORD dwMilliseconds) = 0;

protected:
    ~CKernelObject() override = default;
};

// Registers a new object (carrying its first reference) and returns its handle. The handle table
// lets CloseHandle and the waits refuse stale or foreign handles instead of touching freed memory.
HANDLE RegisterHandle(CKernelObject* pObject);

// The object behind a live handle with one extra reference the caller must Release(), or null
// (with ERROR_INVALID_HANDLE) when the handle is not live.
CKernelObject* ReferenceHandle(HANDLE hObject);

}  // namespace platform
