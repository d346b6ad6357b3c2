#pragma once
// What the screen damage feedback (CDamageEffect) asks of the code above it: the local soldier,
// the client session and the in-game screens. The soldier list, the network library and the
// screens define these (the console's hide the client), and the render tests link recording
// fakes. Main thread only.
#include <cstdint>

class CBaseTexture;

namespace DamageEffectServices {

// The local soldier (CharData::GetLocalChar): whether one exists, its m_nMove (3 dead), its
// m_nStance (3 riding) and its team (0 or 1).
[[nodiscard]] bool HasLocalChar();
[[nodiscard]] int GetLocalCharMove();
[[nodiscard]] int GetLocalCharStance();
[[nodiscard]] int GetLocalTeam();
// CSoundManager::StopSample of the local soldier's m_nLoopSound, when it plays.
void StopLocalCharLoopSound();
// Stops the four game-wide looping samples (low health, vehicle low health and the two further
// loops) that play, and marks them stopped.
void StopLoopingSamples();

// Whether g_pClientSession exists.
[[nodiscard]] bool HasClientSession();
// The session's round state; SetRoundState(2) marks the round intro as seen.
void SetRoundState(int nState);
// The 16-bit round-state value that the round handlers keep.
[[nodiscard]] std::int16_t GetRoundStateValue();
void SetRoundStateValue(std::int16_t nValue);
// The session's flag byte that blocks watching, and its watch flag.
[[nodiscard]] bool IsWatchBlocked();
void SetWatchFlag();
// CRequestSender::SendGameCommand: in-game command 402 with the local player's record header and
// no payload; nothing without a session.
void SendRoundIntroDone();

// g_EquipGrid: whether it is visible (CGUIWindow::IsVisible); CEquipGrid::RebuildPreview.
[[nodiscard]] bool IsEquipGridVisible();
void RebuildEquipPreview();
// The respawn value (int32) of g_SpawnMapWnd.
[[nodiscard]] int GetSpawnRespawnValue();
// CGUIWindow::SetState 5 on g_EquipGrid and g_SpawnMapWnd, then UI::MoveWindowTo(g_EquipGrid, x, y).
void ShowRespawnScreens(int x, int y);
// CScoreBoardWnd::SetState 0.
void HideScoreBoard();
// CGUIWindow::SetState 0 on the debug console window.
void HideDebugConsole();

// The level's map-name picture ("MapName.dds" of the map's folder); null without one.
[[nodiscard]] CBaseTexture* GetMapNameTexture();

}  // namespace DamageEffectServices
