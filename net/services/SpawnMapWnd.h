#pragma once
// The spawn map window (g_SpawnMapWnd), on which a dead player picks where to come back: the
// level's overview with the own team's soldiers, the vehicles, the spawn marks and the display's
// event markers, the respawn countdown, the own team's players per branch and the spawn button,
// which sends the equipment grid's branch to the room. It is always shown and hidden together with
// the equipment grid, through the window base's SetState. The in-game screens define it; the
// network tests link a recording stand-in. Main thread only.
#include <kv/base/Win32Types.h>

#include <cstdint>
#include <vector>

#include "engine/math/Rectangle.h"
#include "ui/toolkit/GUIWindow.h"

class CBaseTexture;
class CRenderer;

class CSpawnMapWnd : public CGUIWindow {
public:
    static constexpr int kId = 41000;
    static constexpr int kLayoutLeft = 480;
    static constexpr int kLayoutTop = 55;
    static constexpr int kLayoutWidth = 529;
    static constexpr int kLayoutHeight = 661;
    // Button states: not offered (not drawn, no reaction), normal, hover, pressed.
    static constexpr int kButtonOff = -1;
    static constexpr int kButtonNormal = 0;
    static constexpr int kButtonHover = 1;
    static constexpr int kButtonPressed = 2;
    // The in-game command the button sends; its first reserve value is the grid's branch.
    static constexpr int kSpawnCommand = 100;
    static constexpr int kVehicleIcons = 6;
    static constexpr int kBranches = 5;
    // Side length in layout pixels of a soldier icon and of a spawn mark.
    static constexpr int kMarkSide = 64;

    // Textures null, rectangles empty, both hit lists empty, every int 0.
    CSpawnMapWnd();
    ~CSpawnMapWnd() override;

    // The one spawn map, or null while it does not exist.
    [[nodiscard]] static CSpawnMapWnd* GetInstance();

    // The window (empty name, style 5, (0, 0, 529, 661), no parent, id 41000) and its sixteen
    // textures. 1 whatever the base answered.
    using CGUIWindow::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Loads the sixteen textures again from the interface's texture folder (after every texture
    // reload); the installation root is the current folder afterwards.
    void LoadTextures(CRenderer* pDevice);
    // 1 while disabled or hidden; otherwise the base's answer, or 2 when the window used the message:
    // a left press picks the spawn mark under it (level loaded, hit lists of one length) and presses
    // the button; a release on the pressed button or Enter while the button is offered sends the
    // spawn command; a move over the button lights it.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // 3 when hidden. Follows the display size (placed at 480, 55 of the 1024 x 768 layout; a display
    // height of 1024 counts as 960), then frame, panel, footer, button, countdown, legend and map.
    int Render(CRenderer* pDevice) override;

    // The last two decimal digits of nValue at screen (x, y) from the digits atlas, which the
    // caller binds: size 0..3 picks the glyph size; nLeading 1 draws a tens digit of 0, 0 leaves it
    // out and moves the units digit left, another value leaves a blank. Glyph sizes times (sx, sy).
    void DrawNumber(int nValue, float x, float y, int nSize, int nLeading, int nArgb, float sx, float sy) const;
    // The overview, soldiers, vehicles and spawn marks (rebuilding the hit lists) and the event
    // markers, with the window's screen top-left at (L, T). Nothing without a loaded level.
    void DrawMap(CRenderer* pDevice, int L, int T, float sx, float sy);
    // The in-game command 100 with the local player's header and the grid's branch; the button
    // goes to "not offered" whether or not the record left.
    void SendSpawnCommand();

    // The players of the local team per branch (0 without a session), as the legend shows them.
    static void CountTeamBranches(int (&nCounts)[kBranches]);

    CBaseTexture* m_pVehicleIcons[kVehicleIcons] = {};  // car, tank, helicopter, aeroplane, boat, motorcycle
    CBaseTexture* m_pSelectionTex = nullptr;            // "InGame\Flag_Sel.dds"
    CBaseTexture* m_pSoldierTex = nullptr;              // "InGame\Player_Icon.dds"
    CBaseTexture* m_pSpawnTex = nullptr;                // "InGame\Flag_Spawn.dds"
    CBaseTexture* m_pDigitsAtlas = nullptr;             // "tex12"
    CBaseTexture* m_pFrameAtlas = nullptr;              // "tex15"
    CBaseTexture* m_pButtonAtlas = nullptr;             // "tex7"
    CBaseTexture* m_pFooterAtlas = nullptr;             // "tex16"
    CRectangle m_rcButton;                              // relative to the window's top-left corner
    int m_nButtonState = 0;                             // kButtonOff .. kButtonPressed
    std::vector<CRectangle> m_HitRects;                 // screen rectangles of the own side's marks
    std::vector<int> m_HitIds;                          // their spawn indices, same order and length
    int m_nCountdown = 0;                               // seconds the countdown shows
    CBaseTexture* m_pSideFlags[3] = {};                 // side 0, side 1, neutral

private:
    void DrawFrame(float L, float T, float sx, float sy) const;
    void DrawSoldiers(CRenderer* pDevice, int L, int T, float sx, float sy) const;
    void DrawVehicles(CRenderer* pDevice, int L, int T, float sx, float sy) const;
    void DrawSpawnMarks(CRenderer* pDevice, int L, int T, float sx, float sy);
    void DrawEvents(CRenderer* pDevice, int L, int T, float sx, float sy) const;
};

// The one spawn map, a static object of the in-game screens.
extern CSpawnMapWnd g_SpawnMapWnd;
// The chosen spawn point: an index of g_PlayerSpawns, -1 for none.
extern std::int16_t g_nSelectedSpawnPoint;
