#pragma once
// A horizontal value slider: a thin skinned track with an 8 x 16 thumb that the user drags along
// it. The thumb's centre maps 0 to the minimum and the slider's width W to the maximum. The slider
// tells its parent (1536, id, position, 0) on every drag move and (1537, id, position, 0) once on
// the release after a drag; a press on the track outside the thumb does nothing. Tick values are
// drawn as short marks under the track. Main thread only.
#include <vector>

#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUISliderThumb.h"
#include "ui/toolkit/GUIWindow.h"

class CRenderer;

class CGUISlider : public CGUIWindow {
public:
    static constexpr int kThumbId = 10;
    static constexpr int kTrackId = 0;
    static constexpr int kThumbWidth = 8;
    static constexpr int kThumbHalf = 4;  // the thumb's left lies this far left of its centre
    static constexpr DWORD kTickColour = 0xFF7F8C7Fu;

    CGUISlider();
    ~CGUISlider() override;

    // Disabled or hidden: 1. The parts first (the thumb's own hover and press); then a left press
    // on the thumb (bounds included) holds it and is consumed (2); a move while held drags the
    // thumb by the mouse's motion with its centre kept within 0 to W, tells the parent (1536) and
    // is consumed; a left release while held lets it go (hover when the mouse is on it, else
    // normal) and tells the parent (1537). Otherwise the parts' result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The track and the thumb, then the tick marks from (x, top + g + 10) to (x, top + g + 14),
    // g = (height - 4) / 2, x where the value would put the thumb's centre; 3 when hidden.
    int Render(CRenderer* pDevice) override;
    // The base's (nothing happens); 0.
    int OnCommand(int nKind, int nId, int a, int b) override;

    // The window (style | 0x4, no background of its own), then the track (0, g, W, g + 4) and the
    // thumb (-4, g - 6, 4, g + 10), g = (H - 4) / 2, both skinned with the device. 1 when the thumb
    // was created; 0 when the window or one of its parts was not.
    using CGUIWindow::Create;  // the base's overloads stay callable
    virtual int Create(const char* szName, DWORD dwStyle, CRectangle* pRect, CGUIWindow* pParent, int nId,
                       CRenderer* pDevice);

    // Stores both as given: a reversed range takes no value, an empty one (maximum = minimum)
    // keeps the thumb's centre at 0.
    void SetRange(int nMinimum, int nMaximum);
    // trunc((thumb left + 4) / W x (maximum - minimum) + minimum), in floating point; the minimum
    // for an empty range or a slider without width.
    [[nodiscard]] int GetPos();
    // A value outside [minimum, maximum] is ignored (0). Otherwise the thumb's centre moves to
    // trunc((value - minimum) / (maximum - minimum) x W), 0 for an empty range; no notification; 1.
    int SetPos(int nValue);

    // The values drawn as tick marks; the screens fill it.
    [[nodiscard]] std::vector<int>& GetTickValues() { return m_TickValues; }
    [[nodiscard]] int GetMinimum() const { return m_nMinimum; }
    [[nodiscard]] int GetMaximum() const { return m_nMaximum; }
    [[nodiscard]] CGUISliderThumb& GetThumb() { return m_Thumb; }
    [[nodiscard]] CGUIFrameWindow& GetTrack() { return m_Track; }

private:
    // The x of a value's place from the slider's left, in floating point (0 for an empty range).
    [[nodiscard]] double PlaceOf(int nValue) const;

    std::vector<int> m_TickValues;
    int m_nMinimum = 0;
    int m_nMaximum = 0;
    CGUISliderThumb m_Thumb;
    CGUIFrameWindow m_Track;
};
