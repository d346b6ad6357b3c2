#pragma once
// The soldier list's own parts shared by its files: the soldiers by room slot and the device the
// level's models were made with. Main thread (AllocHandle: the level loading thread).
#include <memory>
#include <vector>

class CChar;
class CRenderer;

namespace soldier_list {

inline constexpr int kSlots = 32;

[[nodiscard]] inline bool IsListSlot(int nSlot) {
    return nSlot >= 0 && nSlot < kSlots;
}
// The slot's side as an index of the two mesh and model pairs.
[[nodiscard]] inline int SideIndex(int nSide) {
    return nSide == 1 ? 1 : 0;
}
// The soldiers, indexed by room slot (32 entries after CharData::Clear).
[[nodiscard]] std::vector<std::unique_ptr<CChar>>& Slots();
// The soldier of the slot; null outside 0..31 or for an empty slot.
[[nodiscard]] CChar* SoldierAt(int nSlot);
// The device of CharData::AllocHandle; null before it ran.
[[nodiscard]] CRenderer* Renderer();
void SetRenderer(CRenderer* pRenderer);
// Empties the list as CharData::Clear does, from whichever thread owns it at the time (the level
// loading thread in AllocHandle).
void ClearAll();
// The slot's weapon in place of the one the soldier showed.
void TakeSlotWeapon(CChar& soldier, int nWeapon);

}  // namespace soldier_list
