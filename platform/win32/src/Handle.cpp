// The handle table. A HANDLE is a number, not the object's address: numbers are never reused, so a
// closed or foreign handle is refused with ERROR_INVALID_HANDLE instead of reaching freed memory.
#include <kv/base/LastError.h>
#include <kv/win32/Handle.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

class CHandleTable {
public:
    HANDLE Add(platform::CKernelObject* pObject) {
        std::lock_guard lock(m_mutex);
        m_nNext += 4;  // multiples of 4, like the kernel's; far from the pseudo handles -1 and -2
        m_objects.emplace(m_nNext, pObject);
        return reinterpret_cast<HANDLE>(m_nNext);
    }
    platform::CKernelObject* Reference(HANDLE h) {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_objects.end())
            return nullptr;
        it->second->AddRef();
        return it->second;
    }
    platform::CKernelObject* Remove(HANDLE h) {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_objects.end())
            return nullptr;
        platform::CKernelObject* pObject = it->second;
        m_objects.erase(it);
        return pObject;
    }

private:
    std::mutex m_mutex;
    uintptr_t m_nNext = 0;
    std::unordered_map<uintptr_t, platform::CKernelObject*> m_objects;
};

CHandleTable& Handles() {
    // Never destroyed: handles may still be closed by other objects' static destructors.
    static CHandleTable* s_pTable = new CHandleTable;
    return *s_pTable;
}

}  // namespace

HANDLE platform::RegisterHandle(CKernelObject* pObject) { return pObject ? Handles().Add(pObject) : nullptr; }

platform::CKernelObject* platform::ReferenceHandle(HANDLE hObject) {
    CKernelObject* pObject = hObject ? Handles().Reference(hObject) : nullptr;
    if (!pObject)
        SetLastError(ERROR_INVALID_HANDLE);
    return pObject;
}

BOOL CloseHandle(HANDLE hObject) {
    platform::CKernelObject* pObject = hObject ? Handles().Remove(hObject) : nullptr;
    if (!pObject) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    pObject->Release();  // outside the table's lock: the last release may run a destructor
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    platform::CKernelObject* pObject = platform::ReferenceHandle(hHandle);
    if (!pObject)
        return WAIT_FAILED;
    const DWORD dwResult = pObject->Wait(dwMilliseconds);
    pObject->Release();
    return dwResult;
}
