// Every demo hand weapon the shop sells, in the training room: WinMain in-process on llvmpipe
// (offscreen SDL) with KV_TRAINING_MAP naming the demo map. Once the own soldier stands at his spawn
// and the view has settled, he is stood in front of the crate and fires each of them in turn as the
// per-soldier update fires it on the upper-body event of a trigger pull, aimed at the crate's middle.
// What follows has to be what the weapon's type letter makes it: a bullet holes the crate, a rocket
// explodes on it, a thrown weapon bounces about until its fuse runs out and then goes off, a blow,
// a tool or a charge sends nothing flying. The frames just after the rifle's shot and after its hit
// are written to test-output/firing/ for a person to look at.
#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/TrainingMap.h"
#include "game/client/tests/ClientRunFixture.h"
#include "game/leveldata/LevelFlags.h"
#include "game/tables/FiringValues.h"
#include "game/tables/ItemTable.h"
#include "game/world/AmmoInventory.h"
#include "net/session/ClientSession.h"
#include "render/effects/AttenuationLights.h"
#include "render/effects/BulletImpactEffect.h"
#include "render/effects/DamageEffect.h"
#include "render/effects/DecalManager.h"
#include "render/effects/EffectPools.h"
#include "render/effects/ExplosionEffect.h"
#include "render/effects/FlashExplosionEffect.h"
#include "render/effects/SmallExplosionEffect.h"
#include "render/effects/SparkSmokeEffect.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/Firing.h"
#include "soldier/chars/ShotManager.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/services/LocalControlValues.h"
#include "tools/kvcontent/ContentRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Behind the crate (480, 0, 512) as seen from the first spawn, where the car beside that spawn is
// not in the way.
const CVector3 kFiringStand(480.0f, 0.0f, 580.0f);
// The view the soldier's aim follows (degrees): along -z, a little down, so the frames show the
// crate.
constexpr float kFiringViewYaw = 180.0f;
constexpr float kFiringViewPitch = 10.0f;
const CVector3 kFiringCrateMiddle(480.0f, 10.0f, 512.0f);
constexpr int kFiringStandFrames = 3;
constexpr float kFiringGiveUpSeconds = 8.0f;  // a weapon whose shots still fly by then failed
constexpr int kFiringAfterFrames = 3;         // frames after the last shot ended, for its effects to start
constexpr float kFiringLightAged = 0.15f;     // past a muzzle light's life
// A bullet or rocket falls a little on its way and a pellet strays a little from the aim: what it
// meets lies at most this share further than what the straight aim met.
constexpr float kFiringReachFactor = 1.1f;
// The run fires 26 weapons, five of them with fuses of 2 or 3 s: longer than the other runs.
constexpr std::chrono::seconds kFiringRunLimit{120};
constexpr const char* kFiringRifle = "DF01";  // the rifle of branch 0: its shot and hit are the frames

// What one weapon's fire event did.
struct FiredWeapon {
    std::string strCode;
    char cLetter = '\0';
    int nSubType = 0;
    int nPellets = 0;
    int nMagazine = 0;
    float fFuse = 0.0f;     // range / speed: how long a thrown weapon flies
    float fReach = 0.0f;    // flight time at the weapon's speed to what the aim met first
    int nLetter = -1;       // what the dispatch answered
    int nShots = 0;         // shots in flight just after the event
    int nRoundsAfter = -1;  // in the magazine, filled before the event
    int nHoles = 0;         // bullet-hole decals added until the shots ended
    int nScorches = 0;      // scorch decals added
    bool bImpact = false;
    bool bExplosion = false;
    bool bFlash = false;
    bool bSparkSmoke = false;
    float fFlight = 0.0f;  // fFlown at the last look that found a shot in flight
    bool bEnded = false;   // no shot was left in flight
    int nPlant = 0;
    int nUse = 0;
    std::string strPath;            // where the soldier stood and what the aim met first
    float fAged = 0.0f;             // frame time the game's passes aged everything by since the event
    // Frame time the shot pass has flown this weapon's shots by, as of the current look. A look
    // comes before its frame's passes, which use the frame time seen at that look: so the shots have
    // flown the frame times of the earlier looks since the event's, but not yet this look's, which
    // fAged already counts. After a long frame (a stall of a second under load) fAged runs a whole
    // second ahead of a shot that then ends within the frame's first steps.
    float fFlown = 0.0f;
    int nMuzzleLights = 0;          // lights of 0.1 s and radius 100 the event added
    float fLightSeenUntil = -1.0f;  // aged time at which one was still listed
    float fLongestFrame = 0.0f;     // of the frames since the event
};

// A live decal, as far as telling one from another goes.
// A decal as the manager lists it. The place alone does not tell a decal apart: once the newest
// decal has run out of life, the next one is written into the same vertices, and a scorch at the
// same spot on the same surface then looks exactly like the one before. Its life does: a decal's
// life only falls, so one with more life than it had at the earlier look was written since.
struct FiringDecalKey {
    std::int32_t nFirstVertex;
    std::int32_t nVertexCount;
    std::int32_t nKind;
    const CSceneItem* pSurface;
    float fLife;
    [[nodiscard]] bool SameDecalAs(const FiringDecalKey& earlier) const {
        return nFirstVertex == earlier.nFirstVertex && nVertexCount == earlier.nVertexCount &&
               nKind == earlier.nKind && pSurface == earlier.pSurface && fLife <= earlier.fLife;
    }
};

struct FiringRun {
    int nStep = 0;  // 0 waiting for the soldier, 1 settling, 2 standing, 3 next weapon, 4 fired, 5 done
    int nFrames = 0;
    float fLastTime = -1.0f;
    float fLookFrame = 0.0f;  // the frame time at the last look: what its frame's passes used
    float fStepStart = 0.0f;
    bool bOffline = false;
    std::size_t nNext = 0;  // the next of the weapons
    std::size_t nWeapons = 0;
    std::vector<int> weapons;  // the table's indices of the weapons the shop sells
    std::vector<FiredWeapon> fired;
    std::vector<FiringDecalKey> decalsBefore;  // those of the earlier weapons
    std::vector<std::uint32_t> flashFrame;
    std::vector<std::uint32_t> hitFrame;
    UINT nWidth = 0;
    UINT nHeight = 0;
};
FiringRun s_firingRun;

bool FiringNewFrame(FiringRun& s) {
    if (g_pGameApp->m_fTime == s.fLastTime) return false;
    s.fLastTime = g_pGameApp->m_fTime;
    return true;
}

void FiringClose(FiringRun& s) {
    s.nStep = 5;
    (void)PostMessageA(g_hMainWnd, WM_CLOSE, 0, 0);
}

std::vector<FiringDecalKey> FiringDecals() {
    std::vector<FiringDecalKey> keys;
    if (g_pDecalManager != nullptr)
        for (const Decal& d : g_pDecalManager->Decals())
            keys.push_back({d.nFirstVertex, d.nVertexCount, d.nKind, d.pSurface, d.fLife});
    return keys;
}

// Counts the decals that were not there when the weapon fired: bullet holes (their kind follows the
// surface) and scorches.
void FiringCountNewDecals(FiredWeapon& f, const std::vector<FiringDecalKey>& before) {
    f.nHoles = f.nScorches = 0;
    for (const FiringDecalKey& key : FiringDecals()) {
        if (std::any_of(before.begin(), before.end(),
                        [&key](const FiringDecalKey& earlier) { return key.SameDecalAs(earlier); }))
            continue;
        if (key.nKind >= CDecalManager::kScorchBase)
            ++f.nScorches;
        else if (key.nKind >= CDecalManager::kBulletHoleBase)
            ++f.nHoles;
    }
}

// A bullet impact's state at one look: whether it burned, its clock and where it was started.
struct FiringImpactLook {
    std::int16_t bActive = 0;
    float fTime = 0.0f;
    CVector3 vPosition;
};

// The effects a weapon's shots start, told apart from those still burning from earlier weapons:
// an instance of a pool counts when it was idle at the last look and burns now.
struct FiringEffectWatch {
    std::vector<FiringImpactLook> impacts;
    std::vector<std::int16_t> explosions, smallExplosions, flashes, sparkSmokes;
};
FiringEffectWatch s_firingWatch;

template <class T>
bool FiringStarted(const CEffectPool<T>& pool, std::vector<std::int16_t>& last) {
    last.resize(static_cast<std::size_t>(pool.GetSize()), 0);
    bool bStarted = false;
    for (int i = 0; i < pool.GetSize(); ++i) {
        const std::int16_t bActive = pool.Get(i)->m_bActive;
        bStarted = bStarted || (bActive != 0 && last[static_cast<std::size_t>(i)] == 0);
        last[static_cast<std::size_t>(i)] = bActive;
    }
    return bStarted;
}

// An impact lives about half a second at most, and a loaded machine's frame can be longer: the
// shot pass starts it and the effect pass of the same frame ages it past its end, so it may never
// be seen burning. Starting restarts an instance's clock at the hit point, and an idle instance is
// left untouched by every pass, so an instance idle at the last look whose clock or point moved
// since was started in between, whether or not it still burns.
bool FiringImpactStarted(std::vector<FiringImpactLook>& last) {
    const CEffectPool<CBulletImpactEffect>& pool = g_BulletImpactEffects;
    last.resize(static_cast<std::size_t>(pool.GetSize()));
    bool bStarted = false;
    for (int i = 0; i < pool.GetSize(); ++i) {
        const CBulletImpactEffect& e = *pool.Get(i);
        FiringImpactLook& was = last[static_cast<std::size_t>(i)];
        const bool bMoved = e.m_fTime != was.fTime || e.m_vPosition.x != was.vPosition.x ||
                            e.m_vPosition.y != was.vPosition.y || e.m_vPosition.z != was.vPosition.z;
        bStarted = bStarted || (was.bActive == 0 && (e.m_bActive != 0 || bMoved));
        was = FiringImpactLook{e.m_bActive, e.m_fTime, e.m_vPosition};
    }
    return bStarted;
}

void FiringNoteEffects(FiredWeapon& f) {
    FiringEffectWatch& w = s_firingWatch;
    f.bImpact = FiringImpactStarted(w.impacts) || f.bImpact;
    const bool bBig = FiringStarted(g_ExplosionEffects, w.explosions);
    const bool bSmall = FiringStarted(g_SmallExplosionEffects, w.smallExplosions);
    f.bExplosion = bBig || bSmall || f.bExplosion;
    f.bFlash = FiringStarted(g_FlashExplosionEffects, w.flashes) || f.bFlash;
    f.bSparkSmoke = FiringStarted(g_SparkSmokeEffects, w.sparkSmokes) || f.bSparkSmoke;
}

// The gun lights listed now: life 0.1 s, radius 100.
int FiringMuzzleLights() {
    int n = 0;
    if (g_pAttenuationLights == nullptr) return 0;
    for (const AttenuationLight& light : g_pAttenuationLights->Lights()) {
        const bool bGun =
            light.fInitialLife == 0.1f && light.fRange == 100.0f * CAttenuationLights::kRangeScale;
        n += bGun ? 1 : 0;
    }
    return n;
}

int FiringRounds(int nWeapon) {
    const AmmoData* pAmmo =
        g_pAmmoInventory != nullptr ? g_pAmmoInventory->Get(static_cast<std::int16_t>(nWeapon)) : nullptr;
    return pAmmo != nullptr ? pAmmo->Rounds : -1;
}

// The weapon of the table's index in the soldier's hand, a full magazine, the counters at 0, the
// aim from his eye at the crate's middle; then the fire event of a trigger pull.
void FireNextWeapon(FiringRun& s) {
    CChar& c = *g_pLocalChar;
    const ItemData* pItem = g_ItemTable.GetItem(s.weapons[s.nNext], 3);
    FiredWeapon f;
    f.strCode = pItem->Code;
    f.cLetter = WeaponTypeLetter(*pItem);
    f.nSubType = WeaponSubType(*pItem);
    f.nPellets = WeaponPelletCount(*pItem);
    f.nMagazine = pItem->GetWeapon()->MagazineSize;
    f.fFuse = WeaponRange(*pItem->GetWeapon()) / WeaponSpeed(*pItem->GetWeapon());
    c.m_nWeapon = c.m_nWeaponInHand = pItem->Index;
    c.m_nPlantProgress = c.m_nUseProgress = 0;
    if (AmmoData* pAmmo = g_pAmmoInventory != nullptr ? g_pAmmoInventory->Get(pItem->Index) : nullptr)
        pAmmo->SetClip(pItem->GetWeapon()->MagazineSize);
    c.m_vAimStart = c.m_vAimEnd.Add(kFiringCrateMiddle.Subtract(c.m_vAimEnd).Normalize());
    {
        CVector3 vHit;
        std::int32_t nChar = -1, nUnit = -1;
        const int nWhat = CharData::RayTrace(
            c.m_vAimEnd, c.m_vAimEnd.Add(c.m_vAimStart.Subtract(c.m_vAimEnd).Scale(500.0f)), &vHit, &nChar,
            &nUnit);
        char szPath[256];
        std::snprintf(szPath, sizeof szPath,
                      "feet %.0f,%.0f,%.0f eye %.0f,%.0f,%.0f camera %.0f,%.0f,%.0f: %d soldier %d unit %d "
                      "at %.0f,%.0f,%.0f",
                      c.m_vPos.x, c.m_vPos.y, c.m_vPos.z, c.m_vAimEnd.x, c.m_vAimEnd.y, c.m_vAimEnd.z,
                      g_pCamera ? g_pCamera->m_vEye.x : 0.0f, g_pCamera ? g_pCamera->m_vEye.y : 0.0f,
                      g_pCamera ? g_pCamera->m_vEye.z : 0.0f, nWhat, nChar, nUnit, vHit.x, vHit.y, vHit.z);
        f.strPath = szPath;
        f.fReach = std::sqrt(vHit.Subtract(c.m_vAimEnd).LengthSq()) / WeaponSpeed(*pItem->GetWeapon());
    }
    const int nLightsBefore = FiringMuzzleLights();
    s.decalsBefore = FiringDecals();
    g_fCrosshairSpread = 0.0f;  // the crosshair closed again, as a player waits for it
    FiredWeapon before;
    FiringNoteEffects(before);  // what burns now is not this weapon's
    f.nLetter = FireHeldWeapon(&c, c.m_nSlot, 0, 1, 0);
    f.nShots = g_pShotManager != nullptr ? g_pShotManager->GetCount() : -1;
    f.nRoundsAfter = FiringRounds(pItem->Index);
    f.nPlant = c.m_nPlantProgress;
    f.nUse = c.m_nUseProgress;
    f.nMuzzleLights = FiringMuzzleLights() - nLightsBefore;
    FiringNoteEffects(f);
    s.fired.push_back(f);
    ++s.nNext;
    s.nStep = 4;
    s.nFrames = 0;
    s.fStepStart = g_pGameApp->m_fTime;
}

void FiringPoller() {
    FiringRun& s = s_firingRun;
    if (g_pGameApp == nullptr || g_hMainWnd == nullptr || s.nStep == 5) return;
    if (s.nStep == 0) {
        if (g_bLevelLoaded.load() == 0 || g_pLocalChar == nullptr || g_pShotManager == nullptr ||
            !client_test::CloseStartUpPicture())
            return;
        s.bOffline = g_pClientSession != nullptr && g_pClientSession->offlineMode != 0;
        // The spare rows that only hold numbers of the soldier's models are not sold.
        for (int i = 0; i < g_ItemTable.GetItemCount(3); ++i)
            if (const ItemData* pItem = g_ItemTable.GetItem(i, 3); pItem != nullptr && pItem->ShopListed)
                s.weapons.push_back(i);
        s.nWeapons = s.weapons.size();
        s.nStep = 1;
        return;
    }
    if (!FiringNewFrame(s)) return;
    const float fNow = g_pGameApp->m_fTime;
    if (s.nStep == 1) {
        const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
        const int nBands = g_DamageEffect.GetState(DAMAGEEFFECT_BANDS);
        if (nFade == 1 || nFade == 4 || nBands == 1 || nBands == 4 || g_pLocalChar->m_fSpawnProtect > 0.0f)
            return;
        (void)g_pLocalChar->SetPosition(kFiringStand.x, kFiringStand.y, kFiringStand.z);
        if (g_pCamera != nullptr) {
            g_pCamera->m_fYaw = kFiringViewYaw;
            g_pCamera->m_fPitch = kFiringViewPitch;
        }
        s.nStep = 2;
        s.nFrames = 0;
        return;
    }
    if (s.nStep == 2) {
        if (++s.nFrames < kFiringStandFrames) return;
        s.nStep = 3;
        s.fStepStart = fNow;
        return;
    }
    if (!s.fired.empty()) {
        FiredWeapon& last = s.fired.back();
        last.fAged += g_fFrameTime;
        last.fFlown += s.fLookFrame;
        last.fLongestFrame = std::max(last.fLongestFrame, g_fFrameTime);
        if (FiringMuzzleLights() > 0) last.fLightSeenUntil = last.fAged;
    }
    s.fLookFrame = g_fFrameTime;
    if (s.nStep == 3) {
        if (s.nNext >= s.nWeapons) return FiringClose(s);
        FireNextWeapon(s);
        return;
    }
    FiredWeapon& f = s.fired.back();
    FiringNoteEffects(f);
    FiringCountNewDecals(f, s.decalsBefore);
    ++s.nFrames;
    if (f.strCode == kFiringRifle && s.flashFrame.empty())
        s.flashFrame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    const bool bFlying = g_pShotManager->GetCount() > 0;
    if (bFlying) {
        f.fFlight = f.fFlown;
        s.nFrames = 1;  // count the frames after the last shot ended
        if (fNow - s.fStepStart < kFiringGiveUpSeconds) return;
    } else if (s.nFrames < kFiringAfterFrames || f.fAged < kFiringLightAged) {
        return;
    }
    f.bEnded = !bFlying;
    if (f.strCode == kFiringRifle) s.hitFrame = client_test::ReadClientBackBuffer(&s.nWidth, &s.nHeight);
    s.nStep = 3;
    s.fStepStart = fNow;
}

class ClientFiringTest : public client_test::ClientInstallTest {
protected:
    void SetUp() override {
        ClientInstallTest::SetUp();
        s_firingRun = FiringRun{};
        s_firingWatch = FiringEffectWatch{};
    }
    void TearDown() override {
        SetTrainingMapForTests(nullptr);
        ClientInstallTest::TearDown();
    }
};

TEST_F(ClientFiringTest, EveryDemoWeaponDoesWhatItsTypeLetterMakesIt) {
    SetTrainingMapForTests(kvcontent::kDemoMapName);
    int nResult = -1;
    const std::string strLog = RunClient(&FiringPoller, &nResult, kFiringRunLimit);
    EXPECT_EQ(nResult, 0);
    const FiringRun& s = s_firingRun;
    EXPECT_EQ(s.nStep, 5) << "the run did not get through the weapons (step " << s.nStep << ", "
                          << s.fired.size() << " fired)\n"
                          << strLog;
    EXPECT_TRUE(s.bOffline);
    ASSERT_FALSE(s.fired.empty());
    // Every hand weapon the demo shop sells, knives to defuse kit.
    EXPECT_EQ(s.nWeapons, 26u);
    EXPECT_EQ(s.fired.size(), s.nWeapons);
    for (const FiredWeapon& f : s.fired) {
        SCOPED_TRACE(f.strCode + " " + f.strPath);
        EXPECT_EQ(f.nLetter, f.cLetter);
        EXPECT_TRUE(f.bEnded) << "still in flight after " << f.fFlight << " s";
        const auto isOf = [&f](const char* szLetters) {
            return std::string(szLetters).find(f.cLetter) != std::string::npos;
        };
        if (isOf("BCDEFGHIT")) {
            // A bullet (seven for the shotgun) flies at the crate and holes it at once.
            EXPECT_EQ(f.nShots, f.nPellets);
            EXPECT_GE(f.nHoles, 1);
            EXPECT_TRUE(f.bImpact);
            EXPECT_FALSE(f.bExplosion);
            EXPECT_LT(f.fFlight, f.fReach * kFiringReachFactor) << "flew on past what the aim met";
            EXPECT_EQ(f.nRoundsAfter, f.nMagazine - 1);
            // The muzzle lit the ground round it for a tenth of a second. (A frame longer than
            // 0.1 s takes it at once; its ageing and the frame clock may part by a frame.)
            EXPECT_EQ(f.nMuzzleLights, 1);
            EXPECT_GE(f.fAged, kFiringLightAged);
            EXPECT_LT(f.fLightSeenUntil, 0.1f + f.fLongestFrame);
        } else if (isOf("JK")) {
            // A rocket flies to the crate and explodes there, scorching it.
            EXPECT_EQ(f.nShots, 1);
            EXPECT_TRUE(f.bExplosion);
            EXPECT_GE(f.nScorches, 1);
            EXPECT_EQ(f.nHoles, 0);
            EXPECT_LT(f.fFlight, f.fReach * kFiringReachFactor) << "flew on past what the aim met";
            EXPECT_EQ(f.nRoundsAfter, f.nMagazine - 1);
        } else if (isOf("MNO")) {
            // A thrown weapon bounces off the crate and about until its fuse runs out: the
            // fragmentation and flash grenades flash, the smoke grenade smokes.
            EXPECT_EQ(f.nShots, 1);
            EXPECT_GE(f.fFuse, 1.5f);
            // Seen once a frame: the last look that found it flying may lie a whole frame
            // before the fuse ran out, and a loaded machine's frame can be most of a second.
            EXPECT_NEAR(f.fFlight, f.fFuse, 0.5f + f.fLongestFrame);
            EXPECT_TRUE(f.cLetter == 'O' && f.nSubType == 1 ? f.bSparkSmoke : f.bFlash);
            EXPECT_GE(f.nScorches, 1) << "longest frame " << f.fLongestFrame << " s";
            EXPECT_EQ(f.nRoundsAfter, f.nMagazine - 1);
        } else {
            // Blows, tools and charges send nothing flying and mark nothing; each but the defuse
            // kit spends a round of what it holds; the counters of planting and defusing count.
            EXPECT_TRUE(isOf("AQRWLP"));
            EXPECT_EQ(f.nShots, 0);
            EXPECT_EQ(f.nHoles + f.nScorches, 0);
            EXPECT_EQ(f.nRoundsAfter, f.cLetter == 'W' || f.nMagazine == 0 ? f.nMagazine : f.nMagazine - 1);
            EXPECT_EQ(f.nMuzzleLights, 0);
            EXPECT_EQ(f.nPlant, f.cLetter == 'P' ? 1 : 0);
            EXPECT_EQ(f.nUse, f.cLetter == 'W' ? 1 : 0);
        }
    }
    ASSERT_FALSE(s.flashFrame.empty());
    ASSERT_FALSE(s.hitFrame.empty());
    WriteFrame("training-rifle-shot.png", s.nWidth, s.nHeight, s.flashFrame, "firing");
    WriteFrame("training-rifle-hit.png", s.nWidth, s.nHeight, s.hitFrame, "firing");
}

}  // namespace
