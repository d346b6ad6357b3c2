// The room lobby's slot pass: which slot position shows which room slot, the pulse that makes the
// own slot (and the local master's frame) blink, and what each occupied slot draws of its record.
#include <cmath>

#include "engine/renderer/Renderer.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/session/ClientSession.h"
#include "net/session/RoomRecords.h"
#include "screens/lobby/RoomLobbyDlg.h"
#include "ui/panels/Levels.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/WindowManager.h"

namespace {

// The master frame in the master texture's atlas.
constexpr int kMasterFrameX = 380, kMasterFrameY = 129;
constexpr DWORD kOpaqueWhite = 0xFFFFFFFFu;
constexpr DWORD kNameFormat = 0x260;

}  // namespace

// Clearing the lowest bit rounds down: 17 gives 16 and 1 gives 0, while 40 is cut to 32 and a
// negative limit gives 0.
int CRoomLobbyDlg::UsableLimit(int nPlayerLimit) {
    if (nPlayerLimit <= 0) return 0;
    if (nPlayerLimit >= kPositions) return kPositions;
    return nPlayerLimit & ~1;
}

int CRoomLobbyDlg::HalfOf(const CClientSession* pSession) {
    return pSession != nullptr ? UsableLimit(pSession->room.playerLimit) / 2 : kTeamPositions;
}

// With a half of 8, slot 3 stays at position 3, slot 8 goes to 16 and slot 15 to 23; slot 16 gives
// -1. Callers must test for -1 before using the result as an index.
int CRoomLobbyDlg::PositionOfRoomSlot(int nRoomSlot, int nHalf) {
    if (nHalf < 0 || nHalf > kTeamPositions || nRoomSlot < 0 || nRoomSlot >= 2 * nHalf) return -1;
    return nRoomSlot < nHalf ? nRoomSlot : nRoomSlot - nHalf + kTeamPositions;
}

// The inverse of PositionOfRoomSlot for the same half. With a half of 8, position 23 is row 7 of
// the second team and gives slot 15, while positions 8 and 24 give -1.
int CRoomLobbyDlg::RoomSlotOfPosition(int nPosition, int nHalf) {
    if (nHalf < 0 || nHalf > kTeamPositions || nPosition < 0 || nPosition >= kPositions) return -1;
    if (nPosition < kTeamPositions) return nPosition < nHalf ? nPosition : -1;
    const int nRow = nPosition - kTeamPositions;
    return nRow < nHalf ? nRow + nHalf : -1;
}

// The column step of 133 leaves one pixel between neighbouring buttons. Position 17 is column 2,
// row 1: left 26 + 266 = 292, top 127 + 36 = 163, so (292, 163, 424, 199).
CRectangle CRoomLobbyDlg::SlotRect(int nPosition) {
    const int c = nPosition / 8, r = nPosition % 8;
    const int nLeft = (c < 2 ? 20 : 26) + 133 * c;
    const int nTop = 127 + kSlotHeight * r;
    return CRectangle(nLeft, nTop, nLeft + kSlotWidth, nTop + kSlotHeight);
}

// Doubling the phase gives two saw-teeth per unit: green and blue climb from 0.6 of full to nearly
// full, then drop back. Phase 0 gives 153, so 0xFFFF9999; phase 0.25 gives 0.8 x 255 = 204.
DWORD CRoomLobbyDlg::PulseColour(float fPhase) {
    const float d = 2.0f * fPhase;
    const float fLevel = (d - std::floor(d)) * 0.4f + 0.6f;
    const auto l = static_cast<DWORD>(fLevel * 255.0f) & 0xFFu;
    return 0xFFFF0000u | (l << 8) | l;
}

void CRoomLobbyDlg::AdvancePulse() {
    m_fPulsePhase += g_fFrameTime;
    // A frame time that is no number, or a phase that ran away, starts the saw-tooth again rather
    // than stepping down forever.
    if (!std::isfinite(m_fPulsePhase) || m_fPulsePhase < 0.0f) m_fPulsePhase = 0.0f;
    // Only whole units are taken off, so 1.3 becomes 0.3 and the colour does not jump. Exactly 1
    // may stay, as it gives the same colour as 0.
    if (m_fPulsePhase > 1.0f) m_fPulsePhase -= std::floor(m_fPulsePhase);
}

void CRoomLobbyDlg::ColourSlots(const CClientSession& session, DWORD dwPulse) {
    const int nHalf = HalfOf(&session);
    const int nOwn = session.ownSlot.slotIndex;
    // The bound is twice the half, so the position is never -1 here. An own slot outside the
    // range, such as an observer's, matches no button and leaves them all white.
    for (int s = 0; s < 2 * nHalf; ++s) {
        const int p = PositionOfRoomSlot(s, nHalf);
        (void)m_SlotButtons[p].SetColor(s == nOwn ? dwPulse : kOpaqueWhite);
    }
}

void CRoomLobbyDlg::DrawSlots(CRenderer* pDevice, const CClientSession& session, DWORD dwPulse) {
    const int nHalf = HalfOf(&session);
    for (int nTeam = 0; nTeam < 2; ++nTeam) {
        // The same mapping as PositionOfRoomSlot, walked by team. With a half of 8, the second
        // team's slots 8 to 15 go to positions 16 to 23, and 24 to 31 are hidden, which also
        // clears buttons left over from a larger limit.
        const int nFirstPosition = nTeam * kTeamPositions;
        for (int n = 0; n < nHalf; ++n) DrawSlot(pDevice, session, nTeam * nHalf + n, nFirstPosition + n, dwPulse);
        for (int p = nFirstPosition + nHalf; p < nFirstPosition + kTeamPositions; ++p)
            if (m_SlotButtons[p].IsVisible() != 0) (void)m_SlotButtons[p].SetState(kStateHidden);
    }
}

void CRoomLobbyDlg::DrawSlot(CRenderer* pDevice, const CClientSession& session, int nRoomSlot, int nPosition,
                             DWORD dwPulse) {
    const CRoomPlayerSlot& slot = g_RoomSlots[nRoomSlot];
    CImageButton& button = m_SlotButtons[nPosition];
    // A negative index in the record marks an empty slot; it is hidden and left before the count
    // below.
    if (slot.slotIndex < 0) {
        if (button.IsVisible() != 0) (void)button.SetState(kStateHidden);
        return;
    }
    // Counted before any drawing, so a missing device or texture does not change the number of
    // players.
    ++m_nDrawnPlayers;
    if (button.IsVisible() == 0) (void)button.SetState(kStateShown);
    CRectangle rc;
    (void)button.GetWindowRect(&rc);
    const auto fLeft = static_cast<float>(rc.left), fTop = static_cast<float>(rc.top);
    if (nRoomSlot == session.room.masterSlot && pDevice != nullptr) {
        // Without its texture the frame would cover the slot in a flat colour: it is left out.
        if (CBaseTexture* pMaster = GUI::GetTexture(m_nMasterTexture)) {
            const bool bLocalMaster = session.room.masterSlot == session.ownSlot.slotIndex;
            (void)pDevice->SetTexture(0, pMaster);
            UI::DrawSprite(fLeft, fTop, static_cast<float>(kSlotWidth), static_cast<float>(kSlotHeight),
                           static_cast<float>(kMasterFrameX), static_cast<float>(kMasterFrameY),
                           static_cast<float>(kSlotWidth), static_cast<float>(kSlotHeight), kAtlasSide, kAtlasSide,
                           static_cast<int>(bLocalMaster ? dwPulse : kOpaqueWhite));
        }
    }
    // Bound to stage 0 only after the master frame is drawn, since it takes the place of that
    // frame's texture. The icon, mark and name thus lie over the frame.
    if (CBaseTexture* pLevels = GUI::GetTexture(m_nLevelTexture); pLevels != nullptr && pDevice != nullptr) {
        (void)pDevice->SetTexture(0, pLevels);
        UI::DrawLevelIcon(UI::GetLevelFromExp(slot.exp), slot.profile, fLeft + 4.0f, fTop + 11.0f, 1.0f, 1.0f);
    }
    UI::DrawGuildMark(slot.profile, fLeft + 24.0f, fTop + 11.0f, 1.0f, 1.0f);
    // Starts to the right of the level icon and guild mark, at offsets 4 and 24, and leaves 132 -
    // 46 - 2 = 84 pixels for the nickname.
    CRectangle rcName(rc.left + 46, rc.top + 10, rc.right - 2, rc.bottom);
    CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetNormalFont();
    GUI::DrawText(&rcName, slot.profile.nickname, pFont, 255, 255, 255, kNameFormat, -1, -1, -1);
}
