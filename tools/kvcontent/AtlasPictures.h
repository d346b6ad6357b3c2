#pragma once
// Atlas pictures: a square atlas of a given side holding listed cells, transparent between them.
// Every cell is framed by a one-texel outline in a dark shade of its tint and filled in its look.
// A Numbered cell shows its number on the tint, so a texture rectangle that reaches the wrong
// cell shows which one it reached; the skin looks show the piece a control cuts from the cell (a
// bevelled button, a dialog frame with its title bar, a sunken well, a check box, an arrow). A cell
// a player reads carries an icon or a caption, drawn over its look in place of the number.
// Later atlases add their cells through the same table.
#include <cstddef>
#include <cstdint>

#include "tools/kvcontent/AtlasIcons.h"

namespace kvcontent {

enum class EAtlasLook {
    Numbered,    // the tint with the cell's number in the middle
    Raised,      // a bevelled button: light top and left, dark bottom and right
    Sunken,      // the bevel reversed (a pressed button)
    Flat,        // the tint alone inside the outline (a disabled control)
    Dialog,      // a window frame: a title bar nBand texels high in the tint over a dark body
    Well,        // a sunken field with an inner shadow at the top and left (edit, list, track)
    CheckOn,     // a well with a tick
    CheckOff,    // an empty well
    Close,       // a raised button with a cross
    ArrowUp,     // raised buttons with a triangle pointing their way
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Hollow,      // a frame two texels wide in the tint, transparent inside (drawn over a picture)
    Label,   // the tint without an outline (transparent with alpha 0), for a caption or an icon
    MapView,     // a map seen from above (map nNumber) with its name, the caption, along the top
    Smoke,       // smoke frame nNumber over clear texels
    ChannelBoard,  // the first channel's picture: a signpost whose boards are the channel tabs' pressed looks
};

struct CAtlasCell {
    int x, y, nWidth, nHeight;  // in texels of the atlas
    std::uint32_t nTint;        // 0xAARRGGBB
    EAtlasLook eLook;
    int nNumber;                          // shown by Numbered cells
    int nBand = 0;                        // the title bar's height of a Dialog cell
    EAtlasIcon eIcon = EAtlasIcon::None;  // drawn over the look (in place of a Numbered cell's number)
    const char* szCaption = nullptr;      // likewise, a short text (capitals, digits), under an icon
    std::uint32_t nInk = 0;               // the icon's and the caption's colour; 0 the light mark colour
};

struct CAtlasPicture {
    unsigned nSide;  // the atlas side the cells are placed in
    const CAtlasCell* pCells;
    std::size_t nCells;
};

// The texel (x, y) of the picture stored with nSide texels a side (the atlas scaled to it),
// 0xAARRGGBB: the first listed cell that holds it, alpha 0 outside every cell. The Korean picture
// draws the captions that have a Korean text in Hangul.
[[nodiscard]] std::uint32_t AtlasPictureTexel(const CAtlasPicture& picture, unsigned nSide, unsigned x, unsigned y,
                                              bool bKorean = false);

// Whether a cell of the picture carries a caption with a Korean text (so the Korean interface
// gets a picture of its own).
[[nodiscard]] bool AtlasPictureHasKoreanCaptions(const CAtlasPicture& picture);

// The three atlases of the interface's default skin: "ui/Button.dds" (256), "ui/Dialog.dds" (256)
// and "UI/Temp/Window.dds" (512), with a cell at every rectangle the skin names; the states of one
// control differ in tint (normal, hover, pressed, disabled).
enum class ESkinAtlas { Button, Dialog, Window };
[[nodiscard]] const CAtlasPicture& SkinAtlasPicture(ESkinAtlas atlas);

// The main interface atlas (texture id "tex1", 512): the tooltip's frame at (82, 461, 11, 11), the
// popup menu's frame at (0, 24, 11, 11), the screens' frame, title bar and title buttons, the
// boxes' OK and Cancel buttons and the level bar's bonus icon at (121, 488, 45, 18); the windows
// that cut further pictures from it add their cells to its table.
[[nodiscard]] const CAtlasPicture& InterfaceAtlasPicture();

// The skinned scroll bar's atlas (texture id "tex36", 512): the track at (274, 341, 16, 21), the
// thumb's frame at (273, 312, 16, 24), its grip at (294, 345, 8, 14) and the arrows of 16 x 17,
// up at x 239 and down at x 256, normal, hover and pressed at y 309, 327 and 345; the shop's
// category buttons at y 255 and 336, chosen at y 309 and 390.
[[nodiscard]] const CAtlasPicture& SkinScrollAtlasPicture();

// The panels' atlases: "tex37" (512: the prize notice's panel, the two winner pictures and the
// four prize pictures), "UI/Temp/SmokeAni.dds" (512: 3 x 3 smoke frames of 170),
// "UI/Temp/Level.dds" (256: the numbered level icons 0 to 99 in cells of 22, 11 a row) and
// "UI/Temp/Clan_1.dds" (256: the four badges and the guild-mark frame); the info panels' "tex13"
// (512: the round clock's plates, big and small digits 0 to 9 and its two notices), "tex2" (512:
// the level bar's frame, plate and ornament) and "tex7" (512: the quick select's plate, set numbers
// 1 to 5, the five set labels and the hint).
enum class EPanelAtlas { PrizePanel, SmokeFrames, LevelIcons, ClanBadges, RoundClock, LevelBar, QuickSelect };
[[nodiscard]] const CAtlasPicture& PanelAtlasPicture(EPanelAtlas atlas);

// The server list screen's atlases, each rectangle the screen cuts in its own colour and number:
// "tex16" (512: the two header pictures and the third channel's normal and hover pictures), "tex34"
// and "tex35" (512: the first two channels' pictures, and in "tex35" the third channel's pressed
// one), "tex38" (512: the server page's picture) and "UI/Temp/Window02.dds" (512: the ten server
// numbers and the server buttons' normal, hover and pressed pictures); the lobby's "tex4" (512:
// the user list's row (0, 0, 229, 54), its icon kinds 1 and 2 at (193, 128) and (215, 128), 21 x 21,
// the room master's frame (380, 129, 132, 36) and the invitation icon (382, 172, 64, 64)). The room
// list's: "tex3" (512: its top buttons' normal, hover and pressed pictures, the button bar and its
// separator), "tex5" (512: the top buttons' disabled pictures and the room panel's picture frame),
// "tex39" and "tex40" (512: the map pictures of 146 x 101 in a grid of 147 x 102, three a row;
// "tex39" holds the cells the seven pictured maps use, each a view of its map with its name, "tex40"
// fifteen views of maps 15 to 29); the room list's channel, chat scope and toggle tabs are in "tex34" and "tex35"; the room
// lobby's "tex10" (512: the hold badge); the equipment grid's "tex15" (512: the frame's nine-slice
// pieces, the branch strips, the slot rows, numbers and arrows) and "tex14" (512: the list panel's
// caps, body, title and thumb track); the in-game windows' "tex6" (the ready banner's won and
// lost pictures, the roster's side marks, header and row), "tex18" (the big digits, the round label
// and the heads-up display's second atlas), "UI/Temp/Window04.dds" (the notice's title and border)
// and "UI/Temp/Window06.dds" (the roster's level icons in a 256-texel grid, the result's premium icon);
// the heads-up display's main atlas "tex12" (its status panels' cells); "tex11" (512: the grid
// list's row backgrounds, equipped marker and information box, the inventory's slot pictures).
enum class EScreenAtlas {
    ServerHeader,
    ServerChannels,
    ServerChannelsLit,
    ServerPicture,
    ServerEntries,
    RoomIcons,
    RoomButtons,
    RoomButtonsDisabled,
    RoomMaps,
    RoomMapsMore,
    RoomHold,
    EquipFrame,
    EquipList,
    ReadyPanels,
    HudSecond,
    NoticePanel,
    RosterIcons,
    HudMain,
    EquipRows,
    HudThird,
    MiniWeapons,
    MiniEquipment,
    LockOnWarning,
};
[[nodiscard]] const CAtlasPicture& ScreenAtlasPicture(EScreenAtlas atlas);

// The heads-up display window's own atlases: "tex31" (512: the score board's header and its plain
// and highlighted rows, the capture picture, its bar's frame and fill), "UI/Temp/miniWeapon.dds" and
// "UI/Temp/MiniEquipment.dds" (512: the kill list's small icons of 100 x 42, five a row, each the
// drawing of the weapon or vehicle of that index on clear texels) and "InGame/lockon.dds", which
// the display reads as 128 x 64 (its two rows at v 0 and 30, a warning and the lock's notice): its
// picture here is that 128 x 64 layout in a 128 square, which the texture stretches to twice its
// height (so the file's texel (x, y) is the picture's (x, y / 2)).
// Every other picture the display loads whole (the voice mark, the six vehicle icons, the three
// radar flags, the player arrow, the spawn map's selection and spawn marks, the event point and
// circle) is one cell filling a 64-texel square, its drawing on clear texels; nIndex 0 ..
// kHudIconPictures - 1 in that order.
inline constexpr int kHudIconPictures = 15;
[[nodiscard]] const CAtlasPicture& HudIconPicture(int nIndex);

// The icon atlases the shop, inventory and in-game screens share (512 each): the weapon atlases (ten
// cells of 242 x 102 each, a column of five before the next), the vehicle atlases (forty, 121 x 51,
// a column of ten before the next) and the two item atlases (ten, 242 x 102, rows of two). Page
// nPage (from 0) of a kind holds its items from nPage times the cells a page: each cell the drawing
// of its demo item on a steel plate, an empty plate past the kind's last item. A weapon's plate
// covers the top kWeaponPlateHeight rows of its cell and the rows under it are clear: the equipment
// grid writes the name there.
inline constexpr int kWeaponPlateHeight = 76;
enum class EIconAtlas { Weapons, Vehicles, Items };
[[nodiscard]] const CAtlasPicture& IconAtlasPicture(EIconAtlas atlas, int nPage);

}  // namespace kvcontent
