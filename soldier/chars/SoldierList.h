#pragma once
// The soldier list: one soldier per room slot (0..31), the two first-person models (one per side)
// and the local soldier. Main thread only, except AllocHandle, which the level loading thread runs
// while the frame leaves the soldiers alone (it waits for g_bLevelLoaded).
//
// Two notions of "local soldier" stay apart: CharData::GetLocalChar is the player's own soldier in
// a session (null while observing), g_pLocalChar is the soldier the player looks through, which
// for an observer is the watched soldier.
#include <cstdint>

class CChar;
class CFirstPersonCharModel;
class CRenderer;
class CVector3;

// The soldier the player looks through (own or watched); null while there is none. Not owned.
extern CChar* g_pLocalChar;
// The room slot of g_pLocalChar; kept when the list is cleared (GetLocalCharIndex reports -1 then).
extern std::int16_t g_nLocalCharIndex;
// 1 after AllocHandle, 0 after Release; the command handlers test it before touching soldiers.
extern std::int16_t g_bCharAllocated;
// The first-person models of side 0 and 1, owned by the list (AllocHandle to Clear).
extern CFirstPersonCharModel* g_pFirstPersonModel[2];

// Switches the soldier's scope zoom on or off.
void ToggleScopeZoom(CChar* pChar);
// The local soldier's movement of the frame towards the wish velocity *pWish (units per second)
// that its control asks for. Always 1. The local control calls it last.
std::int16_t MoveLocalChar(CChar* pChar, const CVector3* pWish);

namespace CharData {
// CharData::Clear, g_nHeadBone -1, then the character meshes of both sides and their texture
// manager deleted; g_bCharAllocated 0. Once, at exit.
void Release();
// The level loader's step: Clear, the two first-person models, then with a session (observing or
// holding an own slot) a soldier for every occupied slot but the own one; g_bCharAllocated 1.
void AllocHandle(CRenderer* pRenderer);
// Deletes the soldier of a room slot whose member left; an observer watching it stops watching
// (SetLocalChar(-1)). Nothing for an empty slot or one outside 0..31.
void DeleteChar(int nSlot);
// The round reset's share: no local soldier, every soldier deleted from the last slot to the first,
// 32 empty slots. The first-person models stay (they belong to the level, AllocHandle to Clear).
void DeleteAllChars();
// SpawnChar with the level's spawn point of that index; nothing for an index outside the list.
void SpawnChar(int nSlot, int nSpawnIndex);
// The observer's choice of the watched soldier: 1, or -1 when refused (no session, not observing,
// an empty slot, a missing or dead soldier). A slot outside 0..31 only ends the watching (1).
std::int16_t SetLocalChar(int nSlot);
// The first soldier or unit the segment meets, tested against the level afterwards: 0 the level
// was nearer (*pHit its point), 1 a unit, 2 a soldier, -1 nothing or no level loaded. *pnCharIndex
// and *pnUnitIndex are the soldier slot and unit index that cut the segment (-1 none); they keep
// those values when the level was nearer. The local soldier, the player's own unit and
// explosions, fragments and ragdolls are left out.
std::int16_t RayTrace(const CVector3& vFrom, const CVector3& vTo, CVector3* pHit, std::int32_t* pnCharIndex,
                      std::int32_t* pnUnitIndex);
std::int16_t RayTraceNoPoint(const CVector3& vFrom, const CVector3& vTo, std::int32_t* pnCharIndex,
                             std::int32_t* pnUnitIndex);
}  // namespace CharData
