#pragma once
// The per-soldier update's tests: the demo tree's regression scene (its crate is the wall, its
// units the rides), the generated items, a soldier whose motions raise scripted events, the sound
// manager on a loopback device over the demo sound lists (each entry has its own length, so a
// started sample tells which entry it plays), the recording seams of the session, and the
// recording stand-in of the firing call (the firing code has tests of its own).
#include <gtest/gtest.h>

#include <kv/mss/Mss.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/math/Frustum.h"
#include "engine/services/CharData.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/LevelDrawables.h"
#include "game/options/GameOption.h"
#include "models/char/CharMesh.h"
#include "models/char/tests/CharTestSupport.h"
#include "physics/testscene/tests/DemoTreeScene.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/chars/tests/SoldierContentItems.h"
#include "soldier/chars/tests/SoldierSceneSupport.h"
#include "soldier/chars/fakes/CharCallsFake.h"
#include "soldier/services/fakes/SoldierServicesFake.h"
#include "tools/kvcontent/ContentSounds.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"

#include <kv/crt/Rand.h>

namespace soldier_update_test {

// Room slots: the player's own and a remote member's.
inline constexpr int kOwnSlot = 5;
inline constexpr int kRemoteSlot = 9;
inline constexpr float kFrame = 0.02f;

// A copy of the base motion with another name, play mode (0 loops, 1 once), length and event times.
inline formats::MotionRecordDesc Scripted(const formats::MotionRecordDesc& base, const char* szName, int nPlayMode,
                                          float fLength, std::vector<float> events) {
    formats::MotionRecordDesc motion = base;
    motion.name = szName;
    motion.playMode = nPlayMode;
    motion.length = fLength;
    motion.values = std::move(events);
    return motion;
}

// The demo soldier with scripted motions: "beats" (once, five events 0.1 s apart, ends at 0.6 s),
// "cycle" (loops every 0.2 s with one event at 0.1 s) and "swap" (once, an event at 0.15 s, ends at
// 0.3 s); "idle" loops for 2 s without events.
inline formats::CharMeshDesc ScriptedSoldier() {
    formats::CharMeshDesc desc = formats::MakeThirdPersonSoldier();
    const formats::MotionRecordDesc* pFire = nullptr;
    for (const formats::MotionRecordDesc& m : desc.motions)
        if (m.name == "fire") pFire = &m;
    const formats::MotionRecordDesc fire = *pFire;
    desc.motions.push_back(Scripted(fire, "beats", 1, 0.6f, {0.1f, 0.2f, 0.3f, 0.4f, 0.5f}));
    desc.motions.push_back(Scripted(fire, "cycle", 0, 0.2f, {0.1f}));
    desc.motions.push_back(Scripted(fire, "swap", 1, 0.3f, {0.15f}));
    return desc;
}

class SoldierUpdate : public scene_test::DemoTreeScene {
protected:
    void SetUp() override {
        scene_test::DemoTreeScene::SetUp();
        soldier_fake::Reset();
        char_calls_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = kOwnSlot;
        ASSERT_EQ(soldier_test::LoadGeneratedItems(), 1);
        m_fSavedFrameTime = g_fFrameTime;
        g_fFrameTime = kFrame;
        m_savedOption = g_Option;
        m_pBody = char_test::MeshOf(ScriptedSoldier());
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        m_savedFrustum = g_Frustum;
        kv_srand(7);
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_TRUE(InitSound());
        ASSERT_NE(g_pSoundManager, nullptr);
        ASSERT_GT(g_pSoundManager->m_nHandleCount, 8);
        g_pSoundManager->m_pCamera = &m_camera;  // positional sounds are heard from its eye
    }
    void TearDown() override {
        g_pLocalChar = nullptr;
        CharData::Clear();
        m_soldier.reset();
        m_pSoldier = nullptr;
        ShutdownSound();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        g_Lights.clear();
        g_vGlobalAmbient = g_vAmbient = g_vDiffuse = CVector3();
        g_vLightDirection = CVector3(0.0f, 1.0f, 0.0f);
        g_Frustum = m_savedFrustum;
        g_pCamera = m_pSavedCamera;
        g_Option = m_savedOption;
        g_fFrameTime = m_fSavedFrameTime;
        g_ItemTable.Clear();
        char_calls_fake::Reset();
        soldier_fake::Reset();
        scene_test::DemoTreeScene::TearDown();
    }

    // A fresh soldier of the slot standing at the point, in third-person view; the camera's eye
    // beside it, so its positional sounds are heard.
    CChar& Build(int nSlot, const CVector3& vAt) {
        g_pLocalChar = nullptr;
        CharData::Clear();  // a soldier shown before is the list's
        m_soldier = std::make_unique<CChar>();
        m_pSoldier = m_soldier.get();
        EXPECT_EQ(m_pSoldier->CreateModel(nullptr, nullptr, m_pBody.get()), 1);
        m_pSoldier->m_nSlot = nSlot;
        m_pSoldier->m_nView = CChar::kViewThirdPerson;
        m_pSoldier->m_vPos = vAt;
        m_pSoldier->m_pModel->SetPosition(vAt);
        m_pSoldier->m_vAimEnd = vAt.Add(CVector3(0.0f, 32.0f, 0.0f));
        m_pSoldier->m_vAimStart = m_pSoldier->m_vAimEnd.Add(CVector3(1.0f, 0.0f, 0.0f));  // facing +x
        m_camera.m_vEye = vAt.Add(CVector3(0.0f, 30.0f, -10.0f));
        return *m_pSoldier;
    }
    // The built soldier becomes the list's soldier of its slot and the one the player looks
    // through (g_pLocalChar), as the list holds the soldier in view.
    void ShowInView() {
        ASSERT_NE(m_soldier, nullptr);
        const int nSlot = m_pSoldier->m_nSlot;
        ASSERT_TRUE(soldier_list::IsListSlot(nSlot));
        soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::move(m_soldier);
        g_pLocalChar = m_pSoldier;
    }
    // The named motions on the body's lower (channel 0) or upper (channel 1) half, at once.
    void Play(const char* szMotion, int nChannel) {
        const int nMotion = m_pSoldier->m_pModel->FindMotion(szMotion);
        ASSERT_GE(nMotion, 0) << szMotion;
        ASSERT_EQ(m_pSoldier->PlayAnimation(nMotion + 1, 0.0f, nChannel, 1), 1);
    }
    std::int16_t Step(int nSlot) { return m_pSoldier->Update(&nSlot); }

    // The sound entries started since the last call, as "list:index" in the order they started
    // ("? <ms>" for a length no single entry has); every sample is stopped afterwards.
    static std::vector<std::string> Played() { return soldier_test::PlayedSoundEntries(); }

    std::unique_ptr<CCharMesh> m_pBody;
    std::unique_ptr<CChar> m_soldier;  // the built soldier until it is shown (ShowInView)
    CChar* m_pSoldier = nullptr;       // the built soldier, wherever it is held
    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
    CFrustum m_savedFrustum;
    GameOption m_savedOption;
    float m_fSavedFrameTime = 0.0f;
};

}  // namespace soldier_update_test
