#pragma once
// The patch programs' version text ("version.cfg" at an installation's root, and the patch
// server's "vs.zip"): ten lines, each ended by CR LF; value lines are tab, key, tab, "=", tab,
// decimal number.
#include <cstdint>
#include <string>

namespace formats {

struct CVersionNumbers {
    uint16_t nFormat = 0;
    uint16_t nLauncher = 0;
    uint16_t nUpdater = 0;
    uint16_t nClient = 0;
    uint16_t nSub = 0;
    uint16_t nOption = 0;
};

// The numbers of the demo installation: Format 1, Launcher 1, Updater 1, Client 1, Sub 0, Option 0.
[[nodiscard]] CVersionNumbers DemoVersionNumbers();

// The file's bytes.
[[nodiscard]] std::string WriteVersionText(const CVersionNumbers& numbers);

}  // namespace formats
