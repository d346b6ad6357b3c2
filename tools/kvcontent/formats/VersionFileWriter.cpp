/*
 * Formats six version numbers as tabbed lines between fixed opening and closing lines, in the
 * order of a local key table.
 */
#include "tools/kvcontent/formats/VersionFileWriter.h"

namespace formats {

CVersionNumbers DemoVersionNumbers() {
    CVersionNumbers numbers;
    numbers.nFormat = 1;
    numbers.nLauncher = 1;
    numbers.nUpdater = 1;
    // Sub and Option keep their zero defaults.
    numbers.nClient = 1;
    return numbers;
}

std::string WriteVersionText(const CVersionNumbers& numbers) {
    const struct {
        const char* szKey;
        uint16_t nValue;
    } values[] = {{"Format", numbers.nFormat}, {"Launcher", numbers.nLauncher}, {"Updater", numbers.nUpdater},
                  {"Client", numbers.nClient}, {"Sub", numbers.nSub},           {"Option", numbers.nOption}};
    std::string text = "<!--\r\n[PATCH INFOMATION]\r\n";
    // A Client value of 1 gives tab, Client, tab, equals sign, tab, 1, CR LF.
    for (const auto& value : values)
        text += std::string("\t") + value.szKey + "\t=\t" + std::to_string(value.nValue) + "\r\n";
    text += "[/PATCH INFOMATION]\r\n//-->\r\n";
    return text;
}

}  // namespace formats
