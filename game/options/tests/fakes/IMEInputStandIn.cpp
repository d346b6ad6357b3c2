// The text input object for the option tests, which sit below the toolkit: the object as a holder
// of its members (the option code writes the code page), its operations inert.
#include "game/services/IMEInput.h"

CIMEInput::CIMEInput(HWND hWnd) : m_hWnd(hWnd) {}
CIMEInput::~CIMEInput() = default;
void CIMEInput::GetResultString() {}
void CIMEInput::GetCompositionString(DWORD) {}
void CIMEInput::AppendText(const char*) {}
void CIMEInput::SetCompositionText(const char*) {}
void CIMEInput::BeginComposition(WPARAM) {}
void CIMEInput::EndComposition(WPARAM) {}
void CIMEInput::GetCandidateList(DWORD) {}
