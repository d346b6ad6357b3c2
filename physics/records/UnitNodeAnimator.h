#pragma once
// CUnitNodeAnimator: a controller bound to a seat that turns one model node of a part (a steering
// wheel, a control stick, a rudder) by its value, in degrees about the node's own axes.
#include <cstdint>

#include "physics/records/UnitController.h"

class CPartModel;
class CPhysicUnitPart;
class CRecordStream;

class CUnitNodeAnimator : public CUnitController {
public:
    static constexpr int kRecordBytes = kBlockBytes + 4 * 256;

    void SetInput(const UnitControlInput& control) override;
    // The controller's update, then the bound nodes posed: the rest pose turned about the node's
    // first, then second, then third axis by the value (degrees), each only where that axis has a
    // rate.
    void Update(float fElapsed) override;

    // The controller block and the four names. False, with the reason in the stream, for a short
    // read or a value that is not finite.
    [[nodiscard]] bool Read(CRecordStream& in);
    // What the unit found for the names: the seat, the part and the node in each of the part's
    // models (-1 or null where not found). A found node is marked as posed by code.
    void Bind(int nSeat, int nPart, CPhysicUnitPart* pPart, CPartModel* pThirdPerson, int nThirdNode,
              CPartModel* pFirstPerson, int nFirstNode);

    char m_szSeatName[256] = {};
    char m_szPartName[256] = {};
    char m_szNodeName[256] = {};
    char m_szSpareName[256] = {};  // read, not used
    std::int32_t m_nSeat = -1;
    std::int32_t m_nPart = -1;
    std::int32_t m_nThirdPersonNode = -1;
    std::int32_t m_nFirstPersonNode = -1;
    CPhysicUnitPart* m_pPart = nullptr;  // not owned
    CPartModel* m_pThirdPersonModel = nullptr;
    CPartModel* m_pFirstPersonModel = nullptr;
};
