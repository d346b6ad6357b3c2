#pragma once
// What the heads-up display's status panels read and keep, gathered by the display's frame before
// it calls them, so that each panel draws alone from the values handed in: the atlases, the viewed
// soldier, the ridden unit, the room's round values, the mission clock and the weapon bar. The
// motion values (the weapon bar's openness, the mission clock's tick, the capture fade and
// progress) are written back by the panels. Main thread only.
#include <kv/base/Win32Types.h>

class CBaseTexture;

namespace ingame {

inline constexpr int kNamePages = 4;  // weapon and equipment name pages, 120 names a page
inline constexpr int kIconPages = 8;  // weapon icon pages (10 a page) and equipment pictures (18 a page)
inline constexpr int kVehicleSeats = 5;
inline constexpr int kSeatNameBytes = 32;
inline constexpr int kBarSlots = 8;

}  // namespace ingame

// The textures the panels draw from; a null texture draws nothing of its element.
struct CHudAtlases {
    CBaseTexture* pMain = nullptr;     // "tex12"
    CBaseTexture* pSecond = nullptr;   // "tex18"
    CBaseTexture* pLevels = nullptr;   // the 256 x 256 level icons
    CBaseTexture* pCapture = nullptr;  // "tex31"
    CBaseTexture* pWeaponNames[ingame::kNamePages] = {};
    CBaseTexture* pWeaponIcons[ingame::kIconPages] = {};
    CBaseTexture* pEquipNames[ingame::kNamePages] = {};
    CBaseTexture* pEquipPictures[ingame::kIconPages] = {};
};

// The soldier the player looks through and its slot.
struct CHudSoldierView {
    bool bSession = false;  // without one: full gauges and the first branch label
    bool bHasWeapon = false;
    int nLoaded = 0;          // rounds in the weapon
    int nReserve = 0;         // rounds carried; negative: the counts are not shown
    int nStance = 0;          // 1 and 2 pick their pictures, anything else the standing one
    int nWeaponNumber = -1;   // the weapon's item number; negative: no name
    int nHealth = 1000;       // 0..1000
    float fStamina = 100.0f;  // 0..100
    int nBranch = 0;
};

// One weapon of a seat.
struct CHudSeatWeapon {
    char cTypeLetter = 'A';  // the code's second letter; 'A' draws nothing
    int nCount = 0;
    int nCapacity = 0;        // 30000 or more: no count is shown
    float fReadiness = 0.0f;  // 0..1
    bool bArmed = true;       // false: the seat has no weapon in this row, and nothing is drawn for it
};

// The unit the soldier rides and its seats.
struct CHudVehicleView {
    bool bSession = false;
    bool bHasUnit = false;    // a ridden unit whose vehicle record was found
    int nVehicleNumber = -1;  // the vehicle record's number; negative: no picture or name
    float fHealth = 1.0f;     // the unit's hit points as a fraction, 0..1
    bool bSeatOccupied[ingame::kVehicleSeats] = {};
    int nSeatExp[ingame::kVehicleSeats] = {};
    char szSeatName[ingame::kVehicleSeats][ingame::kSeatNameBytes] = {};
    bool bHasSeat = false;  // a seat index other than -1 whose body record exists
    CHudSeatWeapon seatWeapons[2];
};

// The room's values the round, score and mission panels show.
struct CHudRoundView {
    bool bSession = false;
    bool bObservingNoSoldier = false;
    int nChannelType = 0;
    int nRoomKind = 0;
    int nTeamHalf = 0;
    int nScores[2] = {100, 100};  // the teams' scores
    int nWins[2] = {};            // the rounds each team won
    int nRounds = 1;              // rounds of the match
    int nRound = 0;               // the current round
    int nTimeLimitSeconds = 0;    // room kind 4: the objective's time
    int nTimeCounter = 0;         // room kind 4: seconds of the objective's clock
    int nObjectiveSide = -1;      // room kind 4: the side that holds the objective, -1 none
    int nCounters[2] = {};        // room kind 1: the room's first and second score counters
    int nLocalKills = 0;
};

// The last-minute clock and the capture of a control point, with the values the panel keeps.
struct CHudMissionState {
    int nCounter = 0;          // seconds of the mission clock
    DWORD dwTick = 0;          // the millisecond clock at the current second's start
    bool bPointTaken = false;  // the current control point exists and is taken
    bool bCapturing = false;   // capture flag set, a point chosen, a local soldier, no banner
    int nSide = 0;             // the local slot's side
    int nSoldierState = 0;     // the local soldier's state field
    float fFade = 0.0f;
    float fProgress = 0.0f;  // layout pixels of the capture bar, 0..212
};

// The weapon-slot bar.
struct CHudWeaponBar {
    bool bVisible = false;  // a local soldier, a session and not observing
    float fTime = 0.0f;     // seconds the bar still shows
    int nSelection = -1;
    float fOpen[ingame::kBarSlots] = {};
    bool bSlotUsed[ingame::kBarSlots] = {};  // in use and holding a weapon
    int nIconId[ingame::kBarSlots] = {};     // the weapon's icon texture id
};
