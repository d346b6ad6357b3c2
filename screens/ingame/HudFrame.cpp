/*
 * Decides from plain values what the display shows, and draws nothing itself. PlanHudFrame turns
 * the facts of one frame into a list of steps, added through CPlanner in drawing order.
 * AddRoundPanel serves both the dead soldier's short path and the full one, while AddViews ends
 * the full path with at most one map or the radar. The other functions format the room line or
 * apply a single rule. They keep no state between calls, so the caller holds the running values,
 * such as the objective progress.
 */
#include "screens/ingame/HudFrame.h"

#include <cmath>
#include <cstdio>

namespace ingame {

namespace {

constexpr int kMissionChannel = 1;
constexpr DWORD kCaretCycleMs = 600;
constexpr DWORD kCaretOffMs = 150;
constexpr int kRunningRoom = 2;
constexpr const char* kHiddenPassword = "****";

class CPlanner {
public:
    explicit CPlanner(CHudPlan& plan) : m_plan(plan) {}
    // A step beyond the array's size is dropped, so nCount never passes the end that Has walks to.
    void Add(HudStep s) {
        if (m_plan.nCount < kMaxHudSteps) m_plan.steps[m_plan.nCount++] = s;
    }

private:
    CHudPlan& m_plan;
};

// The round panel by channel and room kind: the mission channel shows the round info in kind 0
// and the score panel in kind 1, nothing in other kinds; other channels always the round info.
void AddRoundPanel(CPlanner& p, const CHudFrameFacts& f, bool bCountdown) {
    if (f.nChannelType != kMissionChannel || f.nRoomKind == 0) {
        p.Add(HudStep::RoundInfo);
    } else if (f.nRoomKind == 1) {
        // Only the dead soldier's path asks for the countdown, and it is drawn before the score
        // panel.
        if (bCountdown) p.Add(HudStep::RespawnCountdown);
        p.Add(HudStep::ScorePanel);
    }
}

void AddViews(CPlanner& p, const CHudFrameFacts& f) {
    // The view modes count only while no soldier is viewed; an observer watching one gets the
    // camera map, key map or radar like a player. View modes other than 2 and 3 add no map.
    if (f.bObserving && !f.bSoldierViewed) {
        if (f.nViewMode == 3) p.Add(HudStep::FullMap);
        if (f.nViewMode == 2) p.Add(HudStep::SmallMap);
    } else if (f.bObserverCamera) {
        p.Add(HudStep::CameraMap);
    } else {
        // The map key is a letter, so with the chat open it may be part of a message and the radar
        // stays.
        p.Add(f.bMapKeyHeld && !f.bChatOpen ? HudStep::KeyMap : HudStep::Radar);
    }
}

}  // namespace

bool CHudPlan::Has(HudStep s) const {
    for (std::size_t i = 0; i < nCount; ++i)
        if (steps[i] == s) return true;
    return false;
}

CHudPlan PlanHudFrame(const CHudFrameFacts& f) {
    CHudPlan plan;
    // The plan returned here has a count of 0, so nothing is drawn.
    if (!f.bGameRuns || !f.bDisplayOn) return plan;
    CPlanner p(plan);
    if (f.bSession && !f.bObserving) p.Add(HudStep::RoomLine);
    if (f.bSession && f.bObserving) p.Add(HudStep::ObserverBox);
    if (f.nChannelType == kMissionChannel && f.nRoomKind == 0) p.Add(HudStep::MissionPanel);
    p.Add(HudStep::TimerPanel);
    const bool bOwnParts = !f.bObserverCamera;
    if (f.bSoldierViewed && f.bSoldierDead) {
        // Without a session in the mission channel a dead soldier's frame ends after the timer
        // panel, with no round panel.
        if (f.nChannelType == kMissionChannel && !f.bSession) return plan;
        AddRoundPanel(p, f, true);
        // An observer watching a dead soldier gets neither the lists nor the chat input, though
        // both appear while that soldier lives.
        if (f.bSession && !f.bObserving) {
            p.Add(HudStep::Lists);
            p.Add(HudStep::ChatInput);
        }
        return plan;
    }
    if (bOwnParts) {
        if (f.bRiding) {
            p.Add(HudStep::VehiclePanel);
            p.Add(HudStep::SeatWeapons);
        }
        p.Add(HudStep::WeaponPanel);
    }
    AddRoundPanel(p, f, false);
    if (bOwnParts && f.bSoldierViewed) p.Add(HudStep::Indicators);
    if (f.bSession) {
        p.Add(HudStep::Lists);
        p.Add(HudStep::ChatInput);
    }
    if (bOwnParts && f.bSoldierViewed) p.Add(HudStep::WeaponBar);
    p.Add(HudStep::Announcement);
    p.Add(HudStep::LagWarning);
    if (bOwnParts && f.bSoldierViewed) p.Add(HudStep::LockOnWarning);
    p.Add(HudStep::NameTags);
    AddViews(p, f);
    return plan;
}

void FormatRoomLine(char* szOut, std::size_t nOut, const CRoomLineTexts& t, int nRoomNumber,
                    const char* szTitle, bool bLocked, const char* szPassword, bool bRoomMaster) {
    if (szOut == nullptr || nOut == 0) return;
    // A null pointer for %s is undefined behaviour, so a null title becomes the empty text. The
    // texts in t are not tested and must not be null.
    const char* szTitleText = szTitle != nullptr ? szTitle : "";
    if (bLocked) {
        // A room master with a null password also sees the hidden form.
        const char* szShown = bRoomMaster && szPassword != nullptr ? szPassword : kHiddenPassword;
        (void)std::snprintf(szOut, nOut, "%s %s : [%d %s / %s / %s %s]", t.szName, t.szRoom, nRoomNumber,
                            t.szNumber, szTitleText, t.szPassword, szShown);
    } else {
        (void)std::snprintf(szOut, nOut, "%s %s : [%d %s / %s / %s]", t.szName, t.szRoom, nRoomNumber,
                            t.szNumber, szTitleText, t.szOpen);
    }
}

void FormatTrainingLine(char* szOut, std::size_t nOut, const char* szName, const char* szTraining,
                        const char* szMap) {
    if (szOut == nullptr || nOut == 0) return;
    const char* szMapText = szMap != nullptr ? szMap : "";
    const char* szTrainingText = szTraining != nullptr ? szTraining : "";
    // A null or empty name takes the shorter format, so the line does not start with a stray
    // blank.
    if (szName != nullptr && szName[0] != '\0')
        (void)std::snprintf(szOut, nOut, "%s %s : [%s]", szName, szTrainingText, szMapText);
    else
        (void)std::snprintf(szOut, nOut, "%s : [%s]", szTrainingText, szMapText);
}

bool IsCaretOn(DWORD dwMilliseconds) {
    // At 1300 ms the remainder is 100 and the caret is off; at 1400 ms it is 200 and the caret is
    // on.
    return dwMilliseconds % kCaretCycleMs >= kCaretOffMs;
}

bool ShouldLeaveIdleRoom(bool bSession, int nRoomState, bool bIdleTimeout) {
    return bSession && bIdleTimeout && nRoomState == kRunningRoom;
}

// The pulse repeats every 0.5 of t: it is 1 at 0, 0 at 0.25 and 1 again at 0.5.
float PulseAlpha(float t) {
    return (std::cos(4.0f * 3.14159265f * t) + 1.0f) * 0.5f;
}

float AdvanceObjectiveProgress(float fProgress, float fFrameTime, bool bActionRuns) {
    // The negated comparison also catches a frame time that is not a number, and isfinite catches
    // infinity. Either one, added once, would spoil the progress for good.
    if (!bActionRuns || !(fFrameTime > 0.0f) || !std::isfinite(fFrameTime)) return fProgress;
    // The sum is not capped here, so it can pass 10 and a test for completion must not expect
    // equality.
    return fProgress + fFrameTime;
}

bool ObjectiveActionRuns(bool bSoldierAlive, bool bInObjectiveZone, bool bUsing, char cWeaponType) {
    return bSoldierAlive && bInObjectiveZone && bUsing && (cWeaponType == 'P' || cWeaponType == 'W');
}

}  // namespace ingame
