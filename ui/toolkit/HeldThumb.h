#pragma once
// What the thumbs of the scroll bars and the slider share: a button with a hold flag that its
// control sets while it drags the thumb, so the thumb stays pressed whatever the mouse does
// meanwhile, and that is not drawn while disabled. Main thread only.
#include "ui/toolkit/GUIButton.h"

class CRenderer;

class CHeldThumb : public CGUIButton {
public:
    CHeldThumb();
    ~CHeldThumb() override;

    // The button while enabled; a disabled thumb draws nothing and returns 0 (3 when hidden).
    int Render(CRenderer* pDevice) override;

    void SetHold(bool bHold) { m_nHold = bHold ? 1 : 0; }
    [[nodiscard]] bool IsHeld() const { return m_nHold != 0; }

protected:
    // True when SetButtonState must keep the state: nState is the current one, or the thumb is
    // held in the pressed state.
    [[nodiscard]] bool KeepsState(int nState) const {
        return nState == m_nButtonState || (m_nHold != 0 && m_nButtonState == kButtonPressed);
    }

private:
    int m_nHold = 0;
};
