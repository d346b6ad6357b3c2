#pragma once
// What the level loader asks of the soldiers' owner: the models of the occupied slots. The client's
// soldier owners define it; tests link recording stand-ins. Loading thread.
namespace Owners {

// The first-person models and the soldiers of the occupied room slots (CharData::AllocHandle; the
// client's soldier owners, game/world/SoldierOwners.cpp, define it).
void AllocCharacterHandles();

}  // namespace Owners
