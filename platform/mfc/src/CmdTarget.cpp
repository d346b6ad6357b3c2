// Walking the message maps.
#include <kv/mfc/CmdTarget.h>
#include <kv/win32/Message.h>

// Ends each chain of maps: it has no base map, and its one entry has a null pfn, which stops the
// scan in FindHandler.
const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
    static const AFX_MSGMAP_ENTRY kRootEntries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP kRootMap = {nullptr, &kRootEntries[0]};
    return &kRootMap;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const {
    return GetThisMessageMap();
}

// Searches the object's own map first and then its bases. The first match wins, so a derived
// class's entry hides a base's entry for the same message.
bool CCmdTarget::FindHandler(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    for (const AFX_MSGMAP* map = GetMessageMap(); map;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != message) continue;
            // A command must match in both halves of wParam: MAKEWPARAM(2, 0) fits only an entry
            // with nID 2 and nCode 0.
            if (message == WM_COMMAND && (e->nCode != HIWORD(wParam) || e->nID != LOWORD(wParam))) continue;
            result = e->pfn(this, wParam, lParam);
            return true;
        }
    }
    return false;
}
