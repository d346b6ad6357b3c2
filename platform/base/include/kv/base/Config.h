#pragma once
// The layer's own KV_* settings (backend choices, ANSI code page, drive map, message boxes,
// network limits). They come from the environment first, then from the [Settings] section of an
// optional "platform.ini" beside the executable; the game's own INI files never hold them.
// Both sources are read once, on the first call, and never again: set them before start.
#include <string>
#include <string_view>

namespace platform {

// The value of szName ("KV_ACP"), or szDefault when neither source sets it. The pointer stays
// valid for the life of the process (defaults are returned as given). Thread-safe.
const char* GetSetting(const char* szName, const char* szDefault);

// GetSetting read as a decimal integer; nDefault when unset or not a whole number in int range.
int GetSettingInt(const char* szName, int nDefault);
// The conversion GetSettingInt applies to a value: optional blanks and sign, then decimal digits up
// to the end; nDefault for null, empty, anything else, or a number outside the int range.
[[nodiscard]] int ParseSettingInt(const char* szValue, int nDefault);

// The platform.ini reader behind GetSetting: finds szName in the [Settings] section of an INI
// text (section and key ignore case, blanks around both are trimmed, the first match wins, lines
// starting with ';' or '#' are comments, any line end is accepted). True and value set when found;
// false and value untouched otherwise.
[[nodiscard]] bool FindIniSetting(std::string_view text, std::string_view name, std::string& value);

}  // namespace platform
