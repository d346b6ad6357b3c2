#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/IniWriter.h"
#include "tools/kvcontent/formats/ServerListWriter.h"

namespace kvcontent {

void AddSettingsRows(std::vector<CContentRow>& rows) {
    // A window of 1024 x 768 in 32-bit colour: windowed, so the demo never takes the desktop.
    // Gamma keeps the "1,0" of the file's default text.
    rows.push_back({"System", "Engine.ini", "", EContentRole::Settings, [](std::string& bytes) {
                        return formats::WriteIniText({{"D3DMode",
                                                       {{"Width", "1024"},
                                                        {"Height", "768"},
                                                        {"ColorBit", "32"},
                                                        {"DepthBit", "24"},
                                                        {"Gamma", "1,0"},
                                                        {"Fullscreen", "0"}}}},
                                                     bytes);
                    }});
    // The list the login screen reads without an authentication connection.
    rows.push_back({"System", "Serverlist.list", "", EContentRole::ServerList, [](std::string& bytes) {
                        return formats::WriteServerList("Korvane demo servers", formats::DemoServerList(), bytes);
                    }});
}

}  // namespace kvcontent
