#pragma once
// What the lobby's message, warning and confirmation boxes share: their size, the skinned inner
// panel, the picture left of the text, the OK and Cancel pictures of the interface atlas, the
// centring on the back buffer and the modal wait. Main thread only.
#include <kv/base/Win32Types.h>

class CBaseDlg;
class CGUIFrameWindow;
class CGUIWindow;
class CImageButton;
class CRenderer;
class CRectangle;

namespace LobbyBoxes {

inline constexpr int kBoxWidth = 430;
inline constexpr int kBoxHeight = 195;
inline constexpr int kAtlasSize = 512;

// Creates the inner panel (borders 20 x 20, empty name, style 8, no id) as a child of pParent
// and skins it from (24, 0, 41, 41) of the file "tex1" names. 0 when it is not created.
int CreateInnerPanel(CGUIFrameWindow& panel, CGUIWindow* pParent, const CRectangle& rc, CRenderer* pDevice);
// The inner panel's skin again, from the file "tex1" names now.
void SkinInnerPanel(CGUIFrameWindow& panel, CRenderer* pDevice);
// The picture left of the text: a plain window (empty name, style 8, no id) at (53, 72, 99, 112),
// textured from (70, 0, 46, 40). 0 when it is not created.
int CreatePicture(CGUIWindow& picture, CGUIWindow* pParent, CRenderer* pDevice);
void LoadPictureTexture(CGUIWindow& picture, CRenderer* pDevice);
// The four state pictures of an OK or Cancel button from the file "tex1" names now: normal and
// disabled (374, 353), hover (374, 382), pressed (374, 411), each 127 x 28.
void SetButtonPictures(CImageButton& button);
// Creates the button with the text of the text id (an empty lookup gives an empty caption),
// style 0, the id and the rectangle. 0 when it is not created.
int CreateButton(CImageButton& button, const char* szTextId, const CRectangle& rc, CGUIWindow* pParent,
                 int nId, CRenderer* pDevice);
// The OK button's pictures (SetButtonPictures, then its textures) and its text from "m156" again,
// and the same for the Cancel button with "m157" when there is one.
void ReloadButtons(CImageButton& ok, CImageButton* pCancel, CRenderer* pDevice);
// Moves the box to the middle of the application's back buffer, keeping its size; each half is
// truncated toward zero. Nothing moves without an application object.
void CentreOnBackBuffer(CGUIWindow& box);

// One modal wait, kept on the waiting function's stack. The box points at it while the wait runs;
// a box deleted during the wait (the UI manager's shut-down) marks it, so the wait ends without
// reading the box again.
struct CModalWait {
    bool bBoxGone = false;
    int nResultWhenGone = -1;
};

// Runs MainLoop (ui/services/MainLoop.h) one pass at a time while nResult is below 0. Ends with:
// the result of the box once it is 0 or more; the result it had when it was deleted (wait marked);
// -1 when a handler hid the box without an answer (hidden, or fading out); -1 when a pass reports
// the end of the program, after WM_CLOSE was sent to the main window. box and nResult are read
// only while the wait is not marked.
[[nodiscard]] int WaitForAnswer(CBaseDlg& box, const int& nResult, const CModalWait& wait);

}  // namespace LobbyBoxes
