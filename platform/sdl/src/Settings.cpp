#include "Settings.h"

#include <cstdlib>

namespace platform::wm {
const char* GetLayerSetting(const char* szName, const char* szDefault) {
    const char* v = std::getenv(szName);
    return v && *v ? v : szDefault;
}
}  // namespace platform::wm
