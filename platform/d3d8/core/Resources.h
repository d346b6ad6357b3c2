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
#include <vector>

namespace platform::d3d {

class CResourceBase;

enum class EGpuKind { Texture, Buffer };

// Shared between a device and every resource it made.
class CDeviceShared {
public:
    std::mutex m_mutex;                  // guards everything below except the atomics
    std::vector<CResourceBase*> m_live;  // every resource not yet destroyed
    std::vector<std::pair<EGpuKind, uint32_t>> m_pendingDeletes;  // GL names freed off the device thread
    IDirect3DDevice8* m_pDevice = nullptr;                        // cleared when the device is destroyed
    ThreadRole m_deviceThread;                                    // the thread that created the device
    std::atomic<bool> m_bValidate{true};

    void Register(CResourceBase* p);
    // Removes the resource and queues its GL name for deletion on the device thread.
    void Unregister(CResourceBase* p, EGpuKind kind, uint32_t nGpuName);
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
    HRESULT GetDeviceRef(IDirect3DDevice8** pp);

    std::mutex m_dataMutex;      // held while the CPU copy is read for upload or a lock changes
    uint32_t m_nGpuName = 0;     // device thread only
    uint64_t m_nGpuVersion = 0;  // device thread only: the CPU version the GPU copy holds

protected:
    std::shared_ptr<CDeviceShared> m_shared;
    D3DPOOL m_pool;
    DWORD m_nUsage;
    std::atomic<int> m_nLocks{0};
    std::atomic<uint64_t> m_nVersion{1};  // bumped by each unlock that may have written
    DWORD m_nPriority = 0;
};

struct CTextureLevel {
    UINT nWidth = 0, nHeight = 0, nPitch = 0;
    std::vector<BYTE> data;
    bool bLocked = false;
};

class CTexture8 final : public CComObject<IDirect3DTexture8>, public CResourceBase {
public:
    CTexture8(std::shared_ptr<CDeviceShared> shared, UINT w, UINT h, UINT levels, DWORD usage,
              D3DFORMAT format, D3DPOOL pool);
    ~CTexture8() override;

    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    DWORD SetPriority(DWORD n) override {
        const DWORD o = m_nPriority;
        m_nPriority = n;
        return o;
    }
    DWORD GetPriority() override { return m_nPriority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
    DWORD SetLOD(DWORD n) override {
        const DWORD o = m_nLod;
        m_nLod = n;
        return o;
    }
    DWORD GetLOD() override { return m_nLod; }
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_levels.size()); }
    HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
    HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) override;
    HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
    HRESULT UnlockRect(UINT Level) override;
    HRESULT AddDirtyRect(const RECT*) override;
    size_t CpuBytes() const override;

    [[nodiscard]] D3DFORMAT Format() const { return m_format; }
    // For the backend, under m_dataMutex.
    [[nodiscard]] const std::vector<CTextureLevel>& Levels() const { return m_levels; }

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

// Vertex and index buffers share everything but their description.
class CBufferBase : public CResourceBase {
public:
    CBufferBase(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage, D3DPOOL pool)
        : CResourceBase(std::move(shared), pool, usage), m_data(length) {}
    HRESULT LockBytes(UINT nOffset, UINT nSize, BYTE** pp, DWORD flags);
    HRESULT UnlockBytes();
    size_t CpuBytes() const override { return m_data.size(); }
    [[nodiscard]] UINT Length() const { return static_cast<UINT>(m_data.size()); }
    // For the backend and draw checks, under m_dataMutex (or when no lock is outstanding).
    [[nodiscard]] const BYTE* Data() const { return m_data.data(); }

protected:
    std::vector<BYTE> m_data;
};

class CVertexBuffer8 final : public CComObject<IDirect3DVertexBuffer8>, public CBufferBase {
public:
    CVertexBuffer8(std::shared_ptr<CDeviceShared> shared, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~CVertexBuffer8() override;
    HRESULT GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceRef(ppDevice); }
    DWORD SetPriority(DWORD n) override {
        const DWORD o = m_nPriority;
        m_nPriority = n;
        return o;
    }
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
    DWORD SetPriority(DWORD n) override {
        const DWORD o = m_nPriority;
        m_nPriority = n;
        return o;
    }
    DWORD GetPriority() override { return m_nPriority; }
    void PreLoad() override {}
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT Lock(UINT o, UINT s, BYTE** pp, DWORD f) override { return LockBytes(o, s, pp, f); }
    HRESULT Unlock() override { return UnlockBytes(); }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;
    [[nodiscard]] D3DFORMAT Format() const { return m_format; }

private:
    D3DFORMAT m_format;
};

// Reports an invalid call through the validation handler (once per text) and returns
// D3DERR_INVALIDCALL, so a check reads `return Invalid("...")`.
HRESULT Invalid(const char* szWhat);

// The texture behind an IDirect3DBaseTexture8 of this layer, or nullptr.
CTexture8* AsTexture(IDirect3DBaseTexture8* p);

}  // namespace platform::d3d
