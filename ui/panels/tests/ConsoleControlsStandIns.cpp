// The session reaches the debug console, whose dialog holds a list box and an edit box; neither
// control is built yet, and the back-buffer size is the application's. This program's stand-ins:
// the controls create nothing and hold no text, and the back buffer is the renderer's own.
#include "engine/renderer/Renderer.h"
#include "ui/console/BackBufferSize.h"
#include "ui/toolkit/GUIEditBox.h"
#include "ui/toolkit/GUIListBox.h"

bool GetBackBufferSize(const CRenderer* pRenderer, int& nWidth, int& nHeight) {
    if (pRenderer == nullptr) return false;
    nWidth = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Width);
    nHeight = static_cast<int>(pRenderer->m_d3dsdBackBuffer.Height);
    return true;
}

CGUIListBox::CGUIListBox() = default;
CGUIListBox::~CGUIListBox() = default;
int CGUIListBox::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
int CGUIListBox::AddString(const char*) {
    return 0;
}
void CGUIListBox::ScrollTo(int) {}

CGUIEditBox::CGUIEditBox() = default;
CGUIEditBox::~CGUIEditBox() = default;
int CGUIEditBox::Create(const char*, DWORD, CRectangle*, CGUIWindow*, int, CRenderer*) {
    return 0;
}
void CGUIEditBox::SetMaxLength(int) {}
void CGUIEditBox::GetEditText(char* szBuffer) {
    if (szBuffer != nullptr) szBuffer[0] = '\0';
}
void CGUIEditBox::SetEditText(const char*) {}
