/*
 * Reads one ride seat record: the controls value, three optional names, then the seat's own name,
 * which has no presence word.
 */
#include "physics/records/RideSeatInfo.h"

#include <cstring>

#include "physics/records/RecordStream.h"

namespace {

// A zero presence word is followed directly by the next field, so an absent name takes 4 bytes and
// a present one 260.
bool ReadOptionalName(CRecordStream& in, char* szName, const char* szField) {
    std::int32_t bPresent = 0;
    if (!in.ReadInt(bPresent, szField)) return false;
    szName[0] = '\0';
    if (bPresent == 0) return true;
    if (!in.ReadName(szName, 256, szField)) return false;
    // Exact match only: the tools write "None" for an unset node.
    if (std::strcmp(szName, "None") == 0) szName[0] = '\0';
    return true;
}

}  // namespace

bool CRideSeatInfo::Read(CRecordStream& in) {
    return in.ReadInt(m_nControlsVehicle, "seat controls") &&
           ReadOptionalName(in, m_szFirstNode, "seat first node") &&
           ReadOptionalName(in, m_szSeatNode, "seat node") &&
           ReadOptionalName(in, m_szWeaponBody, "seat weapon body") &&
           in.ReadName(m_szName, sizeof m_szName, "seat name");
}
