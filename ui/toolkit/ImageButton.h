#pragma once
// The picture button of the screens (OK and Cancel of every box, most buttons of the screens):
// one of four atlas pictures by state, its text over it, effect sound 121 when the pointer comes
// over it and 122 on the press, a tooltip while the pointer is over it, and (16, id, 0, 0) to the
// parent on a click, (0x10000010, id, 0, 0) on a double click. Main thread only.
#include "ui/toolkit/PictureButton.h"

class CImageButton : public CPictureButton {
public:
    CImageButton();
    ~CImageButton() override;

    // Disabled or hidden: 1. Otherwise the base's routing (r), then:
    // - move inside: from state 0 plays 121, hovers and shows the tooltip; in another state the
    //   tooltip (if it is this button's) follows the pointer. Move outside: hides this button's
    //   tooltip and returns to state 0 (so a pressed button released outside does not click). r.
    // - left press inside: pressed, tooltip hidden, 122 played; 2. Outside: r.
    // - left release: a pressed button clicks (when it has a parent), then hovers inside or returns
    //   to normal outside; the tooltip is hidden. r.
    // - double click inside: (0x10000010, id) when it has a parent, then hover; the tooltip is
    //   hidden. r.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Hiding the button hides its tooltip first; then the base's.
    int SetState(int nState) override;

    // The normal picture again, with the device (the button state stays). 1 when it is loaded.
    int LoadTextures(CRenderer* pDevice);
};
