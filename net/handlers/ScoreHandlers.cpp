/*
 * Turns three lobby server answers into chat lines, room records and screens. Fields are read
 * strictly in line order through CLineFields, so leaving one out would shift those behind it. The
 * score board and result handlers stop at a result other than 0 or 1, then store team values in
 * room.teamStats and player values in the slot table, and only afterwards open the window. The
 * result handler also settles the room master and ends the round. The session pointer is used at
 * once and must not be null.
 */
#include "net/handlers/ScoreHandlers.h"

#include "engine/script/Script.h"
#include "engine/sound/SoundManager.h"
#include "net/handlers/LineFields.h"
#include "net/services/LobbyScreens.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomSlots.h"

#include <kv/win32/Time.h>

#include <cstdio>

namespace {

// room.teamStats, in the room block's order.
constexpr int kKillCntA = 0;
// Each of these is the first of two neighbouring entries filled by ReadPair: kDeadCntA stands for
// 2 and 3, kScoreA for 6 and 7, kWinLoseA for 8 and 9. Entries 4 and 5 are not written here.
constexpr int kDeadCntA = 2;
constexpr int kScoreA = 6;
constexpr int kWinLoseA = 8;
constexpr int kResultSound = 145;

struct Colour {
    int r, g, b;
};
constexpr Colour kLightBlue{153, 204, 255};
constexpr Colour kRed{255, 64, 64};

void ChatLine(const char* szText, Colour c) {
    UI::AddChatLine(szText, c.r, c.g, c.b, 0);
}

// The server grants with either 0 or 1; everything else is a refusal.
bool Answered(int nResult) {
    return nResult == 0 || nResult == 1;
}

void ReadPair(CLineFields& fields, int* pPair) {
    pPair[0] = fields.Int();
    pPair[1] = fields.Int();
}

}  // namespace

// The result number is read and dropped, only to reach the time behind it. A positive clan match
// id selects the short form in seconds or minutes, otherwise the room countdown is written.
int HandleCountdown(CClientSession* pSession, const char*, int, int, int, int, int) {
    CLineFields fields(*pSession);
    (void)fields.Result();
    const int s = fields.Int();
    char szLine[256];
    if (pSession->room.clanMatchId <= 0) {
        if (s == 20) {
            ChatLine(GetScriptString("m29").c_str(), kLightBlue);
            ChatLine(GetScriptString("m30").c_str(), kLightBlue);
        }
        // The lines add up: 20 gives m29, m30, m31 and the count in light blue, 10 gives m31 and
        // the count in red, and 7 gives the red count alone.
        if (s % 5 == 0) ChatLine(GetScriptString("m31").c_str(), kRed);
        std::snprintf(szLine, sizeof szLine, "%s %d !", GetScriptString("m32").c_str(), s);
        ChatLine(szLine, s <= 10 ? kRed : kLightBlue);
        return 0;
    }
    // From 60 on whole minutes are shown and the rest is dropped, so 150 gives 2.
    if (s < 60)
        std::snprintf(szLine, sizeof szLine, "%d%s", s, GetScriptString("m777").c_str());
    else
        std::snprintf(szLine, sizeof szLine, "%s %d%s", GetScriptString("m775").c_str(), s / 60,
                      GetScriptString("m776").c_str());
    ChatLine(szLine, kLightBlue);
    return 0;
}

int HandleScoreBoard(CClientSession* pSession, const char*, int, int, int, int, int) {
    CLineFields fields(*pSession);
    if (!Answered(fields.Result())) return 0;
    CRoomInfo& room = pSession->room;
    ReadPair(fields, &room.teamStats[kWinLoseA]);
    ReadPair(fields, &room.teamStats[kScoreA]);
    const int n = fields.Int();
    // The count is the server's: the line's end ends the loop, and unknown slots are read and skipped.
    for (int i = 0; i < n && !fields.AtEnd(); ++i) {
        const int nSlot = fields.Int();
        // All five are read before the slot is checked, so a skipped player leaves the reader at
        // the next one. Their order on the line is C, D, E, B, A.
        int values[5];
        for (int& v : values) v = fields.Int();
        CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
        // RoomSlotAt also finds the observers' entries behind the players, hence the second test.
        if (pSlot == nullptr || nSlot >= kRoomSlots) continue;
        CRoundStats& stats = pSlot->roundStats;
        stats.scoreC = values[0];
        stats.scoreD = values[1];
        stats.scoreE = values[2];
        stats.scoreB = values[3];
        stats.scoreA = values[4];
    }
    LobbyScreens::ShowScoreBoard();
    return 0;
}

// Stores the final numbers first, then changes the master, and opens the result window last,
// because the own experience and the winning side are taken from what was stored.
int HandleGameResult(CClientSession* pSession, const char*, int, int, int, int, int) {
    CClientSession& session = *pSession;
    CLineFields fields(session);
    if (!Answered(fields.Result())) return 0;
    CRoomInfo& room = session.room;
    ReadPair(fields, &room.teamStats[kWinLoseA]);
    ReadPair(fields, &room.teamStats[kKillCntA]);
    ReadPair(fields, &room.teamStats[kDeadCntA]);
    ReadPair(fields, &room.teamStats[kScoreA]);
    const int n = fields.Int();
    for (int i = 0; i < n && !fields.AtEnd(); ++i) {
        const int nSlot = fields.Int();
        const int nC = fields.Int();
        const int nD = fields.Int();
        const int nE = fields.Int();
        const int nB = fields.Int();
        // The 64-bit amount stands between B and A on the line, unlike on the score board, where
        // those two are neighbours.
        const int64_t nEarned = fields.Int64();
        const int nA = fields.Int();
        const int nExp = fields.Int();
        CRoomPlayerSlot* pSlot = RoomSlotAt(nSlot);
        if (pSlot == nullptr || nSlot >= kRoomSlots) continue;
        CRoundStats& stats = pSlot->roundStats;
        stats.scoreC = nC;
        stats.scoreD = nD;
        stats.scoreE = nE;
        stats.scoreB = nB;
        stats.earned = nEarned;
        stats.scoreA = nA;
        pSlot->exp = nExp;
    }
    int nMaster = fields.Int();
    // A master outside the player slots highlights nothing and is kept as "none".
    if (nMaster < -1 || nMaster >= kRoomSlots) nMaster = -1;
    // Kept before masterSlot is overwritten: the notice and the old master's highlight below both
    // need it.
    const int nPrevious = room.masterSlot;
    room.previousMaster = nPrevious;
    room.masterSlot = nMaster;
    session.roundRunning = 0;

    if (nMaster >= 0) LobbyScreens::SetSlotHighlight(nMaster, 1);
    // The notice tells of a change, as a leaver's exit answer does: the master who stays the master
    // hears nothing over his result window.
    if (nMaster >= 0 && nMaster != nPrevious) {
        char szLine[kProfileTextBytes * 2];  // a whole nickname and the text behind it
        std::snprintf(szLine, sizeof szLine, "%s%s", g_RoomSlots[nMaster].profile.nickname,
                      GetScriptString("m891").c_str());
        AddSystemMessage(szLine);
    }
    if (nPrevious >= 0 && nPrevious < kRoomSlots) LobbyScreens::SetSlotHighlight(nPrevious, 0);
    LobbyScreens::SetMasterMode(nMaster >= 0 && session.ownSlot.slotIndex == nMaster);

    LobbyScreens::HideReadyBanner();
    (void)PlaySound2D(0, kResultSound, false);

    const int nOwn = session.ownSlot.slotIndex;
    // Must follow the loop above, which put the new experience into the table; without an own
    // player slot the old value stays.
    if (nOwn >= 0 && nOwn < kRoomSlots) session.ownSlot.exp = g_RoomSlots[nOwn].exp;

    // The flag is true when the second side has at least as many as the first, so a tie of 3 to 3
    // counts for the second side and 4 to 3 does not.
    LobbyScreens::ShowGameResult(timeGetTime(), room.teamStats[kWinLoseA + 1] >= room.teamStats[kWinLoseA]);
    GameServices::StopLoopingSounds();
    return 0;
}
