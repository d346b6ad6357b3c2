/*
 * Handles the local player's leaving a vehicle and changing seats inside it. AlightSoldier tries
 * places from the most to the least preferred and puts the soldier at the first that fits, using
 * the unit's bounding box, body orientation and model nodes. ChangeSeatByKey turns a held number
 * key into a target seat, then either asks the server for the move or carries it out here when
 * there is no session.
 */
#include "physics/glue/Riding.h"

#include <algorithm>
#include <cmath>

#include <kv/win32/Input.h>

#include "engine/camera/Camera.h"
#include "engine/math/Matrix4.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/IMEInput.h"
#include "models/part/PartModel.h"
#include "physics/glue/Tables.h"
#include "physics/glue/VehicleSound.h"
#include "physics/glue/WeaponFire.h"
#include "physics/records/PhysicBodyInfo.h"
#include "physics/services/GlueGame.h"
#include "physics/services/GlueSoldiers.h"
#include "physics/unit/PhysicUnit.h"
#include "physics/world/PhysicWorld.h"

namespace {

constexpr int kChangeSeatCommand = 201;

// The body-frame vector v carried into world space by the body's orientation.
CVector3 BodyToWorld(const CQuaternion& q, const CVector3& v) {
    CMatrix4 r;
    r.SetRotationQuaternion(q);  // column-vector form: world = r * v
    return CVector3(r.m[0][0] * v.x + r.m[0][1] * v.y + r.m[0][2] * v.z,
                    r.m[1][0] * v.x + r.m[1][1] * v.y + r.m[1][2] * v.z,
                    r.m[2][0] * v.x + r.m[2][1] * v.y + r.m[2][2] * v.z);
}

// The exit node's world point; false when the unit has no such node.
bool FindExitPoint(const CPhysicUnit& unit, const char* szNode, CVector3& out) {
    // Starts at -1 so that a node found without a part index is also refused. The output point is
    // written only on success.
    int nPart = -1;
    if (unit.FindSeatNode(szNode, &nPart, nullptr) == nullptr || nPart < 0) return false;
    const CPhysicUnitPart& part = *unit.Parts[static_cast<std::size_t>(nPart)];
    CMatrix4 node;
    if (part.ThirdPersonModel == nullptr || part.ThirdPersonModel->GetBoneMatrixByName(szNode, &node) != 1)
        return false;
    // This product is in row-vector form, unlike BodyToWorld: the bone matrix comes first, then
    // the part's, and the position is read from row 3.
    const CMatrix4 world = node.Multiply(part.RenderMatrix);
    out = CVector3(world.m[3][0], world.m[3][1], world.m[3][2]);
    return true;
}

}  // namespace

void Physic::AlightSoldier(CPhysicUnit* pUnit, CChar* pChar) {
    if (pUnit == nullptr || pChar == nullptr) return;
    float box[6] = {};
    pUnit->GetAABB(box);
    const CVector3 vMin(box[0], box[1], box[2]);
    const CVector3 vMax(box[3], box[4], box[5]);
    const CVector3 vCentre = vMin.Add(vMax).Scale(0.5f);
    // Tested before anything else, because a wreck needs neither an exit node nor a free place.
    if (pUnit->Destroyed) {
        CharGlue::PlaceChar(pChar, vCentre, false);
        return;
    }
    const CVector3 vDiagonal = vMax.Subtract(vMin);
    // Half the diagonal reaches every corner of the box, so this distance from the centre clears
    // the box in any direction, with 5 to spare. A diagonal of 200 gives 105.
    const float r = std::sqrt(vDiagonal.LengthSq()) * 0.5f + 5.0f;
    CQuaternion q;
    (void)pUnit->GetBodyPose(nullptr, &q);
    if (pUnit->Kind == kUnitFixed) {
        CharGlue::PlaceChar(pChar, vCentre.Add(BodyToWorld(q, CVector3(0.0f, 1.0f, 0.0f)).Scale(r)), true);
        return;
    }
    // A place fits a standing soldier when the level leaves him room and no unit's body is
    // there: the exit node of a unit lying on its side or roof can lie inside its own body.
    CPhysicWorld* pWorld = pUnit->World;
    const auto fits = [pWorld](const CVector3& c) {
        return TestStanceSpace(c, 0) && (pWorld == nullptr || pWorld->IsCharacterClearOfUnits(c));
    };
    CVector3 p;
    const char* szExit = pUnit->Throttle >= 0.0f ? "Bone_Alight_Back" : "Bone_Alight_Front";
    // "Bone_Align" is tried only when the first node is missing. If the first node exists but the
    // soldier does not fit there, the search goes straight on to the places around the box.
    if (FindExitPoint(*pUnit, szExit, p) || FindExitPoint(*pUnit, "Bone_Align", p)) {
        if (fits(p)) {
            CharGlue::PlaceChar(pChar, p, true);
            return;
        }
    }
    const CVector3 vFront = BodyToWorld(q, CVector3(0.0f, 0.0f, 1.0f)).Scale(r);
    const CVector3 vSide = BodyToWorld(q, CVector3(1.0f, 0.0f, 0.0f)).Scale(r);
    // Tried in this order: ahead, behind, then the side along the body's positive x axis.
    for (const CVector3& c : {vCentre.Add(vFront), vCentre.Subtract(vFront), vCentre.Add(vSide)}) {
        if (fits(c)) {
            CharGlue::PlaceChar(pChar, c, true);
            return;
        }
    }
    // Nowhere beside it: on top of the unit's box rather than inside its body.
    CharGlue::PlaceChar(pChar, CVector3(vCentre.x, vMax.y, vCentre.z), true);
}

void Physic::ChangeSeatByKey() {
    const bool bSession = SessionGlue::HasSession();
    if (bSession && SessionGlue::IsObserver()) return;
    CPhysicUnit* pUnit = GetLocalPlayerUnit();
    if (pUnit == nullptr) return;
    // Digits typed into a focused edit box must not move the player to another seat.
    if (const CIMEInput* pIme = GUI::GetIME(); pIme != nullptr && pIme->m_pFocusEdit != nullptr) return;
    const int nCurrent = pUnit->LocalSeat;
    const int nSeats = std::min(pUnit->GetNumRide(), CPhysicUnit::kMaxSeats);
    int nTarget = -1;
    // Skipping the current seat lets a key stay held after the move without effect. In seat 0 with
    // keys 1 and 3 held, the target is seat 2.
    for (int i = 0; i < nSeats && nTarget < 0; ++i)
        if ((GetAsyncKeyState('1' + i) & 0x8000) != 0 && i != nCurrent) nTarget = i;
    if (nTarget < 0) return;
    if (bSession) {
        GameCommandRecord record;
        record.nType = 2;
        record.nCommand = kChangeSeatCommand;
        record.iReserve0 = GetUnitIndex(pUnit);
        record.iReserve1 = nTarget;
        // The rounds of the seat being left travel with the request, read before anything changes,
        // and its fired count is cleared.
        if (CPhysicBodyInfo* pLeft = FindSeatBody(pUnit, nCurrent)) {
            record.iValues[0] = pLeft->m_weapon[0].m_nShotsLeft;
            record.iValues[1] = pLeft->m_weapon[0].m_nMagazinesLeft;
            record.iValues[2] = pLeft->m_weapon[1].m_nShotsLeft;
            record.iValues[3] = pLeft->m_weapon[1].m_nMagazinesLeft;
            pLeft->m_nFired = 0;
        } else {
            // A seat without a weapon body reports 0 shots and 1 magazine for both weapons.
            record.iValues[0] = 0;
            record.iValues[1] = 1;
            record.iValues[2] = 0;
            record.iValues[3] = 1;
        }
        CommandGlue::SendGameCommand(record);
    } else {
        // Offline no server answers, so the unit's seat and the soldier's seat are both set here
        // and must stay equal.
        if (pUnit->VehicleSound != nullptr) pUnit->VehicleSound->Stop();
        (void)pUnit->SetLocalSeat(nTarget);
        if (g_pLocalChar != nullptr) CharGlue::SetSeat(g_pLocalChar, nTarget);
    }
    if (g_pCamera != nullptr) g_pCamera->SetDirection(0.0f, 0.0f, 0.0f);
}
