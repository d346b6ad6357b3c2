#include "tools/kvcontent/SharedContentTree.h"

#include "tools/kvcontent/ContentWriter.h"

#include <kv/fs/Path.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace kvcontent {

bool PlaceContentTree(const std::string& strWinRoot, std::string& strError) {
    const char* szShared = std::getenv("KV_TEST_DEMO_TREE");
    std::error_code ec;
    if (szShared == nullptr || *szShared == '\0' || !std::filesystem::is_directory(szShared, ec))
        return WriteContentTree(strWinRoot, strError);
    std::string strRoot;
    if (!platform::fs::ToNative(strWinRoot, strRoot)) {
        strError = "no native path for " + strWinRoot;
        return false;
    }
    // The folder is a link the set-up step may point at a newer tree meanwhile: the copy reads
    // the one tree it names now.
    const std::filesystem::path source = std::filesystem::canonical(szShared, ec);
    if (ec) {
        strError = "cannot resolve " + std::string(szShared) + ": " + ec.message();
        return false;
    }
    std::filesystem::copy(
        source, strRoot,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) {
        strError = "cannot copy " + std::string(szShared) + " into " + strRoot + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace kvcontent
