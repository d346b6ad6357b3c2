/*
 * Draws parts of named images as screen-space quads through one shared vertex buffer. LoadImage
 * fills a texture manager and a size table that share one index; each drawing call looks the name
 * up, converts the source rectangle to texture coordinates with the recorded size, rewrites the
 * four vertices and draws them at once. GetInstance makes the object, and Initialize must follow
 * before images load or draw. Draw and DrawScaled are DrawTinted with fixed scale or colour.
 */
#include "ui/toolkit/ImageList.h"

#include <kv/d3d8/D3D8.h>

#include <cstdint>
#include <cstring>

#include "engine/math/Rectangle.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "ui/toolkit/GUIThread.h"

CImageList* g_pImageList = nullptr;

namespace {

constexpr DWORD kImageQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(kImageQuadFvf == 0x144);

// The field order is the one Direct3D expects for the format above: transformed position, diffuse
// colour, then one pair of texture coordinates. Reordering the fields would keep the size check
// passing but garble the picture.
struct ImageQuadVertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};
static_assert(sizeof(ImageQuadVertex) == 28, "the image quad's vertex has a stride of 28 bytes");
constexpr UINT kImageQuadBytes = 4 * sizeof(ImageQuadVertex);

// The instance g_pImageList points at; main thread only, like every call here.
std::unique_ptr<CImageList> s_pImageListOwner;

}  // namespace

CImageList::CImageList() = default;

CImageList::~CImageList() = default;

CImageList* CImageList::GetInstance() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // The constructor is private, so std::make_unique could not call it; the member function can
    // use new.
    if (!s_pImageListOwner) s_pImageListOwner.reset(new CImageList);
    g_pImageList = s_pImageListOwner.get();
    return g_pImageList;
}

void CImageList::DestroyInstance() {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    s_pImageListOwner.reset();
    g_pImageList = nullptr;
}

void CImageList::Initialize(CRenderer* pDevice, HWND hWnd) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    m_pDevice = pDevice;
    m_hWnd = hWnd;
    m_nCurrentImage = 0;
    m_pTextures.reset(CreateTextureManager());
    m_pQuad = std::make_unique<CVertexBuffer>();
    // The managed pool lets Direct3D restore the buffer after a device reset. If creation fails,
    // the pointer is emptied, and DrawTinted takes that as its sign to draw nothing.
    if (pDevice == nullptr ||
        FAILED(pDevice->CreateVertexBuffer(kImageQuadBytes, 0, kImageQuadFvf, D3DPOOL_MANAGED, m_pQuad.get())))
        m_pQuad.reset();
}

void CImageList::LoadImage(const char* szName, int nWidth, int nHeight) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (!m_pTextures || szName == nullptr) return;
    const int nIndex = m_pTextures->LoadTexture(m_pDevice, szName);
    if (nIndex < 0) return;
    // A size is added only when the index is the next free slot, which keeps size k beside texture
    // k. With two sizes recorded, index 2 appends a third, while index 0 or 1 is a repeated name
    // and changes nothing.
    if (static_cast<std::size_t>(nIndex) == m_Sizes.size())
        m_Sizes.push_back({static_cast<float>(nWidth), static_cast<float>(nHeight)});
}

void CImageList::Draw(const char* szName, float x, float y, const CRectangle& rcSource) {
    DrawTinted(szName, x, y, rcSource, 1.0f, 1.0f, 0xFFFFFFFFu);
}

void CImageList::DrawScaled(const char* szName, float x, float y, const CRectangle& rcSource, float fScaleX,
                            float fScaleY) {
    DrawTinted(szName, x, y, rcSource, fScaleX, fScaleY, 0xFFFFFFFFu);
}

void CImageList::DrawTinted(const char* szName, float x, float y, const CRectangle& rcSource, float fScaleX,
                            float fScaleY, DWORD dwColor) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    // Before Initialize there is nothing to draw with: a call then draws nothing.
    if (!m_pTextures || !m_pQuad || m_pDevice == nullptr || szName == nullptr) return;
    // The member is overwritten even when the lookup fails, so GetCurrentImage then reports -1.
    m_nCurrentImage = m_pTextures->FindIndex(szName);
    if (m_nCurrentImage < 0) return;
    if (static_cast<std::size_t>(m_nCurrentImage) >= m_Sizes.size()) return;  // loaded without a size
    const CImageSize& size = m_Sizes[static_cast<std::size_t>(m_nCurrentImage)];
    // Both sizes are divisors below.
    if (size.fWidth == 0.0f || size.fHeight == 0.0f) return;

    // The source rectangle is x, y, width, height in the image's declared pixels.
    const float fSrcX = static_cast<float>(rcSource.left), fSrcY = static_cast<float>(rcSource.top);
    const float fSrcW = static_cast<float>(rcSource.right), fSrcH = static_cast<float>(rcSource.bottom);
    // Positions are cut to whole pixels, then moved by half a pixel because Direct3D 8 places
    // pixel centres on whole coordinates; without the shift, filtering would blur an unscaled
    // image. An x of 10.7 becomes 10, then 9.5.
    const float fLeft = static_cast<float>(static_cast<int>(x)) - 0.5f;
    const float fTop = static_cast<float>(static_cast<int>(y)) - 0.5f;
    // The far edge is cut after the scaled width is added, so the drawn width can differ from the
    // scaled one by a fraction: x = 10.5 with width 5 and scale 1.5 spans 10 to 18, 8 pixels for
    // 7.5.
    const float fRight = static_cast<float>(static_cast<int>(x + fSrcW * fScaleX)) - 0.5f;
    const float fBottom = static_cast<float>(static_cast<int>(y + fSrcH * fScaleY)) - 0.5f;
    // For the part (64, 0, 32, 32) of a 256 x 128 image, u runs from 0.25 to 0.375 and v from 0 to
    // 0.25.
    const float uL = fSrcX / size.fWidth, vT = fSrcY / size.fHeight;
    const float uR = (fSrcX + fSrcW) / size.fWidth, vB = (fSrcY + fSrcH) / size.fHeight;
    // Bottom before top and left before right makes a strip of two triangles, the first one
    // clockwise, which Direct3D's default culling keeps.
    const ImageQuadVertex quad[4] = {
        {fLeft, fBottom, 1.0f, 1.0f, dwColor, uL, vB},
        {fLeft, fTop, 1.0f, 1.0f, dwColor, uL, vT},
        {fRight, fBottom, 1.0f, 1.0f, dwColor, uR, vB},
        {fRight, fTop, 1.0f, 1.0f, dwColor, uR, vT},
    };
    BYTE* pData = nullptr;
    // The lock comes before any state change, so a failure here leaves the device as it was.
    if (FAILED(m_pQuad->Lock(0, kImageQuadBytes, &pData, 0)) || pData == nullptr) return;
    std::memcpy(pData, quad, sizeof quad);
    (void)m_pQuad->Unlock();

    // Depth testing is left off: the scene passes set it again at the start of their frame.
    (void)m_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    (void)m_pDevice->SetTexture(0, m_pTextures->FindTexture(szName));
    (void)m_pDevice->SetStreamSource(0, m_pQuad.get(), sizeof(ImageQuadVertex));
    (void)m_pDevice->SetVertexShader(kImageQuadFvf);
    (void)m_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    (void)m_pDevice->SetTexture(0, nullptr);
}
