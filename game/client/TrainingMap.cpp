#include "game/client/TrainingMap.h"

#include "engine/console/ConsoleCore.h"
#include "engine/services/CharData.h"
#include "engine/services/LevelPanel.h"
#include "game/client/PostMan.h"
#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelData.h"
#include "game/leveldata/LevelFlags.h"
#include "game/world/GameManagers.h"
#include "net/services/SessionScreens.h"
#include "net/session/ClientSession.h"
#include "render/effects/DamageEffect.h"
#include "screens/ingame/TrainingRoom.h"
#include "soldier/chars/Char.h"
#include "ui/console/Console.h"

#include <kv/base/Config.h>
#include <kv/crt/StrCompat.h>

#include <cstdio>
#include <string>

namespace {

// Waiting for the engine data, the room requested, the own soldier placed and waiting for the
// level's opening to end, done.
enum class ETrainingStep { Waiting, Requested, Opening, Done };

struct CTrainingMapState {
    bool bOverride = false;
    std::string strOverride;
    ETrainingStep step = ETrainingStep::Waiting;
    // The session made for the room because no login had made one; null when none stands in.
    CClientSession* pStandIn = nullptr;
};
CTrainingMapState s_training;  // main thread only

int FindMap(const char* szName) {
    for (std::size_t i = 0; i < g_MapList.size(); ++i)
        if (_stricmp(g_MapList[i].strName.c_str(), szName) == 0) return static_cast<int>(i);
    return -1;
}

// The offline room on the map; a session without a server stands in for the login.
void RequestRoom(const char* szMap) {
    const int nMap = FindMap(szMap);
    if (nMap < 0) {
        char szLine[160];
        std::snprintf(szLine, sizeof szLine, "KV_TRAINING_MAP: no map \"%.64s\" in the map list", szMap);
        ClientLog(szLine);
        s_training.step = ETrainingStep::Done;
        return;
    }
    // The training screen's own request: the same offline room its OK button asks for. Without a
    // login the room makes a session of its own, which stands in for one while the room lasts.
    const bool bLoggedIn = g_pClientSession != nullptr;
    (void)StartTrainingRoom(nMap);
    if (!bLoggedIn) s_training.pStandIn = g_pClientSession;
    // The room types its "/map" into the console window; until that window is built, the
    // command goes through the console's own parser here.
    if (g_pConsole == nullptr && g_bLevelLoading.load(std::memory_order_acquire) == 0) {
        const std::string strCommand =
            std::string("/map ") + g_MapList[static_cast<std::size_t>(nMap)].strName;
        CConsoleCore console;
        (void)console.ExecuteCommand(strCommand.c_str());
    }
    s_training.step = ETrainingStep::Requested;
}

// The own soldier (slot 0 of the training room) at the first spawn point of its side's control
// point, or of any point when its side has none.
void SpawnOwnSoldier() {
    const int nTeam = g_RoomSlots[0].team;
    const PlayerSpawn* pAny = nullptr;
    for (const ControlPoint* pPoint : LevelData::ControlPoints) {
        if (pPoint == nullptr || pPoint->spawns.empty() || pPoint->spawns[0] == nullptr) continue;
        if (pPoint->team == nTeam) {
            pAny = pPoint->spawns[0];
            break;
        }
        if (pAny == nullptr) pAny = pPoint->spawns[0];
    }
    if (pAny == nullptr) {
        ClientLog("KV_TRAINING_MAP: the map has no spawn point");
        s_training.step = ETrainingStep::Done;
        return;
    }
    CharData::SpawnChar(0, pAny);
    CChar* pOwn = CharData::GetLocalChar();
    if (pOwn == nullptr) return;
    // Standing still with the weapon in hand.
    pOwn->GetAnimation(pOwn->m_nWeaponInHand, CChar::kChannelLower);
    pOwn->GetAnimation(pOwn->m_nWeaponInHand, CChar::kChannelUpper);
    s_training.step = ETrainingStep::Opening;
}

// The level opens from black, the dark bands come in and the map's opening turns the view; a
// soldier who enters through the spawn map takes the bands out as he spawns. This one stands on
// the map from the start, so they go out once the opening is over.
void EndOpening() {
    const int nFade = g_DamageEffect.GetState(DAMAGEEFFECT_FADE);
    if (nFade == 1 || nFade == 4 || g_DamageEffect.GetState(DAMAGEEFFECT_INTRO) == 1) return;
    if (g_DamageEffect.GetState(DAMAGEEFFECT_BANDS) != 2) return;  // still coming in
    g_DamageEffect.Trigger(DAMAGEEFFECT_BANDS, 1);
    s_training.step = ETrainingStep::Done;
}

// Once the room is left, the session that stood in for a login goes: without a login there is no
// channel whose lists leaving could show, so the player is back at the lobby's start, where the
// menu bar offers the login. It goes the way every session goes (DeleteClientSession), which
// keeps the object until the top of the main loop should a handler or a box still stand on it.
void DropStandInOnceLeft() {
    CClientSession* pSession = s_training.pStandIn;
    if (g_pClientSession != pSession) {  // another session took its place: not ours to drop
        s_training.pStandIn = nullptr;
        return;
    }
    if (pSession->offlineMode != 0) return;
    s_training.pStandIn = nullptr;
    s_training.step = ETrainingStep::Done;
    // Leaving showed the lists of a channel there is none of: they go again before a frame is
    // drawn, and the start screen's level panel comes back.
    SessionScreens::HideLobbyScreens();
    ShowLevelPanel();
    DeleteClientSession();
    ClientLog("KV_TRAINING_MAP: the training room was left; back at the start");
}

}  // namespace

const char* GetTrainingMapSetting() {
    if (s_training.bOverride) return s_training.strOverride.c_str();
    return platform::GetSetting("KV_TRAINING_MAP", "");
}

void SetTrainingMapForTests(const char* szMap) {
    s_training = CTrainingMapState{};
    s_training.bOverride = szMap != nullptr;
    if (szMap != nullptr) s_training.strOverride = szMap;
}

void StepTrainingMap() {
    if (s_training.pStandIn != nullptr) DropStandInOnceLeft();
    if (s_training.step == ETrainingStep::Done) return;
    const char* szMap = GetTrainingMapSetting();
    if (szMap == nullptr || szMap[0] == '\0') {
        s_training.step = ETrainingStep::Done;
        return;
    }
    if (s_training.step == ETrainingStep::Waiting) {
        if (g_bEngineDataLoaded.load(std::memory_order_acquire) == 0) return;
        if (g_bLevelLoading.load(std::memory_order_acquire) != 0) return;
        RequestRoom(szMap);
        return;
    }
    if (g_bLevelLoaded.load(std::memory_order_acquire) == 0) return;
    if (g_pClientSession == nullptr || g_pClientSession->offlineMode == 0) {
        s_training.step = ETrainingStep::Done;  // the room was left
        return;
    }
    if (CharData::GetLocalChar() == nullptr) {
        SpawnOwnSoldier();
        return;
    }
    if (s_training.step == ETrainingStep::Opening) EndOpening();
}
