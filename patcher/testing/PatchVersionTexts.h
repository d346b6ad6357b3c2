#pragma once
// The version numbers of the patch procedures' tests, and the texts they are served and installed
// as. Header only: the tests that use it link patcher/common already.
#include "patcher/common/PatchVersion.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace patcher::testing {

// Format, Launcher, Updater, Client, Sub, Option.
inline CPatchVersion Numbers(uint16_t f, uint16_t l, uint16_t u, uint16_t c, uint16_t s, uint16_t o) {
    return CPatchVersion{f, l, u, c, s, o};
}

// "F1 L2 U1 C3 S1 O0".
inline std::string NumbersText(const CPatchVersion& v) {
    char sz[96];
    std::snprintf(sz, sizeof sz, "F%u L%u U%u C%u S%u O%u", v.m_nFormat, v.m_nLauncher, v.m_nUpdater,
                  v.m_nClient, v.m_nSub, v.m_nOption);
    return sz;
}

// The server's version file, in the ten-line form the patch tools write.
inline std::string ServerVersionText(const CPatchVersion& v) {
    const uint16_t values[] = {v.m_nFormat, v.m_nLauncher, v.m_nUpdater, v.m_nClient, v.m_nSub, v.m_nOption};
    const char* names[] = {"Format", "Launcher", "Updater", "Client", "Sub", "Option"};
    std::string text = "<!--\r\n[PATCH INFOMATION]\r\n";
    for (int i = 0; i < 6; ++i)
        text += std::string("\t") + names[i] + "\t=\t" + std::to_string(values[i]) + "\r\n";
    return text + "[/PATCH INFOMATION]\r\n//-->\r\n";
}

// A local "version.cfg" in a hand-written form that the procedures' writer never produces, so a
// file left as it was shows that nothing was written.
inline std::string LocalVersionText(const CPatchVersion& v) {
    char sz[256];
    std::snprintf(
        sz, sizeof sz,
        "[PATCH INFOMATION]\nFormat = %u\nLauncher = %u\nUpdater = %u\nClient = %u\nSub = %u\nOption = "
        "%u\n[/PATCH INFOMATION]\n",
        v.m_nFormat, v.m_nLauncher, v.m_nUpdater, v.m_nClient, v.m_nSub, v.m_nOption);
    return sz;
}

}  // namespace patcher::testing
