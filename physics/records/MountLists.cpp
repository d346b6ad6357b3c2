#include "physics/records/MountLists.h"

#include <string>

#include "physics/records/RecordStream.h"

bool CMountList::Read(CRecordStream& in) {
    const std::string strField = std::string(m_szName) + " count";
    std::int32_t nCount = 0;
    if (!in.ReadInt(nCount, strField.c_str())) return false;
    if (nCount != 0) return in.Fail(strField.c_str(), "mount records are not supported");
    m_nCount = 0;
    return true;
}
