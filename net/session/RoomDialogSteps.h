#pragma once
// What every way into a map does to the lobby before the console loads the map. Main thread only.

// CBaseDlg::SetStateImmediate(0) on the room lobby, the room settings panel and the options
// screen, in that order; a screen that does not exist is skipped.
void HideRoomDialogsImmediate();
