// Physic::FireUnitWeapon and Physic::ReplayRemoteFire against the recording shot manager,
// soldiers and effects: the effects of every weapon letter, the distance factor of remote shots,
// the refusals, guided shots, and the replay of other players' triggers at the row's interval.
#include <kv/testing/FakeClock.h>

#include <cmath>
#include <string>

#include "engine/camera/Camera.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/tests/SoundTestSupport.h"
#include "physics/glue/WeaponFire.h"
#include "physics/glue/tests/GlueTestSupport.h"
#include "physics/records/PhysicBodyInfo.h"

namespace {

using namespace glue_test;

// Slot 5 of the fake character table points at m_shooter, so the tests pass 5 as the shooter slot
// and then read the muzzle flashes and ejected shells straight from that member. The sound device
// stays closed unless a test calls StartSounds.
class WeaponFire : public GlueFixture {
protected:
    void SetUp() override {
        GlueFixture::SetUp();
        glue_fake::Get().chars[5] = &m_shooter;
        m_pSavedCamera = g_pCamera;
        g_pCamera = &m_camera;
        // ReplayRemoteFire leaves the last target byte in this global, so a value from one test
        // would otherwise carry over into the next.
        g_nRemoteShotTarget = -1;
    }
    // The sound manager may hold a pointer to m_camera, so it goes first, while the camera still
    // exists. g_pCamera must be put back because m_camera dies with the fixture.
    void TearDown() override {
        ShutdownSound();
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Default);
        g_pCamera = m_pSavedCamera;
        GlueFixture::TearDown();
    }
    // The firing sounds on the loopback device, each its own tone: effect 116, weapon 64 and
    // vehicle 10.
    void StartSounds() {
        // Names inside the pack, paired with their contents. Each tone is 22050 frames at 22050
        // Hz, one second, so it is still sounding when PlayingTone listens.
        const sound_test::Files files = {
            {"Effect.txt", "radius 1000\nindex 116\npath Effect e116\n"},
            {"Weapons.txt", "radius 1000\nindex 64\npath Weapons w64\n"},
            {"Vehicle.txt", "radius 1000\nindex 10\npath Vehicle v10\n"},
            {"Effect\\e116.wav", sound_test::ToneWave(22050, kEffectTone, 22050)},
            {"Weapons\\w64.wav", sound_test::ToneWave(22050, kWeaponTone, 22050)},
            {"Vehicle\\v10.wav", sound_test::ToneWave(22050, kVehicleTone, 22050)}};
        std::vector<formats::PackSource> sources;
        int nStaged = 0;
        for (const auto& [name, bytes] : files) {
            // The bytes are staged on disk under plain numbers; only the pack entry carries the
            // real name with its backslash.
            const std::string staged = "Staging/" + std::to_string(nStaged++);
            ASSERT_TRUE(m_tree.WriteFile(staged, bytes));
            sources.push_back({Win(staged), name});
        }
        const CError written = formats::WritePack(Win("Sound/sound.fpk").c_str(), sources);
        ASSERT_TRUE(written.isSuccess()) << written.m_szMessage;
        (void)g_DataManager.finalize();
        ASSERT_EQ(SetupDataFolders(), 1);
        // The device kind has to be chosen before InitSound opens the device, or the test could
        // not read back what is played.
        platform::mss::SetDeviceKindForTests(platform::mss::DeviceKind::Loopback);
        ASSERT_TRUE(InitSound());
        // The manager keeps a pointer, so the eye and target that a test sets after this call
        // still count.
        g_pSoundManager->m_pCamera = &m_camera;
    }
    // Turns a path relative to the test tree into a Windows one: "Sound/sound.fpk" becomes the
    // root followed by "\Sound\sound.fpk".
    std::string Win(const std::string& relative) const {
        std::string win = m_tree.WindowsRoot() + "\\" + relative;
        for (char& c : win) c = c == '/' ? '\\' : c;
        return win;
    }
    // The tone the loopback device plays now, on the louder side, in Hz; 0 for silence.
    static double PlayingTone() {
        const sound_test::Rendering r = sound_test::Rendering::Render(4410);
        // A panned sound may be almost absent on one side, where its frequency could not be
        // measured reliably.
        const int nSide = r.Rms(0) >= r.Rms(1) ? 0 : 1;
        if (r.Rms(nSide) < 0.01) return 0.0;
        return r.Frequency(nSide, 100, 4000);
    }
    // The three tones lie at least 200 Hz apart and inside the 100 to 4000 Hz search range, so a
    // tolerance of 2 Hz is enough to tell which list the sound came from.
    static constexpr double kEffectTone = 500.0;
    static constexpr double kWeaponTone = 700.0;
    static constexpr double kVehicleTone = 300.0;

    CChar m_shooter;
    CCamera m_camera;
    CCamera* m_pSavedCamera = nullptr;
};

TEST_F(WeaponFire, EachLetterFiresWithItsOwnEffects) {
    struct Row {
        char cLetter;
        int nResult;
        int nShakes;
        float fShakeBase;  // b: recoil (2.0) or distance factor (1 for a local shot) times this
        // The size of a shake's rate is k times its strength. For F, strengths of 0.6 to 0.9 give
        // rates of 48 to 72.
        float k;
        int nFlash;
        float fShell;
        bool bCannon;
        float fLight, fRadius;
        double fTone;  // of the firing sound; 0: none
    };
    const double e = kEffectTone, w = kWeaponTone, v = kVehicleTone;
    // A and L are the edge cases. Neither has any effects, but A returns 0 and L returns 1, and
    // both still add a shot. A flash of -1 means that no flash object was set off.
    const Row rows[] = {
        {'A', 0, 0, 0, 0, -1, 0, false, 0, 0, 0},
        {'B', 1, 2, 0.16f, 80, 4, 0.15f, false, 0.15f, 200, w},
        {'C', 1, 2, 0.2f, 80, 5, 0.5f, false, 0.15f, 200, w},
        {'D', 1, 2, 0.2f, 80, 5, 0.5f, false, 0.15f, 200, w},
        {'E', 1, 2, 0.2f, 80, 5, 0.5f, false, 0.15f, 200, w},
        {'F', 1, 2, 0.6f, 80, -1, 0, true, 0.35f, 500, v},
        {'G', 1, 2, 0.6f, 80, -1, 0, true, 0.35f, 500, v},
        {'H', 1, 2, 0.1f, 40, -1, 0, false, 0, 0, e},
        {'I', 1, 2, 0.4f, 80, -1, 0, false, 0, 0, e},
        {'J', 1, 2, 0.1f, 40, -1, 0, false, 0, 0, e},
        {'K', 1, 2, 0.4f, 80, -1, 0, false, 0, 0, e},
        {'L', 1, 0, 0, 0, -1, 0, false, 0, 0, 0},
    };
    ASSERT_NO_FATAL_FAILURE(StartSounds());
    m_camera.m_vEye = CVector3(0.0f, 40.0f, -30.0f);
    m_camera.m_vTarget = CVector3(0.0f, 40.0f, 0.0f);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cLetter);
        // Replacing the state also empties the character table, so slot 5 must be filled again.
        // The soldier is renewed too, or flashes and shells from the previous letter would be
        // counted for this one.
        glue_fake::Get() = glue_fake::State();
        glue_fake::Get().chars[5] = &m_shooter;
        m_shooter = CChar();
        CTestUnit* pUnit = AddCar(kUnitCar, (std::string("GUN_") + r.cLetter).c_str());
        ASSERT_NE(pUnit, nullptr);
        // After the unit come the seat, weapon row, muzzle, shooter slot and a flag that is 0 for
        // a local shot and 1 for a remote one.
        EXPECT_EQ(Physic::FireUnitWeapon(pUnit, 0, 0, 1, 5, 0), r.nResult);
        const glue_fake::State& s = glue_fake::Get();
        ASSERT_EQ(s.shots.size(), 1u);
        const UnitShotRecord& shot = s.shots[0];
        // The letter of the vehicle's name reappears in the weapon code: GUN_B fires FB01.
        EXPECT_EQ(shot.szSeatWeaponCode, std::string("F") + r.cLetter + "01");
        EXPECT_EQ(shot.nShooterSlot, 5);
        EXPECT_EQ(shot.nSeatWeaponRow, 0);
        EXPECT_EQ(shot.nKind, 0);
        EXPECT_NEAR(shot.fLife, 10000.0f / 500.0f, 1e-4) << "the common range over the speed";
        EXPECT_NEAR(shot.fGravityScale, 0.25f, 1e-6);
        EXPECT_TRUE(Near(shot.vPosition, MarkerPoint(*pUnit, "CAR_Demo_Muzzle_R")));
        EXPECT_NEAR(std::sqrt(shot.vVelocity.LengthSq()), 500.0f, 0.5f) << "a bomb at rest: length 1";
        ASSERT_EQ(static_cast<int>(s.shakes.size()), r.nShakes);
        for (int i = 0; i < r.nShakes; ++i) {
            const glue_fake::Shake& shake = s.shakes[static_cast<std::size_t>(i)];
            // Two shakes are expected in a fixed order, kind 2 first and then kind 1. Each
            // strength may vary between b and 1.5 b, so only the range is checked; the rate may
            // have either sign.
            EXPECT_EQ(shake.nKind, i == 0 ? 2 : 1);
            const float b = r.fShakeBase;
            EXPECT_GE(shake.fStrength, b - 1e-5f);
            EXPECT_LE(shake.fStrength, 1.5f * b + 1e-5f);
            EXPECT_NEAR(std::fabs(shake.fRate), r.k * shake.fStrength, 1e-3);
        }
        EXPECT_EQ(m_shooter.flashes[1].nKind, r.nFlash) << "muzzle 1 flashes the second flash object";
        EXPECT_EQ(m_shooter.flashes[0].nKind, -1);
        if (r.fShell > 0) {
            ASSERT_EQ(m_shooter.ejector.shells.size(), 1u);
            EXPECT_EQ(m_shooter.ejector.shells[0].fSize, r.fShell);
            EXPECT_TRUE(Near(m_shooter.ejector.shells[0].vPosition, MarkerPoint(*pUnit, "_Out", 1)));
        } else {
            EXPECT_TRUE(m_shooter.ejector.shells.empty());
        }
        EXPECT_EQ(s.cannonStarts.size(), r.bCannon ? 1u : 0u);
        if (r.fLight > 0) {
            ASSERT_EQ(s.lights.size(), 1u);
            EXPECT_EQ(s.lights[0].fLife, r.fLight);
            EXPECT_EQ(s.lights[0].fRadius, r.fRadius);
        } else {
            EXPECT_TRUE(s.lights.empty());
        }
        EXPECT_EQ(g_pSoundManager->CountActiveSamples(), r.fTone > 0 ? 1 : 0);
        // PlayingTone returns 0 for silence, so the same check covers the letters without a sound.
        EXPECT_NEAR(PlayingTone(), r.fTone, 2.0) << "the firing sound";
        // A one-second tone would run on into the next letter and spoil both its sample count and
        // its measured frequency.
        g_pSoundManager->StopAll();
    }
}

TEST_F(WeaponFire, ARemoteCannonShakesLessWithDistance) {
    CTestUnit* pUnit = AddCar(kUnitCar, "GUN_F");
    ASSERT_NE(pUnit, nullptr);
    const CVector3 vMuzzle = MarkerPoint(*pUnit, "CAR_Demo_Muzzle_L");
    // The distance is set from the muzzle, not from the car's origin, so the eye is exactly 1000
    // units away.
    m_camera.m_vEye = vMuzzle.Add(CVector3(1000.0f, 0.0f, 0.0f));
    ASSERT_EQ(Physic::FireUnitWeapon(pUnit, 0, 0, 0, 5, 1), 1);
    ASSERT_EQ(glue_fake::Get().shakes.size(), 2u);
    // At 1000 units the distance factor is 0.575, so F's base of 0.6 becomes 0.345 and the
    // strengths lie between 0.345 and about 0.518. At 2500 units the factor has reached 0.
    const float b = 0.575f * 0.6f;
    for (const glue_fake::Shake& shake : glue_fake::Get().shakes) {
        EXPECT_GE(shake.fStrength, b - 1e-4f);
        EXPECT_LE(shake.fStrength, 1.5f * b + 1e-4f);
    }
    glue_fake::Get().shakes.clear();
    m_camera.m_vEye = vMuzzle.Add(CVector3(0.0f, 0.0f, 2500.0f));
    ASSERT_EQ(Physic::FireUnitWeapon(pUnit, 0, 0, 0, 5, 1), 1);
    for (const glue_fake::Shake& shake : glue_fake::Get().shakes) EXPECT_EQ(shake.fStrength, 0.0f);
    // A remote machine-gun shot on a unit not ridden here makes no effects at all.
    glue_fake::Get() = glue_fake::State();
    CTestUnit* pGun = AddCar(kUnitCar, "GUN_H");
    ASSERT_EQ(Physic::FireUnitWeapon(pGun, 0, 0, 0, 5, 1), 1);
    // The whole call list is compared, so any further recorded call would fail the test.
    EXPECT_EQ(glue_fake::Get().calls, std::vector<std::string>{"AddShot"});
    g_pLocalRideUnit = pGun;
    ASSERT_EQ(Physic::FireUnitWeapon(pGun, 0, 0, 0, 5, 1), 1);
    EXPECT_EQ(glue_fake::Get().shakes.size(), 2u) << "the same shot on the unit ridden here shakes";
}

TEST_F(WeaponFire, MissingPiecesFireNothing) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    CTestUnit* pNameless = AddCar(kUnitCar, "NO_SUCH_VEHICLE");
    struct Row {
        const char* szWhat;
        CPhysicUnit* pUnit;
        int nSeat, nRow, nMuzzle;
    };
    // Each row spoils one part of a call that otherwise works. Seat 0 has weapon rows 0 and 1; row
    // 0 lists two muzzles and row 1 none, so row 2 and muzzle 2 are the first indices past the
    // end. The refusal is -1, distinct from the 0 of letter A, which does add a shot.
    const Row rows[] = {
        {"no unit", nullptr, 0, 0, 0},
        {"row 2", pCar, 0, 2, 0},
        {"row -1", pCar, 0, -1, 0},
        {"negative muzzle", pCar, 0, 0, -1},
        {"muzzle = list length", pCar, 0, 0, 2},
        {"seat without a body", pCar, 2, 0, 0},
        {"seat past the seats", pCar, 11, 0, 0},
        {"no item record", pNameless, 0, 0, 0},
        {"empty muzzle list", pCar, 0, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.szWhat);
        EXPECT_EQ(Physic::FireUnitWeapon(r.pUnit, r.nSeat, r.nRow, r.nMuzzle, 5, 0), -1);
    }
    EXPECT_TRUE(glue_fake::Get().shots.empty());
    // An unknown muzzle node fires nothing either.
    CPhysicBodyInfo* pBody = pCar->GetSeatBody(0);
    ASSERT_NE(pBody, nullptr);
    // Only muzzle 0 gets the unknown name. Muzzle 1 keeps its marker, which is why the last call,
    // with slot 17 and no soldier there, can still fire.
    std::snprintf(pBody->m_weapon[0].m_muzzleNodes[0].get(), 128, "NoSuchMuzzle");
    EXPECT_EQ(Physic::FireUnitWeapon(pCar, 0, 0, 0, 5, 0), -1);
    // Without a shooter soldier the shot still flies; only the soldier's effects are skipped.
    EXPECT_EQ(Physic::FireUnitWeapon(pCar, 0, 0, 1, 17, 0), 1);
    EXPECT_EQ(glue_fake::Get().shots.size(), 1u);
}

TEST_F(WeaponFire, AGuidedShotHomesOnlyOnACompleteLock) {
    CTestUnit* pUnit = AddCar(kUnitCar, "GUN_I");
    ASSERT_NE(pUnit, nullptr);
    ASSERT_EQ(Physic::FireUnitWeapon(pUnit, 0, 0, 0, 5, 0), 1);
    // The fields are the complete flag, target kind and target index. The second shot has a target
    // but no complete lock, so it must fly unguided like the first, which had no lock set up.
    glue_fake::Get().lock = {false, 1, 4};
    ASSERT_EQ(Physic::FireUnitWeapon(pUnit, 0, 0, 0, 5, 0), 1);
    glue_fake::Get().lock = {true, 1, 4};
    ASSERT_EQ(Physic::FireUnitWeapon(pUnit, 0, 0, 0, 5, 0), 1);
    const auto& shots = glue_fake::Get().shots;
    ASSERT_EQ(shots.size(), 3u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(shots[i].nTargetIndex, -1);
        EXPECT_EQ(shots[i].fTurnRate, 0.0f);
    }
    EXPECT_EQ(shots[2].nTargetKind, 1);
    EXPECT_EQ(shots[2].nTargetIndex, 4);
    EXPECT_EQ(shots[2].fTurnRate, 9.0f);
}

TEST_F(WeaponFire, ABombStartsAlongTheVehiclesTravel) {
    CTestUnit* pPlane = AddCar(kUnitAirplane, "GUN_L");
    ASSERT_NE(pPlane, nullptr);
    struct Row {
        float fSpeed;
        float fLength;  // of the direction before the projectile speed (500) is applied
    };
    for (const Row& r : {Row{80.0f, 8.0f}, Row{5.0f, 1.0f}}) {
        SCOPED_TRACE(r.fSpeed);
        // The body's velocity is in other units than fSpeed, and 3.0612245 converts between them.
        // At speed 80 the direction has length 8, giving 4000 after the projectile speed; at 5 a
        // tenth would be 0.5, but the length stays at 1, giving 500.
        dBodySetLinearVel(pPlane->GetBodyPart()->Body, 0.0, 0.0, r.fSpeed / 3.0612245);
        ASSERT_EQ(Physic::FireUnitWeapon(pPlane, 0, 0, 0, 5, 0), 1);
        const CVector3 v = glue_fake::Get().shots.back().vVelocity;
        EXPECT_NEAR(v.z, r.fLength * 500.0f, 0.5f);
        EXPECT_NEAR(v.x, 0.0f, 1e-3);
    }
}

// Sets up a session in which this player has slot 0 and slot 5 sits in seat 1 of the first car.
// Tests press that player's trigger by writing m_nFired in the seat body, then call
// ReplayRemoteFire.
class RemoteFire : public WeaponFire {
protected:
    void SetUp() override {
        WeaponFire::SetUp();
        m_pCar = AddCar();
        // With two cars present, target indices 0 and 1 name a unit and 2 is the first that does
        // not.
        m_pOther = AddCar();
        ASSERT_NE(m_pOther, nullptr);
        glue_fake::Get().bSession = true;
        glue_fake::Get().nOwnSlot = 0;
        m_pCar->Seats[1].Rider = 5;  // another player mans the turret
        m_pBody = m_pCar->GetSeatBody(1);
        ASSERT_NE(m_pBody, nullptr);
    }
    std::size_t Shots() const { return glue_fake::Get().shots.size(); }

    CTestUnit* m_pCar = nullptr;
    CTestUnit* m_pOther = nullptr;
    CPhysicBodyInfo* m_pBody = nullptr;
};

TEST_F(RemoteFire, AHeldTriggerFiresAtTheRowsIntervalAlsoAcrossTheClocksWrap) {
    platform::testing::FakeClock clock;
    clock.SetMs(1000);
    m_pBody->m_nFired = 1;  // row 0: two muzzles, every 100 ms
    EXPECT_EQ(Physic::ReplayRemoteFire(), 1);
    EXPECT_EQ(Shots(), 1u);
    // The counter goes up with each replayed shot, whatever its name suggests.
    EXPECT_EQ(m_pBody->m_weapon[0].m_nShotsLeft, 1);
    clock.SetMs(1100);
    (void)Physic::ReplayRemoteFire();
    EXPECT_EQ(Shots(), 1u) << "not more than the interval";
    // The elapsed time must exceed the interval: 1100 - 1000 = 100 is refused, 101 fires.
    clock.SetMs(1101);
    (void)Physic::ReplayRemoteFire();
    ASSERT_EQ(Shots(), 2u);
    // The counter picks the barrel: 1 then 2 -> muzzles 1 and 0.
    EXPECT_TRUE(Near(glue_fake::Get().shots[0].vPosition, MarkerPoint(*m_pCar, "CAR_Demo_Cannon_Muzzle_R")));
    EXPECT_TRUE(Near(glue_fake::Get().shots[1].vPosition, MarkerPoint(*m_pCar, "CAR_Demo_Cannon_Muzzle_L")));
    EXPECT_EQ(glue_fake::Get().shots[1].nShooterSlot, 5);
    // The clock wraps: the last shot lies in the future and is pulled back to now.
    clock.SetMs(0xFFFFFFF0u);
    (void)Physic::ReplayRemoteFire();
    EXPECT_EQ(Shots(), 3u);
    // In 32 bits the clock now reads 50, less than the time of the last shot. That time is set to
    // 50 and nothing fires, so the next shot is due only after 150; at 151 the difference is 101
    // and it fires.
    clock.SetMs(0x100000000ull + 50);
    (void)Physic::ReplayRemoteFire();
    EXPECT_EQ(Shots(), 3u);
    clock.SetMs(0x100000000ull + 151);
    (void)Physic::ReplayRemoteFire();
    EXPECT_EQ(Shots(), 4u) << "firing goes on after the wrap";
    // Released trigger, own seat, offline: nothing.
    m_pBody->m_nFired = 0;
    // A full second is well past the 100 ms interval, so only the released trigger can be holding
    // the shot back.
    clock.AdvanceMs(1000);
    (void)Physic::ReplayRemoteFire();
    EXPECT_EQ(Shots(), 4u);
    m_pBody->m_nFired = 1;
    // Slot 0 is this player's own, and the replay must not fire a local seat a second time.
    m_pCar->Seats[1].Rider = 0;
    clock.AdvanceMs(1000);
    (void)Physic::ReplayRemoteFire();
    EXPECT_EQ(Shots(), 4u);
    // The return value tells the cases apart: 1 in a session, 0 without one.
    glue_fake::Get().bSession = false;
    EXPECT_EQ(Physic::ReplayRemoteFire(), 0);
}

TEST_F(RemoteFire, ATargetByteFromAnotherPlayerIsHomedOnOnlyWhenItNamesAUnit) {
    platform::testing::FakeClock clock;
    m_pBody->m_nFired = 2;  // row 1: the guided J weapon, every 500 ms
    struct Row {
        std::uint8_t nByte;
        int nTarget;  // -1: unguided
    };
    // The byte is read as signed, so 128 and 255 become -128 and -1. Positive values are still
    // checked against the units: 2 and 127 name none, so the shot flies unguided.
    const Row rows[] = {{0, 0}, {1, 1}, {2, -1}, {127, -1}, {128, -1}, {255, -1}};
    std::uint64_t nNow = 10000;
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.nByte));
        // This field carries the other player's target byte, despite its name.
        m_pBody->m_nUnused = r.nByte;
        // Each step is longer than row 1's 500 ms interval, so every byte gets exactly one shot.
        nNow += 1000;
        clock.SetMs(nNow);
        const std::size_t nBefore = Shots();
        (void)Physic::ReplayRemoteFire();
        ASSERT_EQ(Shots(), nBefore + 1);
        const UnitShotRecord& shot = glue_fake::Get().shots.back();
        EXPECT_EQ(shot.nTargetIndex, r.nTarget);
        EXPECT_EQ(shot.nTargetKind, r.nTarget >= 0 ? 0 : -1);
        EXPECT_EQ(shot.fTurnRate, r.nTarget >= 0 ? 9.0f : 0.0f);
        // The global keeps the sign-extended byte even when it names no unit; the shot's own
        // target index is what falls back to -1.
        EXPECT_EQ(g_nRemoteShotTarget, static_cast<std::int16_t>(static_cast<std::int8_t>(r.nByte)));
    }
}

TEST_F(WeaponFire, TheWindowHandlersQueriesReadTheSeatBody) {
    CTestUnit* pCar = AddCar();
    ASSERT_NE(pCar, nullptr);
    EXPECT_EQ(Physic::GetLocalSeat(pCar), -1);
    EXPECT_TRUE(pCar->SetLocalSeat(1));
    EXPECT_EQ(Physic::GetLocalSeat(pCar), 1);
    EXPECT_EQ(Physic::GetLocalSeat(nullptr), -1);
    int nBytes = 0;
    std::uint16_t nCounter = 0;
    pCar->GetSeatBody(1)->m_weapon[0].m_nShotsLeft = 7;
    ASSERT_TRUE(Physic::GetSeatWeaponMuzzles(pCar, 1, 0, &nBytes, &nCounter));
    // The size is in bytes, not entries: two muzzles at 4 bytes each give 8. The counter is the
    // value put in m_nShotsLeft above.
    EXPECT_EQ(nBytes, 8);
    EXPECT_EQ(nCounter, 7);
    EXPECT_FALSE(Physic::GetSeatWeaponMuzzles(pCar, 2, 0, &nBytes, &nCounter)) << "no seat body";
    EXPECT_FALSE(Physic::GetSeatWeaponMuzzles(pCar, 1, 2, &nBytes, &nCounter));
}

}  // namespace
