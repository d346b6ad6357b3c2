// CSoundManager::Update with 63 emitters playing around the camera and 200 beyond their radius.
// "frame_fraction" is the update's time over a 60 Hz frame (16.7 ms). "ratio" is its time over
// the bare sample-layer calls the playing emitters need each frame (volume with pan and rate for
// 63 handles): the cost of the distance tests, the stereo rule and the lock on top of the layer.
#include <kv/testing/WavWriter.h>
#include "engine/camera/Camera.h"
#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundManager.h"
#include "engine/testing/PackWriter.h"

#include <kv/mss/Mss.h>
#include <kv/testing/TempInstallTree.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The near ring, the manager's handle count and the handles driven by the baseline loop must all
// agree on this number, or the two timings cover different work.
constexpr int kPlaying = 63;
constexpr int kFar = 200;

// Any failed step returns early with bReady still false. The object is constructed even then, so
// the destructor runs in that case too.
struct Scene {
    // Declared first, so it is destroyed last, after the destructor body has shut the sound down
    // and finalized the data manager.
    platform::testing::TempInstallTree tree;
    CCamera camera;
    bool bReady = false;

    Scene() {
        const std::vector<std::uint8_t> wave =
            formats::WritePcmWave(22050, 1, 16, formats::MakeTone(22050, 1, 300.0, 22050, 0.5));
        const std::string list = "radius 300\nindex 0\npath Common hum\n";
        if (!tree.WriteFile("Staging/list", list) || !tree.WriteFile("Staging/wave", std::string(wave.begin(), wave.end())))
            return;
        const std::string root = tree.WindowsRoot();
        const CError written = formats::WritePack((root + "\\Sound\\sound.fpk").c_str(),
                                                  {{root + "\\Staging\\list", "Ambient.txt"},
                                                   {root + "\\Staging\\wave", "Common\\hum.wav"}});
        // The pack has to be on disk before the data folders are set up, and the loopback device
        // has to be chosen before InitSound.
        if (!written.isSuccess() || SetupDataFolders() != 1) return;
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        g_pCamera = &camera;
        camera.m_vTarget = CVector3(0, 0, 100);
        if (!InitSound() || g_pSoundManager->m_nHandleCount != kPlaying) return;
        for (int i = 0; i < kPlaying; ++i) {
            // Steps of 0.1 radian end at 6.2, just short of a full turn (about 6.283), so the 63
            // emitters circle the origin once at distance 100, inside the list's radius of 300.
            const float fAngle = 0.1f * static_cast<float>(i);
            (void)CreateSoundEmitter(3, 0, CVector3(100.0f * std::cos(fAngle), 0, 100.0f * std::sin(fAngle)));
        }
        // These stand 1000 to 1199 from the origin, well past the radius, so they cost a distance
        // test but need no handle.
        for (int i = 0; i < kFar; ++i) (void)CreateSoundEmitter(3, 0, CVector3(1000.0f + static_cast<float>(i), 0, 0));
        // Run here so that starting the samples stays out of the timed frames.
        g_pSoundManager->Update(&camera);  // starts the 63 within range
        bReady = g_pSoundManager->CountActiveSamples() == kPlaying;
    }
    // The global camera pointer refers to a member of this object, so it is cleared before that
    // member goes away.
    ~Scene() {
        ShutdownSound();
        g_pCamera = nullptr;
        (void)g_DataManager.finalize();
    }
};

// Returns the mean seconds per frame, as TimeLayerCalls does, so the two results divide directly.
double TimeUpdate(Scene& scene, int nFrames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < nFrames; ++i) g_pSoundManager->Update(&scene.camera);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / nFrames;
}

double TimeLayerCalls(int nFrames) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < nFrames; ++i) {
        for (int h = 0; h < kPlaying; ++h) {
            HSAMPLE hSample = g_pSoundManager->GetSample(h);
            // The pan shifts a little with each frame, so successive frames do not repeat the same
            // value.
            AIL_set_sample_volume_pan(hSample, 0.5f, 0.25f + 0.001f * static_cast<float>(i % 100));
            AIL_set_sample_playback_rate(hSample, 33000);
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / nFrames;
}

void BM_SoundUpdate(benchmark::State& state) {
    Scene scene;
    if (!scene.bReady) {
        state.SkipWithError("could not set up the sound scene");
        return;
    }
    double fUpdate = 0;
    double fLayer = 0;
    for (auto _ : state) {
        fUpdate += TimeUpdate(scene, 20);
        fLayer += TimeLayerCalls(20);
    }
    // Each iteration adds one per-frame mean, so dividing by the iterations gives the overall
    // mean: 167 us comes out as a frame_fraction of about 0.01. The ratio needs no such division,
    // since both sums have equally many terms.
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_fraction"] = fUpdate / n / (1.0 / 60.0);
    state.counters["ratio"] = fLayer > 0 ? fUpdate / fLayer : 0.0;
    state.counters["update_us"] = fUpdate / n * 1e6;
}
BENCHMARK(BM_SoundUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
