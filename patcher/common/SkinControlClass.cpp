/*
 * Creates the child window of a skinned control and measures its client area once for painting.
 */
#include "patcher/common/SkinControlClass.h"

#include <kv/gdi/Gdi.h>
#include <kv/mfc/Wnd.h>
#include <kv/win32/Cursor.h>

namespace patcher {

bool CreateSkinControl(CWnd& wnd, const RECT& rect, CWnd* pParentWnd, unsigned int nID) {
    // The same arguments are passed for every control, which is what lets them share one class.
    const LPCSTR szClass = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                               ::GetSysColorBrush(COLOR_BTNSHADOW), nullptr);
    if (!szClass) return false;
    return wnd.Create(szClass, "", WS_CHILD | WS_VISIBLE, rect, pParentWnd, nID) != FALSE;
}

void MeasureSkinClientOnce(const CWnd& wnd, bool& bMeasured, RECT& rcClient, int& nWidth, int& nHeight) {
    // The caller keeps the flag and the results between paints.
    if (bMeasured) return;
    wnd.GetClientRect(&rcClient);
    nWidth = rcClient.right - rcClient.left;
    nHeight = rcClient.bottom - rcClient.top;
    bMeasured = true;
}

}  // namespace patcher
