#pragma once
// A recording stand-in of the shots' effects (ShotEffects): every call kept in order, and a water
// surface the test sets. The soldier tests link it in place of the pools. Main thread only.
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "soldier/chars/ShotEffects.h"

namespace shot_record {

struct Effect {
    // "sound3d", "sound2d", "impact", "decal", "light", "blood", "small", "explosion", "flash",
    // "spark", "splash" or "console".
    std::string strKind;
    int nIndex = -1;        // sound index; decal base kind
    int nMaterial = -1;     // impact and decal material
    float fScale = 0.0f;    // explosion, decal and splash scale (-1 the instance's own); light radius
    int nSurfaceKind = -1;  // the decal's scene item kind
    CVector3 vAt;
    CVector3 vNormal;
    std::string strText;  // console line
};

struct State {
    std::vector<Effect> effects;
    bool bWater = false;
    float fWaterHeight = 0.0f;
};

State& Get();
void Reset();
// The recorded effects of one kind, in order.
std::vector<Effect> Of(const char* szKind);

}  // namespace shot_record
