#pragma once
// The training room's stand-in for the server's side of the charges: it answers the charge
// requests (0x7520) with the bomb messages a server sends (BOMB_LAY, BOMB_EXPLODE, BOMB_REMOVE),
// and runs the clock of a bomb planted at a bomb site, which goes off after its fuse and is taken
// away a moment later. Plain data; main thread only.
#include "net/session/RequestSender.h"

#include <cstddef>

// The server's bomb message (0x7520 answer): the fields after the result, in their order.
struct BombAnswer {
    int ownerSlot = 0;
    int action = 0;    // 0 BOMB_LAY, 1 BOMB_EXPLODE, 2 BOMB_REMOVE
    int category = 0;  // 2 an explosive placed by a player, 0 the bomb at a bomb site
    int serial = 0;    // the explosive's serial, or the bomb site's index
    int item = 0;      // the weapon index
    float position[3] = {};
    float direction[3] = {};
};

// One second of the training room's bomb clock.
struct BombClockTick {
    int bombTimeMs = 0;    // the bomb time a round clock carries; 0 while none is announced
    bool bRemove = false;  // the bomb's removal is due with this tick
    BombAnswer removal;
};

// The bomb messages' actions and categories.
constexpr int kBombLayAction = 0;
constexpr int kBombExplodeAction = 1;
constexpr int kBombRemoveAction = 2;
constexpr int kPlacedChargeCategory = 2;
constexpr int kSiteBombCategory = 0;
// The training bomb's fuse and the wait after its blast until it is taken away, in seconds.
constexpr int kTrainingBombSeconds = 10;
constexpr int kTrainingBombClearSeconds = 2;
// The bomb time announced once the training bomb is gone: the full round's, above the last
// minute, so the ticking stops.
constexpr int kTrainingBombResetMs = 360000;

class COfflineCharges {
public:
    // The answer to a charge request of room slot nOwnSlot in a level of nSites bomb sites, at
    // second nSeconds of the session clock; false when the request gets none: another slot's, a
    // bomb at a site outside the level or while one is armed, a defuse of no armed bomb, a mine's
    // touch (its final event follows).
    bool Answer(const BombEventRecord& request, int nOwnSlot, int nSites, unsigned nSeconds,
                BombAnswer* pOut);
    // The bomb clock at second nSeconds: false while no bomb is armed. The fuse counts down in
    // whole seconds; the last second is announced even when a slow frame skipped it, and the
    // removal follows kTrainingBombClearSeconds after it.
    bool Tick(unsigned nSeconds, BombClockTick* pOut);
    // Forgets the armed bomb and the serials (a new room, leaving it).
    void Clear() { *this = COfflineCharges{}; }
    [[nodiscard]] bool Armed() const { return m_nSite >= 0; }

private:
    int m_nSite = -1;  // the armed bomb's site
    int m_nOwner = 0;
    int m_nItem = 0;
    float m_position[3] = {};
    unsigned m_nArmedAt = 0;
    bool m_bBlown = false;
    unsigned m_nBlownAt = 0;
    int m_nNextSerial = 1;
};

// The answer as the text of a lobby line after its opcode: the result 0, then the fields.
// Returns the text's length, or -1 when it does not fit.
int FormatBombAnswer(const BombAnswer& answer, char* szOut, std::size_t nCapacity);
