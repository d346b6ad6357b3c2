// Recording definitions of the debug console's seams for engine tests and fuzz targets. Tests run
// them on one thread, as the console itself.
#include "engine/services/fake/ConsoleSeamsFake.h"

#include "engine/services/CharData.h"
#include "engine/services/GameData.h"
#include "engine/services/LevelPanel.h"
#include "engine/services/LoadingThread.h"
#include "engine/services/RoomScreens.h"

#include <cstring>

namespace {
std::vector<std::string> s_steps;
bool s_bLoaderRuns = false;
}  // namespace

char g_szMapName[kMapNameSize] = {};

std::vector<std::string>& fake::ConsoleSteps() {
    return s_steps;
}

void fake::ResetConsoleSeams() {
    s_steps.clear();
    s_bLoaderRuns = false;
    std::memset(g_szMapName, 0, sizeof g_szMapName);
}

void ClearGameData() {
    s_steps.push_back("ClearGameData");
}
// Weak: a program that links the real soldier list as well takes the list's Clear.
__attribute__((weak)) void CharData::Clear() {
    s_steps.push_back("CharData::Clear");
}
int16_t PrepareLoadingScreen(void*) {
    s_steps.push_back(std::string("PrepareLoadingScreen ") + g_szMapName);
    return 1;
}
void StartLoadingThread(void*) {
    s_steps.push_back("StartLoadingThread");
}
bool QueueMapLoad(const char* szName) {
    s_steps.push_back(std::string("QueueMapLoad ") + szName);
    return s_bLoaderRuns;
}
void fake::SetLoaderRuns(bool bRuns) {
    s_bLoaderRuns = bRuns;
}
void HideLevelPanel() {
    s_steps.push_back("hide LevelPanel");
}
// Weak: a program that links the real room lobby takes its hiding.
__attribute__((weak)) void HideRoomLobby() {
    s_steps.push_back("hide RoomLobby");
}
// The room settings panel answers it itself in programs that link it; the recorder stands back.
[[gnu::weak]] void HideRoomSettingPanel() {
    s_steps.push_back("hide RoomSetting");
}
