// Geometry and render targets of the device: flexible vertex formats, buffers, locks and the
// checks that keep draws inside their buffers (recording backend), and real pixels of indexed
// draws, streamed writes, every primitive type and render targets (gl backend on llvmpipe). Each
// pixel case leaves its target as a BMP in test-output/d3d8/ for review.
#include "D3DTestSupport.h"
#include "core/Fvf.h"

#include <kv/d3d8/CallLog.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/Path.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// The member order is the memory layout that kFvfRhwColor describes: four floats at offsets 0 to
// 12 and the colour at 16, 20 bytes in total. The struct size is passed as the stride, so a new or
// moved member needs a matching format code.
struct CVertexColor {  // XYZRHW | DIFFUSE
    float x, y, z, rhw;
    DWORD c;
};
constexpr DWORD kFvfRhwColor = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// The four corners of a screen rectangle as a strip, with the −0.5 move onto pixel centres.
void RectStrip(CVertexColor* v, float x0, float y0, float x1, float y1, DWORD c, float z = 0.5f) {
    // Corner order is top left, top right, bottom left, bottom right, which a strip turns into two
    // triangles. Direct3D 8 puts pixel centres on whole coordinates, so a rectangle from 0 to 4
    // becomes -0.5 to 3.5 and covers exactly pixels 0 to 3.
    v[0] = {x0 - 0.5f, y0 - 0.5f, z, 1, c};
    v[1] = {x1 - 0.5f, y0 - 0.5f, z, 1, c};
    v[2] = {x0 - 0.5f, y1 - 0.5f, z, 1, c};
    v[3] = {x1 - 0.5f, y1 - 0.5f, z, 1, c};
}

// COM offers no direct way to read the count, so one reference is added and given back; Release
// returns what is left. The count is unchanged afterwards, and the caller must hold a live
// reference.
ULONG RefCount(IDirect3DSurface8* p) {
    p->AddRef();
    return p->Release();
}

// ---- the recording backend ----

class GeometryRecord : public CDeviceTest {
protected:
    // The base SetUp has to run before the device is opened. The 32 by 16 back buffer is relied on
    // later: the viewport and Reset tests compare against these sizes.
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(32, 16);
        OpenDevice("record", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    }
    // Takes a number of vertices, not bytes, and leaves the contents unwritten: these tests look
    // at ranges, locks and references, not at what the vertices hold. The caller owns the returned
    // reference.
    IDirect3DVertexBuffer8* Vertices(UINT nCount, DWORD usage = D3DUSAGE_WRITEONLY,
                                     D3DPOOL pool = D3DPOOL_MANAGED) {
        IDirect3DVertexBuffer8* vb = nullptr;
        EXPECT_EQ(m_pDev->CreateVertexBuffer(nCount * sizeof(CVertexColor), usage, kFvfRhwColor, pool, &vb),
                  D3D_OK);
        return vb;
    }
    // The element type chooses the format: two-byte elements give INDEX16, others INDEX32. Callers
    // therefore name the type explicitly, as in Indices<uint16_t>; a plain list of int literals
    // would produce 32-bit indices.
    template <class T>
    IDirect3DIndexBuffer8* Indices(std::initializer_list<T> idx, D3DPOOL pool = D3DPOOL_MANAGED) {
        IDirect3DIndexBuffer8* ib = nullptr;
        const D3DFORMAT f = sizeof(T) == 2 ? D3DFMT_INDEX16 : D3DFMT_INDEX32;
        EXPECT_EQ(m_pDev->CreateIndexBuffer(static_cast<UINT>(idx.size() * sizeof(T)), D3DUSAGE_WRITEONLY, f,
                                            pool, &ib),
                  D3D_OK);
        BYTE* p = nullptr;
        // Offset 0 with size 0 locks the whole buffer, so the copy below fits exactly: the buffer
        // was created with the byte size of the same list.
        EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, idx.begin(), idx.size() * sizeof(T));
        EXPECT_EQ(ib->Unlock(), D3D_OK);
        return ib;
    }
    // One level in the default pool is what a render target texture needs;
    // RenderTargetReferencesAndViewport checks that a managed pool or a second level is refused.
    IDirect3DTexture8* Target(UINT w, UINT h) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &t),
                  D3D_OK);
        return t;
    }
    // GetSurfaceLevel adds a reference for the caller, so a surface taken here must be released in
    // addition to its texture.
    IDirect3DSurface8* Level0(IDirect3DTexture8* t) {
        IDirect3DSurface8* s = nullptr;
        EXPECT_EQ(t->GetSurfaceLevel(0, &s), D3D_OK);
        return s;
    }
    D3DVIEWPORT8 Viewport() {
        D3DVIEWPORT8 vp{};
        EXPECT_EQ(m_pDev->GetViewport(&vp), D3D_OK);
        return vp;
    }
};

}  // namespace

TEST(Fvf, DecodesEveryElementInDirect3DOrder) {
    // Expected offsets are in bytes from the start of the vertex, and -1 means that the element is
    // absent. nBlendWeights is a count, so there 0 means none.
    struct Case {
        const char* szWhat;
        DWORD fvf;
        UINT nStride;
        int nNormal, nPointSize, nDiffuse, nSpecular;
        UINT nBlendWeights;
        int nBlendIndices;
        std::vector<std::pair<int, int>> tex;  // offset, components
    };
    // Elements follow each other without padding. In the lit mesh, position takes bytes 0 to 11,
    // the normal 12 to 23 and the texture set 24 to 31. With two betas and byte indices, one beta
    // stays a weight at 12, the other becomes the indices at 16, and the colour follows at 20.
    const Case cases[] = {
        {"lit mesh", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, 12, -1, -1, -1, 0, -1, {{24, 2}}},
        {"screen quad", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 24, -1, -1, 16, 20, 0, -1, {}},
        {"three blend weights", D3DFVF_XYZB3 | D3DFVF_NORMAL, 36, 24, -1, -1, -1, 3, -1, {}},
        {"two betas, the last byte indices",
         D3DFVF_XYZB2 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE,
         24,
         -1,
         -1,
         20,
         -1,
         1,
         16,
         {}},
        {"one beta, byte indices only", D3DFVF_XYZB1 | D3DFVF_LASTBETA_UBYTE4, 16, -1, -1, -1, -1, 0, 12, {}},
        {"everything",
         D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE |
             D3DFVF_SPECULAR | D3DFVF_TEX3 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE4(1) |
             D3DFVF_TEXCOORDSIZE3(2),
         12 + 16 + 4 + 12 + 4 + 4 + 4 + 4 + 16 + 12,
         32,
         44,
         48,
         52,
         4,
         28,
         {{56, 1}, {60, 4}, {76, 3}}},
        // The size bits of sets 4..7 lie in the top byte of the code.
        {"eight sets, the last of three",
         D3DFVF_XYZ | D3DFVF_TEX8 | D3DFVF_TEXCOORDSIZE3(7),
         12 + 7 * 8 + 12,
         -1,
         -1,
         -1,
         -1,
         0,
         -1,
         {{12, 2}, {20, 2}, {28, 2}, {36, 2}, {44, 2}, {52, 2}, {60, 2}, {68, 3}}},
    };
    for (const Case& c : cases) {
        CFvfLayout l;
        // A failed decode ends the test here, since comparing the fields of a layout that was not
        // filled in would only add noise.
        ASSERT_TRUE(DecodeFvf(c.fvf, l)) << c.szWhat;
        EXPECT_EQ(l.nStride, c.nStride) << c.szWhat;
        EXPECT_EQ(l.nNormal, c.nNormal) << c.szWhat;
        EXPECT_EQ(l.nPointSize, c.nPointSize) << c.szWhat;
        EXPECT_EQ(l.nDiffuse, c.nDiffuse) << c.szWhat;
        EXPECT_EQ(l.nSpecular, c.nSpecular) << c.szWhat;
        EXPECT_EQ(l.nBlendWeights, c.nBlendWeights) << c.szWhat;
        // The table has no column for the weight offset because it follows from the position: 12
        // bytes after XYZ, 16 after XYZRHW, and -1 when there are no weights.
        EXPECT_EQ(l.nBlendWeight, c.nBlendWeights ? (l.bRhw ? 16 : 12) : -1) << c.szWhat;
        EXPECT_EQ(l.nBlendIndices, c.nBlendIndices) << c.szWhat;
        // Fatal on purpose: the loop below indexes the layout's arrays by the expected count, so
        // the two counts have to agree first.
        ASSERT_EQ(l.nTexCount, c.tex.size()) << c.szWhat;
        for (size_t i = 0; i < c.tex.size(); ++i) {
            EXPECT_EQ(l.anTexOffset[i], c.tex[i].first) << c.szWhat << " set " << i;
            EXPECT_EQ(l.anTexSize[i], c.tex[i].second) << c.szWhat << " set " << i;
        }
    }
    const DWORD refused[] = {
        0,                                           // no position
        D3DFVF_XYZ | D3DFVF_RESERVED0,               // reserved bit
        D3DFVF_XYZ | 0x4000,                         // reserved bits above LASTBETA_UBYTE4
        D3DFVF_XYZ | D3DFVF_LASTBETA_UBYTE4,         // byte indices without betas
        D3DFVF_XYZRHW | D3DFVF_LASTBETA_UBYTE4,      // nor on screen positions
        D3DFVF_XYZ | (9u << D3DFVF_TEXCOUNT_SHIFT),  // nine texture sets
    };
    // Each code breaks one rule named beside it. The failing code is printed in hex, as format
    // codes are combinations of bits.
    for (DWORD fvf : refused) {
        CFvfLayout l;
        EXPECT_FALSE(DecodeFvf(fvf, l)) << std::hex << fvf;
    }
}

TEST_F(GeometryRecord, DrawsThatLeaveTheirBuffersAreRefused) {
    // Eight vertices, numbered 0 to 7. The base values and ranges in the table below are chosen
    // around this end.
    IDirect3DVertexBuffer8* vb = Vertices(8);
    IDirect3DIndexBuffer8* ib16 = Indices<uint16_t>({0, 1, 2, 2, 1, 3});
    // 300 indices: the first block of 256 is small, index 290 is large.
    IDirect3DIndexBuffer8* ibLong = nullptr;
    ASSERT_EQ(m_pDev->CreateIndexBuffer(300 * 4, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ibLong), D3D_OK);
    BYTE* p = nullptr;
    ASSERT_EQ(ibLong->Lock(0, 0, &p, 0), D3D_OK);
    for (uint32_t i = 0; i < 300; ++i) {
        // At first the long buffer repeats 0, 1, 2, 3, so any stretch of it fits a draw that
        // declares four vertices. The far index is written later, after these contents have been
        // used by a draw.
        const uint32_t v = i % 4;
        std::memcpy(p + i * 4, &v, 4);
    }
    ASSERT_EQ(ibLong->Unlock(), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    // The members after the buffer and base stand in the argument order of DrawIndexedPrimitive,
    // so a row reads like the call it makes.
    struct Case {
        const char* szWhat;
        IDirect3DIndexBuffer8* ib;
        UINT nBase;
        D3DPRIMITIVETYPE type;
        UINT nMin, nNum, nStart, nPrims;
        HRESULT hr;
    };
    // Most rows break a single rule. With base 5 the declared three vertices are 5 to 7 and fit,
    // but index 3 reaches vertex 8. Starting at index 3, two triangles need indices 3 to 8 of a
    // buffer holding six. A strip of five needs seven indices, and base 2 with seven vertices ends
    // at 8.
    const Case cases[] = {
        {"in range", ib16, 0, D3DPT_TRIANGLELIST, 0, 4, 0, 2, D3D_OK},
        {"base 4 reaches vertex 7 exactly", ib16, 4, D3DPT_TRIANGLELIST, 0, 4, 0, 2, D3D_OK},
        {"base 5 sends index 3 past the buffer", ib16, 5, D3DPT_TRIANGLELIST, 0, 3, 0, 2, D3DERR_INVALIDCALL},
        {"base past the buffer", ib16, 9, D3DPT_TRIANGLELIST, 0, 1, 0, 1, D3DERR_INVALIDCALL},
        {"index range past the index buffer", ib16, 0, D3DPT_TRIANGLELIST, 0, 4, 3, 2, D3DERR_INVALIDCALL},
        {"strip count past the index buffer", ib16, 0, D3DPT_TRIANGLESTRIP, 0, 4, 0, 5, D3DERR_INVALIDCALL},
        {"vertex range past the vertex buffer", ib16, 2, D3DPT_TRIANGLELIST, 0, 7, 0, 2, D3DERR_INVALIDCALL},
        {"declared range misses index 3", ib16, 0, D3DPT_TRIANGLELIST, 0, 3, 0, 2, D3DERR_INVALIDCALL},
        {"many blocks, all small", ibLong, 4, D3DPT_TRIANGLELIST, 0, 4, 0, 99, D3D_OK},
    };
    for (const Case& c : cases) {
        // Binding is expected to succeed even for a base past the buffer; the range is judged by
        // the draw, which knows how many vertices and indices it will read.
        ASSERT_EQ(m_pDev->SetIndices(c.ib, c.nBase), D3D_OK);
        EXPECT_EQ(m_pDev->DrawIndexedPrimitive(c.type, c.nMin, c.nNum, c.nStart, c.nPrims), c.hr) << c.szWhat;
    }
    // The largest index is taken at Unlock: one large index written later, in the second block,
    // refuses exactly the draws that read it.
    ASSERT_EQ(ibLong->Lock(290 * 4, 4, &p, D3DLOCK_NOOVERWRITE), D3D_OK);
    // Value 6 still lies inside the eight vertices at base 0 but outside the four that most draws
    // declare. Both limits can thus be tested with one index.
    const uint32_t nFar = 6;
    std::memcpy(p, &nFar, 4);
    ASSERT_EQ(ibLong->Unlock(), D3D_OK);
    ASSERT_EQ(m_pDev->SetIndices(ibLong, 0), D3D_OK);
    // Ninety-nine triangles read 297 indices, 0 to 296, including the far one. Declaring seven
    // vertices covers value 6, so the draw is accepted.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 7, 0, 99), D3D_OK);   // 0..296: reads 6
    // Three triangles read indices 291 to 299, in the same block as the far index but past it.
    // Using the largest value of the whole block would wrongly refuse this draw, so a partly
    // covered block has to be looked at index by index.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 291, 3), D3D_OK);  // after it
    // A strip of 19 triangles reads 21 indices, 270 to 290, and so ends exactly on the far one.
    // Its value 6 is outside the declared vertices 0 to 3.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 270, 19),
              D3DERR_INVALIDCALL);  // 270..290
    ASSERT_EQ(m_pDev->SetIndices(ibLong, 2), D3D_OK);
    // One triangle reads indices 288 to 290. The declared six vertices from base 2 end at vertex 7
    // and fit, so the far index itself is what leaves the buffer.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 6, 288, 1),
              D3DERR_INVALIDCALL);  // 6 + 2 = 8
    // Ninety-six triangles stop at index 287, three before the far one. The draw covers the first
    // block and a part of the second, and its highest vertex is 3 + 2 = 5.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 96), D3D_OK);

    // Without the diagnostic checks a sloppy declared range is drawn, but memory is still guarded.
    SetDiagnosticChecks(m_pDev, false);
    ASSERT_EQ(m_pDev->SetIndices(ib16, 0), D3D_OK);
    // The same draw was refused in the table for declaring vertices 0 to 2 while reading index 3.
    // Vertex 3 exists, so with the checks off nothing stands against it.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 2), D3D_OK);
    ASSERT_EQ(m_pDev->SetIndices(ib16, 5), D3D_OK);
    // Index 3 with base 5 is vertex 8, past the end. Such a draw stays refused whatever the
    // diagnostic setting.
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 2), D3DERR_INVALIDCALL);
    // A strip of n triangles reads n + 2 vertices: three from vertex 4 need 4 to 8, while two in
    // the next line need 4 to 7 and just fit.
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 3), D3DERR_INVALIDCALL);  // vertices 4..8
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 4, 2), D3D_OK);
    SetDiagnosticChecks(m_pDev, true);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // One report per refusal: six from the table, two for the far index and two while the
    // diagnostic checks were off. A new refused draw in this test changes the number.
    EXPECT_EQ(TakeReports().size(), 10u);

    // The device holds references to what is bound, so both buffers are unbound before the test
    // gives up its own.
    ASSERT_EQ(m_pDev->SetIndices(nullptr, 0), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    vb->Release();
    ib16->Release();
    ibLong->Release();
}

TEST_F(GeometryRecord, LocksStayInsideTheirBuffer) {
    // DISCARD and NOOVERWRITE belong to dynamic buffers, hence the usage and the default pool
    // here, unlike the managed default of the helper.
    IDirect3DVertexBuffer8* vb = Vertices(4, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, D3DPOOL_DEFAULT);
    IDirect3DIndexBuffer8* ib = Indices<uint32_t>({0, 1, 2});
    // 80 bytes: four vertices of 20. The offsets and sizes below are built around this end.
    const UINT nBytes = 4 * sizeof(CVertexColor);
    BYTE* p = nullptr;
    struct Case {
        const char* szWhat;
        HRESULT hr;
    };
    // The calls run while the array is being built. Elements of a braced list are evaluated from
    // left to right, so the rows form a sequence in which each lock or unlock depends on those
    // above it; reordering rows changes their results.
    const Case cases[] = {
        {"whole buffer", vb->Lock(0, 0, &p, D3DLOCK_DISCARD)},
        {"nested lock of the last byte", vb->Lock(nBytes - 1, 1, &p, D3DLOCK_NOOVERWRITE)},
        {"first unlock", vb->Unlock()},
        {"second unlock", vb->Unlock()},
        {"unlock without a lock", vb->Unlock()},
        {"size past the end", vb->Lock(4, nBytes - 3, &p, 0)},
        {"offset past the end", vb->Lock(nBytes + 1, 0, &p, 0)},
        {"offset wraps", vb->Lock(8, 0xFFFFFFFCu, &p, 0)},
        {"rest from an offset", vb->Lock(nBytes - 4, 0, &p, 0)},
        {"its unlock", vb->Unlock()},
        {"index lock past the end", ib->Lock(0, 13, &p, 0)},
        {"index unlock without a lock", ib->Unlock()},
    };
    // The limits in numbers: offset 4 plus 77 bytes ends at 81 of 80, and offset 81 starts past
    // the end. Offset 8 plus 0xFFFFFFFC wraps to 4 in 32 bits, so a plain sum would look valid.
    // Size 0 from offset 76 means the last four bytes. The index buffer has 12 bytes, so 13 is one
    // too many.
    const HRESULT expect[] = {D3D_OK,
                              D3D_OK,
                              D3D_OK,
                              D3D_OK,
                              D3DERR_INVALIDCALL,
                              D3DERR_INVALIDCALL,
                              D3DERR_INVALIDCALL,
                              D3DERR_INVALIDCALL,
                              D3D_OK,
                              D3D_OK,
                              D3DERR_INVALIDCALL,
                              D3DERR_INVALIDCALL};
    // The results and expectations are paired by position; a row added to one list alone stops the
    // build.
    static_assert(std::size(cases) == std::size(expect));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].hr, expect[i]) << cases[i].szWhat;
    // Six refusals: one unlock too many, three bad vertex locks, and the index lock with its
    // unlock.
    EXPECT_EQ(TakeReports().size(), 6u);
    // Refused locks must not be counted as open. The nested pair and the lock at the end were each
    // matched by an unlock, which leaves zero.
    EXPECT_EQ(AuditResources(m_pDev).nOutstandingLocks, 0);
    vb->Release();
    ib->Release();
}

TEST_F(GeometryRecord, UserPointerDrawsLeaveStreamAndIndicesUnset) {
    IDirect3DVertexBuffer8* vb = Vertices(4);
    IDirect3DIndexBuffer8* ib = Indices<uint16_t>({0, 1, 2});
    CVertexColor v[4];
    RectStrip(v, 0, 0, 4, 4, 0xFFFFFFFFu);
    const uint16_t idx[3] = {0, 1, 2};
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
    // Direct3D 8 leaves stream 0 unset after a draw from user memory. The buffer bound one line
    // earlier is therefore gone, and the next plain draw must fail.
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexColor)), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // stream 0 is gone
    ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
    ASSERT_EQ(m_pDev->SetIndices(ib, 0), D3D_OK);
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), D3D_OK);
    // The indexed form unsets the index buffer as well as stream 0.
    ASSERT_EQ(m_pDev->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, idx, D3DFMT_INDEX16, v,
                                             sizeof(CVertexColor)),
              D3D_OK);
    // Only the stream is bound again, so the missing index buffer is the one reason left for the
    // next draw to fail.
    ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
    EXPECT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1),
              D3DERR_INVALIDCALL);  // no indices
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    EXPECT_EQ(TakeReports().size(), 2u);
    // The indices need no such call, because the indexed user pointer draw has already unset them.
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    vb->Release();  // the device holds no reference any more: both are freed here
    ib->Release();
    // Nothing live means that the draws from user memory really gave back the device's references
    // and did not just stop using the buffers.
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
}

TEST_F(GeometryRecord, RenderTargetReferencesAndViewport) {
    struct CFormatCase {
        D3DFORMAT f;
        HRESULT hr;
    };
    // Asks about textures usable as render targets while the display format is X8R8G8B8.
    // Unsupported formats answer NOTAVAILABLE, which is an ordinary result of a query and is not
    // counted among the reports below.
    for (const CFormatCase& c :
         {CFormatCase{D3DFMT_A8R8G8B8, D3D_OK}, CFormatCase{D3DFMT_X8R8G8B8, D3D_OK},
          CFormatCase{D3DFMT_R5G6B5, D3D_OK}, CFormatCase{D3DFMT_DXT1, D3DERR_NOTAVAILABLE},
          CFormatCase{D3DFMT_L8, D3DERR_NOTAVAILABLE}})
        EXPECT_EQ(m_pD3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET,
                                            D3DRTYPE_TEXTURE, c.f),
                  c.hr)
            << c.f;
    // The 8 by 4 target differs from the 32 by 16 back buffer in both directions, so a viewport or
    // depth size taken from the wrong surface shows up.
    IDirect3DTexture8* t = Target(8, 4);
    IDirect3DSurface8* s = Level0(t);
    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    IDirect3DSurface8* pDepth = nullptr;
    ASSERT_EQ(m_pDev->GetDepthStencilSurface(&pDepth), D3D_OK);  // the automatic one
    IDirect3DSurface8* pTargetDepth = nullptr;
    ASSERT_EQ(m_pDev->CreateDepthStencilSurface(8, 4, D3DFMT_D16, D3DMULTISAMPLE_NONE, &pTargetDepth),
              D3D_OK);

    // Every field differs from the full-target viewport, so the checks after SetRenderTarget prove
    // that position, size and depth range are all reset.
    const D3DVIEWPORT8 small{1, 1, 2, 2, 0.25f, 0.5f};
    ASSERT_EQ(m_pDev->SetViewport(&small), D3D_OK);
    // Counts are compared relative to this value, as the texture and its surface may share
    // references in ways the test need not know.
    const ULONG nBefore = RefCount(s);
    ASSERT_EQ(m_pDev->SetRenderTarget(s, pTargetDepth), D3D_OK);
    EXPECT_EQ(RefCount(s), nBefore + 1);  // the device holds one while it draws into it
    const D3DVIEWPORT8 vp = Viewport();
    EXPECT_EQ(vp.X, 0u);
    EXPECT_EQ(vp.Y, 0u);
    EXPECT_EQ(vp.Width, 8u);
    EXPECT_EQ(vp.Height, 4u);
    EXPECT_EQ(vp.MinZ, 0.0f);
    EXPECT_EQ(vp.MaxZ, 1.0f);

    IDirect3DSurface8* pGot = nullptr;
    ASSERT_EQ(m_pDev->GetRenderTarget(&pGot), D3D_OK);
    EXPECT_EQ(pGot, s);
    // One reference for the device's binding and one that GetRenderTarget added for the caller.
    EXPECT_EQ(RefCount(s), nBefore + 2);
    EXPECT_EQ(pGot->Release(), nBefore + 1);  // the caller's release returns the added reference
    IDirect3DSurface8* pGotDepth = nullptr;
    ASSERT_EQ(m_pDev->GetDepthStencilSurface(&pGotDepth), D3D_OK);
    EXPECT_EQ(pGotDepth, pTargetDepth);
    pGotDepth->Release();

    // Null colour keeps the target; null depth draws without depth.
    ASSERT_EQ(m_pDev->SetRenderTarget(nullptr, nullptr), D3D_OK);
    // The colour target survives a null argument while the depth surface does not: null means keep
    // for the first parameter and none for the second.
    ASSERT_EQ(m_pDev->GetRenderTarget(&pGot), D3D_OK);
    EXPECT_EQ(pGot, s);
    pGot->Release();
    EXPECT_EQ(m_pDev->GetDepthStencilSurface(&pGotDepth), D3DERR_NOTFOUND);
    // The output pointer is cleared on failure. It still held the depth surface from the earlier
    // call, so a caller checking only the pointer would otherwise see a stale one.
    EXPECT_EQ(pGotDepth, nullptr);
    // With no depth surface bound there is nothing for a depth clear to act on, and the call is
    // refused instead of being ignored.
    EXPECT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);

    // A depth surface larger than the target covers it: accepted.
    ASSERT_EQ(m_pDev->SetRenderTarget(s, pDepth), D3D_OK);
    ASSERT_EQ(m_pDev->GetDepthStencilSurface(&pGotDepth), D3D_OK);
    EXPECT_EQ(pGotDepth, pDepth);
    pGotDepth->Release();
    // Takes the depth surface off again, so the refused calls that follow start from the target
    // alone.
    ASSERT_EQ(m_pDev->SetRenderTarget(nullptr, nullptr), D3D_OK);

    // Refused: a depth surface smaller than the target, colour that is no target, depth that is
    // no depth surface.
    IDirect3DTexture8* plain = nullptr;
    ASSERT_EQ(m_pDev->CreateTexture(8, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain), D3D_OK);
    IDirect3DSurface8* pPlain = Level0(plain);
    // The back buffer is 32 by 16 and this depth surface 8 by 4, so it cannot cover the target.
    EXPECT_EQ(m_pDev->SetRenderTarget(pBack, pTargetDepth), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDev->SetRenderTarget(pPlain, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDev->SetRenderTarget(s, pPlain), D3DERR_INVALIDCALL);
    D3DLOCKED_RECT lr{};
    EXPECT_EQ(s->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // a target is not lockable
    EXPECT_EQ(pTargetDepth->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);
    IDirect3DTexture8* pBad = nullptr;
    // Each of these creations departs from a valid one in a single point: the managed pool, then
    // two levels, then a compressed format, and last a colour format for a depth surface.
    EXPECT_EQ(m_pDev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pBad),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDev->CreateTexture(8, 8, 2, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pBad),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &pBad),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDev->CreateDepthStencilSurface(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, &pGotDepth),
              D3DERR_INVALIDCALL);
    // Sampling the texture being drawn into has no defined result: refused.
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    // Level 0 of this texture is the current target, because the refused calls above left the
    // binding alone. The next draw would read what it writes.
    ASSERT_EQ(m_pDev->SetTexture(0, t), D3D_OK);
    CVertexColor quad[4];
    RectStrip(quad, 0, 0, 8, 4, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CVertexColor)),
              D3DERR_INVALIDCALL);
    // The same quad with an unrelated texture succeeds, which shows that the refusal came from the
    // texture and not from the draw.
    ASSERT_EQ(m_pDev->SetTexture(0, plain), D3D_OK);
    EXPECT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CVertexColor)), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // Eleven INVALIDCALL results since the start of the test: the depth clear, three bindings, two
    // locks, four creations and the draw. The NOTFOUND answer and the format queries add none.
    EXPECT_EQ(TakeReports().size(), 11u);
    ASSERT_EQ(m_pDev->GetRenderTarget(&pGot), D3D_OK);  // the refusals changed nothing
    EXPECT_EQ(pGot, s);
    pGot->Release();

    // Back to the back buffer: its whole size again, and the target's reference returned.
    ASSERT_EQ(m_pDev->SetRenderTarget(pBack, pDepth), D3D_OK);
    EXPECT_EQ(Viewport().Width, 32u);
    EXPECT_EQ(Viewport().Height, 16u);
    // Binding another target returns the device's reference, so the count is back to what it was
    // before the first SetRenderTarget.
    EXPECT_EQ(RefCount(s), nBefore);
    pPlain->Release();
    plain->Release();
    pTargetDepth->Release();
    pDepth->Release();
    pBack->Release();
    s->Release();
    t->Release();
    // The back buffer and the automatic depth surface are still bound here, yet the audit expects
    // zero; it does not count the device's own surfaces.
    EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
}

TEST_F(GeometryRecord, ResetIsRefusedWhileATargetIsReferenced) {
    // Four ways a default-pool resource can stay alive across Reset. The first three are
    // references held by the application, the last one is held by the device alone.
    enum class EHeld { Texture, SurfaceOnly, Depth, BoundTarget };
    for (EHeld held : {EHeld::Texture, EHeld::SurfaceOnly, EHeld::Depth, EHeld::BoundTarget}) {
        IDirect3DTexture8* t = nullptr;
        IDirect3DSurface8* s = nullptr;
        IDirect3DSurface8* d = nullptr;
        if (held == EHeld::Depth) {
            ASSERT_EQ(m_pDev->CreateDepthStencilSurface(16, 16, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &d),
                      D3D_OK);
        } else {
            t = Target(16, 16);
            s = Level0(t);
        }
        // Dropping the texture leaves the surface as the only outside reference. Reset has to
        // notice it even though no texture pointer is held any more.
        if (held == EHeld::SurfaceOnly) {  // the surface keeps its texture alive
            t->Release();
            t = nullptr;
        }
        // The test gives up both references, so only the binding keeps the target alive. Reset can
        // undo that by itself and must succeed at once.
        if (held == EHeld::BoundTarget) {  // the device's own reference does not count
            ASSERT_EQ(m_pDev->SetRenderTarget(s, nullptr), D3D_OK);
            s->Release();
            t->Release();
            s = nullptr;
            t = nullptr;
        }
        D3DPRESENT_PARAMETERS pp = WindowedParams(32, 16);
        if (held != EHeld::BoundTarget) {
            EXPECT_EQ(m_pDev->Reset(&pp), D3DERR_INVALIDCALL) << static_cast<int>(held);
            EXPECT_EQ(TakeReports().size(), 1u);
            // A refused Reset leaves the device waiting for a good one. Releasing the held
            // resources is not enough; the second Reset below is what brings it back.
            EXPECT_EQ(m_pDev->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
            if (s) s->Release();
            if (t) t->Release();
            if (d) d->Release();
        }
        // For the bound target this is the first Reset, for the other cases the second, after
        // their references are gone. Each round must end with a working device, since the next one
        // uses it again.
        EXPECT_EQ(m_pDev->Reset(&pp), D3D_OK) << static_cast<int>(held);
        EXPECT_EQ(m_pDev->TestCooperativeLevel(), D3D_OK);
        IDirect3DSurface8* pTarget = nullptr;
        ASSERT_EQ(m_pDev->GetRenderTarget(&pTarget), D3D_OK);
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(pTarget->GetDesc(&desc), D3D_OK);
        // The test targets are 16 wide and the back buffer 32, so the width tells which of them is
        // bound.
        EXPECT_EQ(desc.Width, 32u);  // the back buffer again
        pTarget->Release();
        EXPECT_EQ(AuditResources(m_pDev).nLive, 0);
    }
}

TEST_F(GeometryRecord, ClearsReachTheTargetAndTheLogNamesIt) {
    IDirect3DTexture8* t = Target(4, 2);
    IDirect3DSurface8* s = Level0(t);
    IDirect3DSurface8* pBack = nullptr;
    ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderTarget(s, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0), D3D_OK);
    const D3DRECT r{3, 1, 9, 9};  // cut to the target
    // Of the rectangle from (3, 1) to (9, 9), only pixel (3, 1) lies inside the 4 by 2 target.
    // That is index 1 * 4 + 3 = 7, the last value in the list below.
    ASSERT_EQ(m_pDev->Clear(1, &r, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    CVertexColor v[4];
    RectStrip(v, 0, 0, 4, 2, 0xFFFFFFFFu);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexColor)), D3D_OK);
    // The target changes inside the scene, so the log must note the target per draw; one value per
    // scene could not tell the two draws apart.
    ASSERT_EQ(m_pDev->SetRenderTarget(pBack, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexColor)), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const CCallLog* pLog = GetCallLog(m_pDev);
    // Draws are numbered from 0 in call order, and clears do not take a number.
    EXPECT_EQ(pLog->RenderTargetAtDraw(0), s);
    EXPECT_EQ(pLog->RenderTargetAtDraw(1), pBack);

    std::vector<uint32_t> px;
    UINT w = 0, h = 0;
    ASSERT_TRUE(ReadSurfacePixels(s, px, w, h));
    ASSERT_EQ(w, 4u);
    ASSERT_EQ(h, 2u);
    // The white quad drawn into the target leaves no trace in these values: the recording backend
    // carries out clears but does not rasterise draws.
    EXPECT_EQ(px, (std::vector<uint32_t>{0xFF204060u, 0xFF204060u, 0xFF204060u, 0xFF204060u, 0xFF204060u,
                                         0xFF204060u, 0xFF204060u, 0xFFFFFFFFu}));
    pBack->Release();
    s->Release();
    t->Release();
}

// ---- real pixels on the gl backend ----

namespace {

// The pixel tests divide this size into quadrants of 8 and bands of 4. Their coordinates are
// written as plain numbers, so changing the size means changing them too.
constexpr UINT kTargetSize = 16;

// Holds references to the back buffer and the automatic depth surface for the whole test, so that
// a test can switch to its own target and back. A test that binds its own target must restore
// these before it releases it.
class GeometryPixels : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(kTargetSize, kTargetSize);
        // A fatal failure inside OpenDevice returns only from that function. The macro makes SetUp
        // stop as well, so the lines below do not use a device that was not opened.
        ASSERT_NO_FATAL_FAILURE(
            OpenDevice("gl", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING, "KvD3DGeometryTest"));
        ASSERT_EQ(m_pDev->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &m_pBack), D3D_OK);
        ASSERT_EQ(m_pDev->GetDepthStencilSurface(&m_pAutoDepth), D3D_OK);
        // Gives colour and depth known contents. The Clear helper resets colour only, so this
        // depth of 1 is what the first quads are tested against.
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0),
                  D3D_OK);
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
        // Without culling the winding of strips, fans and lists does not matter, and a missing
        // triangle points at the draw itself.
        ASSERT_EQ(m_pDev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE), D3D_OK);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed early; without a device there is no picture to save
        // and no surface to release. The base class is torn down last, after the surfaces have
        // been read and released.
        if (m_pDev) {
            SaveForReview(m_pSaved ? m_pSaved : m_pBack);
            if (m_pSaved) m_pSaved->Release();
            m_pBack->Release();
            m_pAutoDepth->Release();
        }
        CDeviceTest::TearDown();
    }

    // The surface TearDown saves instead of the back buffer (one reference is taken).
    void SaveAtEnd(IDirect3DSurface8* p) {
        // The new reference is taken before the old one is dropped, so passing the same surface
        // twice cannot free it in between. TearDown releases it, and the caller may release its
        // own reference earlier.
        p->AddRef();
        if (m_pSaved) m_pSaved->Release();
        m_pSaved = p;
    }

    // Pixels come back row by row as ARGB, so pixel (x, y) is element y * width + x. The width is
    // checked because a wrong one would shift every such index.
    std::vector<uint32_t> Pixels(IDirect3DSurface8* pSurface, UINT nExpectWidth = kTargetSize) {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(ReadSurfacePixels(pSurface, px, w, h));
        EXPECT_EQ(w, nExpectWidth);
        return px;
    }
    std::vector<uint32_t> Frame() { return Pixels(m_pBack); }

    // Clears colour within the current viewport and leaves depth alone. Repeated quads at depth
    // 0.5 still show because the default depth comparison accepts equal values.
    void Clear(DWORD color = 0xFF000000u) {
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, color, 1.0f, 0), D3D_OK);
    }

    // Unlike the helper of the recording tests, this one fills the buffer, since here the vertices
    // decide which pixels are drawn. Each lock covers the whole buffer, and the caller releases
    // it.
    IDirect3DVertexBuffer8* Vertices(const std::vector<CVertexColor>& v, DWORD usage = D3DUSAGE_WRITEONLY,
                                     D3DPOOL pool = D3DPOOL_MANAGED) {
        IDirect3DVertexBuffer8* vb = nullptr;
        EXPECT_EQ(m_pDev->CreateVertexBuffer(static_cast<UINT>(v.size() * sizeof(CVertexColor)), usage,
                                             kFvfRhwColor, pool, &vb),
                  D3D_OK);
        BYTE* p = nullptr;
        EXPECT_EQ(vb->Lock(0, 0, &p, 0), D3D_OK);
        std::memcpy(p, v.data(), v.size() * sizeof(CVertexColor));
        EXPECT_EQ(vb->Unlock(), D3D_OK);
        return vb;
    }
    // Takes 32-bit values for both formats, so one list can be used to compare the two index
    // sizes. For INDEX16 the values must fit into 16 bits, as the upper half is cut off.
    IDirect3DIndexBuffer8* IndexBuffer(D3DFORMAT f, const std::vector<uint32_t>& idx) {
        IDirect3DIndexBuffer8* ib = nullptr;
        const UINT nSize = f == D3DFMT_INDEX16 ? 2 : 4;
        EXPECT_EQ(
            m_pDev->CreateIndexBuffer(static_cast<UINT>(idx.size()) * nSize, 0, f, D3DPOOL_MANAGED, &ib),
            D3D_OK);
        BYTE* p = nullptr;
        EXPECT_EQ(ib->Lock(0, 0, &p, 0), D3D_OK);
        for (size_t i = 0; i < idx.size(); ++i) {
            const uint16_t s = static_cast<uint16_t>(idx[i]);
            // The narrowed copy is used for 16-bit indices, so the bytes written do not depend on
            // which half of a 32-bit value comes first in memory.
            std::memcpy(p + i * nSize, nSize == 2 ? static_cast<const void*>(&s) : &idx[i], nSize);
        }
        EXPECT_EQ(ib->Unlock(), D3D_OK);
        return ib;
    }
    IDirect3DTexture8* Texture(UINT w, UINT h, const std::vector<uint32_t>& argb) {
        IDirect3DTexture8* t = nullptr;
        EXPECT_EQ(m_pDev->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t), D3D_OK);
        D3DLOCKED_RECT lr{};
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), D3D_OK);
        // The pitch comes from the lock and not from the width, because rows in a locked texture
        // may be further apart than their pixels need.
        EXPECT_TRUE(EncodeFromArgb(D3DFMT_A8R8G8B8, argb.data(), w, h, static_cast<BYTE*>(lr.pBits),
                                   static_cast<UINT>(lr.Pitch)));
        EXPECT_EQ(t->UnlockRect(0), D3D_OK);
        return t;
    }
    // A texture-mapped quad over the whole current target, moved by −0.5 so texel centres land
    // on pixel centres.
    void TexturedQuad(float w, float h) {
        // Texture coordinates run from 0 to 1 over positions -0.5 to w - 0.5, so pixel x samples
        // at (x + 0.5) / w, the centre of texel x. For width 16, pixel 0 reads at 0.5 / 16. The
        // caller sets the texture and opens the scene.
        const CVertexRhw v[4] = {{-0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {w - 0.5f, -0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                                 {-0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                                 {w - 0.5f, h - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwTex1), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexRhw)), D3D_OK);
    }
    // Draws from user memory, so it needs an open scene and leaves stream 0 unset. The default
    // depth of 0.5 matches TexturedQuad; a larger value puts the rectangle behind it.
    void Rect(float x0, float y0, float x1, float y1, DWORD c, float z = 0.5f) {
        CVertexColor v[4];
        RectStrip(v, x0, y0, x1, y1, c, z);
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CVertexColor)), D3D_OK);
    }

    IDirect3DSurface8* m_pBack = nullptr;
    IDirect3DSurface8* m_pAutoDepth = nullptr;
    IDirect3DSurface8* m_pSaved = nullptr;
};

// A pattern without symmetry: distinct colours per texel, so a mirror or a shift shows.
std::vector<uint32_t> Pattern(UINT w, UINT h) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    // Red grows by 8 per column, green by 16 per row, and blue flips like a chessboard. Each part
    // has to fit its byte, which holds up to 32 columns and 16 rows: column 31 gives 248 and row
    // 15 gives 240.
    for (UINT y = 0; y < h; ++y)
        for (UINT x = 0; x < w; ++x)
            px[y * w + x] = 0xFF000000u | (x * 8) << 16 | (y * 16) << 8 | ((x + y) & 1) * 0xFF;
    return px;
}

}  // namespace

TEST_F(GeometryPixels, IndexedDrawsWithBothIndexSizesAndABaseVertex) {
    // Four quads, one per quadrant, each in its own colour; the indices name one quad's corners.
    const DWORD colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    std::vector<CVertexColor> v(16);
    for (UINT q = 0; q < 4; ++q) {
        // Bit 0 of the quad number chooses the right half and bit 1 the lower half, so quad 3 is
        // at the bottom right. The check below uses the same numbering.
        const float x0 = (q & 1) ? 8.0f : 0.0f, y0 = (q & 2) ? 8.0f : 0.0f;
        RectStrip(&v[q * 4], x0, y0, x0 + 8, y0 + 8, colors[q]);
    }
    IDirect3DVertexBuffer8* vb = Vertices(v);
    // Three leading indices the draws skip with StartIndex, then two triangles of one quad.
    IDirect3DIndexBuffer8* ib16 = IndexBuffer(D3DFMT_INDEX16, {99, 99, 99, 0, 1, 2, 2, 1, 3});
    // The leading 99s lie past the 16 vertices. A draw that ignored the start index would read
    // them and could not produce the right picture.
    IDirect3DIndexBuffer8* ib32 = IndexBuffer(D3DFMT_INDEX32, {99, 99, 99, 0, 1, 2, 2, 1, 3});
    struct Case {
        IDirect3DIndexBuffer8* ib;
        UINT nBase;
    };
    // Each index size is tried with two bases, and together the four rows visit every quadrant
    // once.
    const Case cases[] = {{ib16, 0}, {ib16, 4}, {ib32, 8}, {ib32, 12}};
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
    for (const Case& c : cases) {
        Clear();
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        ASSERT_EQ(m_pDev->SetIndices(c.ib, c.nBase), D3D_OK);
        // Starting at index 3, two triangles use the remaining six indices. The values 0 to 3 are
        // the same in each case, so the base vertex alone chooses the quad.
        ASSERT_EQ(m_pDev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 3, 2), D3D_OK);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        const std::vector<uint32_t> px = Frame();
        const UINT q = c.nBase / 4;
        for (UINT y = 0; y < kTargetSize; ++y)
            for (UINT x = 0; x < kTargetSize; ++x) {
                const UINT at = (x >= 8 ? 1 : 0) + (y >= 8 ? 2 : 0);
                // Checks the three other quadrants too: they must be black, which shows both that
                // the base was applied and that the clear removed the previous case.
                ASSERT_EQ(px[y * kTargetSize + x], at == q ? colors[q] : 0xFF000000u)
                    << "base " << c.nBase << " at " << x << "," << y;
            }
    }
    ASSERT_EQ(m_pDev->SetIndices(nullptr, 0), D3D_OK);
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    vb->Release();
    ib16->Release();
    ib32->Release();
}

TEST_F(GeometryPixels, DiscardAndNoOverwriteWritesShowInOrder) {
    // A dynamic buffer of three bands, written the way a particle or text batch fills it: a
    // DISCARD at the start of the frame, NOOVERWRITE appends, and a second DISCARD that reuses
    // the first band's bytes while the first draw still has to show the old ones.
    IDirect3DVertexBuffer8* vb = nullptr;
    // Room for twelve vertices, three bands of four. The fourth step no longer fits behind them
    // and has to start at vertex 0 again.
    ASSERT_EQ(m_pDev->CreateVertexBuffer(12 * sizeof(CVertexColor), D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                         kFvfRhwColor, D3DPOOL_DEFAULT, &vb),
              D3D_OK);
    struct Step {
        DWORD flags;
        UINT nFirstVertex;
        float y0;
        DWORD color;
    };
    // The last step writes to the same vertices as the first but draws at row 12 in white. If its
    // DISCARD reused the memory in place before the first draw was carried out, the red band at
    // the top would be lost.
    const Step steps[] = {{D3DLOCK_DISCARD, 0, 0, 0xFFFF0000u},
                          {D3DLOCK_NOOVERWRITE, 4, 4, 0xFF00FF00u},
                          {D3DLOCK_NOOVERWRITE, 8, 8, 0xFF0000FFu},
                          {D3DLOCK_DISCARD, 0, 12, 0xFFFFFFFFu}};
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    for (const Step& s : steps) {
        BYTE* p = nullptr;
        // Lock takes bytes, so the first vertex is multiplied by the vertex size. The draw below
        // takes the same position as a vertex number.
        ASSERT_EQ(vb->Lock(s.nFirstVertex * sizeof(CVertexColor), 4 * sizeof(CVertexColor), &p, s.flags),
                  D3D_OK);
        CVertexColor v[4];
        RectStrip(v, 0, s.y0, kTargetSize, s.y0 + 4, s.color);
        std::memcpy(p, v, sizeof v);
        ASSERT_EQ(vb->Unlock(), D3D_OK);
        ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
        ASSERT_EQ(m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, s.nFirstVertex, 2), D3D_OK);
    }
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    // Bands are four rows high, so y / 4 is the number of the step that drew the row: rows 0 to 3
    // must still be red although step 3 replaced their vertices.
    for (UINT y = 0; y < kTargetSize; ++y)
        for (UINT x = 0; x < kTargetSize; ++x) ASSERT_EQ(px[y * kTargetSize + x], steps[y / 4].color) << x << "," << y;
    ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
    vb->Release();
}

TEST_F(GeometryPixels, EveryPrimitiveTypeFromBuffersPlainAndIndexed) {
    struct Case {
        const char* szWhat;
        D3DPRIMITIVETYPE type;
        UINT nPrims;
        std::vector<CVertexColor> v;
        std::vector<std::pair<UINT, UINT>> lit;    // pixels drawn
        std::vector<std::pair<UINT, UINT>> unlit;  // pixels that stay clear
    };
    const DWORD c = 0xFF30C0F0u;
    // Points and lines lie on whole coordinates, which are pixel centres, while triangles use
    // edges at halves to cover whole pixels. The listed pixels keep off doubtful edges: the long
    // side of the single triangle runs along x + y = 15, so (13, 1) is inside and (9, 9) outside.
    // The fan leaves out its left quarter, so (1, 7) stays clear.
    const Case cases[] = {
        {"points on pixel centres",
         D3DPT_POINTLIST,
         3,
         {{3, 5, 0.5f, 1, c}, {10, 1, 0.5f, 1, c}, {15, 15, 0.5f, 1, c}},
         {{3, 5}, {10, 1}, {15, 15}},
         {{4, 5}, {3, 6}, {9, 1}}},
        {"two separate lines",
         D3DPT_LINELIST,
         2,
         {{0, 2, 0.5f, 1, c}, {16, 2, 0.5f, 1, c}, {0, 12, 0.5f, 1, c}, {16, 12, 0.5f, 1, c}},
         {{0, 2}, {15, 2}, {7, 12}},
         {{7, 7}, {7, 3}}},
        {"a joined line",
         D3DPT_LINESTRIP,
         2,
         {{0, 4, 0.5f, 1, c}, {8, 4, 0.5f, 1, c}, {16, 4, 0.5f, 1, c}},
         {{1, 4}, {8, 4}, {14, 4}},
         {{8, 5}}},
        {"one triangle of the list",
         D3DPT_TRIANGLELIST,
         1,
         {{-0.5f, -0.5f, 0.5f, 1, c}, {15.5f, -0.5f, 0.5f, 1, c}, {-0.5f, 15.5f, 0.5f, 1, c}},
         {{0, 0}, {13, 1}, {1, 13}},
         {{15, 15}, {9, 9}}},
        {"a strip of two",
         D3DPT_TRIANGLESTRIP,
         2,
         {{-0.5f, 3.5f, 0.5f, 1, c},
          {15.5f, 3.5f, 0.5f, 1, c},
          {-0.5f, 7.5f, 0.5f, 1, c},
          {15.5f, 7.5f, 0.5f, 1, c}},
         {{0, 4}, {15, 4}, {0, 7}, {15, 7}},
         {{0, 3}, {0, 8}}},
        {"a fan of three",
         D3DPT_TRIANGLEFAN,
         3,
         {{7.5f, 7.5f, 0.5f, 1, c},
          {-0.5f, -0.5f, 0.5f, 1, c},
          {15.5f, -0.5f, 0.5f, 1, c},
          {15.5f, 15.5f, 0.5f, 1, c},
          {-0.5f, 15.5f, 0.5f, 1, c}},
         {{7, 1}, {14, 7}, {7, 14}},
         {{1, 7}}},
    };
    for (const Case& k : cases) {
        IDirect3DVertexBuffer8* vb = Vertices(k.v);
        std::vector<uint32_t> identity(k.v.size());
        // Indices 0, 1, 2 and so on name the vertices in their stored order, so the indexed draw
        // must give the same picture as the plain one.
        for (size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<uint32_t>(i);
        IDirect3DIndexBuffer8* ib = IndexBuffer(D3DFMT_INDEX16, identity);
        ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
        ASSERT_EQ(m_pDev->SetStreamSource(0, vb, sizeof(CVertexColor)), D3D_OK);
        ASSERT_EQ(m_pDev->SetIndices(ib, 0), D3D_OK);
        std::vector<uint32_t> frames[2];
        for (int indexed = 0; indexed < 2; ++indexed) {
            // Without this clear the second pass could pass its checks on pixels left by the
            // first.
            Clear();
            ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
            const HRESULT hr =
                indexed ? m_pDev->DrawIndexedPrimitive(k.type, 0, static_cast<UINT>(k.v.size()), 0, k.nPrims)
                        : m_pDev->DrawPrimitive(k.type, 0, k.nPrims);
            ASSERT_EQ(hr, D3D_OK) << k.szWhat;
            ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
            frames[indexed] = Frame();
            for (auto [x, y] : k.lit)
                EXPECT_EQ(frames[indexed][y * kTargetSize + x], c) << k.szWhat << " " << x << "," << y;
            for (auto [x, y] : k.unlit)
                EXPECT_EQ(frames[indexed][y * kTargetSize + x], 0xFF000000u) << k.szWhat << " " << x << "," << y;
        }
        // The lists above sample a few pixels; comparing the two whole frames also catches a
        // difference anywhere else.
        EXPECT_EQ(frames[0], frames[1]) << k.szWhat << ": indexed and plain draws differ";
        // Both bindings are removed before the releases, so the buffers of one case are gone
        // before the next case creates its own.
        ASSERT_EQ(m_pDev->SetIndices(nullptr, 0), D3D_OK);
        ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
        vb->Release();
        ib->Release();
    }
}

TEST_F(GeometryPixels, TargetDrawnIntoAndSampledBackIsNotMirrored) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(
        m_pDev->CreateTexture(kTargetSize, kTargetSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &rt),
        D3D_OK);
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &s), D3D_OK);
    // TearDown will save the target in place of the back buffer. SaveAtEnd takes its own
    // reference, so s can still be released at the end of the test.
    SaveAtEnd(s);
    // Into the target: a red band along the top and a green one down the left, on blue.
    ASSERT_EQ(m_pDev->SetRenderTarget(s, nullptr), D3D_OK);
    Clear(0xFF0000FFu);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    Rect(0, 0, kTargetSize, 3, 0xFFFF0000u);
    // The green band starts below the red one. Top and left differ in colour and width, so a flip
    // in either direction or a swap of the axes changes the picture.
    Rect(0, 3, 2, kTargetSize, 0xFF00FF00u);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    auto expected = [](UINT x, UINT y) { return y < 3 ? 0xFFFF0000u : x < 2 ? 0xFF00FF00u : 0xFF0000FFu; };
    // The target is checked by itself first, so that a failure in the second half can be blamed on
    // sampling and not on drawing.
    const std::vector<uint32_t> target = Pixels(s);
    for (UINT y = 0; y < kTargetSize; ++y)
        for (UINT x = 0; x < kTargetSize; ++x)
            ASSERT_EQ(target[y * kTargetSize + x], expected(x, y)) << "target " << x << "," << y;
    // Sampled onto the back buffer with point filtering: the same picture, the same way up.
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pBack, m_pAutoDepth), D3D_OK);
    Clear();
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    // Bound only after the back buffer has become the target again; a draw that samples its own
    // target is refused.
    ASSERT_EQ(m_pDev->SetTexture(0, rt), D3D_OK);
    TexturedQuad(kTargetSize, kTargetSize);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    // TearDown saves the target, so the sampled picture is stored here under its own suffix.
    SaveForReview(m_pBack, "-sampled");
    const std::vector<uint32_t> back = Frame();
    for (UINT y = 0; y < kTargetSize; ++y)
        for (UINT x = 0; x < kTargetSize; ++x)
            ASSERT_EQ(back[y * kTargetSize + x], expected(x, y)) << "sampled " << x << "," << y;
    // Called after the pixels have been read, because a swap need not keep the contents of the
    // back buffer.
    EXPECT_EQ(m_pDev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    s->Release();
    rt->Release();
}

TEST_F(GeometryPixels, FullTargetQuadReadsBackEveryTexelExactly) {
    // A target of another size than the back buffer, not square: the half-pixel step and the
    // viewport must follow the target, not the back buffer.
    constexpr UINT kW = 32, kH = 8;
    const std::vector<uint32_t> pattern = Pattern(kW, kH);
    IDirect3DTexture8* tex = Texture(kW, kH, pattern);
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(m_pDev->CreateTexture(kW, kH, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &s), D3D_OK);
    SaveAtEnd(s);
    IDirect3DSurface8* pDepth = nullptr;
    // The automatic depth surface is 16 wide and cannot cover a target 32 wide, so the target gets
    // one of its own size.
    ASSERT_EQ(m_pDev->CreateDepthStencilSurface(kW, kH, D3DFMT_D16, D3DMULTISAMPLE_NONE, &pDepth), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderTarget(s, pDepth), D3D_OK);
    // Clears depth together with colour: a new depth surface has no defined contents, and the quad
    // at 0.5 needs a known value to be tested against.
    ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->SetTexture(0, tex), D3D_OK);
    TexturedQuad(kW, kH);
    ASSERT_EQ(m_pDev->SetTexture(0, nullptr), D3D_OK);
    // The target's own depth surface works: a quad behind the picture stays hidden.
    Rect(0, 0, kW, kH, 0xFFFFFFFFu, 0.9f);
    // The white rectangle at depth 0.9 lies behind the picture drawn at 0.5. If depth were not
    // tested, it would cover the whole target in white and the comparison below would fail.
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    EXPECT_EQ(Pixels(s, kW), pattern);
    // The device goes back to the surfaces kept by the fixture before the test releases its own.
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pBack, m_pAutoDepth), D3D_OK);
    pDepth->Release();
    s->Release();
    rt->Release();
    tex->Release();
}

TEST_F(GeometryPixels, SetRenderTargetResetsTheViewportForClears) {
    IDirect3DTexture8* rt = nullptr;
    ASSERT_EQ(m_pDev->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &rt),
              D3D_OK);
    IDirect3DSurface8* s = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &s), D3D_OK);
    // This corner starts at (12, 12), wholly outside the 8 by 8 target. If it were kept, the clear
    // below would reach no pixel at all.
    const D3DVIEWPORT8 corner{12, 12, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&corner), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderTarget(s, nullptr), D3D_OK);
    Clear(0xFF804020u);  // the whole target, not the corner of the old viewport
    EXPECT_EQ(Pixels(s, 8), std::vector<uint32_t>(64, 0xFF804020u));
    // The same check in the other direction: kept for the back buffer, this viewport would limit
    // the clear to a 4 by 4 square.
    const D3DVIEWPORT8 targetCorner{4, 4, 4, 4, 0.0f, 1.0f};
    ASSERT_EQ(m_pDev->SetViewport(&targetCorner), D3D_OK);
    ASSERT_EQ(m_pDev->SetRenderTarget(m_pBack, m_pAutoDepth), D3D_OK);
    Clear(0xFF102030u);  // the whole back buffer
    EXPECT_EQ(Frame(), std::vector<uint32_t>(kTargetSize * kTargetSize, 0xFF102030u));
    // TearDown saves the back buffer in this test, so the target's picture is stored here, while
    // the surface still exists.
    SaveForReview(s, "-target");
    s->Release();
    rt->Release();
}

TEST_F(GeometryPixels, UserPointerDrawsLargerThanTheStreamingRing) {
    // 5 MB of vertices in one draw, more than the ring holds: it grows, and the small draws after
    // it start again at the front of a fresh store. Only the last triangle has an area.
    std::vector<CVertexColor> big(262143, CVertexColor{0, 0, 0.5f, 1, 0xFFFF0000u});
    // 262143 vertices make 87381 triangles. All but the last have their three corners in one point
    // and draw nothing, so the green triangle shows that the very end of the data arrived.
    big[big.size() - 3] = {-0.5f, -0.5f, 0.5f, 1, 0xFF00FF00u};
    big[big.size() - 2] = {15.5f, -0.5f, 0.5f, 1, 0xFF00FF00u};
    big[big.size() - 1] = {-0.5f, 15.5f, 0.5f, 1, 0xFF00FF00u};
    // Guards the premise of the test: 262143 times 20 bytes is 5242860, above 4 MB. With a smaller
    // vertex struct the draw might fit, and the growth would go untested.
    ASSERT_GT(big.size() * sizeof(CVertexColor), 4u << 20);
    ASSERT_EQ(m_pDev->SetVertexShader(kFvfRhwColor), D3D_OK);
    ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>(big.size() / 3), big.data(),
                                      sizeof(CVertexColor)),
              D3D_OK);
    // Four small draws follow in the same scene, each a block of four rows in columns 12 to 15.
    // Adding i carries from blue into green, so i = 1 gives 0xFF000100; the colours differ, which
    // is all that the check needs.
    for (UINT i = 0; i < 4; ++i)
        Rect(12, static_cast<float>(i * 4), 16, static_cast<float>(i * 4 + 4), 0xFF0000FFu + i);
    ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    EXPECT_EQ(px[0], 0xFF00FF00u);
    EXPECT_EQ(px[5 * kTargetSize + 5], 0xFF00FF00u);
    // Pixel (10, 15) is outside the triangle, whose long side runs along x + y = 15, and left of
    // the small blocks. It must keep the clear colour.
    EXPECT_EQ(px[15 * kTargetSize + 10], 0xFF000000u);
    // Reads column 13 in the second row of each block. A small draw that took its vertices from
    // the wrong place in the new store would miss its block or show another colour.
    for (UINT i = 0; i < 4; ++i) EXPECT_EQ(px[(i * 4 + 1) * kTargetSize + 13], 0xFF0000FFu + i) << i;
}
