#pragma once
// The order and the place numbers of the round result and the score board: one team's (or the
// whole room's) slots sorted by score, highest first, empty slots last, and competition ranks
// (ties share a place, the next place skips). Pure; the windows fill the entries from the room's
// slot table.

namespace ingame {

inline constexpr int kRankedSlots = 32;

struct CRankEntry {
    int nSlot = -1;  // the room slot the row shows
    bool bOccupied = false;
    int nScore = 0;
    int nRank = 0;  // 1 and up for an occupied row after RankEntries; 0 for an empty one
};

// Sorts the nCount entries in place (positions from the first: a later occupied entry takes the
// position when the entry there is empty or has a smaller score; equal scores keep their order)
// and numbers the occupied ones. With bTieTest false every occupied row gets the next number, as
// when there is no session to tell the scores apart. nCount is clamped to 0..kRankedSlots.
void RankEntries(CRankEntry* pEntries, int nCount, bool bTieTest);

// The entries of the room slots nFirst .. nFirst + nCount - 1 (each clamped to the 32 slots: a
// range outside the table yields fewer entries), scored by their round score, ranked as above.
// The number of entries written to pOut (room for kRankedSlots).
int RankRoomSlots(int nFirst, int nCount, bool bTieTest, CRankEntry* pOut);

}  // namespace ingame
