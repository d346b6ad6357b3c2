#pragma once
// The one text input object. It sees every window message before the windows do, follows the
// keyboard layout and the desktop input method, and keeps two wide texts: the edit text of the
// control that has the input focus and the composition the input method is still composing. Both
// are handed out converted to the code page of the keyboard layout. The toolkit defines it
// (ui/ime); the option code and the riding keys read its members. Main thread only.
#include <kv/base/ThreadRole.h>
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <string>

class CGUIWindow;
struct HIMC__;
struct HKL__;

class CIMEInput {
public:
    static constexpr int kTextBytes = 500;

    // Empty texts, maximum length 500, no focused control; then UpdateLayout.
    explicit CIMEInput(HWND hWnd = nullptr);
    virtual ~CIMEInput();
    CIMEInput(const CIMEInput&) = delete;
    CIMEInput& operator=(const CIMEInput&) = delete;

    // Appends the committed result of the input method to the edit text while the edit text is
    // shorter than half the maximum length; otherwise it is dropped.
    virtual void GetResultString();
    // A non-empty composition replaces the composition text; an empty one empties the narrow copy.
    virtual void GetCompositionString(DWORD dwFlags);
    // Appends code-page bytes to the narrow text while the narrow length is below the maximum
    // length and the result stays below 500 bytes.
    virtual void AppendText(const char* szText);
    // Replaces the composition text with szText (code-page bytes).
    virtual void SetCompositionText(const char* szText);
    // Marks the whole edit text as selected (see m_bTextSelected); nothing for an empty text.
    void SelectWholeText();
    virtual void BeginComposition(WPARAM wParam);
    virtual void EndComposition(WPARAM wParam);
    // Candidate lists are never shown: reads nothing into no buffer.
    virtual void GetCandidateList(DWORD dwKind);

    // 1 when the message is consumed (the input-method messages and WM_INPUTLANGCHANGE), else 0;
    // 0 for a null window. WM_CHAR is taken into the edit text and not consumed.
    int MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
    // Reads the calling thread's keyboard layout, its input method's properties, the language
    // and the code page.
    void UpdateLayout();
    // Native (Hangul on a Korean layout) or alphanumeric conversion; nothing without a context.
    void SetNativeMode(bool bNative);
    void ClearText();
    // ClearText, and the composition emptied, after every copy of both (the narrow and the wide
    // one) was overwritten with zeros: what a password box held stays nowhere in memory.
    void WipeText();
    // The edit text in the code page: at most 499 bytes, cut before a character that would not fit
    // whole, always terminated. Points into the object until the next call.
    const char* GetText();
    // The composition text in the code page, bounded like GetText.
    const char* GetCompositionText();
    // 1 when the window has an input context, else 0.
    int IsOpen() const;

    // A character of the keyboard: Backspace and Escape take the last character away (a selected
    // text whole), Tab, Enter and Ctrl+V nothing; any other takes the place of a selected text or
    // is appended while the text is shorter than the maximum length.
    void OnChar(WPARAM wParam);
    void OnStartComposition(WPARAM wParam, LPARAM lParam);
    void OnComposition(WPARAM wParam, LPARAM lParam);
    void OnEndComposition(WPARAM wParam, LPARAM lParam);
    void OnSetContext(WPARAM wParam, LPARAM lParam);
    void OnNotify(WPARAM wParam, LPARAM lParam);
    void OnInputLangChange(WPARAM wParam, LPARAM lParam);

    // True when the input method composes at the caret (its properties have 0x10000 and lack
    // 0x20000); only then are compositions handled here.
    bool ComposesAtCaret() const;

    // Code page of the active keyboard layout (949 Korean, 932 Japanese, 1252 English...); the
    // option code writes 932 into it when it switches to the Japanese layout.
    uint16_t m_nCodePage = 0;
    // The control whose text is being edited, or null. Controls set and clear it; a window that
    // hides itself clears it when the control is its direct child.
    CGUIWindow* m_pFocusEdit = nullptr;
    char m_szText[kTextBytes] = {};
    char m_szComposition[kTextBytes] = {};
    std::u16string m_wstrText;
    std::u16string m_wstrComposition;
    int32_t m_nMaxLength = kTextBytes;
    uint16_t m_wLanguage = 0;
    HIMC__* m_hIMC = nullptr;
    HKL__* m_hKL = nullptr;
    uint32_t m_dwProperty = 0;
    HWND m_hWnd = nullptr;
    int32_t m_nTextLength = 0;
    // A lead byte of a double-byte character that arrived as its own WM_CHAR, waiting for the
    // trail byte; 0 when none.
    uint8_t m_nLeadByte = 0;
    // The whole edit text is selected, as a box that offers a kept text for replacing sets it: the
    // next typed character or composition replaces the text, Backspace or Escape empties it, Tab
    // and Enter leave it. ClearText (so every new binding) ends it.
    bool m_bTextSelected = false;
    // The thread that created the object (the main thread).
    platform::ThreadRole m_thread;

private:
    // A selected text goes (the selection with it) before what takes its place.
    void ReplaceSelectedText();
    // Converts text into the code page, at most kTextBytes - 1 bytes, whole characters only.
    void ToCodePage(const std::u16string& text, char (&out)[kTextBytes]) const;
    // Converts code-page bytes to wide characters; false when they are not one whole character each.
    bool FromCodePage(const char* bytes, int nBytes, std::u16string& out) const;
};
