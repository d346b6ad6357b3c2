/*
 * Supplies byte buffers that start zeroed and keep the size given at creation. Since the storage
 * is never resized, the pointer handed out stays valid until the object is destroyed.
 */
#include <kv/d3dx8/D3DX8.h>

#include <vector>

namespace {

class CD3DXBuffer final : public platform::CComObject<ID3DXBuffer> {
public:
    explicit CD3DXBuffer(DWORD n) : m_bytes(n) {}
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<BYTE> m_bytes;
};

}  // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, ID3DXBuffer** ppBuffer) {
    if (!ppBuffer) return D3DERR_INVALIDCALL;
    *ppBuffer = new CD3DXBuffer(NumBytes);
    return D3D_OK;
}
