// The unit base: construction, destruction, kind and part queries, bodies, bounds, seats and
// view, and the models' forwards.
#include "physics/unit/PhysicUnit.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "engine/renderer/Renderer.h"
#include "models/part/PartMesh.h"
#include "physics/world/PhysicWorld.h"

namespace {

// Turns an ODE box into a game-unit box laid out as three minimums, then three maximums. Dividing
// by fScale leaves physics units, and each side is then pushed out by 1 game unit. With fScale
// 0.1, an x range of 2 to 4 becomes 20 to 40, then 19 to 41. fScale must not be 0.
void GrowBox(float* pBox, const dReal* aabb, float fScale) {
    // ODE's box is (minx, maxx, miny, maxy, minz, maxz).
    for (int a = 0; a < 3; ++a) {
        pBox[a] = static_cast<float>(aabb[2 * a] / fScale) - 1.0f;
        pBox[3 + a] = static_cast<float>(aabb[2 * a + 1] / fScale) + 1.0f;
    }
}

}  // namespace

CPhysicUnit::CPhysicUnit(CPhysicWorld* pWorld) : World(pWorld) {
    // The space is created without a parent, so the unit owns it and has to destroy it itself.
    Space = dSimpleSpaceCreate(nullptr);
}

CPhysicUnit::~CPhysicUnit() {
    // Runs first, while the space, parts and joints it may need still exist.
    DestroyBodies();
    if (Space != nullptr) dSpaceDestroy(Space);
    Space = nullptr;
    // Models go before the batch that lists them, the parts before the part set they point into.
    InfoModel.reset();
    ModelBatch.reset();
    Parts.clear();
    Joints.clear();
    PartSet.reset();
    Info.reset();
}

void CPhysicUnit::AnimateModels(float fElapsed) {
    if (ModelBatch) ModelBatch->AdvanceAnimations(fElapsed);
}

void CPhysicUnit::UpdateModel() {
    if (!ModelBatch) return;
    ModelBatch->UpdateModels();
    ModelBatch->UpdateVertices(0);
}

// Copies with no length check: szOut needs room for 11 chars, the longest names having 10 letters
// and the terminator. An unknown kind leaves szOut untouched. The names are indexed by Kind, so
// their order must follow the kind values.
void CPhysicUnit::GetKindName(char* szOut) const {
    static constexpr const char* kNames[] = {"VOID",       "CAR",      "TANK",       "AIRPLANE",
                                             "HELICOPTER", "BOAT",     "MOTORCYCLE", "EXPLOSION",
                                             "FIXED",      "FRAGMENT", "RAGDOLL"};
    if (szOut == nullptr || Kind < 0 || Kind > kUnitRagdoll) return;
    std::strcpy(szOut, kNames[Kind]);
}

int CPhysicUnit::GetBodyPartIndex() const {
    for (std::size_t i = 0; i < Parts.size(); ++i)
        if (Parts[i]->Role == kRoleBody) return static_cast<int>(i);
    return -1;
}

CPhysicUnitPart* CPhysicUnit::GetBodyPart() const {
    const int n = GetBodyPartIndex();
    return n < 0 ? nullptr : Parts[static_cast<std::size_t>(n)].get();
}

// Appends to out without clearing it, so one list can gather several roles; a caller wanting only
// this role passes an empty one.
void CPhysicUnit::GetPartsByRole(int nRole, std::vector<int>& out) const {
    for (std::size_t i = 0; i < Parts.size(); ++i)
        if (Parts[i]->Role == nRole) out.push_back(static_cast<int>(i));
}

// Enabled bodies also lose their auto-disable flag, so they stay awake even when still. Disabled
// bodies get the flag back first, so that one woken later by a contact can fall asleep again by
// itself.
void CPhysicUnit::EnableBodies(bool bEnable) {
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        dBodySetAutoDisableFlag(pPart->Body, 0);
    }
    if (!bEnable) SetAutoDisable();
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        if (bEnable)
            dBodyEnable(pPart->Body);
        else
            dBodyDisable(pPart->Body);
    }
}

// Only arms ODE's sleep test and puts nothing to sleep at once. A body must stay under both speed
// thresholds for 100 steps in a row; the idle time of 0 leaves the step count alone to decide.
void CPhysicUnit::SetAutoDisable() {
    for (auto& pPart : Parts) {
        if (pPart->Body == nullptr) continue;
        dBodySetAutoDisableLinearThreshold(pPart->Body, 1.0);
        dBodySetAutoDisableAngularThreshold(pPart->Body, 0.5);
        dBodySetAutoDisableSteps(pPart->Body, 100);
        dBodySetAutoDisableTime(pPart->Body, 0.0);
        dBodySetAutoDisableFlag(pPart->Body, 1);
    }
}

void CPhysicUnit::CountEnabledBodies() {
    int n = 0;
    for (auto& pPart : Parts)
        if (pPart->Body != nullptr && dBodyIsEnabled(pPart->Body)) ++n;
    // A snapshot: the count goes stale as bodies wake or sleep, until the next call.
    EnabledBodyCount = n;
}

// Covers the shapes of the whole unit, where GetBodyBounds takes the body part alone. Without a
// space or world the box is all zeros, with no other sign of failure.
void CPhysicUnit::GetAABB(float* pBox) const {
    std::fill(pBox, pBox + 6, 0.0f);
    if (Space == nullptr || World == nullptr) return;
    dReal aabb[6];
    // ODE lets a space stand in for a geom, and its box then encloses the geoms inside it.
    dGeomGetAABB(reinterpret_cast<dGeomID>(Space), aabb);
    GrowBox(pBox, aabb, World->m_fScale);
}

bool CPhysicUnitPart::GetShapeBounds(int nShape, float fScale, float* pBox) const {
    if (nShape < 0 || nShape >= GetShapeCount()) return false;
    dReal aabb[6];
    dGeomGetAABB(Transforms[static_cast<std::size_t>(nShape)], aabb);
    GrowBox(pBox, aabb, fScale);
    return true;
}

// Joins the boxes of the part's shapes. Each already carries the margin of 1 from GrowBox, so the
// union has it once, not once per shape. A part without shapes returns false and leaves pBox
// unwritten.
bool CPhysicUnitPart::GetBounds(float fScale, float* pBox) const {
    if (Transforms.empty()) return false;
    float box[6];
    for (int s = 0; s < GetShapeCount(); ++s) {
        (void)GetShapeBounds(s, fScale, box);
        for (int a = 0; a < 3; ++a) {
            // The first shape sets the box instead of widening it, as pBox may come in
            // uninitialised.
            pBox[a] = s == 0 ? box[a] : std::min(pBox[a], box[a]);
            pBox[3 + a] = s == 0 ? box[3 + a] : std::max(pBox[3 + a], box[3 + a]);
        }
    }
    return true;
}

void CPhysicUnitPart::ClearNearItems(int nShape) {
    if (nShape >= 0 && nShape < static_cast<int>(NearItems.size()))
        NearItems[static_cast<std::size_t>(nShape)].clear();
}

// A shape number out of range is ignored. Duplicates are kept, so the list must be cleared with
// ClearNearItems before each refill.
void CPhysicUnitPart::AddNearItem(int nShape, int nKind, int nIndex) {
    if (nShape >= 0 && nShape < static_cast<int>(NearItems.size()))
        NearItems[static_cast<std::size_t>(nShape)].push_back({nKind, nIndex});
}

void CPhysicUnitPart::PushState(const CVector3& vPosition, const CQuaternion& qRotation) {
    // Entry 0 is the oldest state and entry 5 the newest. The shift has to run upwards, each entry
    // being read before it is overwritten; the old entry 0 drops out.
    for (int k = 0; k < 5; ++k) {
        PositionHistory[k] = PositionHistory[k + 1];
        RotationHistory[k] = RotationHistory[k + 1];
    }
    PositionHistory[5] = vPosition;
    RotationHistory[5] = qRotation;
}

bool CPhysicUnit::GetBodyBounds(float* pBox) const {
    const CPhysicUnitPart* pBody = GetBodyPart();
    return pBody != nullptr && World != nullptr && pBody->GetBounds(World->m_fScale, pBox);
}

int CPhysicUnit::GetNumRide() const {
    if (!Info) return 0;
    // Capped so that a seat number accepted here also fits the Seats array, even if the info lists
    // more seats.
    return std::min(static_cast<int>(Info->m_seats.size()), kMaxSeats);
}

CRideSeatInfo* CPhysicUnit::GetRideSeat(int nSeat) const {
    // -1 stands for the local player's seat. If LocalSeat is itself -1, the range check below
    // returns null.
    if (nSeat == -1) nSeat = LocalSeat;
    if (nSeat < 0 || nSeat >= GetNumRide()) return nullptr;
    return Info->m_seats[static_cast<std::size_t>(nSeat)].get();
}

// Returns -1 when no seat has the name. Test for that before calling GetRideSeat, which would read
// -1 as the local seat.
int CPhysicUnit::FindSeat(const char* szName) const {
    for (int i = 0; i < GetNumRide(); ++i)
        if (std::strcmp(Info->m_seats[static_cast<std::size_t>(i)]->m_szName, szName) == 0) return i;
    return -1;
}

CPhysicBodyInfo* CPhysicUnit::GetSeatBody(int nSeat) const {
    const CRideSeatInfo* pSeat = GetRideSeat(nSeat);
    // Info needs no check of its own: a seat is only found when Info exists.
    return pSeat == nullptr ? nullptr : Info->FindBodyInfo(pSeat->m_szWeaponBody);
}

int CPhysicUnit::GetRiderCount() const {
    if (SeatCount < 1 || SeatCount > kMaxSeats) return 0;
    int n = 0;
    for (int i = 0; i < SeatCount; ++i)
        if (Seats[i].Rider >= 0) ++n;
    return n;
}

// The lowest seat that both has a rider and controls the vehicle; a rider in a seat without
// control doesn't count.
int CPhysicUnit::GetDriverSeat() const {
    if (SeatCount < 1 || SeatCount > kMaxSeats) return -1;
    for (int i = 0; i < SeatCount; ++i) {
        const CRideSeatInfo* pSeat = GetRideSeat(i);
        if (Seats[i].Rider >= 0 && pSeat != nullptr && pSeat->m_nControlsVehicle != 0) return i;
    }
    return -1;
}

int CPhysicUnit::GetFirstRiderSeat() const {
    for (int i = 0; i < kMaxSeats; ++i)
        if (Seats[i].Rider >= 0) return i;
    return -1;
}

int CPhysicUnit::GetFirstRiderSlot() const {
    const int n = GetFirstRiderSeat();
    return n < 0 ? -1 : Seats[n].Rider;
}

// A Rider below 0 other than kEmpty holds a controller's slot as -1 - slot: -1 is slot 0 and -3 is
// slot 2. Of several such seats the one with the highest Stamp wins, and on equal stamps the lower
// seat stays.
int CPhysicUnit::GetControllerSlot() const {
    if (SeatCount < 1 || SeatCount > kMaxSeats) return -1;
    int nBest = -1;
    for (int i = 0; i < SeatCount; ++i) {
        const std::int32_t r = Seats[i].Rider;
        if (r >= 0 || r == CPhysicUnitSeat::kEmpty) continue;
        if (nBest < 0 || Seats[i].Stamp > Seats[nBest].Stamp) nBest = i;
    }
    return nBest < 0 ? -1 : -1 - Seats[nBest].Rider;
}

// -1 leaves the seat: the bodies may sleep again and the view goes to the outside models. Taking a
// seat keeps the bodies awake. A rejected number changes nothing, and without Info only -1 is
// accepted.
bool CPhysicUnit::SetLocalSeat(int nSeat) {
    const int nRecords = Info ? static_cast<int>(Info->m_seats.size()) : 0;
    if (nSeat < -1 || nSeat >= nRecords || nSeat >= kMaxSeats) return false;
    LocalSeat = nSeat;
    if (nSeat == -1) {
        SetAutoDisable();
        SetViewMode(1, -1);
    } else {
        EnableBodies(true);
        ShowSeatView(nSeat, true);
    }
    return true;
}

// Mode 0 shows the first-person models, a mode above 0 the third-person ones. Going from 1 to 2
// only stores the value, since the same models stay visible; going from 1 to 0 swaps them.
int CPhysicUnit::SetViewMode(int nMode, int nSeat) {
    if (nMode == ViewMode) return 0;
    const bool bOnlyValue = ViewMode > 0 && nMode > 0;
    ViewMode = nMode;
    if (bOnlyValue) return 0;
    if (ModelBatch) {
        for (auto& pPart : Parts) {
            if (pPart->ThirdPersonModel) {
                PartModelEntry* pEntry = ModelBatch->FindModel(pPart->ThirdPersonModel.get());
                if (pEntry != nullptr) pEntry->visible = nMode > 0 ? 1 : 0;
            }
            if (pPart->FirstPersonModel) {
                PartModelEntry* pEntry = ModelBatch->FindModel(pPart->FirstPersonModel.get());
                if (pEntry != nullptr) pEntry->visible = nMode > 0 ? 0 : 1;
            }
        }
    }
    // No refresh is asked for here, because the vertices are rebuilt once just below.
    ShowSeatView(nSeat < 0 ? LocalSeat : nSeat, false);
    return ModelBatch ? ModelBatch->UpdateAllVertices() : 0;
}

int CPhysicUnit::ShowSeatView(int nSeat, bool bRefresh) {
    // Seat nodes matter only in first person; in other modes the call changes nothing and returns
    // the mode.
    if (ViewMode != 0) return ViewMode;
    for (auto& pPart : Parts)
        if (pPart->FirstPersonModel) pPart->FirstPersonModel->ShowSeatNodes(static_cast<std::int16_t>(nSeat));
    if (bRefresh && ModelBatch) return ModelBatch->UpdateAllVertices();
    return 0;
}

// LodChanged is true only after a call that changed the level; repeating the same level clears it.
void CPhysicUnit::SetLodLevel(int nLevel) {
    if (nLevel == LodLevel) {
        LodChanged = false;
        return;
    }
    LodChanged = true;
    if (ModelBatch) ModelBatch->SetLodLevel(static_cast<std::int16_t>(nLevel));
    LodLevel = nLevel;
}

int CPhysicUnit::RenderModels(CRenderer* pRenderer, int nPass) {
    if (!ModelBatch || pRenderer == nullptr) return 0;
    // Unit models draw with stage 0 modulating times two; the stage is put back afterwards.
    pRenderer->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    const int nResult = ModelBatch->Render(pRenderer, nPass);
    pRenderer->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    return nResult;
}

// Several parts may have a node of this name. The first is the default, but with pBody given, a
// matching part moved by one of the body's axis joints is preferred. If parts 1 and 4 match and a
// joint's child is part 4, part 4 is taken. pnPart is written only on success, and the node
// remains owned by the mesh.
const CMeshNode* CPhysicUnit::FindSeatNode(const char* szNode, int* pnPart,
                                           const CPhysicBodyInfo* pBody) const {
    int nFirst = -1;
    int nFirstNode = -1;
    std::vector<int> found;
    for (std::size_t i = 0; i < Parts.size(); ++i) {
        const CPartModel* pModel = Parts[i]->ThirdPersonModel.get();
        if (pModel == nullptr || pModel->m_pMesh == nullptr) continue;
        const int nNode = pModel->m_pMesh->FindNode(szNode);
        if (nNode < 0) continue;
        if (nFirst < 0) {
            nFirst = static_cast<int>(i);
            nFirstNode = nNode;
        }
        found.push_back(static_cast<int>(i));
    }
    if (nFirst < 0) return nullptr;
    int nPart = nFirst;
    if (pBody != nullptr && found.size() > 1) {
        bool bDone = false;
        for (int a = 0; a < 2 && !bDone; ++a)
            for (std::int32_t nJoint : pBody->m_axis[a].m_joints) {
                if (nJoint < 0 || nJoint >= static_cast<int>(Joints.size())) continue;
                const CPhysicUnitPart* pChild = Joints[static_cast<std::size_t>(nJoint)]->Child;
                if (pChild != nullptr &&
                    std::find(found.begin(), found.end(), pChild->Index) != found.end()) {
                    nPart = pChild->Index;
                    bDone = true;
                    break;
                }
            }
    }
    if (pnPart != nullptr) *pnPart = nPart;
    const CPartMesh* pMesh = Parts[static_cast<std::size_t>(nPart)]->ThirdPersonModel->m_pMesh;
    // The second search can't fail: any part other than the first was picked from those where the
    // node was found.
    const int nNode = nPart == nFirst ? nFirstNode : pMesh->FindNode(szNode);
    return pMesh->m_Nodes[static_cast<std::size_t>(nNode)].get();
}

// Matches szText anywhere in a bone's name, so one text can collect several bones. A negative
// nPart searches all parts. Old contents of out are dropped even when nothing is found.
bool CPhysicUnit::CollectNodeMatrices(const char* szText, std::vector<CMatrix4>& out, int nPart) const {
    out.clear();
    for (std::size_t i = 0; i < Parts.size(); ++i) {
        if (nPart >= 0 && static_cast<int>(i) != nPart) continue;
        const CPartModel* pModel = Parts[i]->ThirdPersonModel.get();
        if (pModel == nullptr || pModel->m_pMesh == nullptr) continue;
        for (std::size_t b = 0; b < pModel->m_pMesh->m_Bones.size(); ++b) {
            if (std::strstr(pModel->m_pMesh->m_Bones[b]->m_szName, szText) == nullptr) continue;
            CMatrix4 node;
            if (pModel->GetBoneMatrix(static_cast<std::int16_t>(b), &node) != 1) continue;
            // The bone's matrix comes first and the part's RenderMatrix second; swapping them
            // would give a different placement.
            out.push_back(node.Multiply(Parts[i]->RenderMatrix));
        }
    }
    return !out.empty();
}
