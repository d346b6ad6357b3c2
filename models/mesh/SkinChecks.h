#pragma once
// Checks the mesh readers share once a file's records are in: finding a record by name, and that
// every stored skin influence names a bone of the file.
#include <kv/crt/StrCompat.h>

#include <cstddef>
#include <memory>
#include <vector>

class CMeshGeometry;
class CMeshNode;

// The index of the first record whose m_szName equals szName, ignoring case; -1 when none does or
// szName is null. Null entries are passed over.
template <typename T>
[[nodiscard]] int FindRecordByName(const std::vector<std::unique_ptr<T>>& list, const char* szName) {
    if (szName == nullptr) return -1;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr && _stricmp(list[i]->m_szName, szName) == 0) return static_cast<int>(i);
    return -1;
}

// True when every influence of the geometry's skin names one of nBones bones or none (-1); a
// geometry without a skin (or none at all) fits.
[[nodiscard]] bool InfluencesFit(const CMeshGeometry* pGeometry, std::size_t nBones);
// The same for a node and each of its levels of detail.
[[nodiscard]] bool NodeInfluencesFit(const CMeshNode& node, std::size_t nBones);
