// A member's game events: explosions, pick-ups, and what the events do to the member's soldier and,
// for an observer, to the watched one.
#include "engine/services/NetworkSoundHandles.h"
#include "game/leveldata/LevelData.h"
#include "game/tables/ItemData.h"
#include "game/tables/ItemTable.h"
#include "net/commands/tests/fakes/CommandWorldFake.h"
#include "net/handlers/tests/HandlerFixture.h"
#include "net/session/PeerRecords.h"
#include "physics/world/PhysicWorld.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/ScopeZoom.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kOwn = 1;
constexpr int kMember = 4;

class GameEventTest : public HandlerFixture {
protected:
    void SetUp() override {
        HandlerFixture::SetUp();
        command_fakes::Reset();
        g_bLevelLoaded = true;
        g_pPhysicWorld = &m_world;
        m_session.SetRoom(6, kOwn, 0);
        m_pSoldier = &command_fakes::AddChar(kMember, {});
        (void)command_fakes::AddChar(kOwn, {});
        g_nTimedSoundHandle = -1;
        g_fTimedSoundTime = 0.0f;
        g_bZoomed = false;
        g_fZoomFieldOfView = 20.0f;
    }
    void TearDown() override {
        command_fakes::Reset();
        g_nTimedSoundHandle = -1;
        g_fTimedSoundTime = 0.0f;
        g_bZoomed = false;
        g_fZoomFieldOfView = 20.0f;
        HandlerFixture::TearDown();
    }

    // An event of the subject with ints at 8, 12, 16, 20 and three floats at 28.
    static GameEventRecord Event(int nSubject, int nKind, std::vector<int32_t> ints = {},
                                 std::vector<float> floats = {}) {
        GameEventRecord r;
        r.slotIndex = nSubject;
        r.kind = nKind;
        for (std::size_t i = 0; i < ints.size() && i < 4; ++i) std::memcpy(r.values + 4 * i, &ints[i], 4);
        for (std::size_t i = 0; i < floats.size() && i < 3; ++i)
            std::memcpy(r.values + 20 + 4 * i, &floats[i], 4);
        return r;
    }
    // The record as one block from the member in nSenderIndex, cut to nBytes when asked.
    int Send(const GameEventRecord& r, int nSenderIndex, int nBytes = kGameEventBytes) {
        BYTE bytes[kGameEventBytes];
        WriteGameEvent(r, bytes);
        std::string payload = {static_cast<char>(nBytes), 0};
        payload.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(nBytes));
        return m_session.requests.DispatchPacket(payload.data(), static_cast<int>(payload.size()), 0x3401, 20,
                                                 6, nSenderIndex, 0, kDeliveryPeer);
    }
    // The player watches the member's soldier as an observer.
    void Watch() {
        m_session.observer = 1;
        command_fakes::Get().localIndex = kMember;
    }

    CPhysicWorld m_world;
    CChar* m_pSoldier = nullptr;
};

TEST_F(GameEventTest, AnExplosionStartsAFireBallWithTheScaledValues) {
    Send(Event(kMember, 100, {10000, -5000, 2500, 30000}, {100.0f, 5.0f, -30.0f}), kMember);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FireBall 100 5 -30 1 -0.5 0.25 3"}));
    GameEventRecord kept;
    ReadGameEvent(m_session.lastGameEvent, kept);
    EXPECT_EQ(kept.kind, 100);
    EXPECT_EQ(kept.slotIndex, kMember);
}

TEST_F(GameEventTest, RecordsThatAreNotTheSendersOrNotWholeChangeNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float marker = [] {
        float f;
        const uint32_t n = kCharStateMarker;
        std::memcpy(&f, &n, 4);
        return f;
    }();
    struct Case {
        const char* what;
        GameEventRecord record;
        int sender;
        int bytes;
    };
    const Case cases[] = {
        {"another member's subject", Event(kMember, 100, {}, {1, 2, 3}), kMember + 1, kGameEventBytes},
        {"a subject outside the room", Event(32, 100, {}, {1, 2, 3}), 32, kGameEventBytes},
        {"a cut record", Event(kMember, 100, {}, {1, 2, 3}), kMember, kGameEventBytes - 1},
        {"an infinite position", Event(kMember, 100, {}, {1, inf, 3}), kMember, kGameEventBytes},
        {"the missing-position marker", Event(kMember, 100, {}, {1, 2, marker}), kMember, kGameEventBytes},
        {"a gesture with a subject of another member", Event(kMember, 400, {7}), 2, kGameEventBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session_fakes::Calls().clear();
        Send(c.record, c.sender, c.bytes);
        EXPECT_TRUE(Calls().empty());
        EXPECT_EQ(m_pSoldier->m_nGesture, 0);
    }
    // Without the level nothing is read at all, and the kept record stays as it was.
    std::memset(m_session.lastGameEvent, 0, sizeof m_session.lastGameEvent);
    g_bLevelLoaded = false;
    Send(Event(kMember, 100, {}, {1, 2, 3}), kMember);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_session.lastGameEvent[4], 0);
}

TEST_F(GameEventTest, APickUpShowsOnlyForThePlayerWhoMadeIt) {
    const ItemData* pWeapon = g_ItemTable.GetItem(0, 3);
    ASSERT_NE(pWeapon, nullptr);
    // Another player's pick-up: nothing shows and no sound starts.
    Send(Event(kMember, 200, {kMember, 0, 3, 0}, {1, 2, 3}), kMember);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(g_fTimedSoundTime, 0.0f);

    Send(Event(kMember, 200, {kOwn, 0, 3, 0}, {1, 2, 3}), kMember);
    EXPECT_EQ(Calls(), (std::vector<std::string>{std::string("PickupText ") + pWeapon->Name, "Event 2"}));
    EXPECT_EQ(g_fTimedSoundTime, 5.0f);

    // While the pick-up sound plays, a new pick-up keeps its time; an item of another kind has no
    // name on the HUD.
    session_fakes::Calls().clear();
    g_nTimedSoundHandle = 4;
    g_fTimedSoundTime = 1.5f;
    Send(Event(kMember, 200, {kOwn, 0, 4, 0}, {1, 2, 3}), kMember);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Event 2"}));
    EXPECT_EQ(g_nTimedSoundHandle.load(), 4);
    EXPECT_EQ(g_fTimedSoundTime, 1.5f);
}

TEST_F(GameEventTest, DodgeAndGestureReachTheSoldierAndWakeTheWatchedOne) {
    m_pSoldier->m_nDodgePhase = 9;
    m_pSoldier->m_nAlive = 0;
    Send(Event(kMember, 300, {2}), kMember);
    EXPECT_EQ(m_pSoldier->m_nDodgePhase, 0);
    EXPECT_EQ(m_pSoldier->m_nDodgeDir, 2);
    EXPECT_EQ(m_pSoldier->m_nAlive, 0) << "only the watched soldier wakes";
    EXPECT_TRUE(Calls().empty());

    Watch();
    Send(Event(kMember, 400, {6}), kMember);
    EXPECT_EQ(m_pSoldier->m_nGesture, 6);
    EXPECT_EQ(m_pSoldier->m_nAlive, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ClearDisplayFlag"}));

    // The own soldier takes nothing from the room: its own code moves it.
    CChar& own = *CharData::GetChar(kOwn);
    Send(Event(kOwn, 400, {6}), kOwn);
    EXPECT_EQ(own.m_nGesture, 0);
}

TEST_F(GameEventTest, ZoomIndicatorsAndSeatFollowOnlyTheWatchedSoldier) {
    GameEventRecord seat = Event(kMember, 800, {3});
    const int32_t nReference = 77;  // the int at 28 names what the seat belongs to
    std::memcpy(seat.values + 20, &nReference, 4);
    const std::vector<GameEventRecord> events = {
        Event(kMember, 500, {1}, {35.0f}),
        Event(kMember, 600, {1}),
        Event(kMember, 700, {0}),
        seat,
    };
    for (const GameEventRecord& e : events) Send(e, kMember);
    EXPECT_FALSE(g_bZoomed);
    EXPECT_EQ(g_fZoomFieldOfView, 20.0f);
    EXPECT_EQ(m_pSoldier->m_nCurrentSeat, -1);
    EXPECT_TRUE(Calls().empty());

    Watch();
    for (const GameEventRecord& e : events) Send(e, kMember);
    EXPECT_TRUE(g_bZoomed);
    EXPECT_EQ(g_fZoomFieldOfView, 35.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Indicator 0 on", "Indicator 1 off"}));
    EXPECT_EQ(m_pSoldier->m_nCurrentSeat, 3);
    EXPECT_EQ(m_pSoldier->m_nSeatReference, 77);
    EXPECT_TRUE(m_pSoldier->m_bSeatReferenceValid);

    // Zoom off with an angle that is no number keeps the angle; bit 15 of the seat drops the
    // reference.
    GameEventRecord off = Event(kMember, 500, {0});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(off.values + 20, &nan, 4);
    Send(off, kMember);
    EXPECT_FALSE(g_bZoomed);
    EXPECT_EQ(g_fZoomFieldOfView, 35.0f);
    Send(Event(kMember, 800, {0x8000 | 2}), kMember);
    EXPECT_FALSE(m_pSoldier->m_bSeatReferenceValid);
    EXPECT_EQ(m_pSoldier->m_nSeatReference, 0);
    EXPECT_EQ(m_pSoldier->m_nCurrentSeat, 0x8002);
}

TEST_F(GameEventTest, AWeaponChangeSwitchesTheAnimationsOnce) {
    const int nWeapons = g_ItemTable.GetItemCount(3);
    ASSERT_GE(nWeapons, 2);
    m_pSoldier->m_nWeapon = 0;
    Send(Event(kMember, 900, {1}), kMember);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetAnim 4 1 0", "GetAnim 4 1 1"}));
    EXPECT_EQ(m_pSoldier->m_nWeapon, 1);
    EXPECT_EQ(m_pSoldier->m_nWeaponInHand, 0);

    // The weapon in hand again, or one past the weapon list: nothing.
    session_fakes::Calls().clear();
    Send(Event(kMember, 900, {1}), kMember);
    Send(Event(kMember, 900, {nWeapons}), kMember);
    Send(Event(kMember, 900, {-1}), kMember);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(m_pSoldier->m_nWeapon, 1);
}

}  // namespace
