#include "physics/records/PhysicInfo.h"

#include <cstring>
#include <utility>

#include "physics/records/RecordStream.h"

namespace {

// Smallest on-disk sizes: a body with empty lists, no recoil and its name; a seat with no
// optional names.
constexpr std::size_t kMinBodyBytes = 2 * (4 + 4 + 4) + 2 * (4 + 4) + 256;
constexpr std::size_t kMinSeatBytes = 4 + 3 * 4 + 256;

int ParseVersion(const char (&text)[8]) {
    int nVersion = 0;
    for (int i = 5; i < 8 && text[i] >= '0' && text[i] <= '9'; ++i) nVersion = nVersion * 10 + (text[i] - '0');
    return nVersion;
}

template <typename T>
bool ReadRecords(CRecordStream& in, std::size_t nMinBytes, const char* szCountField,
                 std::vector<std::unique_ptr<T>>& records) {
    std::int32_t nCount = 0;
    if (!in.ReadCount(nCount, nMinBytes, szCountField)) return false;
    records.reserve(static_cast<std::size_t>(nCount));
    for (std::int32_t i = 0; i < nCount; ++i) {
        auto pRecord = std::make_unique<T>();
        if (!pRecord->Read(in)) return false;
        records.push_back(std::move(pRecord));
    }
    return true;
}

bool ReadValues(CRecordStream& in, CPhysicInfo& info) {
    char version[8];
    if (!in.ReadBytes(version, sizeof version, "version text")) return false;
    info.m_nVersion = ParseVersion(version);
    if (!in.ReadFloat(info.m_fSuspensionSpring, "SuspensionSpring") ||
        !in.ReadFloat(info.m_fSuspensionDamping, "SuspensionDamping") ||
        !in.ReadFloat(info.m_fContactMu, "ContactMu") || !in.ReadFloat(info.m_fContactMu2, "ContactMu2") ||
        !in.ReadFloat(info.m_fContactSlip1, "ContactSlip1") ||
        !in.ReadFloat(info.m_fContactSlip2, "ContactSlip2") ||
        !in.ReadFloat(info.m_fContactSpring, "ContactSpring") ||
        !in.ReadFloat(info.m_fContactDamping, "ContactDamping") ||
        !in.ReadFloat(info.m_fContactBounce, "ContactBounce") ||
        !in.ReadFloat(info.m_fContactBounceVelocity, "ContactBounceVelocity") ||
        !in.ReadFloat(info.m_fMassScale, "MassScale") ||
        !in.ReadFloats(info.m_vCenterOfMassOffset, 3, "CenterOfMassOffset")) {
        return false;
    }
    if (info.m_nVersion >= 4 &&
        (!in.ReadFloat(info.m_fAirDrag, "AirDrag") || !in.ReadFloat(info.m_fWaterDrag, "WaterDrag"))) {
        return false;
    }
    if (!in.ReadFloat(info.m_fMaxThrottle, "MaxThrottle") || !in.ReadFloat(info.m_fMaxReverse, "MaxReverse") ||
        !in.ReadFloat(info.m_fThrottleRate, "ThrottleRate") ||
        !in.ReadFloat(info.m_fThrottleReturn, "ThrottleReturn") ||
        !in.ReadFloat(info.m_fSteerRate, "SteerRate") || !in.ReadFloat(info.m_fSteerReturn, "SteerReturn") ||
        !in.ReadFloat(info.m_fExtraScalar1, "ExtraScalar1") ||
        !in.ReadFloat(info.m_fExtraScalar2, "ExtraScalar2") ||
        !in.ReadFloats(info.m_vExtraVector1, 3, "ExtraVector1")) {
        return false;
    }
    if (info.m_nVersion >= 2 &&
        (!in.ReadFloat(info.m_fExtraScalar3, "ExtraScalar3") ||
         !in.ReadFloat(info.m_fExtraScalar4, "ExtraScalar4") ||
         !in.ReadFloat(info.m_fExtraScalar5, "ExtraScalar5") ||
         !in.ReadFloats(info.m_vExtraVector2, 3, "ExtraVector2"))) {
        return false;
    }
    return in.ReadFloat(info.m_fKindScalar1, "KindScalar1") && in.ReadFloat(info.m_fKindScalar2, "KindScalar2") &&
           in.ReadFloat(info.m_fKindScalar3, "KindScalar3") && in.ReadFloat(info.m_fKindScalar4, "KindScalar4") &&
           in.ReadFloat(info.m_fKindScalar5, "KindScalar5");
}

bool ReadBlock(CRecordStream& in, CPhysicInfo& info) {
    if (!ReadValues(in, info) || !ReadRecords(in, kMinBodyBytes, "body count", info.m_bodies) ||
        !ReadRecords(in, kMinSeatBytes, "seat count", info.m_seats) ||
        !ReadRecords(in, CPartLinkInfo::kRecordBytes, "link count", info.m_links)) {
        return false;
    }
    if (info.m_nVersion < 3) return true;
    return info.m_pFloaterList->Read(in) && info.m_pActuatorList->Read(in) &&
           info.m_pSeatMountList->Read(in) && info.m_pEngineList->Read(in);
}

}  // namespace

CPhysicInfo::CPhysicInfo()
    : m_pFloaterList(std::make_unique<FloaterList>()),
      m_pActuatorList(std::make_unique<ActuatorList>()),
      m_pSeatMountList(std::make_unique<SeatMountList>()),
      m_pEngineList(std::make_unique<EngineList>()) {}

bool CPhysicInfo::Read(FILE* pFile) {
    std::string strReason;
    return Read(pFile, strReason);
}

bool CPhysicInfo::Read(FILE* pFile, std::string& strReason) {
    CRecordStream in(pFile);
    // Read into a fresh block so a failure leaves this one as it was.
    CPhysicInfo read;
    if (in.HasFailed() || !ReadBlock(in, read)) {
        strReason = in.Reason();
        return false;
    }
    strReason.clear();
    m_nVersion = read.m_nVersion;
    m_fSuspensionSpring = read.m_fSuspensionSpring;
    m_fSuspensionDamping = read.m_fSuspensionDamping;
    m_fContactMu = read.m_fContactMu;
    m_fContactMu2 = read.m_fContactMu2;
    m_fContactSlip1 = read.m_fContactSlip1;
    m_fContactSlip2 = read.m_fContactSlip2;
    m_fContactSpring = read.m_fContactSpring;
    m_fContactDamping = read.m_fContactDamping;
    m_fContactBounce = read.m_fContactBounce;
    m_fContactBounceVelocity = read.m_fContactBounceVelocity;
    m_fMassScale = read.m_fMassScale;
    std::memcpy(m_vCenterOfMassOffset, read.m_vCenterOfMassOffset, sizeof m_vCenterOfMassOffset);
    m_fAirDrag = read.m_fAirDrag;
    m_fWaterDrag = read.m_fWaterDrag;
    m_fMaxThrottle = read.m_fMaxThrottle;
    m_fMaxReverse = read.m_fMaxReverse;
    m_fThrottleRate = read.m_fThrottleRate;
    m_fThrottleReturn = read.m_fThrottleReturn;
    m_fSteerRate = read.m_fSteerRate;
    m_fSteerReturn = read.m_fSteerReturn;
    m_fExtraScalar1 = read.m_fExtraScalar1;
    m_fExtraScalar2 = read.m_fExtraScalar2;
    std::memcpy(m_vExtraVector1, read.m_vExtraVector1, sizeof m_vExtraVector1);
    m_fExtraScalar3 = read.m_fExtraScalar3;
    m_fExtraScalar4 = read.m_fExtraScalar4;
    m_fExtraScalar5 = read.m_fExtraScalar5;
    std::memcpy(m_vExtraVector2, read.m_vExtraVector2, sizeof m_vExtraVector2);
    m_fKindScalar1 = read.m_fKindScalar1;
    m_fKindScalar2 = read.m_fKindScalar2;
    m_fKindScalar3 = read.m_fKindScalar3;
    m_fKindScalar4 = read.m_fKindScalar4;
    m_fKindScalar5 = read.m_fKindScalar5;
    m_bodies = std::move(read.m_bodies);
    m_seats = std::move(read.m_seats);
    m_links = std::move(read.m_links);
    m_pFloaterList = std::move(read.m_pFloaterList);
    m_pActuatorList = std::move(read.m_pActuatorList);
    m_pSeatMountList = std::move(read.m_pSeatMountList);
    m_pEngineList = std::move(read.m_pEngineList);
    return true;
}

CPhysicBodyInfo* CPhysicInfo::FindBodyInfo(const char* szName) const {
    if (szName == nullptr) return nullptr;
    for (const auto& pBody : m_bodies) {
        if (std::strcmp(pBody->m_szName, szName) == 0) return pBody.get();
    }
    return nullptr;
}
