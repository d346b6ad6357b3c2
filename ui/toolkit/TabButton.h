#pragma once
// A tab of the server list, room list, inventory and shop screens: the pictures and drawing of the
// image button, but it acts on the press ((16, id, 0, 0) to the parent), keeps its selected look
// (state 2) when the pointer leaves, plays no sound, and can be locked. The screens select a tab
// with SetButtonState(2) (0 for the others) and lock the selected one. Main thread only.
#include "ui/toolkit/PictureButton.h"

class CTabButton : public CPictureButton {
public:
    CTabButton();
    ~CTabButton() override;

    // Locked, disabled or hidden: 1. Otherwise the base's routing (r), then:
    // - move inside: shows the tooltip (every move, no state change); outside: back to state 0
    //   unless selected (2) or disabled (3), and this tab's tooltip hidden. r.
    // - left press inside unless in state 3: selected (2) and (16, id) to the parent; 2. Else r.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Back to state 0 (the picture follows below), then the normal picture with the device. 1 when
    // it is loaded.
    int LoadTextures(CRenderer* pDevice);

    // A locked tab ignores every message, the moves that would show its tooltip included.
    void SetLocked(bool bLocked) { m_nLocked = bLocked ? 1 : 0; }
    [[nodiscard]] bool IsLocked() const { return m_nLocked != 0; }

private:
    int m_nLocked = 0;
};
