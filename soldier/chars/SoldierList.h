#pragma once
// The soldiers, as far as the client's entry and window procedure use them. The soldier code
// defines these; until it lands the client links the absent definitions (game/absent). Main
// thread only.
class CChar;

// The local player's soldier; null while there is none.
extern CChar* g_pLocalChar;
// Switches the soldier's scope zoom on or off.
void ToggleScopeZoom(CChar* pChar);

namespace CharData {
// CharData::Clear, then the character meshes of both teams and their texture manager.
void Release();
}  // namespace CharData
