// A named mutex is an open lock file: owning it is holding flock(LOCK_EX) on that file. Each
// handle opens its own file description, so two handles of one process exclude each other too,
// as two creators do on Windows.
#include <kv/base/LastError.h>
#include <kv/win32/Mutex.h>
#include <kv/win32/RuntimeFolder.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace {

class CMutexObject final : public platform::CKernelObject {
public:
    explicit CMutexObject(int fd) : m_fd(fd) {}

    bool TryTake() {
        std::lock_guard lock(m_mutex);
        if (m_nOwned > 0) {
            ++m_nOwned;
            return true;
        }
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) return false;
        m_nOwned = 1;
        return true;
    }

    DWORD Wait(DWORD dwMilliseconds) override {
        // Real time, not the layer's clock: a test's fake clock must not stall a wait on a lock.
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            if (TryTake()) return WAIT_OBJECT_0;
            if (dwMilliseconds != INFINITE &&
                std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(dwMilliseconds))
                return WAIT_TIMEOUT;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // flock has no timed wait
        }
    }

    bool Unlock() {
        std::lock_guard lock(m_mutex);
        if (m_nOwned == 0) return false;
        if (--m_nOwned == 0) ::flock(m_fd, LOCK_UN);
        return true;
    }

private:
    ~CMutexObject() override { ::close(m_fd); }  // closing drops a lock still held

    std::mutex m_mutex;
    int m_fd;
    int m_nOwned = 0;
};

int OpenLockFile(const char* szName, int nFlags) {
    const std::string path = platform::RuntimeFilePath(szName, ".lock");
    if (path.empty()) return -2;
    return ::open(path.c_str(), nFlags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

HANDLE CreateMutexA(SECURITY_ATTRIBUTES*, BOOL bInitialOwner, LPCSTR lpName) {
    const int fd = OpenLockFile(lpName, O_CREAT);
    if (fd < 0) {
        SetLastError(fd == -2 ? ERROR_INVALID_NAME : ERROR_ACCESS_DENIED);
        return nullptr;
    }
    auto* pObject = new CMutexObject(fd);
    bool bHeldElsewhere = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        bHeldElsewhere = false;
        ::flock(fd, LOCK_UN);
        if (bInitialOwner) bHeldElsewhere = !pObject->TryTake();
    }
    HANDLE h = platform::RegisterHandle(pObject);
    SetLastError(bHeldElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName) {
    const int fd = OpenLockFile(lpName, 0);
    if (fd < 0) {
        SetLastError(fd == -2 ? ERROR_INVALID_NAME : ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {  // a file with no holder is a mutex nobody has
        ::flock(fd, LOCK_UN);
        ::close(fd);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return platform::RegisterHandle(new CMutexObject(fd));
}

BOOL ReleaseMutex(HANDLE hMutex) {
    platform::CKernelObject* pObject = platform::ReferenceHandle(hMutex);
    if (!pObject) return FALSE;
    auto* pMutex = dynamic_cast<CMutexObject*>(pObject);
    const bool bReleased = pMutex && pMutex->Unlock();
    pObject->Release();
    if (!bReleased) SetLastError(pMutex ? ERROR_NOT_OWNER : ERROR_INVALID_HANDLE);
    return bReleased ? TRUE : FALSE;
}
