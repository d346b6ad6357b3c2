#pragma once
// The round clock: the time the server says remains, in hours and minutes, drawn from the digit
// pictures of the "tex13" atlas through the image list (ImageList.h), which the room lobby sets up.
// The room list and the room lobby draw it in the lobby layout, the heads-up display in the
// in-game layout. When the remaining time reaches 0 a notice blinks five times and fades out.
// One instance, made on first use. Main thread only.
#include "engine/math/Rectangle.h"

class CRenderer;

// One picture of a frame of the clock: the part of the "tex13" image (x, y, width, height), its
// screen position, its scale in both directions and its ARGB colour.
struct CClockPicture {
    CRectangle source;
    float x = 0.0f, y = 0.0f;
    float fScale = 1.0f;
    unsigned nColour = 0xFFFFFFFFu;
};

class CGameTimerPanel {
public:
    static constexpr int kLayoutLobby = 0;
    static constexpr int kLayoutInGame = 1;
    static constexpr int kDigitCount = 10;
    static constexpr int kBlinks = 5;
    // The blink timer grows by this much per second of frame time; a blink is counted above
    // kBlinkTimerEnd and the notice is bright above kBlinkTimerHalf.
    static constexpr float kBlinkTimerRate = 600.0f;
    static constexpr int kBlinkTimerHalf = 100;
    static constexpr int kBlinkTimerEnd = 200;
    // The clock has two digits of hours.
    static constexpr int kMaxHours = 99;
    // The most pictures a frame draws: two plates and four digits.
    static constexpr int kMaxFramePictures = 6;

    CGameTimerPanel(const CGameTimerPanel&) = delete;
    CGameTimerPanel& operator=(const CGameTimerPanel&) = delete;

    // The panel, made on the first call: lobby layout, inactive, the digit tables filled.
    static CGameTimerPanel* GetInstance();
    // Deletes the panel (program end, and tests between cases); the next GetInstance makes a new one.
    static void DestroyInstance();

    // The remaining time the server sent, in seconds. A negative value clears the time (below);
    // otherwise the clock becomes active with hours = seconds / 3600 and minutes =
    // (seconds / 60) mod 60.
    void SetRemaining(int nSeconds);
    // Remaining time, hours and minutes 0; whether the clock is active stays as it was, so a
    // running clock blinks its notice and an inactive one stays invisible.
    void ClearRemaining();
    // The session went away: the clock draws nothing until the next remaining time.
    void Deactivate() { m_nActive = 0; }

    void SetLayout(int nLayout) { m_nLayout = nLayout; }
    [[nodiscard]] int GetLayout() const { return m_nLayout; }

    // Draws the clock in its layout from the image of "tex13", through the image list; the
    // device's back-buffer width scales the in-game layout. Nothing while inactive or without a
    // device; the blink and fade advance by the frame time (g_fFrameTime).
    void Render(CRenderer* pDevice);
    // The pictures the last Render drew, in drawing order (none while inactive).
    [[nodiscard]] int GetFramePictureCount() const { return m_nFramePictures; }
    [[nodiscard]] const CClockPicture& GetFramePicture(int n) const { return m_Frame[n]; }

    // Forgets the file name of "tex13" the pictures were drawn from: the next frame looks it up
    // again. A language switch names another atlas, with the captions in that language.
    void ForgetImage() { m_szImage[0] = '\0'; }

    [[nodiscard]] bool IsActive() const { return m_nActive != 0; }
    [[nodiscard]] unsigned GetRemaining() const { return m_nRemaining; }
    [[nodiscard]] float GetHours() const { return m_fHours; }
    [[nodiscard]] float GetMinutes() const { return m_fMinutes; }
    [[nodiscard]] float GetBlinkAlpha() const { return m_fBlinkAlpha; }
    [[nodiscard]] float GetBlinkLowAlpha() const { return m_fBlinkLowAlpha; }
    [[nodiscard]] int GetBlinkCount() const { return m_nBlinkCount; }
    [[nodiscard]] int GetBlinkTimer() const { return m_nBlinkTimer; }
    // The atlas x of digit k (0 to 9): the big digits of the lobby layout, the small in-game ones.
    [[nodiscard]] int GetBigDigitX(int nDigit) const { return m_nBigDigitX[nDigit]; }
    [[nodiscard]] int GetSmallDigitX(int nDigit) const { return m_nSmallDigitX[nDigit]; }

private:
    CGameTimerPanel();

    void ResetBlink();
    // One step of the blink: the timer advanced by the frame time; the notice's colour for it.
    unsigned AdvanceBlink();
    void PlanLobby();
    void PlanInGame(float fWidth);
    void Put(const CRectangle& source, float x, float y, float fScale, unsigned nColour);

    int m_nLayout = kLayoutLobby;
    int m_nActive = 0;
    unsigned m_nRemaining = 0;
    float m_fHours = 0.0f;
    float m_fMinutes = 0.0f;
    int m_nBigDigitX[kDigitCount] = {};
    int m_nSmallDigitX[kDigitCount] = {};
    float m_fBlinkAlpha = 1.0f;
    float m_fBlinkLowAlpha = 0.5f;
    int m_nBlinkCount = 0;
    int m_nBlinkTimer = 0;
    // The file "tex13" names, looked up at the first drawing: the name the image list loaded.
    char m_szImage[260] = {};
    CClockPicture m_Frame[kMaxFramePictures];
    int m_nFramePictures = 0;
};
