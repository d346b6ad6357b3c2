#pragma once
// What the panels' tests share: the recording renderer that GetGameRenderer answers, a texture
// made on it, and the texture coordinates and position of a sprite drawn from memory.
#include <kv/d3d8/CallLog.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/renderer/Resources.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "ui/panels/tests/fakes/PanelServicesFake.h"
#include "ui/toolkit/WindowManager.h"

namespace panels_test {

// The renderer GetGameRenderer answers in the panels' tests; null outside a case.
CRenderer*& GameRenderer();

// A corner of a drawn quad: position and texture coordinates.
struct CCorner {
    float x, y, u, v;
    unsigned colour;
};

// Vertex i of draw k (a DrawPrimitiveUP of 28-byte vertices).
inline CCorner CornerOf(const platform::d3d::CCallLog& log, std::size_t k, std::size_t i) {
    const platform::d3d::CDrawRecord& d = log.Draw(k);
    CCorner c{};
    if (i >= d.nVertices || d.nStride < 28) return c;
    const unsigned char* p = d.upVertices.data() + i * d.nStride;
    std::memcpy(&c.x, p, 4);
    std::memcpy(&c.y, p + 4, 4);
    std::memcpy(&c.colour, p + 16, 4);
    std::memcpy(&c.u, p + 20, 4);
    std::memcpy(&c.v, p + 24, 4);
    return c;
}

// The smallest x, y, u and v of draw k: the quad's top-left corner on screen and in the atlas.
inline CCorner TopLeftOf(const platform::d3d::CCallLog& log, std::size_t k) {
    CCorner out = CornerOf(log, k, 0);
    for (std::size_t i = 1; i < 4; ++i) {
        const CCorner c = CornerOf(log, k, i);
        out.x = std::min(out.x, c.x);
        out.y = std::min(out.y, c.y);
        out.u = std::min(out.u, c.u);
        out.v = std::min(out.v, c.v);
    }
    return out;
}

// The four corners of draw k read back from its vertex buffer (28-byte vertices; the image list's
// quads, in strip order: left-bottom, left-top, right-bottom, right-top). Only the last draw from a
// buffer still finds its vertices there.
inline std::vector<CCorner> BufferCornersOf(const platform::d3d::CCallLog& log, std::size_t k) {
    const platform::d3d::CDrawRecord& d = log.Draw(k);
    std::vector<CCorner> out;
    auto* pBuffer = const_cast<IDirect3DVertexBuffer8*>(d.pVertexBuffer);
    if (pBuffer == nullptr || d.nStreamStride != 28) return out;
    BYTE* p = nullptr;
    if (pBuffer->Lock(0, 0, &p, D3DLOCK_READONLY) != D3D_OK || p == nullptr) return out;
    for (std::size_t i = 0; i < 4; ++i) {
        CCorner c{};
        const BYTE* v = p + (d.nStartVertex + i) * 28;
        std::memcpy(&c.x, v, 4);
        std::memcpy(&c.y, v + 4, 4);
        std::memcpy(&c.colour, v + 16, 4);
        std::memcpy(&c.u, v + 20, 4);
        std::memcpy(&c.v, v + 24, 4);
        out.push_back(c);
    }
    (void)pBuffer->Unlock();
    return out;
}

template <class Base>
class PanelRendererFixture : public texture_test::RecordRendererFixture<Base> {
protected:
    void SetUp() override {
        texture_test::RecordRendererFixture<Base>::SetUp();
        panels_fakes::Reset();
        GameRenderer() = &this->m_renderer;
        ASSERT_EQ(this->m_renderer.BeginScene(), D3D_OK);
    }
    void TearDown() override {
        (void)this->m_renderer.EndScene();
        (void)this->m_renderer.SetTexture(0, nullptr);
        GameRenderer() = nullptr;
        panels_fakes::Reset();
        m_textures.clear();
        texture_test::RecordRendererFixture<Base>::TearDown();
    }
    // A 1 x 1 texture on the recording device, owned by the fixture.
    CTexture* MakeTexture() {
        auto pTexture = std::make_unique<CTexture>();
        EXPECT_EQ(this->m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture.get()), D3D_OK);
        m_textures.push_back(std::move(pTexture));
        return m_textures.back().get();
    }
    const IDirect3DBaseTexture8* BoundAt(std::size_t k) const { return this->m_pLog->TexturesAtDraw(k)[0]; }
    // A 1 x 1 texture entered under the name into the interface's texture manager (which the test
    // made), as if a window had loaded that file; the device texture it binds.
    const IDirect3DBaseTexture8* AddUiTexture(const char* szName) {
        auto* pTexture = new CTexture;
        EXPECT_EQ(this->m_renderer.CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, pTexture), D3D_OK);
        EXPECT_GE(GUI::g_pGUITextureManager->AddEntry(pTexture, D3DPOOL_MANAGED, szName, ""), 0);
        return pTexture->m_pTexture;
    }

    std::vector<std::unique_ptr<CTexture>> m_textures;
};

}  // namespace panels_test
