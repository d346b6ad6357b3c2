#pragma once
// Device resources with their CPU copies. Creation, locks and release may happen on any thread;
// the GPU side (m_nGpuName, m_nGpuVersion) is touched only by the backend on the device thread.
// Each resource is registered in the device's shared store, which outlives the device so that a
// texture released after its device is gone still finds somewhere to leave its GL name.
#include <kv/base/ThreadRole.h>
#include <kv/d3d8/D3D8.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::d3d {

class CResourceBase;

enum class EGpuKind { Texture, Buffer, Renderbuffer };

// Shared between a device and every resource it made.
class CDeviceShared {
public:
    std::mutex m_mutex;                  // guards everything below except the atomics
    std::vector<CResourceBase*> m_live;  // every resource not yet destroyed
    std::vector<std::pair<EGpuKind, uint32_t>> m_pendingDeletes;  // GL names freed off the device thread
    IDirect3DDevice8* m_pDevice = nullptr;                        // cleared when the device is destroyed
    ThreadRole m_deviceThread;                                    // the thread that created the device
    std::atomic<bool> m_bValidate{true};
    // Bumped whenever a resource's CPU copy may have changed or a resource came; a backend that
    // found every GPU copy current at one value has nothing to upload until it moves.
    std::atomic<uint64_t> m_nChanges{0};

    void Register(CResourceBase* p);
    // Removes the resource and queues its GL name for deletion on the device thread.
    void Unregister(CResourceBase* p, EGpuKind kind, uint32_t nGpuName);
};

struct CTextureLevel {
    UINT nWidth = 0, nHeight = 0, nPitch = 0;
    std::vector<BYTE> data;
    bool bLocked = false;
};

class CResourceBase {
public:
    CResourceBase(std::shared_ptr<CDeviceShared> shared, D3DPOOL pool, DWORD usage)
        : m_shared(std::move(shared)), m_pool(pool), m_nUsage(usage) {}
    virtual ~CResourceBase() = default;
    CResourceBase(const CResourceBase&) = delete;
    CResourceBase& operator=(const CResourceBase&) = delete;

    [[nodiscard]] D3DPOOL Pool() const { return m_pool; }
    [[nodiscard]] int OutstandingLocks() const { return m_nLocks.load(std::memory_order_acquire); }
    [[nodiscard]] uint64_t Version() const { return m_nVersion.load(std::memory_order_acquire); }
    [[nodiscard]] virtual size_t CpuBytes() const = 0;
    // What kind of GL object m_nGpuName names.
    [[nodiscard]] virtual EGpuKind GpuKind() const { return EGpuKind::Texture; }
    HRESULT GetDeviceRef(IDirect3DDevice8** pp);

    std::mutex m_dataMutex;      // held while the CPU copy is read for upload or a lock changes
    uint32_t m_nGpuName = 0;     // device thread only
    uint64_t m_nGpuVersion = 0;  // device thread only: the CPU version the GPU copy holds

protected:
    // Fills a mip chain's sizes and pitches, halving each side down to 1; with bCpuCopy each level
    // gets zeroed CPU storage. Shared by the 2D texture and each face of the cube texture.
    static void MakeLevelChain(std::vector<CTextureLevel>::iterator first, UINT nLevels, UINT w, UINT h,
                               D3DFORMAT format, bool bCpuCopy);
    // Locks one level of this resource under m_dataMutex: checks the rectangle (inside the level,
    // on a block boundary for DXT), marks it locked and hands out its bits. szAlreadyLocked and
    // szOutside are the invalid-call reports for those two faults.
    HRESULT LockLevel(CTextureLevel& l, D3DFORMAT format, const RECT* pRect, D3DLOCKED_RECT& locked,
                      const char* szAlreadyLocked, const char* szOutside);
    // Unlocks a level locked by LockLevel and counts the write; szNotLocked reports one that is not.
    HRESULT UnlockLevel(CTextureLevel& l, const char* szNotLocked);
    // Counts a write to the CPU copy, in the resource and in the device's change count.
    void BumpVersion() {
        m_nVersion.fetch_add(1, std::memory_order_acq_rel);
        m_shared->m_nChanges.fetch_add(1, std::memory_order_acq_rel);
    }

    std::shared_ptr<CDeviceShared> m_shared;
    D3DPOOL m_pool;
    DWORD m_nUsage;
    std::atomic<int> m_nLocks{0};
    std::atomic<uint64_t> m_nVersion{1};  // bumped by each unlock that may have written (BumpVersion)
    DWORD m_nPriority = 0;
};

// A render target (D3DUSAGE_RENDERTARGET) has one level and lives on the GPU; it keeps a CPU copy
// only when bCpuCopy says so (the recording backend clears into it), and it cannot be locked.
class CTexture8 final : public CComObject<IDirect3DTexture8>, public CResourceBase {
public:
    CTexture8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, UINT levels, DWORD usage,
              D3DFORMAT format, D3DPOOL pool, bool bCpuCopy = true);
    ~CTexture8() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    DWORD SetPriority(DWORD n) override { return std::exchange(m_nPriority, n); }
    DWORD GetPriority() override { return m_nPriority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD n) override { return std::exchange(m_nLod, n); }
    DWORD GetLOD() override { return m_nLod; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    HRESULT AddDirtyRect(const RECT*) override;
    size_t CpuBytes() const override;

    [[nodiscard]] D3DFORMAT Format() const { return m_format; }
    [[nodiscard]] bool IsRenderTarget() const { return (m_nUsage & D3DUSAGE_RENDERTARGET) != 0; }
    // For the backend, under m_dataMutex.
    [[nodiscard]] const std::vector<CTextureLevel>& Levels() const { return m_levels; }
    [[nodiscard]] std::vector<CTextureLevel>& MutableLevels() { return m_levels; }

private:
    D3DFORMAT m_format;
    DWORD m_nLod = 0;
    std::vector<CTextureLevel> m_levels;
};

// A texture level, an image surface (own pixels) or the back buffer (pixels read by the device).
class CSurface8 final : public CComObject<IDirect3DSurface8> {
public:
    CSurface8(CTexture8* pTexture, UINT nLevel);  // adds a reference to the texture
    CSurface8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, D3DFORMAT format, bool bBackBuffer);
    ~CSurface8() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override;
    HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
    HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect() override;

    [[nodiscard]] bool IsBackBuffer() const { return m_bBackBuffer; }
    // The texture whose level this is, or nullptr for the back buffer and image surfaces.
    [[nodiscard]] CTexture8* Texture() const { return m_pTexture; }
    [[nodiscard]] UINT Level() const { return m_nLevel; }
    void SetBackBufferSize(UINT w, UINT h) {
        m_nWidth = w;
        m_nHeight = h;
    }
    // 0xAARRGGBB pixels, top row first.
    [[nodiscard]] bool ReadArgb(std::vector<uint32_t>& argb, UINT& w, UINT& h);

private:
    CTexture8* m_pTexture = nullptr;
    UINT m_nLevel = 0;
    std::shared_ptr<CDeviceShared> m_shared;
    UINT m_nWidth = 0, m_nHeight = 0;
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    bool m_bBackBuffer = false;
    bool m_bLocked = false;
    std::vector<BYTE> m_data;
};

// The bytes of a buffer written since its last upload.
struct CDirtyRange {
    UINT nBegin = 0, nEnd = 0;  // empty when nBegin == nEnd
    bool bDiscard = false;      // a DISCARD lock came first: the GPU copy may be orphaned
};

// Vertex and index buffers share everything but their description. Every pool keeps the CPU copy
// Lock hands out; the GPU copy follows it at the next upload, for the range the locks covered.
class CBufferBase : public CResourceBase {
public:
    CBufferBase(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage, D3DPOOL pool)
        : CResourceBase(std::move(shared), pool, usage), m_data(length) {}
    // nSize 0 locks from nOffset to the end. A range past the end is an invalid call. DISCARD
    // says the caller rewrites what it draws next; NOOVERWRITE that it writes only bytes no
    // pending draw reads. Locks may nest; the last Unlock publishes them.
    HRESULT LockBytes(UINT nOffset, UINT nSize, BYTE** pp, DWORD flags);
    HRESULT UnlockBytes();  // D3DERR_INVALIDCALL without a lock
    size_t CpuBytes() const override { return m_data.size(); }
    EGpuKind GpuKind() const override { return EGpuKind::Buffer; }
    [[nodiscard]] UINT Length() const { return static_cast<UINT>(m_data.size()); }
    [[nodiscard]] bool IsDynamic() const { return (m_nUsage & D3DUSAGE_DYNAMIC) != 0; }
    // For the backend and draw checks, under m_dataMutex (or when no lock is outstanding).
    [[nodiscard]] const BYTE* Data() const { return m_data.data(); }
    // For the backend, under m_dataMutex: what changed since the last call, which forgets it.
    [[nodiscard]] CDirtyRange TakeDirty();

protected:
    // Under m_dataMutex, after the last Unlock of a series, for the bytes [nBegin, nEnd) it covered.
    virtual void OnUnlocked(UINT nBegin, UINT nEnd) {
        (void)nBegin;
        (void)nEnd;
    }

    std::vector<BYTE> m_data;

private:
    CDirtyRange m_locked;  // ranges of the locks not yet unlocked
    CDirtyRange m_dirty;   // published and not yet uploaded
};

class CVertexBuffer8 final : public CComObject<IDirect3DVertexBuffer8>, public CBufferBase {
public:
    CVertexBuffer8(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~CVertexBuffer8() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    DWORD SetPriority(DWORD n) override { return std::exchange(m_nPriority, n); }
    DWORD GetPriority() override { return m_nPriority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT o, UINT s, BYTE** pp, DWORD f) override { return LockBytes(o, s, pp, f); }
    HRESULT Unlock() override { return UnlockBytes(); }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

private:
    DWORD m_nFvf;
};

class CIndexBuffer8 final : public CComObject<IDirect3DIndexBuffer8>, public CBufferBase {
public:
    CIndexBuffer8(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage, D3DFORMAT format,
                  D3DPOOL pool);
    ~CIndexBuffer8() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    DWORD SetPriority(DWORD n) override { return std::exchange(m_nPriority, n); }
    DWORD GetPriority() override { return m_nPriority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT o, UINT s, BYTE** pp, DWORD f) override { return LockBytes(o, s, pp, f); }
    HRESULT Unlock() override { return UnlockBytes(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
    [[nodiscard]] D3DFORMAT Format() const { return m_format; }
    [[nodiscard]] UINT IndexSize() const { return m_format == D3DFMT_INDEX16 ? 2u : 4u; }
    [[nodiscard]] UINT IndexCount() const { return Length() / IndexSize(); }
    // Smallest and largest of nCount indices from nStart, which the caller keeps inside the
    // buffer. Under m_dataMutex. Costs two short scans and one look per block of indices: the
    // extremes of each block are kept up to date at Unlock.
    void IndexRange(UINT nStart, UINT nCount, UINT& nMin, UINT& nMax) const;

protected:
    void OnUnlocked(UINT nBegin, UINT nEnd) override;

private:
    static constexpr UINT kBlock = 256;  // indices per kept minimum and maximum
    [[nodiscard]] UINT IndexAt(UINT i) const;

    D3DFORMAT m_format;
    std::vector<UINT> m_blockMin, m_blockMax;  // zero-filled buffers start with every extreme 0
};

// Reports an invalid call through the validation handler (once per text) and returns
// D3DERR_INVALIDCALL, so a check reads `return Invalid("...")`.
HRESULT Invalid(const char* szWhat);

// The texture behind an IDirect3DBaseTexture8 of this layer, or nullptr.
CTexture8* AsTexture(IDirect3DBaseTexture8* p);

}  // namespace platform::d3d
