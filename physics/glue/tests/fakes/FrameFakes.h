#pragma once
// Recording stand-ins of the frame glue's own seams (GlueFrame.h): the session's teams and
// nicknames with the unit requests it was handed, the soldiers' stance, move state, velocity and
// animations, the map's light, the camera vibration, the shadow receivers, the name-tag font and
// the HUD icon. Calls are noted in glue_fake's call list in call order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "physics/glue/tests/fakes/GlueFakes.h"
#include "physics/services/GlueFrame.h"

class CBaseTexture;
class CShadowMap;

namespace frame_fake {

struct UnitUpdate {
    std::vector<std::uint8_t> bytes;
};
struct UnitState {
    int nUnit;
    std::vector<std::uint8_t> bytes;
};
struct Damage {
    int nAmount;
    int nKind;
    CVector3 vDirection;
    float fDepth;
};
struct Vibration {
    int nKind;
    float fAmplitude;
    float fRate;
    float fPhaseStep;
};
struct NameLine {
    float x, y;
    std::string text;
    std::uint32_t nFlags;
    float fScale;
    std::uint32_t nColour;
};
struct State {
    bool bTeamPlay = false;
    int nGameMode = 0;
    int nChannelType = -1;
    int teams[32] = {};
    std::string nicknames[32];
    int nLocalCharIndex = -1;
    CChar* pOwnChar = nullptr;  // CharData::GetLocalChar; g_pLocalChar when null
    std::vector<UnitUpdate> updates;
    std::vector<UnitState> states;
    std::vector<Damage> damages;
    std::vector<Vibration> vibrations;
    std::vector<NameLine> names;
    int nFlushes = 0;
    int nBlobShadows = 0;
    int nViewportResets = 0;
    bool bPostProcess = false;
    CShadowMap* pShadowMap = nullptr;
    CBaseTexture* pHudIcon = nullptr;
    GameGlue::MapLightSettings light;
};

State& Get();
// Resets glue_fake too, and the globals of GlueFrame.h to their start values.
void Reset();

}  // namespace frame_fake
