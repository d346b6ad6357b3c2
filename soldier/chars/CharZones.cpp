// The objective and capture zone tests and their values. Main thread only.
#include "soldier/chars/CharZones.h"

#include <cmath>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/services/GameGlobals.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/BombSite.h"
#include "game/leveldata/ControlDevice.h"
#include "game/leveldata/ControlPoint.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "soldier/chars/OwnGameEvent.h"
#include "soldier/services/LocalControlValues.h"
#include "soldier/services/MovementServices.h"
#include "soldier/services/SoldierSession.h"

namespace {

constexpr float kObjectiveDoneProgress = 10.0f;
constexpr int kObjectiveDoneSound = 109;  // effect list
constexpr int kCaptureCommand = 156;
constexpr int kCaptureEvent = 800;
constexpr int kSingleObjectiveMode = 4;
constexpr float kSingleObjectiveRadius = 200.0f;
constexpr float kSingleObjectiveTime = 5.0f;

// Whether the point lies inside the zone round the centre. A zone with a radius that is not above
// 0 or a centre that is not finite holds no point.
bool IsInsideZone(const CVector3& vPoint, float x, float y, float z, float fRadius) {
    if (!(fRadius > 0.0f) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    const CVector3 d = vPoint.Subtract(CVector3(x, y, z));
    return std::sqrt(d.LengthSq()) < fRadius;
}

int OwnTeam() {
    return SessionGlue::GetSlotTeam(SessionGlue::GetOwnSlot());
}

bool IsObjectiveZone(int nZone) {
    return nZone >= 0 && static_cast<std::size_t>(nZone) < g_BombSites.size() &&
           g_BombSites[static_cast<std::size_t>(nZone)] != nullptr;
}

void SendCaptureEvent() {
    SendOwnGameEvent(kCaptureEvent, g_nCaptureZone, g_fCaptureTime);
}

// Zone nZone becomes the capture zone: a fresh capture takes fTime as the time it needs, a move from
// another zone keeps the time of the first; both start the timer again.
void EnterCaptureZone(int nZone, float fTime) {
    if (g_nCaptureZone < 0) {
        g_nCaptureZone = nZone;
        g_fCaptureTimer = 0.0f;
        g_fCaptureTime = fTime;
    } else if (g_nCaptureZone != nZone) {
        g_nCaptureZone = nZone;
        g_fCaptureTimer = 0.0f;
    }
    g_bInCaptureZone = 1;
}

}  // namespace

std::int16_t UpdateObjectiveZone(const CVector3& vPosition) {
    if (SoldierSession::IsGameEnded() || !SessionGlue::HasSession()) return 0;
    g_bInObjectiveZone = 0;
    bool bAnyPlanted = false;
    for (const BombSite* pSite : g_BombSites)
        if (pSite != nullptr && pSite->flag != 0) bAnyPlanted = true;
    // The training room's soldier trains both sides: he plants while no site holds a bomb and
    // defuses the planted one.
    const int nTeam = SessionGlue::IsTrainingRoom() ? (bAnyPlanted ? 1 : 0) : OwnTeam();
    int nTaken = -1;
    for (std::size_t i = 0; i < g_BombSites.size() && nTaken < 0; ++i) {
        const BombSite* pSite = g_BombSites[i];
        if (pSite == nullptr) continue;
        const bool bWanted =
            (nTeam == 0 && pSite->flag == 0 && !bAnyPlanted) || (nTeam == 1 && pSite->flag != 0);
        if (bWanted &&
            IsInsideZone(vPosition, pSite->x, pSite->y, pSite->z, static_cast<float>(pSite->value)))
            nTaken = static_cast<int>(i);
    }
    if (nTaken < 0) {
        if (IsObjectiveZone(g_nObjectiveZone))
            g_BombSites[static_cast<std::size_t>(g_nObjectiveZone)]->time = 0.0f;
        g_nObjectiveZone = -1;
        g_fObjectiveProgress = 0.0f;
        return -1;
    }
    BombSite& site = *g_BombSites[static_cast<std::size_t>(nTaken)];
    if (g_nObjectiveZone < 0) {
        g_fObjectiveProgress = 0.0f;
        g_nObjectiveZone = nTaken;
        g_fObjectiveProgressSaved = site.time;
    } else if (g_nObjectiveZone != nTaken) {
        g_fObjectiveProgress = 0.0f;
        g_nObjectiveZone = nTaken;
    }
    g_bInObjectiveZone = 1;
    site.time = g_fObjectiveProgress;
    if (g_fObjectiveProgress > kObjectiveDoneProgress) {
        if (nTeam == 0 || nTeam == 1) (void)PlaySound2D(0, kObjectiveDoneSound, false);
        g_nObjectiveZone = -1;
        g_fObjectiveProgress = 0.0f;
        return -1;
    }
    return static_cast<std::int16_t>(nTaken);
}

std::int16_t UpdateCaptureZone(const CVector3& vPosition) {
    if (!SessionGlue::HasSession() || SessionGlue::GetChannelType() == 1) return 0;
    const std::int16_t bWasInZone = g_bInCaptureZone;
    const int nPreviousZone = g_nCaptureZone;
    g_bInCaptureZone = 0;
    const int nTeam = OwnTeam();
    bool bTaken = false;
    const std::vector<ControlPoint*>& points = LevelData::ControlPoints;
    for (std::size_t i = 0; i < points.size() && !bTaken; ++i) {
        const ControlPoint* pPoint = points[i];
        if (pPoint == nullptr) continue;
        const int nPoint = static_cast<int>(i);
        if ((nTeam == 0 || nTeam == 1) && pPoint->team == nTeam) {
            // The own side holds it (again): a capture of it under way ends.
            if (g_nCaptureZone == nPoint) {
                g_nCaptureZone = -1;
                g_fCaptureTimer = 0.0f;
                g_fCaptureTime = pPoint->time;
            }
            continue;
        }
        const CVector3& c = pPoint->transform.position;
        if (!IsInsideZone(vPosition, c.x, c.y, c.z, pPoint->radius)) continue;
        EnterCaptureZone(nPoint, pPoint->time);
        bTaken = true;
    }
    bool bCount = true;
    if (!bTaken && SessionGlue::GetGameMode() == kSingleObjectiveMode) {
        // The single objective is the level's control device: state 0 its index, state 1 the holder
        // value of the slot that holds it.
        const ControlDevice& device = g_ControlDevice;
        SoldierSession::RoomSlotView own;
        const int nOwnHolder =
            SoldierSession::GetRoomSlot(SessionGlue::GetOwnSlot(), &own) ? own.nOccupancy : -1;
        if (device.state[1] == nOwnHolder) {
            g_nCaptureZone = -1;
            g_fCaptureTimer = 0.0f;
            g_fCaptureTime = kSingleObjectiveTime;
            bCount = false;
        } else if (IsInsideZone(vPosition, device.position[0], device.position[1], device.position[2],
                                kSingleObjectiveRadius)) {
            EnterCaptureZone(device.state[0], kSingleObjectiveTime);
        }
    }
    if (bCount && g_bInCaptureZone != 0 && g_nCaptureZone >= 0) {
        g_fCaptureTimer += g_fFrameTime;
        if (g_fCaptureTimer > g_fCaptureTime) {
            SoldierSession::SendGameCommand(kCaptureCommand, g_nCaptureZone, 0);
            g_nCaptureZone = -1;
            g_fCaptureTimer = 0.0f;
        }
    }
    if (g_nCaptureZone != nPreviousZone || g_bInCaptureZone != bWasInZone) SendCaptureEvent();
    return static_cast<std::int16_t>(g_nCaptureZone);
}
