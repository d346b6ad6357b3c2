// The spawn map's answers to the network code, the damage feedback and the respawn logic. The
// window's button state is the local soldier's respawn state (negative once the spawn button has
// sent the branch, until the respawn), and its chosen spawn point is the respawn logic's spawn
// area: the area of a chosen point is the control point that lists it.
#include <algorithm>
#include <cstddef>

#include "game/leveldata/ControlPoint.h"
#include "game/leveldata/PlayerSpawn.h"
#include "game/services/UIManager.h"
#include "net/services/CommandServices.h"
#include "net/services/EquipGrid.h"
#include "net/services/RoomServices.h"
#include "net/services/SpawnMapWnd.h"
#include "render/services/DamageEffectServices.h"

namespace {

constexpr int kGridLeft = 16;
constexpr int kGridTop = 55;

// The index of the spawn in the level's list, or -1.
int SpawnIndex(const PlayerSpawn* pSpawn) {
    const auto it = std::find(g_PlayerSpawns.begin(), g_PlayerSpawns.end(), pSpawn);
    return it != g_PlayerSpawns.end() ? static_cast<int>(it - g_PlayerSpawns.begin()) : -1;
}

}  // namespace

CSpawnMapWnd* CSpawnMapWnd::GetInstance() {
    return &g_SpawnMapWnd;
}

void RoomServices::SetRespawnCountdown(int nSeconds) {
    g_SpawnMapWnd.m_nCountdown = nSeconds;
}

int RoomServices::GetChosenSpawnArea() {
    const int nChosen = g_nSelectedSpawnPoint;
    if (nChosen < 0 || static_cast<std::size_t>(nChosen) >= g_PlayerSpawns.size()) return -1;
    const PlayerSpawn* pSpawn = g_PlayerSpawns[static_cast<std::size_t>(nChosen)];
    for (std::size_t i = 0; i < LevelData::ControlPoints.size(); ++i) {
        const ControlPoint* pPoint = LevelData::ControlPoints[i];
        if (pPoint != nullptr && std::find(pPoint->spawns.begin(), pPoint->spawns.end(), pSpawn) != pPoint->spawns.end())
            return static_cast<int>(i);
    }
    return -1;
}

void RoomServices::SetChosenSpawnArea(int nArea) {
    g_nSelectedSpawnPoint = -1;
    if (nArea < 0 || static_cast<std::size_t>(nArea) >= LevelData::ControlPoints.size()) return;
    const ControlPoint* pPoint = LevelData::ControlPoints[static_cast<std::size_t>(nArea)];
    if (pPoint == nullptr) return;
    for (const PlayerSpawn* pSpawn : pPoint->spawns) {
        const int nIndex = SpawnIndex(pSpawn);
        if (nIndex < 0) continue;
        g_nSelectedSpawnPoint = static_cast<std::int16_t>(nIndex);
        return;
    }
}

int RoomServices::GetLocalRespawnState() {
    return g_SpawnMapWnd.m_nButtonState;
}

void RoomServices::SetLocalRespawnState(int nState) {
    g_SpawnMapWnd.m_nButtonState = nState;
}

void CommandScreens::ClearSpawnMapValue() {
    g_SpawnMapWnd.m_nButtonState = CSpawnMapWnd::kButtonNormal;
}

void CommandScreens::ShowEquipForRound(bool) {
    // The display flag for rooms of kind 1 has no owner yet; the screens are shown in every kind.
    (void)g_EquipGrid.RebuildPreview();
    (void)UI::MoveWindowTo(&g_EquipGrid, kGridLeft, kGridTop);
    (void)g_EquipGrid.SetState(CGUIWindow::kStateShown);
    (void)g_SpawnMapWnd.SetState(CGUIWindow::kStateShown);
}

int DamageEffectServices::GetSpawnRespawnValue() {
    return g_SpawnMapWnd.m_nButtonState;
}

void DamageEffectServices::ShowRespawnScreens(int x, int y) {
    (void)g_EquipGrid.SetState(CGUIWindow::kStateShown);
    (void)g_SpawnMapWnd.SetState(CGUIWindow::kStateShown);
    (void)UI::MoveWindowTo(&g_EquipGrid, x, y);
}
