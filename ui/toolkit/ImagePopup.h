#pragma once
// The image popup (g_ImagePopup): one whole 512 x 512 picture in a window, the start-up picture
// (the first of the numbered series of texture id "tex30") or the help picture (texture id
// "tex9"); the player drags it anywhere and closes it with Escape or a click outside. Main thread
// only: a loader that wants the popup hidden posts that to the main thread.
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CImagePopup : public CGUIWindow {
public:
    static constexpr int kSide = 512;
    // Show's pictures.
    static constexpr int kPictureStartUp = 0;  // "<file of tex30>0.dds"
    static constexpr int kPictureHelp = 1;     // the file of "tex9"

    CImagePopup();
    ~CImagePopup() override;

    // Disabled or hidden: 1. Otherwise the base's routing first (2 ends it); then Escape hides
    // the popup, a press inside starts a drag (a press on an unfocused popup only focuses it, in
    // the base), a press outside ends any drag and hides it, a release ends the drag, and a move
    // while dragging moves the popup by the pointer's motion and is consumed. The base's 1 (a
    // mouse message inside) becomes 2, so a shown popup consumes every mouse message inside it.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Creates the window (style 2: topmost, (0, 0, 512, 512), no parent, id 0) with the start-up
    // picture as its background, loaded with pDevice. 0 when the window could not be created.
    using CGUIWindow::Create;  // the base's overloads stay callable
    [[nodiscard]] int Create(CRenderer* pDevice);
    // The start-up picture again, after the interface's textures were made anew.
    int LoadTextures(CRenderer* pDevice);
    // For state 5 first loads the picture nWhich names (kPictureStartUp or kPictureHelp, through
    // the application's renderer; another value keeps the picture); then the base's SetState.
    void Show(int nState, int nWhich);

    // The base's SetState, keeping g_bImagePopupShown in step.
    int SetState(int nState) override;

    [[nodiscard]] bool IsDragging() const { return m_bDragging != 0; }

private:
    int LoadPicture(CRenderer* pDevice, int nWhich);

    BYTE m_bDragging = 0;
    int m_nDragX = 0;  // the pointer at the last drag step, client pixels
    int m_nDragY = 0;
};

// The image popup, created by the UI manager at start.
extern CImagePopup g_ImagePopup;

// Whether the popup is shown (state 5), for code that draws over the windows (the level's opening)
// and links no window: a value in this header, so reading it pulls nothing of the toolkit in.
inline bool g_bImagePopupShown = false;
