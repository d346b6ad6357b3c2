/*
 * Turns a range of room slots into sorted, numbered rows. RankRoomSlots copies each slot's number,
 * occupancy and score into the caller's array and hands it to RankEntries, which sorts in place
 * and numbers in a second pass. That pass compares only neighbours, so it relies on the sort
 * having brought equal scores together.
 */
#include "screens/ingame/ResultRanking.h"

#include <algorithm>
#include <utility>

#include "net/session/RoomRecords.h"

namespace ingame {

void RankEntries(CRankEntry* pEntries, int nCount, bool bTieTest) {
    const int n = std::clamp(nCount, 0, kRankedSlots);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const CRankEntry& here = pEntries[i];
            const CRankEntry& later = pEntries[j];
            if (later.bOccupied && (!here.bOccupied || here.nScore < later.nScore))
                std::swap(pEntries[i], pEntries[j]);
        }
    }
    int nRank = 1, nTies = 1;
    for (int k = 0; k < n; ++k) {
        CRankEntry& entry = pEntries[k];
        if (!entry.bOccupied) {
            entry.nRank = 0;
            continue;
        }
        entry.nRank = nRank;
        // Scores 50, 40, 40, 30 get places 1, 2, 2, 4: the tie raises nTies to 2, so the next
        // place is 2 + 2.
        const bool bTied =
            bTieTest && k + 1 < n && pEntries[k + 1].bOccupied && pEntries[k + 1].nScore == entry.nScore;
        if (bTied) {
            ++nTies;
        } else {
            nRank += nTies;
            nTies = 1;
        }
    }
}

int RankRoomSlots(int nFirst, int nCount, bool bTieTest, CRankEntry* pOut) {
    const int nBegin = std::clamp(nFirst, 0, kRoomSlots);
    // A negative start shortens the range: nFirst -4 with nCount 10 gives slots 0 to 5.
    const int nEnd =
        std::clamp(nFirst + std::max(nCount, 0), nBegin, std::min(kRoomSlots, nBegin + kRankedSlots));
    int n = 0;
    for (int nSlot = nBegin; nSlot < nEnd; ++nSlot) {
        const CRoomPlayerSlot& slot = g_RoomSlots[nSlot];
        CRankEntry& entry = pOut[n++];
        entry.nSlot = nSlot;
        entry.bOccupied = slot.slotIndex >= 0;
        entry.nScore = slot.roundStats.scoreB;
        entry.nRank = 0;
    }
    RankEntries(pOut, n, bTieTest);
    return n;
}

}  // namespace ingame
