// A fire fight on the demo map: 24 soldiers standing in a ring round the crate, each firing an
// automatic weapon ten rounds a second for 10 s of game time (600 frames of 1/60 s), every other
// one at the crate's walls and the rest at a soldier further along the ring, so that the frame holds
// shots in flight, impacts, bullet holes, blood and casings. The map is loaded as the client loads
// it (bench/demo_frame/DemoMapClient.h) on the recording device, the character meshes and the game
// managers made as the engine-data load makes them. Each frame is the client's update passes in the
// order its frame function runs them after drawing (the physics frame, the soldiers' control and
// update, the units' update pass, the shots, decals and lights, the effects, the lights and sounds),
// with no draw. "frame_ms" is the main thread's CPU time a frame, averaged over the 600 frames;
// "worst_ms" the dearest frame; "shots" the shots fired, "decals" the decals live at the end and
// "blood" those of them that are blood; "flinch_frames" counts, over the frames, the soldiers
// flinching from a hit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <ctime>
#include <memory>

#include "bench/demo_frame/DemoMapClient.h"
#include "engine/services/GameGlobals.h"
#include "game/app/UpdatePasses.h"
#include "game/loading/EngineData.h"
#include "game/tables/ItemTable.h"
#include "game/world/GameManagers.h"
#include "models/char/CharMesh.h"
#include "physics/glue/Framemove.h"
#include "render/effects/DecalManager.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/CharMeshes.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierSlots.h"
#include "soldier/chars/models/CharModel.h"

namespace {

constexpr int kSoldiers = 24;
constexpr int kFrames = 600;  // 10 s of game time
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kRoundInterval = 0.1f;  // ten rounds a second
const CVector3 kCrate(480.0f, 10.0f, 512.0f);
constexpr float kRing = 160.0f;

double ThreadSeconds() {
    timespec ts{};
    (void)clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// The soldier of the slot, armed with the weapon, standing on the ring and facing the crate.
CChar* StandSoldier(int nSlot, int nWeapon) {
    auto pSoldier = std::make_unique<CChar>();
    if (pSoldier->CreateModel(g_pGameApp, g_pCharTextureManager, g_pThirdPersonMesh[nSlot % 2]) != 1)
        return nullptr;
    pSoldier->m_nSlot = static_cast<std::int16_t>(nSlot);
    pSoldier->SetBranch(0);
    (void)pSoldier->ShowWeapon(pSoldier->m_nWeapon, 0);
    (void)pSoldier->ShowWeapon(nWeapon, 1);
    pSoldier->m_nWeapon = pSoldier->m_nWeaponInHand = static_cast<std::int16_t>(nWeapon);
    pSoldier->m_nView = CChar::kViewThirdPerson;
    pSoldier->m_fSpawnProtect = 0.0f;
    const float fAngle = 6.2831853f * static_cast<float>(nSlot) / kSoldiers;
    (void)pSoldier->SetPosition(kCrate.x + kRing * std::cos(fAngle), 0.0f,
                                kCrate.z + kRing * std::sin(fAngle));
    const float fYaw = std::atan2(std::cos(fAngle), std::sin(fAngle)) * 57.29578f;
    pSoldier->m_fYaw = fYaw;
    pSoldier->SetModelRotation(0.0f, fYaw, 0.0f);
    (void)pSoldier->m_pModel->SetMotion(0, 0.0f, -1);
    (void)pSoldier->m_pModel->Update();
    CChar* p = pSoldier.get();
    soldier_list::Slots()[static_cast<std::size_t>(nSlot)] = std::move(pSoldier);
    return p;
}

// What the soldier aims at: the crate for even slots, for odd ones the chest of the soldier three
// places on along the ring (a line that passes well clear of the crate), the crate while that one
// is gone.
CVector3 AimPoint(int nSlot, int nRound) {
    if (nSlot % 2 == 0) return kCrate.Add(CVector3(0.0f, static_cast<float>(nRound % 5) * 4.0f - 8.0f, 0.0f));
    const CChar* pOther = CharData::GetChar((nSlot + 3) % kSoldiers);
    if (pOther == nullptr || pOther->m_pModel == nullptr) return kCrate;
    const CCharModel& model = *pOther->m_pModel;
    const CVector4 chest = model.m_WorldMatrix.Transform(model.m_pMesh->m_vSphereCentre);
    return CVector3(chest.x, chest.y, chest.z);
}

// The frame's update passes, in the order the frame function runs them, without the draws and
// the targets drawn for the water and the rain.
void UpdatePasses(CGameApp& app) {
    app.m_fElapsedTime = kFrame;
    g_fFrameTime = kFrame;
    (void)Physic::Framemove();
    Update::UpdateCharControl();
    Update::UpdateClient();
    Update::UpdateOcclusion();
    Update::UpdateChar();
    Update::UpdateCable();
    UpdateDecorations();
    Update::UpdatePhysic();
    Update::UpdateGlbalObj();
    Update::UpdateEffect();
    Update::UpdateLight();
    Update::UpdateSound();
    Update::UpdateRain();
    Update::UpdateFlag();
    UpdateItemSoundRanges();
}

void BM_BattleFrame(benchmark::State& state) {
    bench_demo::DemoMapClient client;
    if (!client.Open()) {
        state.SkipWithError("the demo map could not be loaded");
        return;
    }
    // The engine data's share the fight needs: the character meshes and the game managers.
    if (ReadCharMotions() != 1 || CreateGameManagers() != 1) {
        state.SkipWithError("the character meshes or the game managers could not be made");
        return;
    }
    InitEffects();
    const ItemData* pGun = g_ItemTable.FindItem("DB01");
    if (pGun == nullptr || g_pShotManager == nullptr || g_pDecalManager == nullptr) {
        state.SkipWithError("no carbine in the items, or no shot or decal manager");
        return;
    }
    g_fFrameTime = kFrame;  // a soldier's model follows its position only with a frame time
    for (int nSlot = 0; nSlot < kSoldiers; ++nSlot)
        if (StandSoldier(nSlot, pGun->Index) == nullptr) {
            state.SkipWithError("a soldier could not be made");
            return;
        }
    CGameApp& app = client.App();
    double fTotal = 0.0, fWorst = 0.0;
    int nShots = 0, nFrames = 0, nFlinches = 0;
    for (auto _ : state) {
        float fTime = 0.0f;
        for (int nFrame = 0; nFrame < kFrames; ++nFrame, fTime += kFrame) {
            const double t0 = ThreadSeconds();
            // Each soldier's rounds due by now, staggered over the interval.
            for (int nSlot = 0; nSlot < kSoldiers; ++nSlot) {
                CChar* p = CharData::GetChar(nSlot);
                if (p == nullptr) continue;
                const float fStart = kRoundInterval * static_cast<float>(nSlot) / kSoldiers;
                const int nDue = static_cast<int>((fTime - fStart) / kRoundInterval);
                const int nBefore = static_cast<int>((fTime - kFrame - fStart) / kRoundInterval);
                if (fTime < fStart || (nDue == nBefore && fTime - kFrame >= fStart)) continue;
                const CVector3 vMuzzle = p->m_vPos.Add(CVector3(0.0f, 28.0f, 0.0f));
                const CVector3 vDir = AimPoint(nSlot, nDue).Subtract(vMuzzle).Normalize();
                p->m_vAimEnd = vMuzzle;
                p->m_vAimStart = vMuzzle.Add(vDir);
                (void)FireGun(p, pGun, nSlot, 1);
                ++nShots;
            }
            UpdatePasses(app);
            for (int n = 0; n < kSoldiers; ++n)
                if (const CChar* q = CharData::GetChar(n); q != nullptr && q->m_nFlinchState >= 0)
                    ++nFlinches;
            const double fSpent = ThreadSeconds() - t0;
            fTotal += fSpent;
            if (fSpent > fWorst) fWorst = fSpent;
            ++nFrames;
        }
    }
    state.counters["frame_ms"] = nFrames > 0 ? 1e3 * fTotal / nFrames : 0.0;
    state.counters["frame_us"] = nFrames > 0 ? 1e6 * fTotal / nFrames : 0.0;
    state.counters["worst_ms"] = 1e3 * fWorst;
    state.counters["flinch_frames"] = nFlinches;
    state.counters["shots"] = static_cast<double>(nShots);
    state.counters["decals"] = static_cast<double>(g_pDecalManager->Decals().size());
    int nBlood = 0;
    for (const Decal& d : g_pDecalManager->Decals())
        if (d.nKind <= CDecalManager::kLastBloodKind) ++nBlood;
    state.counters["blood"] = static_cast<double>(nBlood);
    CharData::Clear();
    (void)ReleaseGameManagers();
    FreeCharMeshes();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
