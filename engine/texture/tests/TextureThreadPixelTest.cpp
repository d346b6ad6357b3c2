// Real pixels (gl backend on llvmpipe, offscreen SDL) for the loading-thread rule: a second thread
// creates and fills textures and a vertex buffer and adds them to a manager while the main thread
// loads files into the same manager and draws every entry each frame. In the frame after the
// thread is done, its buffer and texture and a file the main thread loaded draw their own colours.
// The frame is left as a BMP in test-output/texture/ for review.
#include <kv/d3d8/D3D8.h>
#include <kv/d3dx8/D3DX8.h>
#include <kv/fs/CurrentDir.h>
#include <kv/fs/Path.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <kv/testing/BackBufferPng.h>
#include <kv/testing/ImageWriter.h>
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/GlRenderer.h"
#include "engine/texture/tests/RecordRenderer.h"

namespace {

using texture_test::CInvalidCalls;

constexpr UINT kSize = 16;
constexpr int kThreadTextureFolder = 2;
constexpr int kFiles = 6, kMade = 6;
constexpr UINT kMadeSide = 64;  // written texel by texel: long enough for frames to pass meanwhile

struct CVertexRhw {  // XYZRHW | DIFFUSE | TEX1
    float x, y, z, rhw;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A quad over pixels [x0, x1) x [y0, y1), moved by half a pixel so texel centres meet pixel centres.
void QuadVertices(float x0, float y0, float x1, float y1, CVertexRhw (&v)[4]) {
    v[0] = {x0 - 0.5f, y0 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 0};
    v[1] = {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 0};
    v[2] = {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 0, 1};
    v[3] = {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, 0xFFFFFFFFu, 1, 1};
}

uint32_t FileColor(int i) {
    return 0xFF000000u | static_cast<uint32_t>(0x30 + 0x20 * i) << 8 | 0x11u;
}
uint32_t MadeColor(int i) {
    return 0xFF000000u | static_cast<uint32_t>(0x30 + 0x20 * i) << 16 | 0x22u;
}

class GlTextureThreads : public datafs_test::InstallFixture {
protected:
    void SetUp() override {
        InstallFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_gl.Open(m_renderer, "KvTextureThreadTest", kSize, D3DFMT_UNKNOWN,
                                          D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED));
    }
    void TearDown() override {
        if (m_renderer.m_pd3dDevice) SaveFrame();
        for (const std::string& s : CInvalidCalls::Take())
            ADD_FAILURE() << "unexpected invalid device call: " << s;
        m_gl.Close(m_renderer);
        InstallFixture::TearDown();
    }

    void SaveFrame() {
        std::error_code ec;
        const std::filesystem::path dir = std::filesystem::current_path() / "test-output" / "texture";
        std::filesystem::create_directories(dir, ec);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        IDirect3DSurface8* pBack = nullptr;
        ASSERT_EQ(Dev()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pBack), D3D_OK);
        EXPECT_EQ(
            D3DXSaveSurfaceToFileA(platform::fs::NativeToWindows((dir / (name + ".bmp")).string()).c_str(),
                                   D3DXIFF_BMP, pBack, nullptr, nullptr),
            D3D_OK);
        pBack->Release();
    }

    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> px;
        UINT w = 0, h = 0;
        EXPECT_TRUE(platform::testing::ReadBackBuffer(Dev(), px, w, h));
        return px;
    }

    IDirect3DDevice8* Dev() { return m_renderer.m_pd3dDevice.get(); }

    CRenderer m_renderer;
    texture_test::CGlRendererWindow m_gl;
};

TEST_F(GlTextureThreads, MadeOnTheLoadingThreadDrawnInTheNextFrame) {
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(m_tree.WriteFile("Texture/File" + std::to_string(i) + ".bmp",
                                     kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, FileColor(i)))));
    Install();
    SetCurrentDataFolder(kThreadTextureFolder);
    std::unique_ptr<CTextureManager> pManager(CreateTextureManager());
    ASSERT_NE(pManager, nullptr);
    const std::string folder = platform::fs::GetThreadDirectory();

    CVertexBuffer vb;
    std::atomic<bool> bLoaderDone{false};
    std::atomic<int> nFramesDrawn{0};
    // Holds the loader, with its lock open and half its bytes written, until the main thread has
    // begun a whole frame (and so looked for uploads) since.
    auto waitForAFrame = [&nFramesDrawn] {
        const int nSeen = nFramesDrawn.load();
        while (nFramesDrawn.load() < nSeen + 2) std::this_thread::yield();
    };
    std::thread loader([&] {
        platform::fs::SetThreadDirectory(folder);
        while (nFramesDrawn.load() == 0) std::this_thread::yield();  // start while frames are drawn
        for (int i = 0; i < kMade; ++i) {
            auto pTexture = std::make_unique<CTexture>();
            if (FAILED(m_renderer.CreateTexture(kMadeSide, kMadeSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                pTexture.get())))
                break;
            // The device knows the texture while it is written here: an upload then would read
            // bytes still being written.
            D3DLOCKED_RECT locked{};
            if (FAILED(pTexture->LockRect(0, &locked, nullptr, 0))) break;
            for (UINT y = 0; y < kMadeSide; ++y) {
                if (y == kMadeSide / 2) waitForAFrame();
                for (UINT x = 0; x < kMadeSide; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
                        MadeColor(i);
            }
            (void)pTexture->UnlockRect(0);
            (void)pManager->AddEntry(pTexture.release(), D3DPOOL_MANAGED,
                                     ("Made" + std::to_string(i)).c_str(), folder.c_str());
        }
        // The buffer likewise: the quad, then more vertices with a frame in between.
        CVertexRhw quad[4];
        QuadVertices(0, 0, kSize / 2, kSize, quad);
        constexpr UINT kVertices = 64;
        BYTE* p = nullptr;
        if (SUCCEEDED(m_renderer.CreateVertexBuffer(kVertices * sizeof(CVertexRhw), 0, kFvf, D3DPOOL_MANAGED,
                                                    &vb)) &&
            SUCCEEDED(vb.Lock(0, 0, &p, 0))) {
            for (UINT v = 0; v < kVertices; ++v) {
                if (v == kVertices / 2) waitForAFrame();
                std::memcpy(p + v * sizeof(CVertexRhw), &quad[v % 4], sizeof(CVertexRhw));
            }
            (void)vb.Unlock();
        }
        bLoaderDone.store(true);
    });
    // A failed check below returns early: let the loader start, finish and be joined first.
    struct CJoinOnExit {
        std::thread& thread;
        std::atomic<int>& frames;
        ~CJoinOnExit() {
            frames.fetch_add(1000);  // no wait of the loader's outlasts this
            if (thread.joinable()) thread.join();
        }
    } joinOnExit{loader, nFramesDrawn};

    // Meanwhile: load files into the same manager and draw every entry it holds, frame after frame.
    ASSERT_EQ(m_renderer.SetVertexShader(kFvf), D3D_OK);
    ASSERT_EQ(m_renderer.SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    CVertexRhw small[4];
    QuadVertices(0, 0, 4, 4, small);
    for (int nFrame = 0; nFrame < kFiles || !bLoaderDone.load(); ++nFrame) {
        if (nFrame < kFiles) {
            const std::string name = "File" + std::to_string(nFrame) + ".bmp";
            EXPECT_GE(pManager->LoadTexture(&m_renderer, name.c_str()), 0) << name;
        }
        ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
        for (int k = 0; k < pManager->GetCount(); ++k) {
            ASSERT_EQ(m_renderer.SetTexture(0, pManager->GetTexture(k)), D3D_OK);
            ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, small, sizeof(CVertexRhw)), D3D_OK);
        }
        ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
        ASSERT_EQ(Dev()->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        nFramesDrawn.fetch_add(1);
    }
    loader.join();
    ASSERT_EQ(pManager->GetCount(), kFiles + kMade);

    // The next frame: the thread's buffer with the thread's last texture on the left half, a file
    // the main thread loaded on the right half.
    const int nMade = pManager->FindIndex("Made5");
    const int nFile = pManager->FindIndex("File4.bmp");
    ASSERT_GE(nMade, 0);
    ASSERT_GE(nFile, 0);
    ASSERT_EQ(m_renderer.Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    ASSERT_EQ(m_renderer.SetTexture(0, pManager->GetTexture(nMade)), D3D_OK);
    ASSERT_EQ(m_renderer.SetStreamSource(0, &vb, sizeof(CVertexRhw)), D3D_OK);
    ASSERT_EQ(m_renderer.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    CVertexRhw right[4];
    QuadVertices(kSize / 2, 0, kSize, kSize, right);
    ASSERT_EQ(m_renderer.SetTexture(0, pManager->GetTexture(nFile)), D3D_OK);
    ASSERT_EQ(m_renderer.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, right, sizeof(CVertexRhw)), D3D_OK);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    const std::vector<uint32_t> px = Frame();
    ASSERT_EQ(px.size(), static_cast<size_t>(kSize) * kSize);
    for (UINT y = 0; y < kSize; ++y)
        for (UINT x = 0; x < kSize; ++x)
            ASSERT_EQ(px[y * kSize + x] & 0xFFFFFFu,
                      (x < kSize / 2 ? MadeColor(5) : FileColor(4)) & 0xFFFFFFu)
                << std::hex << "pixel " << std::dec << x << "," << y;

    ASSERT_EQ(m_renderer.SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(Dev()->SetStreamSource(0, nullptr, 0), D3D_OK);
}

}  // namespace
