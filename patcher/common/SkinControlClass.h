#pragma once
// The window of a skinned control: a child of the dialog on the class both skinned controls share.
class CWnd;
struct RECT;

namespace patcher {

// Registers (once per thread) a class with no class style, the arrow cursor, the system brush of
// COLOR_BTNSHADOW and no icon, and creates wnd on it as a visible child of pParentWnd with an
// empty title in rect (parent's client coordinates). False when the class or the window cannot be
// made (a child needs pParentWnd with a window). The dialog's thread only.
[[nodiscard]] bool CreateSkinControl(CWnd& wnd, const RECT& rect, CWnd* pParentWnd, unsigned int nID);

// At a control's first paint (bMeasured false): reads its client rectangle, its width and height,
// and sets bMeasured; later calls keep what was measured, also after the window has been resized.
void MeasureSkinClientOnce(const CWnd& wnd, bool& bMeasured, RECT& rcClient, int& nWidth, int& nHeight);

}  // namespace patcher
