#pragma once
// Message maps: each class that declares one has a static table of (message, notification code,
// control id, handler) rows, and its base class's table behind it. CCmdTarget::FindHandler walks
// them from the most derived class down. A row's handler is a small function that unpacks wParam
// and lParam as the Windows message defines them and calls the member of the class that wrote the
// map, so a handler of the wrong signature does not compile. Handlers are named without a class
// (ON_BN_CLICKED(1001, OnExit)) or with one (ON_COMMAND(ID_HELP, CWinApp::OnHelp)).
#include <kv/base/Win32Types.h>

class CCmdTarget;

using AFX_PMSG_THUNK = LRESULT (*)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;  // WM_COMMAND: the notification code (HIWORD of wParam)
    UINT nID;    // WM_COMMAND: the control or command id (LOWORD of wParam)
    AFX_PMSG_THUNK pfn;  // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for the root
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define afx_msg

// clang-format off

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const AFX_MSGMAP* GetThisMessageMap();      \
    const AFX_MSGMAP* GetMessageMap() const override;  \
                                                       \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                \
        using ThisClass = theClass;                                                  \
        using TheBaseClass = baseClass;                                              \
        (void)sizeof(ThisClass*);                                                    \
        static const AFX_MSGMAP_ENTRY kAfxMessageEntries[] = {

#define END_MESSAGE_MAP()                                                                    \
    {0, 0, 0, nullptr}};                                                                     \
    static const AFX_MSGMAP kAfxMessageMap = {&TheBaseClass::GetThisMessageMap,              \
                                              &kAfxMessageEntries[0]};                       \
    return &kAfxMessageMap;                                                                  \
    }

#define KV_AFX_THUNK(body) [](CCmdTarget * pAfxTarget, WPARAM wParam, LPARAM lParam) -> LRESULT { \
    auto* pThis = static_cast<ThisClass*>(pAfxTarget);                                          \
    (void)pThis;                                                                                \
    (void)wParam;                                                                               \
    (void)lParam;                                                                               \
    body                                                                                        \
}

// void OnPaint()
#define ON_WM_PAINT() {WM_PAINT, 0, 0, KV_AFX_THUNK(pThis->OnPaint(); return 0;)},
// void OnClose()
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, KV_AFX_THUNK(pThis->OnClose(); return 0;)},
// void OnLButtonDown(UINT nFlags, CPoint point), and the same for up and move
#define KV_AFX_MOUSE_ARGS static_cast<UINT>(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))
#define ON_WM_LBUTTONDOWN() \
    {WM_LBUTTONDOWN, 0, 0, KV_AFX_THUNK(pThis->OnLButtonDown(KV_AFX_MOUSE_ARGS); return 0;)},
#define ON_WM_LBUTTONUP() \
    {WM_LBUTTONUP, 0, 0, KV_AFX_THUNK(pThis->OnLButtonUp(KV_AFX_MOUSE_ARGS); return 0;)},
#define ON_WM_MOUSEMOVE() \
    {WM_MOUSEMOVE, 0, 0, KV_AFX_THUNK(pThis->OnMouseMove(KV_AFX_MOUSE_ARGS); return 0;)},
// BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
#define ON_WM_SETCURSOR()                                                                        \
    {WM_SETCURSOR, 0, 0,                                                                         \
     KV_AFX_THUNK(return pThis->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)),   \
                                            LOWORD(lParam), HIWORD(lParam));)},
// void OnSysCommand(UINT nID, LPARAM lParam)
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, KV_AFX_THUNK(pThis->OnSysCommand(static_cast<UINT>(wParam), lParam); return 0;)},
// HCURSOR OnQueryDragIcon()
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, KV_AFX_THUNK(return reinterpret_cast<LRESULT>(pThis->OnQueryDragIcon());)},
// void memberFxn(): WM_COMMAND of id with the notification code 0 (menus, accelerators, clicks)
#define ON_COMMAND(id, memberFxn) {WM_COMMAND, 0, (id), KV_AFX_THUNK(pThis->memberFxn(); return 0;)},
#define ON_BN_CLICKED(id, memberFxn) \
    {WM_COMMAND, BN_CLICKED, (id), KV_AFX_THUNK(pThis->memberFxn(); return 0;)},
// LRESULT memberFxn(WPARAM, LPARAM): any message, such as the program's own WM_USER ones
#define ON_MESSAGE(message, memberFxn) \
    {(message), 0, 0, KV_AFX_THUNK(return pThis->memberFxn(wParam, lParam);)},
// clang-format on
