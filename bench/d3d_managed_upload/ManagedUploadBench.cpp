// The cost of bringing a changed managed texture to the GPU: a 1024 × 1024 A8R8G8B8 texture is
// locked and unlocked (which marks it changed) and uploaded by the device on the device thread,
// against a plain memcpy of the same 4 MiB, the least any upload has to do. The "ratio" counter is
// the upload's time divided by the memcpy's. Runs on llvmpipe under the offscreen video driver.
#define GL_GLEXT_PROTOTYPES 1
#include <benchmark/benchmark.h>

#include "bench/d3d_texture_upload/BenchDevice.h"

#include <GL/gl.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT kSide = 1024;
constexpr size_t kBytes = static_cast<size_t>(kSide) * kSide * 4;

// A window, a gl device and one filled managed texture for a benchmark run.
class CBenchDevice {
public:
    CBenchDevice() {
        m_source.resize(kBytes);
        m_copy.resize(kBytes);
        for (size_t i = 0; i < kBytes; ++i) m_source[i] = static_cast<BYTE>(i * 31u + (i >> 12));
        if (m_pDev && SUCCEEDED(m_pDev->CreateTexture(kSide, kSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                      &m_pTexture))) {
            D3DLOCKED_RECT lr{};
            if (SUCCEEDED(m_pTexture->LockRect(0, &lr, nullptr, 0))) {
                for (UINT y = 0; y < kSide; ++y)
                    std::memcpy(static_cast<BYTE*>(lr.pBits) + static_cast<size_t>(y) * lr.Pitch,
                                m_source.data() + static_cast<size_t>(y) * kSide * 4, kSide * 4);
                (void)m_pTexture->UnlockRect(0);
            }
        }
    }
    ~CBenchDevice() {
        if (m_pTexture) m_pTexture->Release();
    }
    [[nodiscard]] bool Ok() const { return m_pTexture != nullptr; }

    // Marks the texture changed and lets the device upload it, as the first bind after a change does.
    void DevicePath() {
        D3DLOCKED_RECT lr{};
        if (FAILED(m_pTexture->LockRect(0, &lr, nullptr, 0))) return;
        (void)m_pTexture->UnlockRect(0);
        benchmark::DoNotOptimize(platform::d3d::FlushUploads(m_pDev, kBytes * 2));
        glFinish();
    }

    void RawPath() {
        std::memcpy(m_copy.data(), m_source.data(), kBytes);
        benchmark::DoNotOptimize(m_copy.data());
        benchmark::ClobberMemory();
    }

private:
    d3dbench::CBenchWindowDevice m_window{"KvManagedUploadBench"};  // first, so that it is released last
    IDirect3DDevice8* m_pDev = m_window.Dev();
    IDirect3DTexture8* m_pTexture = nullptr;
    std::vector<BYTE> m_source, m_copy;
};

void BM_ManagedFirstBindUpload(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) dev.DevicePath();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_ManagedFirstBindUpload)->Unit(benchmark::kMillisecond);

void BM_MemcpySameBytes(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    for (auto _ : state) dev.RawPath();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBytes));
}
BENCHMARK(BM_MemcpySameBytes)->Unit(benchmark::kMillisecond);

// Both paths back to back in each iteration, so the ratio compares like with like.
void BM_UploadOverMemcpyRatio(benchmark::State& state) {
    CBenchDevice dev;
    if (!dev.Ok()) {
        state.SkipWithError("no gl device");
        return;
    }
    d3dbench::RunRatio(state, [&] { dev.DevicePath(); }, [&] { dev.RawPath(); });
}
BENCHMARK(BM_UploadOverMemcpyRatio)->Unit(benchmark::kMillisecond);

}  // namespace
