/*
 * Answers the explosives manager's scene, unit, soldier and team queries from one file-local
 * world, and appends its commands, sounds and draws to that world's lists. A test fills the world
 * through Get(), runs the manager, then reads the records back from the same object. Everything
 * accumulates until Reset().
 */
#include "game/world/tests/ExplosiveWorldFake.h"

#include <cmath>

namespace explosive_fake {
namespace {
World s_world;
}  // namespace
World& Get() {
    return s_world;
}
void Reset() {
    // Meshes still alive are not deleted here, only their count is zeroed, so a DeletePrefab after
    // this would take livePrefabs to -1. Delete them first.
    s_world = World{};
}
}  // namespace explosive_fake

using explosive_fake::Get;

// A prefab stand-in: only its identity matters to the manager.
class CPrefabMesh {
public:
    int id = 0;
};

bool IsLocalChar(int nSlot) {
    return nSlot >= 0 && nSlot == Get().ownSlot;
}

// The ground is the plane y = groundY: a segment crossing it downwards hits.
bool ExplosiveWorld::RayTrace(const CVector3& a, const CVector3& b, CVector3* pHit, CVector3* pNormal) {
    const explosive_fake::World& w = Get();
    // The negated comparisons also turn away NaN heights. Equal heights are refused because the
    // division below would be by zero.
    if (!w.hasGround || !(a.y >= w.groundY) || !(b.y <= w.groundY) || a.y == b.y) return false;
    // The start is on or above the plane and the end on or below it, so t stays within 0..1: from
    // y = 10 to y = -30 over ground 0 gives 10 / 40 = 0.25.
    const float t = (a.y - w.groundY) / (a.y - b.y);
    *pHit = CVector3::Lerp(t, a, b);
    *pNormal = w.groundNormal;
    return true;
}

int ExplosiveWorld::GetUnitCount() {
    return static_cast<int>(Get().units.size());
}

bool ExplosiveWorld::GetUnit(int nUnit, int* pKind, CBoundBox* pBox, const ItemData** ppItem) {
    if (nUnit < 0 || nUnit >= GetUnitCount()) return false;
    const explosive_fake::Unit& u = Get().units[static_cast<std::size_t>(nUnit)];
    *pKind = u.kind;
    *pBox = u.box;
    *ppItem = u.item;
    return true;
}

bool ExplosiveWorld::GetSoldierTarget(int nSlot, CVector3* pNearView, int* pClass) {
    if (nSlot < 0 || nSlot >= 32 || !Get().soldiers[nSlot].present) return false;
    *pNearView = Get().soldiers[nSlot].view;
    *pClass = Get().soldiers[nSlot].classValue;
    return true;
}

bool ExplosiveWorld::HasSession() {
    return Get().hasSession;
}

int ExplosiveWorld::GetSlotTeam(int nSlot) {
    // Team slots run to 40, past the 32 soldier slots, so a slot without a soldier can still have
    // a team.
    return nSlot >= 0 && nSlot < 40 ? Get().slotTeams[nSlot] : -1;
}

int ExplosiveWorld::GetOwnTeam() {
    return Get().ownTeam;
}

bool ExplosiveWorld::SendBombEvent(const BombEventRecord& event) {
    Get().events.push_back(event);
    return true;
}

bool ExplosiveWorld::SendHit(const ExplosiveHit& hit) {
    // The code is kept as a std::string, so the record stays valid after the caller's hit is gone.
    Get().hits.push_back(
        {hit.command, hit.target, hit.attacker, hit.weaponIndex, hit.damage, hit.szCode, hit.position});
    return true;
}

void ExplosiveWorld::PlaySound3D(int nSound, const CVector3& vPosition) {
    Get().sounds.emplace_back(nSound, vPosition);
}

CPrefabMesh* ExplosiveWorld::BuildPrefab(CRenderer*, CTextureManager*, CAseModel&) {
    if (!Get().buildPrefabs) return nullptr;
    ++Get().livePrefabs;
    return new CPrefabMesh;
}

void ExplosiveWorld::DeletePrefab(CPrefabMesh* pMesh) {
    if (pMesh) --Get().livePrefabs;
    delete pMesh;
}

void ExplosiveWorld::RenderPrefab(CPrefabMesh* pMesh, CRenderer*, const CMatrix4& world) {
    // Both lists grow together: draws[i] was drawn with drawMatrices[i].
    Get().draws.push_back(pMesh);
    Get().drawMatrices.push_back(world);
}

void ExplosiveWorld::InvalidatePrefab(CPrefabMesh*) {
    ++Get().invalidated;
}

void ExplosiveWorld::RestorePrefab(CPrefabMesh*, CRenderer*) {
    ++Get().restored;
}
