// One running client per class name and user: the first process to register the class holds
// "<class>.window.lock" in the runtime folder and listens on "<class>.window.sock" beside it. A
// later process finds the lock held, gets a proxy handle, and its ShowWindow or SetWindowPos on
// that proxy sends "raise", which the first process answers by raising its windows.
#include "WindowSystem.h"

#include <kv/base/LastError.h>
#include <kv/win32/RuntimeFolder.h>
#include <kv/win32/Window.h>

#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace platform::wm {
namespace {

constexpr char kRaise[] = "raise";

bool SocketAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    return true;
}

// A lock file that some process holds right now.
bool LockHeld(const std::string& lockPath) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool bHeld = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);  // also drops the lock when we just took it
    return bHeld;
}

// Takes the lock of a class being registered. Another process's FindWindowA holds the file for
// the moment of its probe only, so a busy file is tried again for a short bounded time before it
// counts as another running client's; without that, a second start probing just then would leave
// this client without its claim, and later starts would not find it.
bool TakeLock(int fd) {
    constexpr int kTries = 25;
    constexpr auto kPause = std::chrono::milliseconds(2);
    for (int i = 0; i < kTries; ++i) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) return false;
        std::this_thread::sleep_for(kPause);
    }
    return false;
}

// Reads the one request of a peer of our own user; true when it is exactly "raise".
bool IsRaiseRequest(int fd) {
    ucred cred{};
    socklen_t nLength = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &nLength) != 0 || cred.uid != ::getuid())
        return false;
    char buffer[sizeof kRaise + 1] = {};
    std::size_t nRead = 0;
    while (nRead < sizeof buffer) {  // the sender writes the word and closes; wait briefly for it
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) break;
        const ssize_t n = ::read(fd, buffer + nRead, sizeof buffer - nRead);
        if (n <= 0) break;
        nRead += static_cast<std::size_t>(n);
    }
    return nRead == sizeof kRaise - 1 && std::memcmp(buffer, kRaise, nRead) == 0;
}

}  // namespace

void ClaimInstanceLocked(WindowClass& c) {
    const std::string lockPath = platform::RuntimeFilePath(c.name.c_str(), ".window.lock");
    const std::string sockPath = platform::RuntimeFilePath(c.name.c_str(), ".window.sock");
    sockaddr_un addr{};
    if (lockPath.empty() || !SocketAddress(sockPath, addr)) return;
    const int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) return;
    if (!TakeLock(lockFd)) {  // another process has the class: no claim
        ::close(lockFd);
        return;
    }
    ::unlink(sockPath.c_str());  // left by a holder that died; the lock proves it is gone
    const int listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listenFd < 0 || ::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd, 4) != 0) {
        if (listenFd >= 0) ::close(listenFd);
        ::close(lockFd);
        return;
    }
    c.instanceLock = lockFd;
    c.instanceListen = listenFd;
}

void ReleaseInstanceLocked(WindowClass& c) {
    if (c.instanceListen >= 0) {
        ::unlink(platform::RuntimeFilePath(c.name.c_str(), ".window.sock").c_str());
        ::close(c.instanceListen);
    }
    if (c.instanceLock >= 0) ::close(c.instanceLock);
    c.instanceListen = c.instanceLock = -1;
}

void AnswerRaiseRequests() {
    WindowSystem& sys = WindowSystem::Get();
    std::vector<std::string> raised;
    {
        std::lock_guard<std::mutex> lock(sys.m_lock);
        for (WindowClass& c : sys.m_classes) {
            if (c.instanceListen < 0) continue;
            for (;;) {
                const int fd = ::accept4(c.instanceListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0) break;
                if (IsRaiseRequest(fd)) raised.push_back(c.name);
                ::close(fd);
            }
        }
    }
    for (const std::string& name : raised) {
        std::vector<HWND> windows;
        void (*pfnObserver)(HWND) = nullptr;
        {
            std::lock_guard<std::mutex> lock(sys.m_lock);
            for (auto& [key, w] : sys.m_windows) {
                if (w->className != name || !w->sdl || w->destroying) continue;
                SDL_RaiseWindow(w->sdl);
                windows.push_back(w->hwnd);
            }
            pfnObserver = sys.m_pfnRaiseObserver;
        }
        if (pfnObserver)
            for (HWND h : windows) pfnObserver(h);
    }
}

bool SendRaiseToProxy(HWND hWnd) {
    std::string sockPath;
    {
        WindowSystem& sys = WindowSystem::Get();
        std::lock_guard<std::mutex> lock(sys.m_lock);
        auto it = sys.m_proxies.find(reinterpret_cast<uintptr_t>(hWnd));
        if (it == sys.m_proxies.end()) return false;
        sockPath = it->second;
    }
    sockaddr_un addr{};
    if (!SocketAddress(sockPath, addr)) return true;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return true;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
        (void)!::send(fd, kRaise, sizeof kRaise - 1, MSG_NOSIGNAL);
    ::close(fd);
    return true;
}

}  // namespace platform::wm

using namespace platform::wm;

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    if (!lpClassName || !*lpClassName) return nullptr;
    const std::string lockPath = platform::RuntimeFilePath(lpClassName, ".window.lock");
    WindowSystem& sys = WindowSystem::Get();
    // One lock over the look at our own windows, our own claim and the lock file: RegisterClassA
    // claims the file under it too, so the probe can neither see this process's own claim as
    // another process (a proxy for a window that is ours) nor hold the file at the moment
    // this process claims it (a class left without its claim). The probe does not block.
    std::lock_guard<std::mutex> lock(sys.m_lock);
    for (auto& [key, w] : sys.m_windows) {
        if (w->parent || w->destroying || strcasecmp(w->className.c_str(), lpClassName) != 0) continue;
        if (lpWindowName && w->title != lpWindowName) continue;
        return w->hwnd;
    }
    // Our own class claim means no other process can be the holder.
    if (WindowClass* c = sys.FindClassLocked(lpClassName); c && c->instanceLock >= 0) return nullptr;
    if (lockPath.empty() || !LockHeld(lockPath)) return nullptr;
    const uintptr_t nHandle = sys.m_nNextHandle;
    sys.m_nNextHandle += 2;
    sys.m_proxies.emplace(nHandle, platform::RuntimeFilePath(lpClassName, ".window.sock"));
    return reinterpret_cast<HWND>(nHandle);
}

BOOL SetForegroundWindow(HWND hWnd) {
    if (SendRaiseToProxy(hWnd)) return TRUE;
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    Window* w = sys.FindLocked(hWnd);
    if (!w) return FALSE;
    if (w->sdl && w->queue && w->queue->owner == std::this_thread::get_id()) SDL_RaiseWindow(w->sdl);
    return TRUE;
}

void platform::SetRaiseObserver(void (*pfnObserver)(HWND)) {
    WindowSystem& sys = WindowSystem::Get();
    std::lock_guard<std::mutex> lock(sys.m_lock);
    sys.m_pfnRaiseObserver = pfnObserver;
}
