/*
 * Answers the panels' queries from one shared state that a test fills in, and counts each query
 * there. Reset puts the answers and the counts back to their defaults together.
 */
#include "ui/panels/tests/fakes/PanelServicesFake.h"

#include "game/services/ClanMarkTextures.h"
#include "ui/panels/services/PanelServices.h"

namespace {
panels_fakes::CState s_panelsState;
}  // namespace

panels_fakes::CState& panels_fakes::State() {
    return s_panelsState;
}

void panels_fakes::Reset() {
    s_panelsState = CState{};
}

// Counted even when the answer is null, so a test can tell "asked" from "not asked".
CBaseTexture* Panels::GetClanMarkAtlas() {
    ++s_panelsState.nAtlasCalls;
    return s_panelsState.pClanMarkAtlas;
}

CTextureManager* GetClanMarkTextureManager() {
    ++s_panelsState.nManagerCalls;
    return s_panelsState.pMarkManager;
}

bool Panels::IsHudChatActive() {
    ++s_panelsState.nChatFlagCalls;
    return s_panelsState.bHudChatActive;
}

const char* Panels::GetSessionNickname() {
    ++s_panelsState.nNicknameCalls;
    return s_panelsState.szSessionNickname;
}
