// Bytes read as a physics file's part set, then (from the start again) as an info block, the
// lookups the unit code makes on a set that was read, and a frame of the mount records read.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "physics/records/PhysicInfo.h"
#include "physics/records/PhysicPartSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // fmemopen refuses a zero-sized buffer, and an empty file is simply short.
    if (size == 0) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    FILE* pFile = fmemopen(bytes.data(), bytes.size(), "rb");
    if (pFile == nullptr) return 0;
    CPhysicPartSet set;
    std::string strReason;
    if (set.Read(pFile, strReason)) {
        // A whole file: the info block follows the part set.
        CPhysicInfo info;
        if (info.Read(pFile, strReason)) {
            (void)info.FindBodyInfo("Turret");
            // The records' own frame work runs on whatever values were read.
            UnitControlInput control;
            control.forward = 1;
            control.mouseX = 40;
            control.fire1 = 1;
            info.m_pActuatorList->SetInputAll(control);
            info.m_pEngineList->SetInputAll(control);
            info.m_pSeatMountList->SetInputAll(control);
            info.m_pEngineList->UpdateAll(0.016f);
            info.m_pSeatMountList->UpdateAll(0.016f, 0xFFFFFFFFu);
            info.m_pActuatorList->UpdateAll(0.016f);
            (void)info.m_pFloaterList->GetSubmergedRatio();
        }
        for (const CPhysicPartInfo& part : set.m_parts) {
            (void)set.FindPart(part.m_szName);
            (void)set.FindPartBySuffix(part.m_szName);
            for (const CPhysicPartInfo* pOther : part.m_noCollision) (void)set.IndexOfPart(pOther);
        }
        for (const CPhysicJointInfo& joint : set.m_joints) (void)set.IndexOfPart(joint.m_pPart1);
    }
    std::rewind(pFile);
    CPhysicInfo info;
    (void)info.Read(pFile, strReason);
    std::fclose(pFile);
    return 0;
}
