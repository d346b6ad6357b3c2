#pragma once
// Recording stand-ins for the owners AppOwners.h names. Every call that acts is recorded as a
// short text in call order: its own name, with arguments where they matter ("SendGameCommand 157
// 0 5", "PlaySound2D 128 loop", "DrawTextAt 5 35 <text>"). Queries record nothing and
// answer from the settings below, which Reset puts back to "nothing exists". The soldiers are
// records (CChar) of this file; the unit each rides is kept here by index. Main thread.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/app/AppOwners.h"
#include "soldier/chars/Char.h"

namespace app_fake {

struct Settings {
    bool bEditActive = false;
    bool bSession = false;
    bool bSpectating = false;
    int nLocalSlot = 0;
    int nPlayerLimit = 16;
    int nRoomMode = 0;
    bool bRoomCreator = false;
    bool occupied[64] = {};
    int teams[64] = {};  // each slot's team (GetSlotTeam)
    int nPing = 0;
    bool bRainReflectionOn = false;
    bool bSceneTree = false;
    bool bMessageFont = true;
    bool bResultWindowShown = false;  // the round result window covers the screen (IsResultWindowShown)
    bool bLevelPanelShown = false;
    bool bSoundManager = true;
    // The terrain under every point: property flags and height (false: no terrain).
    int nTerrainProperty = 0;
    bool bTerrain = true;
    float fTerrainHeight = 0.0f;
    // A scene trace hits at this distance from its start; negative: nothing is hit.
    float fTraceHit = -1.0f;
    std::vector<int> shownWindows;
    // What the game world answers the frame function (AppLinks).
    CVector3 fogColor;
    CVector3 waterDeepColor;
    bool bWaterReflectionTarget = false;
    bool bWaterRefractionTarget = false;
    bool bEngineDataLoaded = true;
    // Runs inside Render::RenderUI, after it is recorded.
    std::function<void()> onRenderUI;

    // The physics units, by index.
    struct Unit {
        int kind = 1;
        CVector3 vMin, vMax;
        int driverTeam = -1;
        std::vector<int> riders;
        std::string seatWeapon;  // "" no weapon
        float heading = 0.0f;
    };
    std::vector<Unit> units;
    // The unit index each soldier rides (SetRiddenUnit); absent: on foot.
    std::map<const CChar*, int> riddenUnits;
    int nUnitInSight = -1;
    int nChannelType = 0;
    int nUserLevel = 0;
    bool bSetLocalSeat = true;
    bool bSeatBody = false;
    int seatValues[4] = {};
    bool bQuickSelect = false;
    int nRoomNumber = 0;
    bool bFromServerList = false;
};

Settings& Get();
std::vector<std::string> Calls();
// The calls whose text starts with szPrefix, in order.
std::vector<std::string> CallsStartingWith(const char* szPrefix);
void ClearCalls();
void Record(std::string call);
void Reset();

// A soldier of this file (its m_nSlot is nSlot), kept until Reset. Own: the player's own soldier
// (GetOwnChar). Slot soldiers answer GetCharInSlot.
CChar* NewChar(int nSlot);
void SetOwnChar(CChar* pChar);

// The looping sounds that play: handles from PlaySound2D/3D play until StopSound.
int PlayingSounds();

}  // namespace app_fake
