#pragma once
// Recording answers of the panels' seams: the badge atlas (Panels::GetClanMarkAtlas), the
// guild-mark texture manager (GetClanMarkTextureManager) and the heads-up display's chat flag
// (Panels::IsHudChatActive) are what the test set, and each call is counted. The session's
// nickname (Panels::GetSessionNickname) stands in for a session: null is none. Main thread only.
class CBaseTexture;
class CTextureManager;

namespace panels_fakes {

struct CState {
    CBaseTexture* pClanMarkAtlas = nullptr;
    CTextureManager* pMarkManager = nullptr;
    bool bHudChatActive = false;
    const char* szSessionNickname = nullptr;
    int nAtlasCalls = 0;
    int nManagerCalls = 0;
    int nChatFlagCalls = 0;
    int nNicknameCalls = 0;
};

CState& State();
void Reset();

}  // namespace panels_fakes
