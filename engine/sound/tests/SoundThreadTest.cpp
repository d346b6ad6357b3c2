// The loading thread plays, creates emitters and loads sounds while the main thread updates.
// Run under the thread sanitizer (make test SANITIZE=thread) this shows any unguarded sharing.
#include "SoundTestSupport.h"

#include "engine/sound/SoundData.h"
#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundState.h"

#include <atomic>
#include <thread>

using namespace sound_test;

TEST_F(SoundFixture, LoadingThreadCallsOverlapTheMainThreadsUpdate) {
    Start({{"Effect.txt", "radius 300\nindex 0\npath Common a\nindex 1\npath Common b\n"},
           {"Common\\a.wav", ToneWave(22050, 500.0, 2205)},
           {"Common\\b.wav", ToneWave(22050, 700.0, 2205)},
           {"Common\\c.wav", ToneWave(22050, 900.0, 2205)}});
    std::atomic<bool> bDone{false};
    std::atomic<int> nPlayed{0};
    std::thread loader([&] {
        // A thread starts in its own folder: the loading thread makes the data folder current itself.
        for (int i = 0; i < 200; ++i) {
            if (PlaySound2D(0, i % 2, false) >= 0) ++nPlayed;
            CSoundEmitter* pEmitter = CreateSoundEmitter(0, i % 2, CVector3(float(i % 50), 0, 10));
            EXPECT_NE(pEmitter, nullptr);
            SoundDesc desc;
            std::snprintf(desc.m_szName, sizeof desc.m_szName, "Common\\%s.wav", i % 3 == 0 ? "c" : "a");
            EXPECT_NE(LoadSoundData(&desc), nullptr);
            if (i % 4 == 0) g_pSoundManager->ReleaseEmitter(pEmitter);
        }
        bDone = true;
    });
    int nFrames = 0;
    while (!bDone || nFrames < 10) {
        g_pSoundManager->Update(&m_camera);
        ++nFrames;
    }
    loader.join();
    EXPECT_GT(nPlayed.load(), 0);
    EXPECT_EQ(CountLoadedSamples(), 3) << "the same name loads once whichever thread asks";
    EXPECT_EQ(g_pSoundManager->m_State.emitters.size(), 150u);
}
