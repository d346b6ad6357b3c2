/*
 * Answers the name-tag, headline-font and light seams out of one State that a test fills through
 * Get, and records the drawing calls in that same State. Whether a session exists is decided by
 * bSession of soldier_fake, so a test of the tags sets up both fakes and resets both.
 */
#include "soldier/services/fakes/NameTagFake.h"

#include "soldier/services/fakes/SoldierServicesFake.h"

#include <cstring>

// The game application defines these; the soldier tests own them here.
std::int16_t g_bShowHud = 1;
float g_fLodScale = 1.0f;

namespace {
nametag_fake::State s_nameTagFakeState;  // main thread only, like the seams
}

nametag_fake::State& nametag_fake::Get() {
    return s_nameTagFakeState;
}

void nametag_fake::Reset() {
    // Drops the recorded calls and the texture pointers too; the pointers are not deleted, since
    // the test owns the textures.
    s_nameTagFakeState = State();
    g_bShowHud = 1;
    g_fLodScale = 1.0f;
}

bool SoldierSession::GetTagSlot(int nSlot, TagSlotView* pOut) {
    if (!soldier_fake::Get().bSession || nSlot < 0 || nSlot >= 32 || pOut == nullptr) return false;
    *pOut = s_nameTagFakeState.tags[nSlot];
    return true;
}
int SoldierSession::GetRoomModeFlag() {
    return soldier_fake::Get().bSession ? s_nameTagFakeState.nModeFlag : 0;
}
int SoldierSession::GetRoomSlotCount() {
    return soldier_fake::Get().bSession ? s_nameTagFakeState.nRoomSlots : 0;
}
float SoldierApp::GetHeadlineTextWidth(const char* szText, float fScale) {
    if (szText == nullptr) return 0.0f;
    // Counts bytes, not letters: 5 bytes at fCharWidth 8 and scale 0.5 give 20. With the start
    // width 0 a text measures 0.
    return static_cast<float>(std::strlen(szText)) * s_nameTagFakeState.fCharWidth * fScale;
}
bool SoldierApp::IsRightButtonHeld() {
    return s_nameTagFakeState.bRightButton;
}
CBaseTexture* SoldierApp::GetUiAtlasTexture() {
    return s_nameTagFakeState.pAtlas;
}
CBaseTexture* SoldierApp::GetSlotNumberTexture() {
    return s_nameTagFakeState.pSlotNumbers;
}
CBaseTexture* SoldierApp::GetClanMarkTexture(int nIndex) {
    const std::vector<CBaseTexture*>& marks = s_nameTagFakeState.clanMarks;
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= marks.size()) return nullptr;
    return marks[static_cast<std::size_t>(nIndex)];
}

// Answers without a session too. The pointer leads into the State and ends with the next change of
// that nickname or a Reset.
const char* SessionGlue::GetSlotNickname(int nSlot) {
    if (nSlot < 0 || nSlot >= 32) return "";
    return s_nameTagFakeState.nicknames[nSlot].c_str();
}
int SessionGlue::GetChannelType() {
    return s_nameTagFakeState.nChannelType;
}
bool SessionGlue::IsTrainingRoom() {
    return s_nameTagFakeState.bTrainingRoom;
}

GameGlue::MapLightSettings GameGlue::GetMapLightSettings() {
    return s_nameTagFakeState.light;
}
bool GameGlue::HasPostProcess() {
    return s_nameTagFakeState.bPostProcess;
}
void GameGlue::SetPostProcessTargetViewport() {
    ++s_nameTagFakeState.nViewportCalls;
}
void GameGlue::DrawHeadlineText(float x, float y, const char* szText, std::uint32_t nFlags, float fScale,
                                std::uint32_t nColour) {
    // The text is copied, so the caller's buffer may go; null becomes an empty text because a
    // std::string cannot be built from null.
    s_nameTagFakeState.headlines.push_back({x, y, szText != nullptr ? szText : "", nFlags, fScale, nColour});
}
float GameGlue::GetHeadlineFontHeight() {
    return s_nameTagFakeState.fFontHeight;
}
void GameGlue::FlushHeadlineFont() {
    ++s_nameTagFakeState.nFlushes;
}
