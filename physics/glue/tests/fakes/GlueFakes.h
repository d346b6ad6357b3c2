#pragma once
// Recording stand-ins of the physics glue's seams: soldiers with the fields the glue touches,
// effects that keep what they were told, the camera shakes, the shot manager, the session and
// the command sender. Every call that changes something is noted as a short text in call order.
#include <string>
#include <vector>

#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "physics/services/GlueEffects.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"

class CMuzzleFlash {
public:
    int nKind = -1;
    CVector3 vPosition;
    CVector3 vDirection;
};
class CShellEjector {
public:
    std::vector<EffectGlue::ShellRecord> shells;
};
class CChar {
public:
    CVector3 vPosition;
    CVector3 vSecondPosition;
    CVector3 vSetPosition;  // the argument of the last CChar::SetPosition
    int nSetPositionCalls = 0;
    int nRideUnit = -1;
    int nSeat = -1;
    CMuzzleFlash flashes[2];
    CShellEjector ejector;
};
class CFlameLickEffect {
public:
    bool bActive = false;
    int nStarts = 0;
    bool bStopped = false;
    float fScale = -1.0f;
    float fOpacity = -1.0f;
    CVector3 vPosition;
};
class CDustWindEffect {
public:
    bool bStarted = false;
    int nStarts = 0;
    bool bEmitting = false;
    float fScale = -1.0f;
    float fOpacity = -1.0f;
    bool bOnWater = false;
    CVector3 vPosition;
};
class CShipShallowWaterEffect {
public:
    bool bEmitting = false;
    CVector3 vPosition;
    CVector3 vDirection;
    float fWaveSize = -1.0f;
    float fStrength = -1.0f;
};
class CShipSplashWaterEffect {
public:
    bool bEmitting = false;
    CVector3 vPosition;
    CVector3 vDirection;
    float fStrength = -1.0f;
};
class CTraceEffect {
public:
    bool bRunning = false;
    bool bFading = false;
    int nColour = -1;
    CVector3 vHead;
};
class CAfterBurnerEffect {
public:
    bool bVisible = false;
    float fSize = 0.0f;
    float fBrightness = 0.0f;
    CMatrix4 world;
};

namespace glue_fake {

struct Shake {
    int nKind;
    float fStrength;
    float fRate;
    float p[3];
};
struct Light {
    float fLife;
    CVector3 vPosition;
    float fRadius;
};
struct State {
    std::vector<std::string> calls;
    std::vector<Shake> shakes;
    std::vector<UnitShotRecord> shots;
    std::vector<Light> lights;
    std::vector<GameCommandRecord> commands;
    std::vector<CVector3> stanceTests;
    std::vector<CVector3> cannonStarts;
    CChar* chars[32] = {};
    bool bSession = false;
    bool bObserver = false;
    int nOwnSlot = 0;
    CrosshairLock lock;
    // TestStanceSpace answers true only for points within 1 unit of one of these.
    std::vector<CVector3> freePoints;
    bool bAllFree = false;
    bool bWaterSurface = false;
    float fWaterHeight = 0.0f;
    int nIdleCannons = 10;
    bool bLightManager = true;
};

// The one state; Reset empties it and clears the globals the seams hold.
State& Get();
void Reset();

}  // namespace glue_fake
