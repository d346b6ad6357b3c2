#pragma once
// The KV_* settings the window layer reads.
namespace platform::wm {
// The setting's value, or szDefault when it is not set.
[[nodiscard]] const char* GetLayerSetting(const char* szName, const char* szDefault);
}  // namespace platform::wm
