#pragma once
// COM-shaped reference counting for the layer's objects (D3D objects, kernel handles). The count
// is atomic because the loading thread creates and releases objects the main thread also holds.
#include <kv/base/Win32Types.h>

#include <atomic>

namespace platform {

// The reference-counting part of IUnknown. Release() destroys the object when the count reaches 0
// and returns the new count; using the pointer after that is the caller's fault, as in COM.
class IUnknownLike {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknownLike() = default;
};

// Implements AddRef/Release for an interface: derive `class CTexture : public CComObject<IDirect3DTexture8>`.
// A new object starts with one reference, owned by whoever created it.
template <class Interface>
class CComObject : public Interface {
public:
    CComObject() = default;
    CComObject(const CComObject&) = delete;
    CComObject& operator=(const CComObject&) = delete;

    ULONG AddRef() override { return m_nRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        // acq_rel: every write made through other references happens before the delete.
        const ULONG nLeft = m_nRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (nLeft == 0)
            delete this;
        return nLeft;
    }
    // For tests and diagnostics only: another thread may change it at once.
    ULONG GetRefCountForTests() const { return m_nRefCount.load(std::memory_order_acquire); }

protected:
    ~CComObject() override = default;

private:
    std::atomic<ULONG> m_nRefCount{1};
};

}  // namespace platform
