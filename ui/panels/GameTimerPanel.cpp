#include "ui/panels/GameTimerPanel.h"

#include <algorithm>
#include <memory>

#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowText.h"

namespace {

// The instance GetInstance hands out; main thread only, like every call here.
std::unique_ptr<CGameTimerPanel> s_pGameTimerOwner;

constexpr unsigned kSecondsPerHour = 3600;
constexpr unsigned kSecondsPerMinute = 60;
constexpr float kDesignWidth = 1024.0f;
constexpr unsigned kOpaqueWhite = 0xFFFFFFFFu;

// Pictures of the "tex13" atlas as x, y, width, height (the image list's source rectangle).
const CRectangle kLobbyLeftPlate(0, 63, 361, 66);
const CRectangle kLobbyRightPlate(0, 131, 185, 66);
const CRectangle kLobbyRightPlateEnded(186, 131, 185, 66);
const CRectangle kLobbyNotice(0, 337, 158, 62);
const CRectangle kInGamePlate(195, 0, 280, 19);
const CRectangle kInGameNotice(1, 401, 278, 17);
constexpr int kBigDigitY = 37, kBigDigitWidth = 15, kBigDigitHeight = 25;
constexpr int kSmallDigitY = 21, kSmallDigitWidth = 13, kSmallDigitHeight = 15;
constexpr int kDigitTableX = 195;

// Screen positions of the lobby layout.
constexpr float kLeftPlateX = 196.0f, kRightPlateX = 557.0f, kPlateY = 5.0f;
constexpr float kBigDigitsX[4] = {572.0f, 587.0f, 659.0f, 674.0f};  // hours tens, units, minutes tens, units
constexpr float kBigDigitsScreenY = 24.0f;
constexpr float kLobbyNoticeX = 33.0f, kLobbyNoticeY = 262.0f;

// The in-game layout: x = W * factor + offset.
constexpr float kInGamePlateFactor = 0.3681640625f;
constexpr float kInGameOffset = 360.0f;
constexpr float kHoursFactor = 0.546875f;
constexpr float kHoursTensOffset = 345.0f;
constexpr float kMinutesTensFactor = 0.5849609375f;
constexpr float kMinutesUnitsFactor = 0.59765625f;
constexpr float kSmallDigitsScreenY = 2.0f;

// The fade after the last blink: the lobby's plates go below 0.01, the in-game notice below 0.1.
constexpr float kLobbyFadeEnd = 0.01f;
constexpr float kInGameFadeEnd = 0.1f;

unsigned AlphaByte(float fAlpha) {
    return static_cast<unsigned>(std::clamp(fAlpha, 0.0f, 1.0f) * 255.0f);
}

// White at the alpha.
unsigned WhiteAt(float fAlpha) {
    return (AlphaByte(fAlpha) << 24) | 0x00FFFFFFu;
}

// The four digits of the clock: hours tens, hours units, minutes tens, minutes units. Hours stop
// at 99, so a remaining time from the server of 100 hours or more keeps the tables' indices.
void ClockDigits(float fHours, float fMinutes, int (&digits)[4]) {
    const int nHours = std::clamp(static_cast<int>(fHours), 0, CGameTimerPanel::kMaxHours);
    const int nMinutes = std::clamp(static_cast<int>(fMinutes), 0, 59);
    digits[0] = nHours / 10;
    digits[1] = nHours % 10;
    digits[2] = nMinutes / 10;
    digits[3] = nMinutes % 10;
}

}  // namespace

CGameTimerPanel::CGameTimerPanel() {
    for (int k = 0; k < kDigitCount; ++k) {
        m_nBigDigitX[k] = kDigitTableX + kBigDigitWidth * k;
        m_nSmallDigitX[k] = kDigitTableX + kSmallDigitWidth * k;
    }
}

CGameTimerPanel* CGameTimerPanel::GetInstance() {
    if (!s_pGameTimerOwner) s_pGameTimerOwner.reset(new CGameTimerPanel);
    return s_pGameTimerOwner.get();
}

void CGameTimerPanel::DestroyInstance() {
    s_pGameTimerOwner.reset();
}

void CGameTimerPanel::SetRemaining(int nSeconds) {
    if (nSeconds < 0) {
        ClearRemaining();
        return;
    }
    m_nActive = 1;
    m_nRemaining = static_cast<unsigned>(nSeconds);
    m_fHours = static_cast<float>(m_nRemaining / kSecondsPerHour);
    m_fMinutes = static_cast<float>(m_nRemaining / kSecondsPerMinute % 60);
}

void CGameTimerPanel::ClearRemaining() {
    m_nRemaining = 0;
    m_fHours = 0.0f;
    m_fMinutes = 0.0f;
}

void CGameTimerPanel::ResetBlink() {
    m_fBlinkAlpha = 1.0f;
    m_fBlinkLowAlpha = 0.5f;
    m_nBlinkCount = 0;
    m_nBlinkTimer = 0;
}

unsigned CGameTimerPanel::AdvanceBlink() {
    // A frame time of seconds at most keeps the sum far inside an int.
    const float fStep = std::clamp(g_fFrameTime, 0.0f, 10.0f) * kBlinkTimerRate;
    m_nBlinkTimer = static_cast<int>(fStep + static_cast<float>(m_nBlinkTimer));
    const unsigned nBright = AlphaByte(m_fBlinkAlpha);
    const unsigned nColour = m_nBlinkTimer > kBlinkTimerHalf
                                 ? (nBright << 24) | (nBright << 16) | (nBright << 8) | nBright
                                 : (AlphaByte(m_fBlinkLowAlpha) << 24) | (nBright << 16) | (nBright << 8) | nBright;
    if (m_nBlinkTimer > kBlinkTimerEnd) {
        ++m_nBlinkCount;
        m_nBlinkTimer = 0;
    }
    return nColour;
}

void CGameTimerPanel::Put(const CRectangle& source, float x, float y, float fScale, unsigned nColour) {
    if (m_nFramePictures >= kMaxFramePictures) return;
    CClockPicture& p = m_Frame[m_nFramePictures++];
    p.source = source;
    p.x = x;
    p.y = y;
    p.fScale = fScale;
    p.nColour = nColour;
}

void CGameTimerPanel::Render(CRenderer* pDevice) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    m_nFramePictures = 0;
    if (m_nActive == 0) {
        ResetBlink();
        return;
    }
    if (pDevice == nullptr) return;
    if (m_nLayout == kLayoutInGame)
        PlanInGame(static_cast<float>(pDevice->m_d3dsdBackBuffer.Width));
    else
        PlanLobby();
    CImageList* pImages = CImageList::GetInstance();
    // The name is looked up again only while the image list does not know it (the texture table
    // not yet run, or the lobby not yet set the list up), so a drawn frame builds no string.
    if (m_szImage[0] == '\0' || pImages->GetCurrentImage() < 0)
        toolkit::CopyWindowText(m_szImage, sizeof m_szImage, GetScriptString("tex13").c_str());
    for (int i = 0; i < m_nFramePictures; ++i) {
        const CClockPicture& p = m_Frame[i];
        pImages->DrawTinted(m_szImage, p.x, p.y, p.source, p.fScale, p.fScale, p.nColour);
    }
}

void CGameTimerPanel::PlanLobby() {
    if (m_nRemaining > 0) {
        ResetBlink();
        Put(kLobbyLeftPlate, kLeftPlateX, kPlateY, 1.0f, kOpaqueWhite);
        Put(kLobbyRightPlate, kRightPlateX, kPlateY, 1.0f, kOpaqueWhite);
        int digits[4];
        ClockDigits(m_fHours, m_fMinutes, digits);
        for (int i = 0; i < 4; ++i)
            Put(CRectangle(m_nBigDigitX[digits[i]], kBigDigitY, kBigDigitWidth, kBigDigitHeight), kBigDigitsX[i],
                kBigDigitsScreenY, 1.0f, kOpaqueWhite);
        return;
    }
    const unsigned nPlates = WhiteAt(m_fBlinkAlpha);
    Put(kLobbyLeftPlate, kLeftPlateX, kPlateY, 1.0f, nPlates);
    Put(kLobbyRightPlateEnded, kRightPlateX, kPlateY, 1.0f, nPlates);
    if (m_nBlinkCount < kBlinks) {
        const unsigned nColour = AdvanceBlink();
        Put(kLobbyNotice, kLobbyNoticeX, kLobbyNoticeY, 1.0f, nColour);
        return;
    }
    m_fBlinkLowAlpha = 0.0f;
    if (m_fBlinkAlpha > kLobbyFadeEnd)
        m_fBlinkAlpha -= g_fFrameTime;
    else
        m_fBlinkAlpha = 0.0f;
}

void CGameTimerPanel::PlanInGame(float fWidth) {
    const float fScale = fWidth / kDesignWidth;
    const float fPlateX = fWidth * kInGamePlateFactor + kInGameOffset;
    if (m_nRemaining > 0) {
        ResetBlink();
        Put(kInGamePlate, fPlateX, 0.0f, fScale, kOpaqueWhite);
        int digits[4];
        ClockDigits(m_fHours, m_fMinutes, digits);
        const float xs[4] = {fWidth * kHoursFactor + kHoursTensOffset, fWidth * kHoursFactor + kInGameOffset,
                             fWidth * kMinutesTensFactor + kInGameOffset, fWidth * kMinutesUnitsFactor + kInGameOffset};
        for (int i = 0; i < 4; ++i)
            Put(CRectangle(m_nSmallDigitX[digits[i]], kSmallDigitY, kSmallDigitWidth, kSmallDigitHeight), xs[i],
                kSmallDigitsScreenY, fScale, kOpaqueWhite);
        return;
    }
    if (m_nBlinkCount < kBlinks) {
        const unsigned nColour = AdvanceBlink();
        Put(kInGameNotice, fPlateX, 0.0f, fScale, nColour);
        return;
    }
    m_fBlinkLowAlpha = 0.0f;
    if (m_fBlinkAlpha > kInGameFadeEnd) {
        m_fBlinkAlpha -= g_fFrameTime;
    } else {
        m_fBlinkAlpha = 0.0f;
        m_nActive = 0;
    }
    Put(kInGameNotice, fPlateX, 0.0f, fScale, WhiteAt(m_fBlinkAlpha));
}
