#pragma once
// The edit box: a skinned frame showing one line (or, without style 0x800, a wrapped block) of
// text with a blinking caret. It reads no keys itself: the one text input object (GUI::GetIME)
// does the typing and the input method's composing for the box bound to it. A box binds itself
// when it takes the focus and stays bound until another box binds or a parent window hides it;
// while bound, every Render copies the object's text into the window text and draws it with the
// composition and the caret. It sends its parent nothing. Main thread only.
#include <kv/base/Win32Types.h>

#include "ui/toolkit/GUIFrameWindow.h"

class CRenderer;

class CGUIEditBox : public CGUIFrameWindow {
public:
    // The most the box holds (the window text's size); also the maximum length after construction.
    static constexpr int kMaxTextLength = 500;

    // Style bits the box reads.
    static constexpr DWORD kStyleRight = 0x200;      // right-aligned
    static constexpr DWORD kStyleCentre = 0x400;     // centred horizontally (without 0x200)
    static constexpr DWORD kStyleOneLine = 0x800;    // one line, centred vertically
    static constexpr DWORD kStylePassword = 0x2000;  // every byte shown as "*"
    // The style of a new box, and of Create with style 0.
    static constexpr DWORD kStyleDefault = 0x900;

    // Text colour (216, 222, 211), maximum length 500, style 0x900.
    CGUIEditBox();
    // Unbinds the text input object when it still holds this box.
    ~CGUIEditBox() override;

    // The frame; then, unless hidden (3), the text, the composition and the caret (see the file's
    // top and EditTextFormat); the base's result.
    int Render(CRenderer* pDevice) override;
    // The base's, then the skin's normal (enabling) or disabled picture, found among the loaded
    // textures. Returns 1.
    int Enable(int nEnable) override;
    // The base's; when the box is focused afterwards it binds the text input object: the object's
    // maximum length becomes the box's, its text is cleared and loaded from the window text, and
    // the box becomes its focused edit box; a box bound before keeps the text typed into it. Losing
    // the focus keeps the binding (the window text follows what was typed). Returns 1.
    int SetFocus(bool bFocus) override;

    // Style 0 keeps 0x900. The frame with the skin's edit-box borders and the normal picture
    // (loaded with the device); 0 when the frame is not created (a zero-size rectangle), else 1.
    using CGUIFrameWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szText, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pRenderer);
    // 1 when the text input object exists and this box is its focused edit box, else 0.
    virtual int HasIMEFocus();
    // A length above 500 is refused (0, nothing changes); otherwise stored (1). It counts from the
    // next time the box takes the focus.
    virtual int SetMaxLength(int nLength);
    // Copies the window text and its terminator into szBuffer, which holds kMaxTextLength bytes or
    // more; while bound the window text first follows the text input object (the committed text
    // followed by the composition), so every character typed before the call is in it, drawn or
    // not. Returns 1.
    virtual int GetEditText(char* szBuffer);
    // The window text becomes szText (cut at 499 bytes at a character boundary; null is empty), and
    // a bound box's text input object takes the same text in place of its own. Returns the window
    // text's result, 1.
    virtual int SetEditText(const char* szText);
    // While bound, the whole text becomes selected: it is drawn highlighted (the composition's
    // inverted colours), the next character typed or composed takes its place, and Backspace or
    // Escape empties it; binding any box (clicking into this one too) ends the selection. 1 when
    // a text is selected now, 0 for an unbound box or an empty text.
    int SelectWholeText();
    // 1 while the box is bound and its whole text is selected.
    [[nodiscard]] int IsWholeTextSelected();
    // The text emptied after every copy of it was overwritten with zeros: the window text and,
    // while bound, the text input object's (for a password, which must stay nowhere).
    void WipeText();

    [[nodiscard]] int GetMaxLength() const { return m_nMaxLength; }
    [[nodiscard]] int GetTextRed() const { return m_nTextRed; }
    [[nodiscard]] int GetTextGreen() const { return m_nTextGreen; }
    [[nodiscard]] int GetTextBlue() const { return m_nTextBlue; }

private:
    // While bound: the window text becomes the text input object's committed text followed by its
    // composition; szCommitted and szComposing receive the two parts (for drawing).
    void FollowInputText(const char** pszCommitted = nullptr, const char** pszComposing = nullptr);

    int m_nTextRed = 216;
    int m_nTextGreen = 222;
    int m_nTextBlue = 211;
    int m_nMaxLength = kMaxTextLength;
};

// The text format of an edit box's style: 0x210 with 0x200, else 0x220 with 0x400, else 0x208;
// with 0x800 also 0x40 (so the default style gives 0x248).
[[nodiscard]] DWORD EditTextFormat(DWORD dwStyle);

// The caret clock all edit boxes share, so every caret blinks in step: the tick count of the next
// blink step and whether the caret shows. Main thread only.
struct CEditCaretClock {
    DWORD dwNextStep = 0;
    bool bVisible = false;
};
namespace GUI {
// The toolkit's one caret clock.
CEditCaretClock& GetEditCaretClock();
// Moves the caret clock to the tick count dwNow and returns whether the caret shows: it shows once
// the next step is less than 450 ms away, and at the step it hides and the next step lies 600 ms
// on (unsigned comparisons). So each 600 ms the caret hides for 150 and shows for 450.
bool StepEditCaret(DWORD dwNow);
}  // namespace GUI
