/*
 * Scans the whole list for a window no longer at its snapshot index.
 */
#include "ui/toolkit/WindowWalk.h"

#include <algorithm>

bool toolkit::IsListedElsewhere(const std::vector<CGUIWindow*>& list, const CGUIWindow* pWindow) {
    return std::find(list.begin(), list.end(), pWindow) != list.end();
}
