/*
 * Skips the button's drawing while the thumb is disabled, returning 0.
 */
#include "ui/toolkit/HeldThumb.h"

CHeldThumb::CHeldThumb() = default;

CHeldThumb::~CHeldThumb() = default;

int CHeldThumb::Render(CRenderer* pDevice) {
    if (m_nEnabled == 0) return 0;
    return CGUIButton::Render(pDevice);
}
