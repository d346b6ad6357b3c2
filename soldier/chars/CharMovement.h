#pragma once
// The local soldier's movement of one frame: gravity, acceleration towards the velocity the
// control asks for, swimming, ladders, sliding on steep terrain, keeping clear of other soldiers,
// collision against the physics units, the level's hulls and the height field, landing and fall
// damage, with their sounds and camera effects, then the supply boxes and the zone tests. Main
// thread only: the shared collider (g_Colision) and the slide time below allow one mover at a time.
#include <cstdint>

class CChar;
class CVector3;

// The handle of the sample that started when the soldier went into the water; -1 none. The
// boarding of a vehicle stops it too.
extern int g_nUnderwaterSound;
// Seconds the soldier has spent on terrain steeper than 50 degrees, 0..1; back to 0 on flatter
// ground.
extern float g_fSlopeSlideTime;

// Moves pChar (the local soldier) for g_fFrameTime towards the wish velocity *pWish (units per
// second, horizontal except while swimming; null counts as none). Always 1; nothing for a null
// soldier.
std::int16_t MoveLocalChar(CChar* pChar, const CVector3* pWish);
