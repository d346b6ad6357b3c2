/*
 * Maps handle numbers to shared objects in one process-wide table under a single mutex.
 * Registration assigns the number; lookup and removal both hand out a shared_ptr, so an object
 * that one thread is using stays alive when another thread takes its handle out of the table.
 */
#include "InternetHandle.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace {

class CInternetHandleTable {
public:
    HINTERNET Add(std::shared_ptr<platform::wininet::CInternetHandle> p) {
        std::lock_guard lock(m_mutex);
        // Stepping before use makes the first handle 0xC004 and the next 0xC008.
        m_nNext += 4;
        m_objects.emplace(m_nNext, std::move(p));
        return reinterpret_cast<HINTERNET>(m_nNext);
    }
    std::shared_ptr<platform::wininet::CInternetHandle> Find(HINTERNET h) {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(reinterpret_cast<uintptr_t>(h));
        return it == m_objects.end() ? nullptr : it->second;
    }
    std::shared_ptr<platform::wininet::CInternetHandle> Remove(HINTERNET h) {
        std::lock_guard lock(m_mutex);
        const auto it = m_objects.find(reinterpret_cast<uintptr_t>(h));
        if (it == m_objects.end()) return nullptr;
        // Moved out before the erase, so if this was the last reference the object is destroyed by
        // the caller, after the lock is released.
        auto p = std::move(it->second);
        m_objects.erase(it);
        return p;
    }

private:
    std::mutex m_mutex;
    uintptr_t m_nNext = 0xC000;  // apart from the kernel handles' numbers, which start low
    std::unordered_map<uintptr_t, std::shared_ptr<platform::wininet::CInternetHandle>> m_objects;
};

CInternetHandleTable& InternetHandles() {
    // Never destroyed: handles may still be closed by other objects' static destructors.
    static CInternetHandleTable* s_pTable = new CInternetHandleTable;
    return *s_pTable;
}

}  // namespace

HINTERNET platform::wininet::RegisterInternetHandle(std::shared_ptr<CInternetHandle> p) {
    return p ? InternetHandles().Add(std::move(p)) : nullptr;
}

std::shared_ptr<platform::wininet::CInternetHandle> platform::wininet::ReferenceInternetHandle(HINTERNET h) {
    // A null handle skips the table and ends in the same error as an unknown number.
    auto p = h ? InternetHandles().Find(h) : nullptr;
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}

std::shared_ptr<platform::wininet::CInternetHandle> platform::wininet::RemoveInternetHandle(HINTERNET h) {
    auto p = h ? InternetHandles().Remove(h) : nullptr;
    if (!p) SetLastError(ERROR_INVALID_HANDLE);
    return p;
}
