#pragma once
// Recording fakes of what the soldier drawing reads beyond the list's seams: the name-tag seams,
// the map's lights, the post-processing viewport and the headline font of the physics glue, with
// the HUD switch and the zoom factor the game application keeps. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "physics/services/GlueFrame.h"
#include "soldier/services/NameTagServices.h"

class CBaseTexture;

namespace nametag_fake {

// One DrawHeadlineText call.
struct HeadlineCall {
    float x = 0.0f;
    float y = 0.0f;
    std::string strText;
    std::uint32_t nFlags = 0;
    float fScale = 0.0f;
    std::uint32_t nColour = 0;
};

struct State {
    SoldierSession::TagSlotView tags[32];  // the session flag of soldier_fake decides presence
    std::string nicknames[32];
    int nChannelType = -1;
    bool bTrainingRoom = false;
    int nModeFlag = 0;
    int nRoomSlots = 32;
    float fCharWidth = 0.0f;  // text width = bytes x this x scale
    bool bRightButton = false;
    CBaseTexture* pAtlas = nullptr;
    CBaseTexture* pSlotNumbers = nullptr;
    std::vector<CBaseTexture*> clanMarks;
    GameGlue::MapLightSettings light;
    bool bPostProcess = false;
    int nViewportCalls = 0;
    float fFontHeight = 12.0f;
    std::vector<HeadlineCall> headlines;
    int nFlushes = 0;
};

// The fakes' state; Reset empties it and sets g_bShowHud 1 and g_fLodScale 1.
State& Get();
void Reset();

}  // namespace nametag_fake
