#pragma once
// What the placed explosives ask of the scene tree, the physics units, the soldiers, the session,
// the in-game commands, the sound manager and the prefab meshes. The owners of those define these
// calls (the session ones in ExplosiveSession.cpp, the units and the hit command in
// ExplosiveUnits.cpp); the explosive tests link recording fakes. Main thread only.
#include "engine/math/BoundBox.h"
#include "engine/math/Matrix4.h"
#include "engine/math/Vector3.h"
#include "game/world/UnitKinds.h"

struct BombEventRecord;
struct ItemData;
class CAseModel;
class CPrefabMesh;
class CRenderer;
class CTextureManager;

// True when the slot index is the player's own room slot.
bool IsLocalChar(int nSlot);

// One hit of a blast: command 103 (a soldier: target is the room slot) or 104 (a vehicle: target
// is the unit index). The command record carries hit flag 1, the target, the attacker (the
// explosive's owner), the damage, the weapon index, the weapon's item code and the position.
struct ExplosiveHit {
    int command = 0;
    int target = 0;
    int attacker = 0;
    int weaponIndex = 0;
    int damage = 0;
    const char* szCode = "";
    CVector3 position;
};

namespace ExplosiveWorld {

// The scene tree's ray query (mode flag 2) from a to b: true with the nearest hit point and its
// surface normal.
bool RayTrace(const CVector3& a, const CVector3& b, CVector3* pHit, CVector3* pNormal);

// The physics world's unit slots, 0 to GetUnitCount() - 1 in unit order.
int GetUnitCount();
// The unit in the slot: its kind, its bounding box in game units and its item data (null when
// the unit has none). False for an empty slot.
bool GetUnit(int nUnit, int* pKind, CBoundBox* pBox, const ItemData** ppItem);

// The soldier of the room slot when it exists and does not ride a vehicle: its near view point
// and the class value (0, 1 or 2) kept with its slot. False otherwise.
bool GetSoldierTarget(int nSlot, CVector3* pNearView, int* pClass);

// Whether a client session exists.
bool HasSession();
// The team of the room slot; -1 for a slot outside the room.
int GetSlotTeam(int nSlot);
// The local player's team.
int GetOwnTeam();
// CRequestSender::SendBombEvent of the session; false without one.
bool SendBombEvent(const BombEventRecord& event);
// Sends the hit as an in-game command (CRequestSender::SendGameCommand).
bool SendHit(const ExplosiveHit& hit);
// PlaySound3D of the effect sound list at the position.
void PlaySound3D(int nSound, const CVector3& vPosition);

// CPrefabMesh::BuildFromAse with the Texture folder current, scaled by (4, 4, 4); null when the
// export cannot be built. The caller owns the result and frees it with DeletePrefab.
CPrefabMesh* BuildPrefab(CRenderer* pRenderer, CTextureManager* pTextures, CAseModel& ase);
void DeletePrefab(CPrefabMesh* pMesh);
// Draws the prefab with the world matrix.
void RenderPrefab(CPrefabMesh* pMesh, CRenderer* pRenderer, const CMatrix4& world);
void InvalidatePrefab(CPrefabMesh* pMesh);
void RestorePrefab(CPrefabMesh* pMesh, CRenderer* pRenderer);

}  // namespace ExplosiveWorld
