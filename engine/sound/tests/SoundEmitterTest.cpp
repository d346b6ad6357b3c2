// Emitters against a moving camera, and the stereo rule they share with 3D starts.
#include "SoundTestSupport.h"

#include "engine/sound/DrawSoundEmitters.h"
#include "engine/sound/SoundDebug.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "engine/sound/SoundEmitter.h"
#include "engine/sound/SoundLists.h"
#include "engine/sound/SoundState.h"
#include "engine/sound/StereoPan.h"

using namespace sound_test;

namespace {

// One ambient entry with radius 300, the edge that the distances in these tests are chosen around.
// The wave lasts a tenth of a second, 2205 frames at 22050 Hz, which holds 30 whole periods of 300
// Hz, so it repeats without a jump.
Files Hum() {
    return {{"Ambient.txt", "radius 300\nindex 0\npath Common hum\n"}, {"Common\\hum.wav", ToneWave(22050, 300.0, 2205)}};
}

}  // namespace

// Walks the camera over the edge of the radius in both directions and checks after each update
// that the emitter holds a playing sample inside and none outside.
TEST_F(SoundFixture, AnEmitterStartsInsideItsRadiusAndStopsOutside) {
    Start(Hum());
    CSoundEmitter* pEmitter = CreateSoundEmitter(3, 0, CVector3(0, 0, 0));
    ASSERT_NE(pEmitter, nullptr);
    EXPECT_FLOAT_EQ(pEmitter->m_fRadius, 300.0f);
    struct Step { float fDistance; bool bPlaying; };
    // The edge itself is inside: 300 keeps playing and 300.5 stops. That differs from a 3D start,
    // which is refused at exactly the radius. The return to 299 after a stop shows that an emitter
    // can start again.
    const Step steps[] = {{350, false}, {250, true}, {300, true}, {350, false}, {299, true}, {300.5f, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fDistance);
        // The emitter sits at the origin, so moving the eye back along z makes the distance equal
        // to the step's value.
        m_camera.m_vEye = CVector3(0, 0, -s.fDistance);
        g_pSoundManager->Update(&m_camera);
        EXPECT_EQ(pEmitter->m_nHandle >= 0, s.bPlaying);
        if (s.bPlaying) {
            EXPECT_EQ(AIL_sample_status(g_pSoundManager->GetSample(pEmitter->m_nHandle)), SMP_PLAYING);
        }
    }
    // The last step ends outside, so the emitter must have given its handle back to the manager.
    EXPECT_EQ(g_pSoundManager->CountActiveSamples(), 0);
}

TEST_F(SoundFixture, AnEmitterFollowsTheCameraWithVolumePanAndRate) {
    // The option volumes are set before Start because the manager takes them over at start-up.
    fake::SetOptionVolumes(0.5f, 1.0f);
    Start(Hum());
    // Works on a copy of the list entry, so the changed volume reaches the two emitters made from
    // it and not the loaded sound.
    SoundDesc desc = *GetSoundListEntry(3, 0);
    desc.m_fVolume = 0.8f;
    // The two emitters differ only in the last argument, which decides the rate they are moved to:
    // 33000 without it, 44100 with it.
    CSoundEmitter* pFree = g_pSoundManager->CreateEmitter(desc, CVector3(100, 0, 0), false);
    CSoundEmitter* pFixed = g_pSoundManager->CreateEmitter(desc, CVector3(100, 0, 0), true);
    g_pSoundManager->Update(&m_camera);
    ASSERT_GE(pFree->m_nHandle, 0);
    ASSERT_GE(pFixed->m_nHandle, 0);
    HSAMPLE hFree = g_pSoundManager->GetSample(pFree->m_nHandle);
    HSAMPLE hFixed = g_pSoundManager->GetSample(pFixed->m_nHandle);
    EXPECT_EQ(AIL_sample_playback_rate(hFree), 22050) << "an emitter starts at its wave's own rate";
    // The first update only starts the loop; the rate is set from the second one on. Three rounds
    // show that the value is set afresh each frame and does not add up.
    for (int nFrame = 0; nFrame < 3; ++nFrame) {
        g_pSoundManager->Update(&m_camera);
        EXPECT_EQ(AIL_sample_playback_rate(hFree), 33000);
        EXPECT_EQ(AIL_sample_playback_rate(hFixed), 44100);
    }
    float fVolume = 0, fPan = 0;
    AIL_sample_volume_pan(hFree, &fVolume, &fPan);
    // Option volume times distance factor times the sound's own volume: 0.5 x (1 - 100 / 300) x
    // 0.8 = 0.267.
    EXPECT_NEAR(fVolume, 0.5f * (1.0f - 100.0f / 300.0f) * 0.8f, 1e-4);
    EXPECT_GT(fPan, 0.99f) << "to the right of a camera looking along +z";
    // In the Miles library a loop count of 0 means repeat without end, while 1 means play once.
    EXPECT_EQ(AIL_sample_loop_count(hFree), 0) << "emitters loop";
}

// Past the minimum distance the volume falls linearly to 0 at the radius: 1 - (distance - minimum)
// / (radius - minimum). With 300 and 1000, a distance of 650 gives 1 - 350 / 700 = 0.5, and 930
// gives 1 - 630 / 700 = 0.1.
TEST_F(SoundFixture, AnEmitterPlaysAtFullVolumeUpToItsMinimumDistance) {
    // With the option volume and the sound's own volume both 1, the measured volume is the
    // distance factor alone.
    fake::SetOptionVolumes(1.0f, 1.0f);
    Start(Hum());
    SoundDesc desc = *GetSoundListEntry(3, 0);
    desc.m_fVolume = 1.0f;
    struct Case {
        const char* szWhat;
        float fMinimum;
        float fRadius;
        float fDistance;
        float fVolume;
    };
    const Case cases[] = {
        {"no minimum: the volume falls from the emitter on", 0.0f, 1000.0f, 150.0f, 0.85f},
        {"inside the minimum: full volume", 300.0f, 1000.0f, 150.0f, 1.0f},
        {"at the minimum: full volume", 300.0f, 1000.0f, 300.0f, 1.0f},
        {"between: the fall spans minimum to radius", 300.0f, 1000.0f, 650.0f, 0.5f},
        {"near the radius: almost silent", 300.0f, 1000.0f, 930.0f, 0.1f},
        {"a minimum beyond the radius: full volume inside", 500.0f, 400.0f, 350.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CSoundEmitter* pEmitter = g_pSoundManager->CreateEmitter(desc, CVector3(0, 0, c.fDistance), false);
        // Both fields are replaced before the first update. With the list's radius of 300 the
        // emitters at 350, 650 and 930 would not start at all.
        pEmitter->m_fRadius = c.fRadius;
        pEmitter->m_fMinDistance = c.fMinimum;
        pEmitter->Update(&m_camera);  // starts the loop
        ASSERT_GE(pEmitter->m_nHandle, 0);
        pEmitter->Update(&m_camera);  // sets the volume
        float fVolume = 0, fPan = 0;
        AIL_sample_volume_pan(g_pSoundManager->GetSample(pEmitter->m_nHandle), &fVolume, &fPan);
        EXPECT_NEAR(fVolume, c.fVolume, 1e-4f);
        g_pSoundManager->ReleaseEmitter(pEmitter);
    }
}

TEST_F(SoundFixture, ReleaseEmitterEndsAndDeletesIt) {
    Start(Hum());
    CSoundEmitter* pKept = CreateSoundEmitter(3, 0, CVector3(0, 0, 10));
    CSoundEmitter* pGone = CreateSoundEmitter(3, 0, CVector3(0, 0, 20));
    g_pSoundManager->Update(&m_camera);
    ASSERT_GE(pGone->m_nHandle, 0);
    // The sample is fetched before the release, because afterwards pGone points to freed memory
    // and its handle can no longer be read.
    HSAMPLE h = g_pSoundManager->GetSample(pGone->m_nHandle);
    g_pSoundManager->ReleaseEmitter(pGone);  // freed here: a leak would show under the address sanitizer
    EXPECT_EQ(AIL_sample_status(h), SMP_DONE);
    ASSERT_EQ(g_pSoundManager->m_State.emitters.size(), 1u);
    // The state owns emitters through pointers, so removing one from the vector leaves the address
    // of the other unchanged.
    EXPECT_EQ(g_pSoundManager->m_State.emitters[0].get(), pKept);
    g_pSoundManager->ReleaseEmitter(nullptr);
    // The list holds one entry, so index 0 is the only valid one; the next call fails on the list
    // number instead.
    EXPECT_EQ(CreateSoundEmitter(3, 1, CVector3()), nullptr) << "index outside the list";
    EXPECT_EQ(CreateSoundEmitter(5, 0, CVector3()), nullptr);
}

// The name is not checked when the emitter is made: creation succeeds, and the handle simply stays
// at -1 when the update finds no such sound.
TEST_F(SoundFixture, AnEmitterWithAnUnknownNameNeverStarts) {
    Start(Hum());
    SoundDesc desc;
    std::snprintf(desc.m_szName, sizeof desc.m_szName, "Common\\nothing.wav");
    CSoundEmitter* pEmitter = g_pSoundManager->CreateEmitter(desc, CVector3(0, 0, 1), false);
    g_pSoundManager->Update(&m_camera);
    EXPECT_EQ(pEmitter->m_nHandle, -1);
}

// Because 0.5 is added to both parts of F, looking from the origin to (0, 0, 100) gives F = (0.5,
// 100.5). The sound straight ahead is therefore at (0.5, 100.5) and a right angle lies near (100,
// -0.5). In the same way a look-at x of -0.5 makes F.x exactly 0 and reaches the branch without a
// quotient.
TEST(StereoPan, SidesAndAnglesFollowTheViewingDirection) {
    struct Case { const char* szWhat; CVector3 P, T, Q; bool bOffset; float fPan; };
    const Case cases[] = {
        {"ahead on the viewing line", {0, 0, 0}, {0, 0, 100}, {0.5f, 0, 100.5f}, false, 0.5f},
        {"right angle, right", {0, 0, 0}, {0, 0, 100}, {100, 0, -0.5f}, false, 1.0f},
        {"right angle, left", {0, 0, 0}, {0, 0, 100}, {-100, 0, 0.5f}, false, 0.0f},
        {"looking along -x: +z is on the right", {0, 0, 0}, {-100.5f, 0, 0}, {0, 0, 50}, false, 1.0f},
        {"looking along -x: -z is on the left", {0, 0, 0}, {-100.5f, 0, 0}, {0, 0, -50}, false, 0.0f},
        {"at the eye (no angle)", {3, 0, 3}, {3, 0, 100}, {3, 5, 3}, false, 0.5f},
        {"emitter offset ahead", {0, 0, 0}, {0, 0, 100}, {0, 0, 100}, true, 0.5f},
        // F.x = 0: the side is the limit of the rule, the sign of (Q.x - P.x) F.z.
        {"F.x 0 looking +z, right", {0, 0, 0}, {-0.5f, 0, 100}, {50, 0, 0}, false, 1.0f},
        {"F.x 0 looking +z, left", {0, 0, 0}, {-0.5f, 0, 100}, {-50, 0, 0}, false, 0.0f},
        {"F.x 0 looking -z, right is -x", {0, 0, 0}, {-0.5f, 0, -100}, {-50, 0, 0}, false, 1.0f},
        {"F.x 0 looking -z, left is +x", {0, 0, 0}, {-0.5f, 0, -100}, {50, 0, 0}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const float fPan = StereoPan(c.P, c.T, c.Q, c.bOffset);
        EXPECT_FALSE(std::isnan(fPan));
        // The tolerance is needed straight ahead: acos is steep near 1, and a cosine one float
        // step below 1 already gives an angle of about 0.0003 instead of 0.
        EXPECT_NEAR(fPan, c.fPan, 0.01f);
    }
    // Equal x with F.x = 0 counts as left: the sound is straight ahead or behind (a = 0 anyway).
    EXPECT_FALSE(IsSoundOnRight(0.0f, 100.0f, 0.0f, 30.0f));
}

TEST_F(SoundFixture, TheDebugViewDrawsSilentEmittersGreenAndPlayingOnesRed) {
    Start(Hum());
    CSoundEmitter* pNear = CreateSoundEmitter(3, 0, CVector3(0, 0, 10));
    // At 1000 this emitter is far outside its radius of 300, so the update leaves it silent and
    // the view has one emitter of each kind to show.
    CSoundEmitter* pFar = CreateSoundEmitter(3, 0, CVector3(0, 0, 1000));
    g_pSoundManager->Update(&m_camera);
    ASSERT_GE(pNear->m_nHandle, 0);
    ASSERT_EQ(pFar->m_nHandle, -1);
    struct Circle { CVector3 vCentre; float fRadius; std::uint32_t nColour; };
    std::vector<Circle> circles;
    // The callback captures nothing; the vector that collects the circles reaches it through the
    // untyped pointer passed as the last argument.
    const int nVisited = ForEachSoundEmitterCircle(
        [](void* p, const CVector3& c, float r, std::uint32_t colour) {
            static_cast<std::vector<Circle>*>(p)->push_back({c, r, colour});
        },
        &circles);
    EXPECT_EQ(nVisited, 2);
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_FLOAT_EQ(circles[0].fRadius, 30.0f) << "playing: a tenth of its radius";
    EXPECT_EQ(circles[0].nColour, 0xFFFF0000u);
    EXPECT_FLOAT_EQ(circles[0].vCentre.z, 10.0f);
    // The silent emitter also has radius 300 but is drawn with 50, so this size is not the tenth
    // used for a playing one.
    EXPECT_FLOAT_EQ(circles[1].fRadius, 50.0f);
    EXPECT_EQ(circles[1].nColour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(circles[1].vCentre.z, 1000.0f);
}

using SoundDrawTest = texture_test::RecordRendererFixture<SoundFixture>;

// Runs the real drawing against a recording renderer, first with the switch off, where nothing may
// be drawn, then inside a scene with it on. One emitter plays and one is silent, and both must be
// drawn.
TEST_F(SoundDrawTest, DrawSoundEmittersDrawsOneUnlitUntexturedCircleEachWhileSwitchedOn) {
    Start(Hum());
    ASSERT_NE(CreateSoundEmitter(3, 0, CVector3(0, 0, 10)), nullptr);
    ASSERT_NE(CreateSoundEmitter(3, 0, CVector3(0, 0, 1000)), nullptr);
    g_pSoundManager->Update(&m_camera);

    g_bShowSoundDebug = false;
    EXPECT_EQ(DrawSoundEmitters(&m_renderer), 0);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);

    g_bShowSoundDebug = true;
    ASSERT_EQ(m_renderer.BeginScene(), D3D_OK);
    EXPECT_EQ(DrawSoundEmitters(&m_renderer), 2);
    ASSERT_EQ(m_renderer.EndScene(), D3D_OK);
    // The switch is a global, so it is put back for the tests that run after this one in the same
    // process.
    g_bShowSoundDebug = false;

    ASSERT_EQ(m_pLog->DrawCount(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(m_pLog->Draw(k).type, D3DPT_LINESTRIP);
        // A line strip of 30 points draws 29 connected segments.
        EXPECT_EQ(m_pLog->Draw(k).nVertices, 30u);
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[0], nullptr);
        EXPECT_EQ(m_pLog->TexturesAtDraw(k)[1], nullptr);
    }
    // Lighting is still off after the scene has ended: the drawing does not switch it back on.
    EXPECT_EQ(DeviceRenderState(D3DRS_LIGHTING), static_cast<DWORD>(FALSE));
}
