// The name tag over a soldier: the player's name, class icon, clan mark and blinking marker for
// the soldiers of the viewer's side, or an observer's slot number. Drawn on the screen with
// pre-transformed quads, main thread, inside the scene.
#include <kv/d3d8/D3D8.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/math/Vector4.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/WorldToScreen.h"
#include "engine/services/GameGlobals.h"
#include "game/leveldata/LevelFlags.h"
#include "physics/services/GlueFrame.h"
#include "physics/services/GlueGame.h"
#include "physics/unit/PhysicUnit.h"
#include "render/effects/ScreenVertex.h"
#include "soldier/chars/Char.h"
#include "soldier/chars/NameTagTimers.h"
#include "soldier/chars/SoldierList.h"
#include "soldier/chars/SoldierThread.h"
#include "soldier/chars/models/CharModel.h"
#include "soldier/services/NameTagServices.h"

NameTagTimers g_NameTagTimers;

namespace {

constexpr std::uint32_t kTagColour = 0xBFFFFFFFu;  // white, alpha 191
constexpr std::uint32_t kCentredText = 0x208;      // centred on the point both ways
constexpr float kAtlasTexels = 512.0f;
constexpr float kSlotNumberTexels = 256.0f;
constexpr float kSlotCell = 16.0f;
constexpr int kSlotCellsPerRow = 16;
constexpr float kSecondSideRow = 64.0f;
constexpr float kDepthBias = 5.0f;
constexpr float kClassIconSide = 11.0f;
constexpr float kClanMarkSide = 10.5f;
constexpr float kMarkerSide = 22.0f;
constexpr float kAtlasCell = 22.0f;
constexpr float kClassIconColumn = 464.0f;
constexpr float kClassIconRows[] = {229.0f, 185.0f, 207.0f, 251.0f, 273.0f};  // by class 0..4
constexpr float kMarkerColumn = 489.0f;
constexpr float kMarkerRow = 229.0f;
constexpr int kMarkerFirst = 1;
constexpr int kMarkerLast = 299;
constexpr int kRidableTagKind = 8;  // riders of other unit kinds get no tag
constexpr int kNameTagChannel = 1;
// The player name of a room slot record holds at most this many bytes with its terminator.
constexpr std::size_t kNameBytes = 512;

struct TexelRect {
    float u0, v0, u1, v1;
};

TexelRect Cell(float fColumn, float fRow, float fSide, float fTexels) {
    return {fColumn / fTexels, fRow / fTexels, (fColumn + fSide) / fTexels, (fRow + fSide) / fTexels};
}

// A screen square of side fSide centred on (x, y), pixel centres at -0.5.
void DrawSquare(CRenderer& r, CBaseTexture* pTexture, float x, float y, float fSide, std::uint32_t dwColour,
                const TexelRect& t) {
    const float h = fSide * 0.5f;
    const float x0 = x - h - 0.5f, x1 = x + h - 0.5f, y0 = y - h - 0.5f, y1 = y + h - 0.5f;
    ScreenVertex quad[4];
    (void)quad[0].Set(x0, y0, 0.0f, 1.0f, dwColour, t.u0, t.v0);
    (void)quad[1].Set(x1, y0, 0.0f, 1.0f, dwColour, t.u1, t.v0);
    (void)quad[2].Set(x0, y1, 0.0f, 1.0f, dwColour, t.u0, t.v1);
    (void)quad[3].Set(x1, y1, 0.0f, 1.0f, dwColour, t.u1, t.v1);
    (void)r.SetTexture(0, pTexture);
    (void)r.SetVertexShader(kScreenVertexFvf);
    (void)r.DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, kScreenVertexStride);
}

void SetTagStates(CRenderer& r) {
    (void)r.SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_LIGHTING, FALSE);
    (void)r.SetRenderState(D3DRS_FOGENABLE, FALSE);
    (void)r.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    (void)r.SetRenderState(D3DRS_ZBIAS, static_cast<DWORD>(kDepthBias));
}

void EndTagStates(CRenderer& r) {
    (void)r.SetRenderState(D3DRS_FOGENABLE, TRUE);
    (void)r.SetRenderState(D3DRS_ZBIAS, 0);
}

// CP949 lead bytes; a lead byte always takes the next byte with it.
bool IsLeadByte(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}

// The name cut to the record's size, never between a lead byte and its trail byte.
void CopyName(char (&out)[kNameBytes], const char* szName) {
    std::size_t n = 0;
    if (szName != nullptr) {
        while (n + 1 < kNameBytes && szName[n] != '\0') {
            if (IsLeadByte(static_cast<unsigned char>(szName[n]))) {
                if (n + 2 >= kNameBytes || szName[n + 1] == '\0') break;
                out[n] = szName[n];
                out[n + 1] = szName[n + 1];
                n += 2;
            } else {
                out[n] = szName[n];
                ++n;
            }
        }
    }
    out[n] = '\0';
}

float AnchorHeight(std::int16_t nStance) {
    if (nStance == CChar::kStanceCrouch) return 14.0f;
    if (nStance == CChar::kStanceProne) return 5.5f;
    return 20.0f;
}

// The observer's slot number: the 16 x 16 cell of the slot within its half of the room.
std::int16_t DrawSlotNumber(CRenderer& r, int nSlot, const CVector4& screen) {
    CBaseTexture* pNumbers = SoldierApp::GetSlotNumberTexture();
    if (!SoldierApp::IsRightButtonHeld() || screen.w <= 0.0f || pNumbers == nullptr) return 0;
    const int nHalf = SoldierSession::GetRoomSlotCount() / 2;
    const bool bSecond = nHalf > 0 && nSlot >= nHalf;
    const int k = bSecond ? nSlot - nHalf : nSlot;
    const float fColumn = static_cast<float>(k % kSlotCellsPerRow) * kSlotCell;
    const float fRow = static_cast<float>(k / kSlotCellsPerRow) * kSlotCell + (bSecond ? kSecondSideRow : 0.0f);
    SetTagStates(r);
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawSquare(r, pNumbers, screen.x, screen.y, kSlotCell, 0xFFFFFFFFu,
               Cell(fColumn, fRow, kSlotCell, kSlotNumberTexels));
    (void)r.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    EndTagStates(r);
    return 1;
}

}  // namespace

std::int16_t CChar::RenderNameTag(CRenderer* pRenderer, int nSlot) {
    KV_ASSERT_THREAD(soldier::MainThread());
    if (pRenderer == nullptr || !SessionGlue::HasSession() || m_nView == kViewFirstPerson) return 0;
    if (nSlot < 0 || nSlot >= NameTagTimers::kSlots || m_pModel == nullptr) return 0;
    // Only the main scene shows tags, once per frame: the water, rain and depth-of-field targets
    // and the screenshot draw the soldiers again.
    if (g_bShowHud == 0 || g_bMainScenePass == 0) return 0;
    CRenderer& r = *pRenderer;
    NameTagTimers& timers = g_NameTagTimers;
    if (timers.nTagFrame[nSlot] == r.m_nFrameNumber) return 0;

    const CVector4 p = m_pModel->m_WorldMatrix.Transform(CVector3(0.0f, AnchorHeight(m_nStance), 0.0f));
    CVector4 screen;
    (void)WorldToScreen(&screen, &r, CVector3(p.x, p.y, p.z));

    const bool bObserver = SessionGlue::IsObserver();
    if (bObserver && g_pLocalChar == nullptr) {
        const std::int16_t nDrawn = DrawSlotNumber(r, nSlot, screen);
        if (nDrawn != 0) timers.nTagFrame[nSlot] = r.m_nFrameNumber;
        return nDrawn;
    }
    if (m_nMove == kMoveDead) return 0;
    if (m_nStance == kStanceRiding && m_pRideUnit != nullptr && m_pRideUnit->Kind != kRidableTagKind) return 0;
    const int nViewer = bObserver ? CharData::GetLocalCharIndex() : SessionGlue::GetOwnSlot();
    if (SessionGlue::GetSlotTeam(nSlot) != SessionGlue::GetSlotTeam(nViewer)) return 0;
    if (screen.w <= 0.0f) return 0;
    const float fNear = (1.0f - screen.z) * g_fLodScale;
    if (!(fNear >= 0.0001f)) return 0;
    const float s = std::clamp(fNear * 50.0f, 0.25f, 1.0f);
    timers.nTagFrame[nSlot] = r.m_nFrameNumber;
    SetTagStates(r);

    SoldierSession::TagSlotView tag;
    (void)SoldierSession::GetTagSlot(nSlot, &tag);
    const int nModeFlag = SoldierSession::GetRoomModeFlag();
    CBaseTexture* pAtlas = SoldierApp::GetUiAtlasTexture();
    // The class icon ends where the name begins; the clan mark sits left of the icon.
    float fIconX = screen.x - kClassIconSide * s * 0.5f;
    if (!(SessionGlue::GetChannelType() == kNameTagChannel && nModeFlag == 1)) {
        char szName[kNameBytes];
        CopyName(szName, SessionGlue::GetSlotNickname(nSlot));
        // The font lays the text out from its top left corner: the name is centred on the anchor
        // both ways by its scaled width and line height.
        const float fNameWidth = SoldierApp::GetHeadlineTextWidth(szName, s);
        const float fNameHeight = GameGlue::GetHeadlineFontHeight() * s;
        GameGlue::DrawHeadlineText(screen.x - fNameWidth * 0.5f, screen.y - fNameHeight * 0.5f, szName, kCentredText,
                                   s, kTagColour);
        GameGlue::FlushHeadlineFont();
        fIconX = screen.x - fNameWidth * 0.5f - kClassIconSide * s * 0.5f;
        if (tag.nClass >= 0 && tag.nClass <= 4 && pAtlas != nullptr)
            DrawSquare(r, pAtlas, fIconX, screen.y, kClassIconSide * s, kTagColour,
                       Cell(kClassIconColumn, kClassIconRows[tag.nClass], kAtlasCell, kAtlasTexels));
    }
    if (tag.bClan) {
        CBaseTexture* pMark = SoldierApp::GetClanMarkTexture(tag.nMarkIndex);
        const float fMarkX = fIconX - (kClassIconSide + kClanMarkSide) * s * 0.5f;
        if (pMark != nullptr) DrawSquare(r, pMark, fMarkX, screen.y, kClanMarkSide * s, kTagColour, {0, 0, 1, 1});
    }
    if (tag.nMarker >= kMarkerFirst && tag.nMarker <= kMarkerLast) {
        if (timers.nStepFrame[nSlot] != r.m_nFrameNumber) {
            timers.nStepFrame[nSlot] = r.m_nFrameNumber;
            timers.fSeconds[nSlot] += g_fFrameTime;
        }
        const float x = 2.0f * timers.fSeconds[nSlot];
        const auto alpha = static_cast<std::uint32_t>(std::clamp(x - std::floor(x), 0.0f, 1.0f) * 255.0f);
        if (nModeFlag != 1 && pAtlas != nullptr)
            DrawSquare(r, pAtlas, screen.x, screen.y - kMarkerSide * s, kMarkerSide * s, (alpha << 24) | 0xFFFFFFu,
                       Cell(kMarkerColumn, kMarkerRow, kAtlasCell, kAtlasTexels));
    } else {
        timers.fSeconds[nSlot] = 0.0f;
    }
    EndTagStates(r);
    return 1;
}
