#pragma once
// What the engine reads of the game application's own state. The game module defines these next
// to the main loop, the option record and the loading screen; engine tests link the fake in
// engine/services/fake instead.
#include <kv/base/Win32Types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/math/Rectangle.h"

class CCamera;
class CFrustum;

extern HWND g_hMainWnd;         // the main window, receiver of WM_LOG_MESSAGE lines
extern CCamera* g_pCamera;      // the one camera; null before start-up and after shut-down
extern float g_fFrameTime;      // seconds of the last frame times the time scale; main thread
// The crosshair is drawn; the update passes of the game application keep it, the round intro
// hides it. Main thread.
extern bool g_bShowCrosshair;
// The next bands that come in open the round intro; set when a round result is shown and when
// the game data are cleared, cleared by the intro's end. Main thread.
extern bool g_bRoundIntroPending;
// The camera frustum the client update builds at its end for every later pass of the frame; main
// thread.
extern CFrustum g_Frustum;
extern bool g_bDebugKeys;       // developer switch: holding H freezes the sound emitters
extern bool g_bShowSoundDebug;  // the frame draws the sound debug line and the emitters
inline constexpr std::size_t kStatusTextSize = 2048;
// The last log line, shown on the loading screen; emptied when a loading thread has ended. Main
// thread only: the loading thread's lines reach it through the window procedure.
extern char g_szStatusText[kStatusTextSize];
// The lobby menu entry shown as selected, -1 for none (at start); the lobby screens set it. Main
// thread.
extern int g_nLobbyMenuIndex;
// The lobby menu bar's seven rows on the screen (all 0 until the game managers are created at the
// end of the engine-data load, which fills them); the lobby menu's click handler reads them. Main
// thread once filled. Defined here, once for the whole program: the game managers and the engine
// fakes both use it, and two definitions of an object with a virtual table would each construct and
// destroy the same storage.
inline constexpr int kLobbyMenuRegionCount = 7;
inline CRectangle g_LobbyMenuRects[kLobbyMenuRegionCount];
// The player's age that the last age check stored; 33 at start (the login record's owner keeps
// it). Main thread.
extern int g_nAgeValue;
// Handle index of the loading-screen sound (-1 none). Started on the main thread and stopped by
// the map's sound reader on the loading thread.
extern std::atomic<int> g_nLoadingSoundHandle;

// One map the rooms can choose; the room's map number indexes g_MapList.
struct MapRecord {
    int nMap = 0;
    std::string strName;
    int nValue = 0;
};
// The maps in map-number order, filled once at start-up (BuildMapNameList) and read by the room
// screens; the game application defines it. Main thread.
extern std::vector<MapRecord> g_MapList;
// The map-picture number of each of the first kMapPictureCount map numbers; a screen turns a
// number P into the cell (P % 16) + (P / 16) of its three-column map-picture atlas. Map numbers
// outside the table have no picture. Defined beside g_MapList.
inline constexpr int kMapPictureCount = 7;
extern const int g_MapPictureIndex[kMapPictureCount];

// The SoundVolume and MusicVolume fields of the option record (0..1).
[[nodiscard]] float GetOptionSoundVolume();
[[nodiscard]] float GetOptionMusicVolume();
