#pragma once
// What the lobby's message, warning and confirmation boxes share: their size, the skinned inner
// panel, the picture left of the text, the OK and Cancel pictures of the interface atlas, the
// centring on the back buffer and the modal wait. Main thread only.
#include <kv/base/Win32Types.h>

#include "engine/math/Rectangle.h"

class CBaseDlg;
class CGUIFrameWindow;
class CGUIStatic;
class CGUIWindow;
class CImageButton;
class CRenderer;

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

// Where the five controls of a lobby box stand (relative to the box) and how its text is drawn:
// the message box's places unless a box gives its own.
struct CBoxLayout {
    int nHeight = kBoxHeight;
    CRectangle rcPanel{6, 36, 425, 149};
    CRectangle rcText{120, 71, 388, 113};
    DWORD dwTextStyle = 0x600;
    CRectangle rcOk{83, 158, 210, 186};
    CRectangle rcCancel{220, 158, 347, 186};
};

// The controls of a lobby box, in creation order: inner panel, picture, text, OK, Cancel.
struct CBoxControls {
    CGUIFrameWindow& panel;
    CGUIWindow& picture;
    CGUIStatic& text;
    CImageButton& ok;
    CImageButton& cancel;
};

// CBaseDlg::Create (szName, dwStyle, (0, 0, kBoxWidth, layout.nHeight), no parent, nId), then the
// controls at the layout's places: the text control with szText (null is empty), OK with the text
// of "m156" (kOkId), Cancel with that of "m157" (kCancelId). 0 when the box is not created
// (nothing else is then), else 1.
int CreateBox(CBaseDlg& box, const char* szName, DWORD dwStyle, int nId, const CBoxLayout& layout,
              const char* szText, const CBoxControls& controls, CRenderer* pDevice);
// The panel's skin, the picture and both buttons' pictures again from the file "tex1" names now,
// and the buttons' texts from "m156" and "m157".
void ReloadBox(const CBoxControls& controls, CRenderer* pDevice);

}  // namespace LobbyBoxes
