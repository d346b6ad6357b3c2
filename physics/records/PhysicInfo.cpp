/*
 * Loads a unit's info block: the version text, the scalar values, then bodies, seats and links,
 * and from version 3 on the four mount lists. The format has no field tags, so the order of the
 * reads is the format, and the version parsed first decides which groups are present. Everything
 * goes into a temporary block that replaces the current one only after the last field was read.
 * Bodies can then be looked up by name.
 */
#include "physics/records/PhysicInfo.h"

#include <cstring>
#include <utility>

#include "physics/records/RecordStream.h"

namespace {

// Smallest on-disk sizes: a body with empty lists, no recoil and its name; a seat with no
// optional names.
constexpr std::size_t kMinBodyBytes = 2 * (4 + 4 + 4) + 2 * (4 + 4) + 256;
// A body comes to 24 + 16 + 256 = 296 bytes, a seat to 272. A minimum set too high would refuse
// valid counts near the end of a file.
constexpr std::size_t kMinSeatBytes = 4 + 3 * 4 + 256;

int ParseVersion(const char (&text)[8]) {
    int nVersion = 0;
    // Characters 5 to 7 hold up to three digits, and the first other character ends the number:
    // '1', '2' and a zero byte give 12. Without a digit the version is 0, which leaves out every
    // versioned group.
    for (int i = 5; i < 8 && text[i] >= '0' && text[i] <= '9'; ++i) nVersion = nVersion * 10 + (text[i] - '0');
    return nVersion;
}

// The count is checked against the bytes left before anything is reserved, so a damaged count
// cannot ask for a huge allocation. On a refused record the ones before it stay in the vector.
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
    // These two floats lie in the middle of the values: reading them from an older file, or
    // passing over them in a newer one, would shift each later field by 8 bytes.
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
    // Six floats, 24 bytes, present from version 2 on; the kind scalars follow directly in either
    // case.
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
    // Older blocks end here; their four mount lists exist but stay empty.
    if (info.m_nVersion < 3) return true;
    return info.m_pFloaterList->Read(in) && info.m_pActuatorList->Read(in) &&
           info.m_pSeatMountList->Read(in) && info.m_pEngineList->Read(in);
}

}  // namespace

// The lists are made up front because ReadBlock reads through these pointers without a null check.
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
    // The reason is copied out here because the stream object ends with this call.
    if (in.HasFailed() || !ReadBlock(in, read)) {
        strReason = in.Reason();
        return false;
    }
    // Only a complete read gets this far, so the block changes as a whole or not at all.
    strReason.clear();
    *this = std::move(read);
    return true;
}

// The match is exact and case-sensitive, and the first of several equal names wins. The block
// keeps ownership of the body; no match or a null name gives null.
CPhysicBodyInfo* CPhysicInfo::FindBodyInfo(const char* szName) const {
    if (szName == nullptr) return nullptr;
    for (const auto& pBody : m_bodies) {
        if (std::strcmp(pBody->m_szName, szName) == 0) return pBody.get();
    }
    return nullptr;
}
