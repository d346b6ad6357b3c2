#pragma once
// The wait of a modal box (the screen pattern of BaseDlg.h, rule 10). Main thread only.

namespace GUI {

// Runs MainLoop (ui/services/MainLoop.h) again and again while nResult is below 0, and returns
// nResult. When MainLoop reports the end of the program, WM_CLOSE goes to the main window
// (g_hMainWnd) and the wait ends with the result as it stands. Frames, network handlers and other
// windows run inside the wait: nResult must outlive it (the boxes hold it as a member, and boxes
// live until the program ends), and the caller checks its own state again afterwards.
[[nodiscard]] int WaitForResult(const int& nResult);

}  // namespace GUI
