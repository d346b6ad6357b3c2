/*
 * Hands window-layer setting lookups to platform::GetSetting, with the caller's default passed
 * along.
 */
#include "Settings.h"

#include <kv/base/Config.h>

namespace platform::wm {
const char* GetLayerSetting(const char* szName, const char* szDefault) {
    return platform::GetSetting(szName, szDefault);
}
}  // namespace platform::wm
