/*
 * Reads one link record field by field in file order, which differs from the member order, and
 * stops at the first field the stream refuses.
 */
#include "physics/records/PartLinkInfo.h"

#include "physics/records/RecordStream.h"

bool CPartLinkInfo::Read(CRecordStream& in) {
    return in.ReadName(m_szLinkName, sizeof m_szLinkName, "link name") &&
           in.ReadInt(m_nLinkFlag, "link flag") &&
           in.ReadName(m_szPartA, sizeof m_szPartA, "link part A") &&
           in.ReadName(m_szNodeA, sizeof m_szNodeA, "link node A") &&
           in.ReadName(m_szPartB, sizeof m_szPartB, "link part B") &&
           in.ReadName(m_szNodeB, sizeof m_szNodeB, "link node B");
}
