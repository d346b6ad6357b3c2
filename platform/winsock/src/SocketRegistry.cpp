/*
 * Keeps per-socket state in one fixed table, where fd -1 marks a free slot, behind a single mutex.
 * The public functions take the lock and then call the helpers, which expect it to be held. A slot
 * is claimed by a pending or failed connect or by a window registration, and is released once
 * neither needs it or when Forget is called. The Take functions test and change a notification
 * flag under one lock, so two threads cannot both win the same notification.
 */
#include "SocketRegistry.h"

#include <array>
#include <mutex>

namespace platform::winsock {
namespace {

struct Registry {
    std::mutex lock;
    std::array<SocketEntry, kMaxTrackedSockets> entries;
};

// Constant-initialised: valid from the first static initialiser to the last static destructor.
constinit Registry s_registry{};

// Call with the lock held, and use the pointer only while holding it, since the slot may be reset
// and reused afterwards. fd must not be -1, which would match a free slot.
SocketEntry* Find(int fd) {
    for (SocketEntry& e : s_registry.entries)
        if (e.fd == fd) return &e;
    return nullptr;
}

// Looks for an existing entry first, so a descriptor never occupies two slots. Returns null when
// the table is full.
SocketEntry* FindOrAdd(int fd) {
    if (SocketEntry* e = Find(fd)) return e;
    for (SocketEntry& e : s_registry.entries) {
        if (e.fd == -1) {
            e = SocketEntry{};
            e.fd = fd;
            return &e;
        }
    }
    return nullptr;
}

// A failed connect keeps its slot even without a window, because select goes on reporting it. A
// connected socket without a window needs none, and then reads as kIdle.
void DropIfUnused(SocketEntry* e) {
    if (e->hWnd == nullptr && e->connect != ConnectState::kPending && e->connect != ConnectState::kFailed)
        *e = SocketEntry{};
}

}  // namespace

void NoteConnectPending(int fd) {
    std::lock_guard guard(s_registry.lock);
    if (SocketEntry* e = FindOrAdd(fd)) {
        e->connect = ConnectState::kPending;
        e->nConnectError = 0;
    }
}

void NoteConnectResult(int fd, int nWsaError) {
    std::lock_guard guard(s_registry.lock);
    // Only a failure is worth a new slot; a success merely updates an entry that already exists.
    SocketEntry* e = nWsaError != 0 ? FindOrAdd(fd) : Find(fd);
    if (!e) return;
    e->connect = nWsaError == 0 ? ConnectState::kConnected : ConnectState::kFailed;
    e->nConnectError = nWsaError;
    if (nWsaError == 0) DropIfUnused(e);
}

ConnectState GetConnectState(int fd, int* pError) {
    std::lock_guard guard(s_registry.lock);
    const SocketEntry* e = Find(fd);
    if (pError) *pError = e ? e->nConnectError : 0;
    return e ? e->connect : ConnectState::kIdle;
}

void NoteRecv(int fd) {
    std::lock_guard guard(s_registry.lock);
    if (SocketEntry* e = Find(fd)) e->bReadEnabled = true;
}

bool SetAsyncSelect(int fd, HWND hWnd, UINT uMsg, long lEvents, bool bConnected) {
    std::lock_guard guard(s_registry.lock);
    // Cancelling succeeds even for an untracked fd. The entry outlives the cancellation while its
    // connect is pending or failed.
    if (lEvents == 0 || hWnd == nullptr) {
        if (SocketEntry* e = Find(fd)) {
            e->hWnd = nullptr;
            e->lEvents = 0;
            DropIfUnused(e);
        }
        return true;
    }
    SocketEntry* e = FindOrAdd(fd);
    if (!e) return false;
    e->hWnd = hWnd;
    e->uMsg = uMsg;
    e->lEvents = lEvents;
    // Registering again re-arms reading and closing. For a socket that is already connected,
    // bConnectPosted starts true, so TakeConnectPermission refuses and no FD_CONNECT is due.
    e->bReadEnabled = true;
    e->bClosePosted = false;
    e->bConnectPosted = bConnected;
    if (bConnected && e->connect == ConnectState::kIdle) e->connect = ConnectState::kConnected;
    return true;
}

void Forget(int fd) {
    std::lock_guard guard(s_registry.lock);
    // The system reuses descriptor numbers, so old state left here would be taken for that of the
    // next socket with this number.
    if (SocketEntry* e = Find(fd)) *e = SocketEntry{};
}

int SnapshotAsync(SocketEntry* pOut, int nMax) {
    std::lock_guard guard(s_registry.lock);
    int n = 0;
    // Hands out copies, so the caller can work through them without the lock. Entries beyond nMax
    // are left out.
    for (const SocketEntry& e : s_registry.entries)
        if (e.fd != -1 && e.hWnd != nullptr && n < nMax) pOut[n++] = e;
    return n;
}

bool TakeReadPermission(int fd) {
    std::lock_guard guard(s_registry.lock);
    SocketEntry* e = Find(fd);
    if (!e || !e->bReadEnabled) return false;
    // Stays cleared until NoteRecv sets it again, which limits FD_READ to one per recv.
    e->bReadEnabled = false;
    return true;
}

bool TakeConnectPermission(int fd) {
    std::lock_guard guard(s_registry.lock);
    SocketEntry* e = Find(fd);
    if (!e || e->bConnectPosted) return false;
    e->bConnectPosted = true;
    return true;
}

bool TakeClosePermission(int fd) {
    std::lock_guard guard(s_registry.lock);
    SocketEntry* e = Find(fd);
    if (!e || e->bClosePosted) return false;
    e->bClosePosted = true;
    return true;
}

}  // namespace platform::winsock
