#pragma once
// The heads-up display's frame decided apart from the drawing: what the frame knows of the battle
// (CHudFrameFacts, read once per frame), which elements it draws in which order (PlanHudFrame), and
// the small rules the elements follow (the room line, the caret's blink, the idle rule). Main thread.
#include <kv/base/Win32Types.h>

#include <cstddef>

namespace ingame {

// What one frame of the display looks at.
struct CHudFrameFacts {
    bool bGameRuns = false;  // a level is loaded
    bool bDisplayOn = true;  // the display switch
    bool bSession = false;
    bool bObserving = false;      // in the room as an observer
    bool bSoldierViewed = false;  // a soldier is looked through (own or watched)
    bool bSoldierDead = false;    // that soldier is dead
    bool bRiding = false;         // that soldier rides (ride stance) a unit it holds
    bool bObserverCamera = false;
    bool bMapKeyHeld = false;  // the T key
    bool bChatOpen = false;
    int nChannelType = 0;
    int nRoomKind = 0;
    int nViewMode = 0;  // the observer's view: 2 the small map, 3 the full map
};

// The drawn elements, in the names of what they show.
enum class HudStep {
    RoomLine,
    ObserverBox,  // the watched soldier's box and the "observing" text
    MissionPanel,
    TimerPanel,
    RoundInfo,
    RespawnCountdown,
    ScorePanel,
    VehiclePanel,
    SeatWeapons,
    WeaponPanel,
    Indicators,
    Lists,
    ChatInput,
    WeaponBar,
    Announcement,
    LagWarning,
    LockOnWarning,
    NameTags,
    FullMap,    // black screen and the map over the whole layout
    SmallMap,   // the observer's map at the bottom left, 256 x 256
    CameraMap,  // the observer camera's map, half scale
    KeyMap,     // the T key's map in the middle, 512 x 512
    Radar,
};

inline constexpr std::size_t kMaxHudSteps = 24;

// The steps of one frame in drawing order; none when no game runs or the display is switched off.
// A dead soldier's frame ends after the round panel and the lists: no bar, announcement, warning,
// name tag, radar or map.
struct CHudPlan {
    HudStep steps[kMaxHudSteps] = {};
    std::size_t nCount = 0;
    [[nodiscard]] bool Has(HudStep s) const;
};
[[nodiscard]] CHudPlan PlanHudFrame(const CHudFrameFacts& facts);

// The room line "name m403 : [number m403_1 / title / ...]": a locked room shows m215 and the
// password to the room master only; every other member sees "****" in its place, so the
// password never reaches other players' screens or screenshots. An open room ends with m403_2.
// Cut to the buffer; never read past a terminator.
struct CRoomLineTexts {
    const char* szName = "";
    const char* szRoom = "";      // m403
    const char* szNumber = "";    // m403_1
    const char* szPassword = "";  // m215
    const char* szOpen = "";      // m403_2
};
void FormatRoomLine(char* szOut, std::size_t nOut, const CRoomLineTexts& texts, int nRoomNumber,
                    const char* szTitle, bool bLocked, const char* szPassword, bool bRoomMaster);
// The room line of a training game, which has no room on a server (no number, title or
// password to show): "<name> <training> : [<map>]", without the name when there is none.
void FormatTrainingLine(char* szOut, std::size_t nOut, const char* szName, const char* szTraining,
                        const char* szMap);

// The caret is off for the first 150 ms of each 600 ms and on for the other 450.
[[nodiscard]] bool IsCaretOn(DWORD dwMilliseconds);

// The idle rule: with a session in a running room (state 2) once the idle time reached 180 s.
[[nodiscard]] bool ShouldLeaveIdleRoom(bool bSession, int nRoomState, bool bIdleTimeout);

// The additive pulse of the announcement and warning pictures: (cos(4 pi t) + 1) / 2.
[[nodiscard]] float PulseAlpha(float t);

// The plant or defuse progress (seconds, 10 complete) after a frame of fFrameTime: counted up
// while the action runs (the own living soldier works a charge or a defuse kit with F in an
// objective zone), kept otherwise (the zone test resets it when the soldier leaves the zone or
// the action is done). A frame time that is not a number or negative adds nothing.
[[nodiscard]] float AdvanceObjectiveProgress(float fProgress, float fFrameTime, bool bActionRuns);
// Whether the plant or defuse runs: the soldier lives, stands in an objective zone, and its action
// is the use of a weapon of type letter cWeaponType that is worked with F (P a charge, W a kit).
[[nodiscard]] bool ObjectiveActionRuns(bool bSoldierAlive, bool bInObjectiveZone, bool bUsing,
                                       char cWeaponType);

}  // namespace ingame
