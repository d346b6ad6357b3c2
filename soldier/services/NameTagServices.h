#pragma once
// What the soldiers' name tags read beyond the physics glue's session seams: the room slot values
// of a tag, the room's mode flag, the camera's right-button flag and the three textures of the
// game managers the tags are cut from. The game module defines them; the soldier tests link the
// recording fakes. Main thread only.

class CBaseTexture;

namespace SoldierSession {

// What a name tag shows of one room slot record. Values are passed on as the record holds them;
// the tag draws nothing for one outside its range.
struct TagSlotView {
    int nClass = -1;      // 0..4 picks the class icon
    bool bClan = false;   // the player belongs to a clan
    int nMarkIndex = -1;  // the clan-mark texture of the clan
    int nMarker = 0;      // 1..299 shows the blinking marker
};
// The record of room slot nSlot; false (and *pOut untouched) without a session, for a slot
// outside 0..31 or a null pOut.
[[nodiscard]] bool GetTagSlot(int nSlot, TagSlotView* pOut);
// The room's mode flag: 1 hides the names and class icons (in channel type 1) and the marker
// square of the tags. 0 without a session.
[[nodiscard]] int GetRoomModeFlag();
// The number of player slots of the room (the first half belongs to the first side); 0 without a
// session.
[[nodiscard]] int GetRoomSlotCount();

}  // namespace SoldierSession

namespace SoldierApp {

// The camera's right-button flag: the right mouse button is held.
[[nodiscard]] bool IsRightButtonHeld();
// The UI atlas (512 x 512 texels: class icons and the marker), the slot-number texture (256 x 256
// texels, 16 x 16 cells) and clan-mark texture nIndex; null when the texture is not loaded or the
// index names none.
[[nodiscard]] CBaseTexture* GetUiAtlasTexture();
[[nodiscard]] CBaseTexture* GetSlotNumberTexture();
[[nodiscard]] CBaseTexture* GetClanMarkTexture(int nIndex);
// The width in pixels of the text in the headline font at the scale; 0 while no font is loaded.
[[nodiscard]] float GetHeadlineTextWidth(const char* szText, float fScale);

}  // namespace SoldierApp
