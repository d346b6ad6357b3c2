#pragma once
// What the level loader asks of owners that are not in this tree yet: the soldiers' models of the
// occupied slots. The owners define these when they land; until then the client links the
// absent-subsystem definitions and tests link recording stand-ins. Loading thread.
namespace Absent {

// The first-person models and the soldiers of the occupied room slots (CharData::AllocHandle; the
// client's soldier owners, game/world/SoldierOwners.cpp, define it).
void AllocCharacterHandles();

}  // namespace Absent
