/*
 * Keeps placed explosives in a circular list and carries each from its fall through its trigger to
 * its last event. Update drives this: an explosive that has not landed falls along its velocity
 * until a ray trace hits something, and after that the local player's own explosives run their
 * fuse and are tested against vehicles. A touched land mine reports the contact and then sends a
 * hit for each soldier and vehicle in its blast radius. Update deletes no node; a spent explosive
 * stays listed until one of the removal methods takes it out. Weapon data is looked up by index
 * whenever it is needed, so drawing and damage both depend on the item table.
 */
#include "game/world/MineManager.h"

#include "engine/file/DataFolders.h"
#include "game/tables/ItemTable.h"
#include "game/world/ExplosiveWorld.h"
#include "models/ase/AseModel.h"
#include "net/session/RequestSender.h"

#include <kv/win32/MessageBox.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

CMineManager* g_pMineManager = nullptr;

namespace {

constexpr int kWeaponKind = 3;
constexpr int kRoomSlots = 32;
// Three arrays of four values, the range BlastValue can index.
constexpr int kBlastTableSize = 12;
constexpr float kGravity = 400.0f;
constexpr float kModelScale = 4.0f;
// Compared with a squared length, so it corresponds to a tilt of roughly 0.18 degrees from level
// ground.
constexpr float kMinAxis = 0.00001f;
constexpr int kLandingSound = 195;
constexpr int kPlacedExplosiveCategory = 2;
constexpr int kEventTriggered = 1;
constexpr int kEventFinal = 2;

const char* const kModelFiles[kMineModelCount] = {"Effect\\Land_Mine.ase", "Effect\\Claymore.ase",
                                                  "Effect\\C4.ase", "Effect\\NVAExpack.ase"};

enum class EExplosive { Other, LandMine, C4 };

// The weapon letter is the code's second character and the model number starts at the third.
EExplosive KindOf(const ItemData* pWeapon) {
    // Both characters must exist before Code + 2 is read. With exactly two characters that address
    // is the terminator, atoi returns 0 and the kind is Other.
    if (!pWeapon || pWeapon->Code[0] == '\0' || pWeapon->Code[1] == '\0') return EExplosive::Other;
    const int nNumber = std::atoi(pWeapon->Code + 2);
    if (pWeapon->Code[1] == 'L' && nNumber == 1) return EExplosive::LandMine;
    if (pWeapon->Code[1] == 'P' && nNumber == 4) return EExplosive::C4;
    return EExplosive::Other;
}

bool IsFinite(const CVector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Entry i of the twelve-value blast table: element i % 4 of the i / 4-th array.
int BlastValue(const ItemWeaponData& w, int i) {
    // Entry 6 is TripleB[2], since 6 / 4 is 1 and 6 % 4 is 2. The index is not checked here, so
    // callers must keep it within 0 to 11.
    const int16_t* const arrays[3] = {w.TripleA, w.TripleB, w.TripleC};
    return arrays[i / 4][i % 4];
}

// Decides both which units can set off a mine and which can be damaged by one, so a change here
// affects the two together.
bool TakesBlast(int nKind) {
    return nKind != kUnitKindExplosion && nKind != kUnitKindFixed && nKind != kUnitKindFragment &&
           nKind != kUnitKindRagdoll;
}

// Full damage up to half the radius, then falling off linearly to nothing at the radius.
float Falloff(float fDistance, float fRadius) {
    // With a radius of 10, a distance of 4 gives 1.0, 7.5 gives 0.5 and 10 gives 0. The radius
    // must be above 0, and a distance beyond it would give a negative factor, so callers filter
    // both first.
    const float fHalf = fRadius * 0.5f;
    if (fDistance < fHalf) return 1.0f;
    return 1.0f - (fDistance - fHalf) / (fRadius - fHalf);
}

// Writes only the diagonal and the translation row; the other elements keep what the matrix
// already held.
void SetScaleAndTranslation(CMatrix4& m, const CVector3& p) {
    m.m[0][0] = kModelScale;
    m.m[1][1] = kModelScale;
    m.m[2][2] = kModelScale;
    m.m[3][0] = p.x;
    m.m[3][1] = p.y;
    m.m[3][2] = p.z;
}

void Land(PlacedExplosive& e, const CVector3& vHit, const CVector3& n) {
    e.position = vHit;
    e.landed = 1;
    e.velocity = CVector3();
    // This axis is perpendicular to both the up direction and the surface normal, and acos(n.y) is
    // the angle between those two. A normal of (0.6, 0.8, 0) gives the axis (0, 0, 0.6) and about
    // 37 degrees. On level ground the axis vanishes, so the matrix from the fall is kept.
    const CVector3 axis(-n.z, 0.0f, n.x);
    if (axis.LengthSq() > kMinAxis) {
        CMatrix4 rotation;
        // The clamp matters because rounding can push n.y slightly past 1, where acos returns no
        // number and would spoil the whole matrix.
        rotation.SetRotationAxis(axis, std::acos(std::fmax(-1.0f, std::fmin(1.0f, n.y))));
        CMatrix4 scale;
        scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = kModelScale;
        e.world = scale.Multiply(rotation);
    }
    // Set after the product, because assigning the tilted matrix replaces the translation row as
    // well.
    e.world.m[3][0] = e.position.x;
    e.world.m[3][1] = e.position.y;
    e.world.m[3][2] = e.position.z;
    ExplosiveWorld::PlaySound3D(kLandingSound, e.position);
}

void Fall(PlacedExplosive& e, float dt) {
    // A position or velocity that is not a number stays where it is: a trace along it means nothing.
    if (!IsFinite(e.position) || !IsFinite(e.velocity)) return;
    // The step uses the velocity from before this frame's gravity. Starting at rest with dt 0.1,
    // the first call leaves the position alone and sets velocity.y to -40; the second moves it
    // down by 4.
    const CVector3 step = e.velocity.Scale(dt);
    const CVector3 to = e.position.Add(step);
    CVector3 hit, normal;
    // The whole segment is traced rather than just its end point, so a fast explosive cannot skip
    // over a thin floor between two frames.
    if (ExplosiveWorld::RayTrace(e.position, to, &hit, &normal)) {
        Land(e, hit, normal);
        return;
    }
    e.position = to;
    e.velocity.y -= kGravity * dt;
    SetScaleAndTranslation(e.world, e.position);
}

}  // namespace

CMineManager::CMineManager(const CItemTable* pItems) : m_pItems(pItems) {
    // An empty list is the sentinel linked to itself, which lets insertion and unlinking work
    // without a null check at either end.
    m_Sentinel.prev = &m_Sentinel;
    m_Sentinel.next = &m_Sentinel;
}

CMineManager::~CMineManager() {
    Release();
}

int CMineManager::Load(CRenderer* pRenderer, CTextureManager* pTextures) {
    for (int i = 0; i < kMineModelCount; ++i) {
        // Slots already filled are skipped, so a further call tries only the models that are still
        // missing.
        if (m_pModels[i]) continue;
        // Set again for every model, because building the previous prefab left the texture folder
        // current.
        SetCurrentDataFolder(6);  // StaticMesh
        CAseModel ase;
        if (ase.Load(kModelFiles[i]) != 1) {
            char szText[300];
            std::snprintf(szText, sizeof szText, "Cant find \"%s\" file.", kModelFiles[i]);
            MessageBoxA(nullptr, szText, "Error", MB_ICONWARNING);
            continue;
        }
        SetCurrentDataFolder(2);  // Texture
        m_pModels[i] = ExplosiveWorld::BuildPrefab(pRenderer, pTextures, ase);
    }
    return 1;
}

int CMineManager::Add(const PlacedExplosive& explosive) {
    if (explosive.owner < 0) return -1;
    // The node takes the old last node as its prev while the sentinel still points there; the
    // sentinel's own links are changed afterwards.
    Node* pNode = new Node{m_Sentinel.prev, &m_Sentinel, {}};
    pNode->explosive.CopyFrom(explosive);
    m_Sentinel.prev->next = pNode;
    m_Sentinel.prev = pNode;
    ++m_nCount;
    return 1;
}

// Frees the node, so a caller walking the list must not read its links afterwards. The sentinel
// must never be passed: it is a member, not a heap node.
void CMineManager::Unlink(Node* pNode) {
    pNode->prev->next = pNode->next;
    pNode->next->prev = pNode->prev;
    delete pNode;
    --m_nCount;
}

bool CMineManager::Remove(int32_t nSerial) {
    for (Node* p = m_Sentinel.next; p != &m_Sentinel; p = p->next) {
        if (p->explosive.serial == nSerial) {
            Unlink(p);
            return true;
        }
    }
    return false;
}

int CMineManager::RemoveByOwner(int32_t nOwner) {
    int nRemoved = 0;
    for (Node* p = m_Sentinel.next; p != &m_Sentinel;) {
        // Read before a possible Unlink, which deletes p.
        Node* pNext = p->next;
        if (p->explosive.owner == nOwner) {
            Unlink(p);
            ++nRemoved;
        }
        p = pNext;
    }
    return nRemoved;
}

void CMineManager::Clear() {
    while (m_Sentinel.next != &m_Sentinel) Unlink(m_Sentinel.next);
}

void CMineManager::Release() {
    // Taken by reference so that the array entry itself becomes null. The destructor calls Release
    // too, and after an explicit call it then finds no model left to delete twice.
    for (CPrefabMesh*& pModel : m_pModels) {
        if (pModel) ExplosiveWorld::DeletePrefab(pModel);
        pModel = nullptr;
    }
    Clear();
}

// Walks from the oldest entry, so the cost grows with the index. A negative or too large index
// yields null, and the returned pointer is valid only until that node is removed.
PlacedExplosive* CMineManager::At(int nIndex) {
    int i = 0;
    for (Node* p = m_Sentinel.next; p != &m_Sentinel; p = p->next, ++i)
        if (i == nIndex) return &p->explosive;
    return nullptr;
}

const ItemWeaponData* CMineManager::WeaponOf(const PlacedExplosive& explosive) const {
    if (!m_pItems || explosive.weaponIndex < 0) return nullptr;
    const ItemData* pItem = m_pItems->GetItem(explosive.weaponIndex, kWeaponKind);
    return pItem ? pItem->GetWeapon() : nullptr;
}

void CMineManager::SendEvent(const PlacedExplosive& e, int nAction) {
    // The serial travels in weaponSlot and the weapon index in number. The serial is also the key
    // Remove searches by.
    BombEventRecord event;
    event.ownerSlot = e.owner;
    event.action = nAction;
    event.explosiveKind = kPlacedExplosiveCategory;
    event.weaponSlot = e.serial;
    event.number = e.weaponIndex;
    event.position[0] = e.position.x;
    event.position[1] = e.position.y;
    event.position[2] = e.position.z;
    (void)ExplosiveWorld::SendBombEvent(event);
}

void CMineManager::Update(float dt) {
    for (Node* p = m_Sentinel.next; p != &m_Sentinel; p = p->next) {
        PlacedExplosive& e = p->explosive;
        // Falling is simulated for every explosive, whoever laid it; fuse, trigger and events
        // below are limited to the local player's own.
        if (!e.landed) Fall(e, dt);
        if (!IsLocalChar(e.owner)) continue;
        // The final event belongs to the frame after the one in which the fuse ran out or the
        // mine fired, so the server hears of the trigger before the removal it answers with.
        const bool bSpent = e.fuse < 0.0f;
        // The fuse stands still while the explosive is in the air. With 0.01 left and dt 0.016 it
        // drops to -0.006 in this frame, and the final event follows in the next Update.
        if (e.landed) e.fuse -= dt;
        // A fuse of -1 marks the mine as spent and also closes this condition, so the mine cannot
        // fire a second time.
        if (e.fuse >= 0.0f && e.landed && CheckTrigger(e)) e.fuse = -1.0f;
        if (bSpent && ExplosiveWorld::HasSession()) {
            SendEvent(e, kEventFinal);
            // Cleared only after SendEvent has copied the owner into the record. From here on
            // RemoveByOwner no longer finds this explosive under its former owner, while Remove by
            // serial still does.
            e.owner = -1;
        }
    }
}

int CMineManager::CheckTrigger(PlacedExplosive& explosive) {
    if (KindOf(WeaponOf(explosive)) != EExplosive::LandMine) return 0;
    return CheckVehicleContact(explosive);
}

int CMineManager::CheckVehicleContact(PlacedExplosive& explosive) {
    if (!IsFinite(explosive.position)) return 0;
    const CSphere sphere(explosive.position, explosive.contactRadius);
    const int nUnits = ExplosiveWorld::GetUnitCount();
    for (int u = 0; u < nUnits; ++u) {
        int nKind = 0;
        CBoundBox box;
        const ItemData* pItem = nullptr;
        if (!ExplosiveWorld::GetUnit(u, &nKind, &box, &pItem) || !TakesBlast(nKind)) continue;
        // The distance is measured to the nearest point of the box and is 0 when the centre lies
        // inside it, so a vehicle standing over the mine counts as touching.
        if (SphereBoxFalloff(sphere.center, box) > sphere.radius) continue;
        // The trigger event goes out before the hits it causes. Without a session the event is
        // skipped but the explosion still runs.
        if (ExplosiveWorld::HasSession()) SendEvent(explosive, kEventTriggered);
        Explode(explosive);
        return 1;
    }
    return 0;
}

void CMineManager::Explode(const PlacedExplosive& explosive) {
    DamageSoldiers(explosive);
    DamageVehicles(explosive);
}

int CMineManager::DamageSoldiers(const PlacedExplosive& e) {
    const ItemWeaponData* pWeapon = WeaponOf(e);
    if (!pWeapon || !IsFinite(e.position) || pWeapon->Param18 <= 0) return 0;
    const float fRadius = static_cast<float>(pWeapon->Param18);
    int nHits = 0;
    for (int nSlot = 0; nSlot < kRoomSlots; ++nSlot) {
        CVector3 vView;
        int nClass = -1;
        if (!ExplosiveWorld::GetSoldierTarget(nSlot, &vView, &nClass)) continue;
        // Classes 0 to 2 select table entries 0, 4 and 8, the first value of each array; another
        // class has no entry.
        if (nClass < 0 || nClass > 2) continue;
        const float d = std::sqrt(vView.Subtract(e.position).LengthSq());
        // Written as a negation so that a distance that is not a number is rejected too.
        if (!(d < fRadius)) continue;
        ExplosiveHit hit;
        hit.command = 103;
        hit.target = nSlot;
        hit.attacker = e.owner;
        hit.weaponIndex = e.weaponIndex;
        // A table value of 200 at distance 7.5 with radius 10 gives 200 * 0.5, so 100 damage. The
        // conversion drops any fraction.
        hit.damage =
            static_cast<int>(static_cast<float>(BlastValue(*pWeapon, nClass * 4)) * Falloff(d, fRadius));
        hit.szCode = pWeapon->Code;
        hit.position = e.position;
        ExplosiveWorld::SendHit(hit);
        ++nHits;
    }
    return nHits;
}

int CMineManager::DamageVehicles(const PlacedExplosive& e) {
    const ItemWeaponData* pWeapon = WeaponOf(e);
    if (!pWeapon || !IsFinite(e.position) || pWeapon->Param18 <= 0) return 0;
    const float fRadius = static_cast<float>(pWeapon->Param18);
    int nHits = 0;
    const int nUnits = ExplosiveWorld::GetUnitCount();
    for (int u = 0; u < nUnits; ++u) {
        int nKind = 0;
        CBoundBox box;
        const ItemData* pItem = nullptr;
        if (!ExplosiveWorld::GetUnit(u, &nKind, &box, &pItem) || !TakesBlast(nKind)) continue;
        const ItemVehicleData* pVehicle = pItem ? pItem->GetVehicle() : nullptr;
        if (!pVehicle) continue;
        // Measured to the nearest side of the box, not its centre, so a large vehicle takes full
        // damage once any part of it is within half the radius.
        const float f = SphereBoxFalloff(e.position, box);
        if (!(f <= fRadius)) continue;
        // VehicleClass picks the array and VehicleValue0 the element: value 2 with class 1 gives
        // entry 6. The range check below protects the table from item data outside it.
        const int nIndex = pVehicle->VehicleValue0 + 4 * pVehicle->VehicleClass;
        if (nIndex < 0 || nIndex >= kBlastTableSize) continue;
        ExplosiveHit hit;
        hit.command = 104;
        hit.target = u;
        hit.attacker = e.owner;
        hit.weaponIndex = e.weaponIndex;
        hit.damage = static_cast<int>(static_cast<float>(BlastValue(*pWeapon, nIndex)) * Falloff(f, fRadius));
        hit.szCode = pWeapon->Code;
        hit.position = e.position;
        ExplosiveWorld::SendHit(hit);
        ++nHits;
    }
    return nHits;
}

float CMineManager::SphereBoxFalloff(const CVector3& p, const CBoundBox& box) {
    // At most one of the two differences is positive on each axis, and between the faces the gap
    // is 0. For a box from 0 to 10, a point at 13 has a gap of 3; with a gap of 4 on another axis
    // the result is 5.
    const float dx = std::fmax(std::fmax(box.min.x - p.x, 0.0f), p.x - box.max.x);
    const float dy = std::fmax(std::fmax(box.min.y - p.y, 0.0f), p.y - box.max.y);
    const float dz = std::fmax(std::fmax(box.min.z - p.z, 0.0f), p.z - box.max.z);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void CMineManager::Render(CRenderer* pRenderer) {
    const bool bSession = ExplosiveWorld::HasSession();
    const int nOwnTeam = bSession ? ExplosiveWorld::GetOwnTeam() : -1;
    for (Node* p = m_Sentinel.next; p != &m_Sentinel; p = p->next) {
        const PlacedExplosive& e = p->explosive;
        switch (KindOf(WeaponOf(e))) {
            case EExplosive::LandMine:
                // Land mines are shown only to the team of the player who laid them, so enemies
                // get no sight of them; C4 below has no such condition.
                if (bSession && m_pModels[kModelLandMine] && ExplosiveWorld::GetSlotTeam(e.owner) == nOwnTeam)
                    ExplosiveWorld::RenderPrefab(m_pModels[kModelLandMine], pRenderer, e.world);
                break;
            case EExplosive::C4:
                if (m_pModels[kModelC4])
                    ExplosiveWorld::RenderPrefab(m_pModels[kModelC4], pRenderer, e.world);
                break;
            case EExplosive::Other:
                break;
        }
    }
}

int CMineManager::InvalidateDeviceObjects() {
    // The pointers stay in place, so RestoreDeviceObjects can later reach the same prefabs.
    for (CPrefabMesh* pModel : m_pModels)
        if (pModel) ExplosiveWorld::InvalidatePrefab(pModel);
    return 1;
}

int CMineManager::RestoreDeviceObjects(CRenderer* pRenderer) {
    for (CPrefabMesh* pModel : m_pModels)
        if (pModel) ExplosiveWorld::RestorePrefab(pModel, pRenderer);
    return 1;
}
