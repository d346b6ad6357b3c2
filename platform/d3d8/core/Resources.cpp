/*
 * Holds the CPU side of textures, surfaces and buffers: their storage, lock checks, change counts
 * and descriptions. A resource registers itself in the shared store when built and unregisters
 * when destroyed, leaving its GL name queued there. A lock hands out a pointer into the CPU copy,
 * and the matching unlock raises the version that tells a backend its GPU copy is stale. Buffers
 * also merge the written ranges of nested locks and publish them at the last unlock, where index
 * buffers refresh their per-block extremes. Faulty calls go through one reporting function that
 * also supplies the error code.
 */
#include "core/Resources.h"

#include <kv/d3d8/Formats.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace platform::d3d {
namespace {

std::atomic<ValidationHandler> s_handler{nullptr};  // a seam for tests; read by every thread

struct CReported {  // texts already reported, so each fault is logged once
    std::mutex mutex;
    std::set<std::string> seen;
};
// A function-local static is built on first use, and the language makes that safe when several
// threads arrive at once.
CReported& Reported() {
    static CReported r;  // guarded by its own mutex
    return r;
}

}  // namespace

void SetValidationHandler(ValidationHandler handler) {
    s_handler.store(handler);
    CReported& r = Reported();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.seen.clear();  // a new handler hears every fault again
}

// The remembered texts are consulted only while no handler is set. They are compared by content,
// so equal messages from different call sites count as one fault.
HRESULT Invalid(const char* szWhat) {
    if (const ValidationHandler h = s_handler.load()) {
        h(szWhat);  // a test's handler hears every occurrence
        return D3DERR_INVALIDCALL;
    }
    CReported& r = Reported();
    bool bFirst = false;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        bFirst = r.seen.insert(szWhat).second;
    }
    // Printed after the lock is dropped, so slow output does not hold up other threads that report
    // faults.
    if (bFirst) std::fprintf(stderr, "d3d8: invalid call: %s\n", szWhat);
    return D3DERR_INVALIDCALL;
}

// The cast yields null for a null pointer as well as for another texture type, so callers need no
// check of their own first.
CTexture8* AsTexture(IDirect3DBaseTexture8* p) {
    return dynamic_cast<CTexture8*>(p);
}

void CDeviceShared::Register(CResourceBase* p) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.push_back(p);
    // A new resource has no GPU copy yet, so the count must move even though nothing has been
    // written.
    m_nChanges.fetch_add(1, std::memory_order_acq_rel);
}

void CDeviceShared::Unregister(CResourceBase* p, EGpuKind kind, uint32_t nGpuName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_live.erase(std::remove(m_live.begin(), m_live.end(), p), m_live.end());
    // Name 0 means no GL object was ever made, so there is nothing to queue.
    if (nGpuName != 0) m_pendingDeletes.emplace_back(kind, nGpuName);
}

// The pointer is read and referenced under the mutex that guards it, so it cannot be cleared
// between the two steps. Once the device is gone the caller gets a null pointer and a failure,
// with no fault reported.
HRESULT CResourceBase::GetDeviceRef(IDirect3DDevice8** pp) {
    if (!pp) return Invalid("GetDevice: null out pointer");
    std::lock_guard<std::mutex> lock(m_shared->m_mutex);
    *pp = m_shared->m_pDevice;
    if (!*pp) return D3DERR_INVALIDCALL;
    (*pp)->AddRef();
    return D3D_OK;
}

// ---- texture levels ----

void CResourceBase::MakeLevelChain(std::vector<CTextureLevel>::iterator first, UINT nLevels, UINT w, UINT h,
                                   D3DFORMAT format, bool bCpuCopy) {
    // The caller must already have nLevels elements from first onwards. An 8x2 chain of four
    // levels runs 8x2, 4x1, 2x1, 1x1: the shorter side stays at 1 while the longer one goes on
    // halving.
    for (UINT i = 0; i < nLevels; ++i, ++first) {
        CTextureLevel& l = *first;
        l.nWidth = w;
        l.nHeight = h;
        l.nPitch = RowPitch(format, w);
        if (bCpuCopy) l.data.assign(LevelBytes(format, w, h), 0);
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
    }
}

HRESULT CResourceBase::LockLevel(CTextureLevel& l, D3DFORMAT format, const RECT* pRect, D3DLOCKED_RECT& locked,
                                 const char* szAlreadyLocked, const char* szOutside) {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    // A level takes one lock at a time, unlike a buffer, whose locks may nest.
    if (l.bLocked) return Invalid(szAlreadyLocked);
    size_t nOffset = 0;
    if (pRect) {
        const RECT& r = *pRect;
        // The signs are tested before the casts to UINT, which would turn a negative edge into a
        // huge number. Empty and inverted rectangles are refused too.
        if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
            static_cast<UINT>(r.right) > l.nWidth || static_cast<UINT>(r.bottom) > l.nHeight)
            return Invalid(szOutside);
        if (IsDxtFormat(format)) {
            // Or-ing the two edges tests both for a multiple of 4 at once. Only the top left
            // corner matters, because it alone decides the offset.
            if ((r.left | r.top) & 3)
                return Invalid("LockRect: compressed rectangle not on a block boundary");
            // Compressed rows are counted in blocks of 4 pixels. A DXT1 rectangle starting at left
            // 8, top 4 begins 1 pitch + 2 * 8 bytes into the level.
            nOffset = static_cast<size_t>(r.top / 4) * l.nPitch +
                      static_cast<size_t>(r.left / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
        } else {
            nOffset = static_cast<size_t>(r.top) * l.nPitch + static_cast<size_t>(r.left) * BytesPerPixel(format);
        }
    }
    l.bLocked = true;
    m_nLocks.fetch_add(1, std::memory_order_acq_rel);
    // The pitch is that of the whole level, also for a sub-rectangle, so the caller steps from row
    // to row with it.
    locked.Pitch = static_cast<INT>(l.nPitch);
    locked.pBits = l.data.data() + nOffset;
    return D3D_OK;
}

HRESULT CResourceBase::UnlockLevel(CTextureLevel& l, const char* szNotLocked) {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (!l.bLocked) return Invalid(szNotLocked);
    l.bLocked = false;
    // The version rises before the lock count falls, so a thread that reads the count as zero
    // afterwards also sees the new version.
    BumpVersion();
    m_nLocks.fetch_sub(1, std::memory_order_acq_rel);
    return D3D_OK;
}

// ---- textures ----

CTexture8::CTexture8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, UINT levels, DWORD usage,
                     D3DFORMAT format, D3DPOOL pool, bool bCpuCopy)
    : CResourceBase(std::move(shared), pool, usage), m_format(format) {
    m_levels.resize(levels);
    MakeLevelChain(m_levels.begin(), levels, w, h, format, bCpuCopy);
    // Registered last, so whoever walks the live list finds the levels already sized.
    m_shared->Register(this);
}

CTexture8::~CTexture8() {
    // The body runs before the members are destroyed, so the pointer leaves the live list while
    // the levels still exist.
    m_shared->Unregister(this, EGpuKind::Texture, m_nGpuName);
}

// Comes to 0 for a texture made without a CPU copy, whatever its dimensions.
size_t CTexture8::CpuBytes() const {
    size_t n = 0;
    for (const CTextureLevel& l : m_levels) n += l.data.size();
    return n;
}

HRESULT CTexture8::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
    if (!pDesc || Level >= m_levels.size())
        return Invalid("GetLevelDesc: level past the chain or null description");
    // The size is computed from the format and dimensions rather than from the stored bytes, so it
    // also holds for a level without CPU storage.
    const CTextureLevel& l = m_levels[Level];
    *pDesc = D3DSURFACE_DESC{m_format,
                             D3DRTYPE_SURFACE,
                             m_nUsage,
                             m_pool,
                             static_cast<UINT>(LevelBytes(m_format, l.nWidth, l.nHeight)),
                             D3DMULTISAMPLE_NONE,
                             l.nWidth,
                             l.nHeight};
    return D3D_OK;
}

// Each call makes a new surface object. Two surfaces of the same level still share its lock state,
// because they forward locks to the texture.
HRESULT CTexture8::GetSurfaceLevel(UINT Level, IDirect3DSurface8** pp) {
    if (!pp || Level >= m_levels.size())
        return Invalid("GetSurfaceLevel: level past the chain or null out pointer");
    *pp = new CSurface8(this, Level);
    return D3D_OK;
}

HRESULT CTexture8::LockRect(UINT Level, D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD) {
    if (!pLocked || Level >= m_levels.size())
        return Invalid("LockRect: level past the chain or null out pointer");
    // Refused before any pointer is handed out, since a render target's levels may have no storage
    // behind them.
    if (IsRenderTarget()) return Invalid("LockRect: a render target is not lockable");
    return LockLevel(m_levels[Level], m_format, pRect, *pLocked, "LockRect: level already locked",
                     "LockRect: rectangle outside the level");
}

HRESULT CTexture8::UnlockRect(UINT Level) {
    if (Level >= m_levels.size() || IsRenderTarget())
        return Invalid("UnlockRect: level past the chain or a render target");
    return UnlockLevel(m_levels[Level], "UnlockRect: level not locked");
}

// The rectangle is ignored: the version covers the whole texture, so any dirty rectangle marks all
// of it as changed.
HRESULT CTexture8::AddDirtyRect(const RECT*) {
    BumpVersion();
    return D3D_OK;
}

// ---- surfaces ----

CSurface8::CSurface8(CTexture8* pTexture, UINT nLevel) : m_pTexture(pTexture), m_nLevel(nLevel) {
    // Keeps the texture alive for as long as the surface points at it; the destructor gives the
    // reference back.
    m_pTexture->AddRef();
}

CSurface8::CSurface8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, D3DFORMAT format,
                     bool bBackBuffer)
    : m_shared(std::move(shared)), m_nWidth(w), m_nHeight(h), m_format(format), m_bBackBuffer(bBackBuffer) {
    // The back buffer gets no bytes here, which is why LockRect must turn it away. The texture
    // pointer stays null in this constructor, and the other methods choose their path by that.
    if (!bBackBuffer) m_data.assign(LevelBytes(format, w, h), 0);
}

CSurface8::~CSurface8() {
    if (m_pTexture) m_pTexture->Release();
}

HRESULT CSurface8::GetDevice(IDirect3DDevice8** pp) {
    // Must come first: a surface of a texture level never sets its own m_shared, so the code below
    // would dereference null.
    if (m_pTexture) return m_pTexture->GetDevice(pp);
    if (!pp) return Invalid("GetDevice: null out pointer");
    std::lock_guard<std::mutex> lock(m_shared->m_mutex);
    *pp = m_shared->m_pDevice;
    if (!*pp) return D3DERR_INVALIDCALL;
    (*pp)->AddRef();
    return D3D_OK;
}

// A texture level is described by its texture. The back buffer reports itself as a render target,
// with the size last given to SetBackBufferSize.
HRESULT CSurface8::GetDesc(D3DSURFACE_DESC* pDesc) {
    if (m_pTexture) return m_pTexture->GetLevelDesc(m_nLevel, pDesc);
    if (!pDesc) return Invalid("GetDesc: null description");
    *pDesc = D3DSURFACE_DESC{m_format,
                             D3DRTYPE_SURFACE,
                             m_bBackBuffer ? D3DUSAGE_RENDERTARGET : 0u,
                             D3DPOOL_DEFAULT,
                             static_cast<UINT>(LevelBytes(m_format, m_nWidth, m_nHeight)),
                             D3DMULTISAMPLE_NONE,
                             m_nWidth,
                             m_nHeight};
    return D3D_OK;
}

HRESULT CSurface8::LockRect(D3DLOCKED_RECT* pLocked, const RECT* pRect, DWORD Flags) {
    if (m_pTexture) return m_pTexture->LockRect(m_nLevel, pLocked, pRect, Flags);
    if (m_bBackBuffer) return Invalid("LockRect: the back buffer is not lockable");
    // Image surfaces keep their own lock flag, separate from the level flags and lock counts of
    // textures.
    if (!pLocked || m_bLocked) return Invalid("LockRect: surface already locked or null out pointer");
    size_t nOffset = 0;
    if (pRect) {
        const RECT& r = *pRect;
        if (r.left < 0 || r.top < 0 || r.right <= r.left || r.bottom <= r.top ||
            static_cast<UINT>(r.right) > m_nWidth || static_cast<UINT>(r.bottom) > m_nHeight)
            return Invalid("LockRect: rectangle outside the surface");
        // With rows of 256 bytes and 4-byte pixels, left 3 and top 2 give 2 * 256 + 3 * 4 = 524.
        nOffset = static_cast<size_t>(r.top) * RowPitch(m_format, m_nWidth) +
                  static_cast<size_t>(r.left) * BytesPerPixel(m_format);
    }
    m_bLocked = true;
    pLocked->Pitch = static_cast<INT>(RowPitch(m_format, m_nWidth));
    pLocked->pBits = m_data.data() + nOffset;
    return D3D_OK;
}

HRESULT CSurface8::UnlockRect() {
    if (m_pTexture) return m_pTexture->UnlockRect(m_nLevel);
    if (!m_bLocked) return Invalid("UnlockRect: surface not locked");
    m_bLocked = false;
    return D3D_OK;
}

// ---- buffers ----

HRESULT CBufferBase::LockBytes(UINT nOffset, UINT nSize, BYTE** pp, DWORD flags) {
    if (!pp) return Invalid("Lock: null out pointer");
    const UINT nLength = Length();
    // Written as a subtraction because nOffset + nSize could wrap: 4 + 0xFFFFFFFF would come out
    // as 3 and pass. An offset equal to the length is accepted and locks nothing.
    if (nOffset > nLength || nSize > nLength - nOffset)
        return Invalid("Lock: range past the end of the buffer");
    if (nSize == 0) nSize = nLength - nOffset;
    std::lock_guard<std::mutex> lock(m_dataMutex);
    const UINT nEnd = nOffset + nSize;
    // Read-only and empty locks add no range, so a series made only of those publishes nothing at
    // its last unlock.
    if (!(flags & D3DLOCK_READONLY) && nSize > 0) {
        if (m_locked.nBegin == m_locked.nEnd) {
            m_locked = CDirtyRange{nOffset, nEnd, (flags & D3DLOCK_DISCARD) != 0};
        } else {
            // One range covers all nested locks, including the gap between them: [0, 16) and [64,
            // 80) become [0, 80). The discard flag stays that of the first writing lock.
            m_locked.nBegin = std::min(m_locked.nBegin, nOffset);
            m_locked.nEnd = std::max(m_locked.nEnd, nEnd);
        }
    }
    // Read-only locks are counted too, because each of them needs its own Unlock.
    m_nLocks.fetch_add(1, std::memory_order_acq_rel);
    *pp = m_data.data() + nOffset;
    return D3D_OK;
}

HRESULT CBufferBase::UnlockBytes() {
    std::lock_guard<std::mutex> lock(m_dataMutex);
    if (m_nLocks.load(std::memory_order_acquire) <= 0) return Invalid("Unlock: buffer not locked");
    // A count of 1 means this call ends the series. Earlier unlocks only lower the count, and the
    // collected range waits in m_locked.
    if (m_nLocks.load(std::memory_order_acquire) == 1 && m_locked.nBegin != m_locked.nEnd) {
        // A DISCARD starts a new store, so what was written before it need not reach the GPU.
        if (m_locked.bDiscard || m_dirty.nBegin == m_dirty.nEnd) {
            m_dirty = m_locked;
        } else {
            // Widening leaves the discard flag of the waiting range as it was, so a discard not
            // yet taken by the backend survives later ordinary writes.
            m_dirty.nBegin = std::min(m_dirty.nBegin, m_locked.nBegin);
            m_dirty.nEnd = std::max(m_dirty.nEnd, m_locked.nEnd);
        }
        // Called before the lock count drops and with m_dataMutex held, so derived data is up to
        // date by the time the buffer counts as unlocked.
        OnUnlocked(m_locked.nBegin, m_locked.nEnd);
        m_locked = CDirtyRange{};
        BumpVersion();
    }
    m_nLocks.fetch_sub(1, std::memory_order_acq_rel);
    return D3D_OK;
}

// Takes no lock itself: the caller already holds m_dataMutex, and locking a std::mutex twice on
// one thread is not allowed. The range is handed over once, so the caller must upload it or
// remember it.
CDirtyRange CBufferBase::TakeDirty() {
    const CDirtyRange d = m_dirty;
    m_dirty = CDirtyRange{};
    return d;
}

CVertexBuffer8::CVertexBuffer8(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage, DWORD fvf,
                               D3DPOOL pool)
    : CBufferBase(std::move(shared), length, usage, pool), m_nFvf(fvf) {
    // The base has already sized the bytes, so the buffer is complete when it enters the live
    // list.
    m_shared->Register(this);
}
CVertexBuffer8::~CVertexBuffer8() {
    m_shared->Unregister(this, EGpuKind::Buffer, m_nGpuName);
}

HRESULT CVertexBuffer8::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
    if (!pDesc) return Invalid("GetDesc: null description");
    *pDesc =
        D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_nUsage, m_pool, Length(), m_nFvf};
    return D3D_OK;
}

CIndexBuffer8::CIndexBuffer8(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage,
                             D3DFORMAT format, D3DPOOL pool)
    : CBufferBase(std::move(shared), length, usage, pool), m_format(format) {
    // Rounds up so that a partly filled last block gets an entry: 300 indices need (300 + 255) /
    // 256 = 2 blocks.
    const UINT nBlocks = (IndexCount() + kBlock - 1) / kBlock;
    m_blockMin.assign(nBlocks, 0);
    m_blockMax.assign(nBlocks, 0);
    m_shared->Register(this);
}

// Copies the bytes out instead of casting the pointer, which avoids alignment and aliasing trouble
// in a byte array. The index is not checked, so callers keep it below IndexCount().
UINT CIndexBuffer8::IndexAt(UINT i) const {
    if (m_format == D3DFMT_INDEX16) {
        uint16_t v;
        std::memcpy(&v, m_data.data() + static_cast<size_t>(i) * 2, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, m_data.data() + static_cast<size_t>(i) * 4, 4);
    return v;
}

void CIndexBuffer8::OnUnlocked(UINT nBegin, UINT nEnd) {
    const UINT nCount = IndexCount();
    const UINT nFirstBlock = nBegin / IndexSize() / kBlock;
    // The end rounds up so that a partly covered index counts. With 16-bit indices, bytes [510,
    // 515) touch indices 255 to 257, so blocks 0 and 1 are both rescanned. The clamp drops
    // trailing bytes too few to form an index.
    const UINT nLastIndex = std::min(nCount, (nEnd + IndexSize() - 1) / IndexSize());
    for (UINT b = nFirstBlock; b * kBlock < nLastIndex; ++b) {
        UINT lo = UINT_MAX, hi = 0;
        // The whole block is scanned, not just the written part, because an overwritten index may
        // have been the old minimum or maximum.
        for (UINT i = b * kBlock, e = std::min(nCount, (b + 1) * kBlock); i < e; ++i) {
            const UINT v = IndexAt(i);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        m_blockMin[b] = lo;
        m_blockMax[b] = hi;
    }
}

// From 200 for 700 indices, the head reads 200 to 255, blocks 1 and 2 cover 256 to 767, and the
// tail reads 768 to 899. The block extremes are refreshed only at the last unlock, so writes made
// under an open lock may not show in them.
void CIndexBuffer8::IndexRange(UINT nStart, UINT nCount, UINT& nMin, UINT& nMax) const {
    UINT lo = UINT_MAX, hi = 0;
    const UINT nEnd = nStart + nCount;
    UINT i = nStart;
    for (; i < nEnd && i % kBlock != 0; ++i) {  // the head up to a block boundary
        lo = std::min(lo, IndexAt(i));
        hi = std::max(hi, IndexAt(i));
    }
    for (; i + kBlock <= nEnd; i += kBlock) {  // whole blocks
        lo = std::min(lo, m_blockMin[i / kBlock]);
        hi = std::max(hi, m_blockMax[i / kBlock]);
    }
    for (; i < nEnd; ++i) {  // the tail
        lo = std::min(lo, IndexAt(i));
        hi = std::max(hi, IndexAt(i));
    }
    // With no indices lo would still be UINT_MAX, so an empty range is reported as 0 to 0.
    nMin = nCount ? lo : 0;
    nMax = hi;
}
CIndexBuffer8::~CIndexBuffer8() {
    m_shared->Unregister(this, EGpuKind::Buffer, m_nGpuName);
}

// The reported size is in bytes, not in indices.
HRESULT CIndexBuffer8::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
    if (!pDesc) return Invalid("GetDesc: null description");
    *pDesc = D3DINDEXBUFFER_DESC{m_format, D3DRTYPE_INDEXBUFFER, m_nUsage, m_pool, Length()};
    return D3D_OK;
}

}  // namespace platform::d3d
