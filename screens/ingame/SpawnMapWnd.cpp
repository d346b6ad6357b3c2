// The spawn map: frame, legend and button drawing, the mouse and Enter, and the spawn command. The
// map layers themselves are in SpawnMapLayers.cpp.
#include "net/services/SpawnMapWnd.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <algorithm>
#include <iterator>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "game/leveldata/LevelFlags.h"
#include "game/leveldata/PlayerSpawn.h"
#include "net/commands/GameCommand.h"
#include "net/session/ClientSession.h"
#include "net/session/EquipGridSteps.h"
#include "net/session/RoomRecords.h"
#include "screens/ingame/SpawnMapDraw.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/WindowManager.h"

CSpawnMapWnd g_SpawnMapWnd;
// Index into g_PlayerSpawns, with -1 for no choice. It outlives any one list, so
// GetChosenSpawnArea checks it against the current size before using it.
std::int16_t g_nSelectedSpawnPoint = -1;

namespace {

constexpr int kRootFolder = 0;
constexpr int kTextureFolder = 2;
constexpr DWORD kStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;

// A piece of the frame: its offset and size in layout pixels from the window's top-left, and its
// atlas rectangle.
struct CPiece {
    float x, y, w, h;
    int u, v, uw, vh;
};

// The corners keep their 47 x 47 size, while the edges stretch a strip one texel thick: the left
// side spreads 47 x 1 texels over 590 layout pixels. The first offsets are negative because the
// border starts outside the window's own rectangle.
constexpr CPiece kBorder[] = {
    {-7, -6, 47, 47, 457, 192, 47, 47},  {499, -6, 47, 47, 457, 288, 47, 47},  {-7, 41, 47, 590, 457, 237, 47, 1},
    {499, 41, 47, 590, 457, 333, 47, 1}, {-7, 631, 47, 47, 457, 240, 47, 47}, {499, 631, 47, 47, 457, 336, 47, 47},
    {40, -6, 456, 47, 502, 192, 1, 47},  {40, 631, 456, 47, 502, 240, 1, 47}};
// Built like the border, with a ninth piece that fills the middle by stretching a single texel
// over 437 x 567 layout pixels.
constexpr CPiece kPanel[] = {
    {0, 0, 47, 47, 457, 0, 47, 47},       {482, 0, 47, 47, 457, 96, 47, 47},     {0, 47, 48, 567, 457, 47, 48, 1},
    {482, 47, 48, 567, 457, 143, 48, 1}, {0, 614, 47, 47, 457, 48, 47, 47},    {482, 614, 47, 47, 457, 144, 47, 47},
    {45, 0, 439, 47, 502, 0, 1, 47},     {45, 614, 439, 47, 502, 48, 1, 47},   {47, 47, 437, 567, 503, 47, 1, 1}};
constexpr CPiece kFooter = {20, 599, 351, 51, 0, 460, 350, 51};
constexpr float kButtonX = 381, kButtonY = 609, kButtonW = 127, kButtonH = 28;
constexpr int kButtonU = 128;
// Indexed directly by m_nButtonState, so the order must follow the state values from kButtonNormal
// to kButtonPressed.
constexpr int kButtonV[] = {154, 183, 212};  // normal, hover, pressed
// Atlas rows of the legend symbols, indexed by branch like the counts from CountTeamBranches.
constexpr int kLegendRows[CSpawnMapWnd::kBranches] = {229, 185, 207, 251, 273};

// Scales the place and size on screen but leaves the atlas rectangle in texels. It binds nothing,
// so the caller must bind the right atlas first.
void DrawPiece(const CPiece& p, float L, float T, float sx, float sy) {
    UI::DrawSprite(L + p.x * sx, T + p.y * sy, p.w * sx, p.h * sy, static_cast<float>(p.u), static_cast<float>(p.v),
                   static_cast<float>(p.uw), static_cast<float>(p.vh), spawnmap::kAtlasSide, spawnmap::kAtlasSide,
                   spawnmap::kWhite);
}

CBaseTexture* Load(CRenderer* pDevice, const char* szFile) {
    return GUI::GetTexture(GUI::LoadTexture(pDevice, szFile));
}

CBaseTexture* LoadId(CRenderer* pDevice, const char* szId) {
    return Load(pDevice, GetScriptString(szId).c_str());
}

// All four edges count as inside, so a point on the edge shared by two touching rectangles lies in
// both.
bool Contains(const CRectangle& rc, int x, int y) {
    return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom;
}

// Glyph width, height and atlas row of the four digit sizes.
struct CGlyphSize {
    int w, h, row;
};
constexpr CGlyphSize kGlyphs[] = {{8, 12, 234}, {14, 18, 212}, {18, 23, 185}, {23, 30, 151}};
// Digits of one size stand side by side with a gap of two texels. Digit 3 of size 1 starts at 226
// + (14 + 2) * 3 = 274.
constexpr int kFirstDigitU = 226;

}  // namespace

// Lays out the last two decimal digits and returns how many glyphs were written; an unknown size
// writes none and returns 0. For a one-digit value, nLeading 1 draws a zero in front, 0 draws the
// digit at offset 0, and any other value leaves the tens place blank. With size 1, the value 7
// gives "0" at 0 and "7" at 14, "7" at 0, or "7" at 14.
int spawnmap::NumberGlyphs(int nValue, int nSize, int nLeading, CDigitGlyph (&out)[2]) {
    if (nSize < 0 || nSize >= static_cast<int>(std::size(kGlyphs))) return 0;
    const CGlyphSize& g = kGlyphs[nSize];
    // The remainder is taken before the sign is dropped: it lies in -99..99, so negating it cannot
    // overflow, as negating the smallest int would. Thus 123 gives 23 and -5 gives 5.
    const int nLastTwo = nValue % 100 < 0 ? -(nValue % 100) : nValue % 100;
    const int nTens = nLastTwo / 10;
    const auto glyph = [&g](int d, int nOffset) {
        return CDigitGlyph{d, kFirstDigitU + (g.w + 2) * d, g.row, g.w, g.h, nOffset};
    };
    int nCount = 0, nOffset = 0;
    if (nTens > 0 || nLeading == 1) out[nCount++] = glyph(nTens, 0);
    if (nTens > 0 || nLeading != 0) nOffset = g.w;
    out[nCount++] = glyph(nLastTwo % 10, nOffset);
    return nCount;
}

CSpawnMapWnd::CSpawnMapWnd() = default;

CSpawnMapWnd::~CSpawnMapWnd() = default;

int CSpawnMapWnd::Create(CRenderer* pDevice) {
    // This rectangle is only a starting value, because Render places and scales the window again
    // on each frame it draws.
    CRectangle rc(0, 0, kLayoutWidth, kLayoutHeight);
    (void)CGUIWindow::Create("", kStyle, &rc, nullptr, kId);
    LoadTextures(pDevice);
    return 1;
}

void CSpawnMapWnd::LoadTextures(CRenderer* pDevice) {
    // The current data folder is shared state. It has to be set before the loads and put back to
    // the root after them, so an early return added in between would leave later loads in the
    // wrong folder.
    SetCurrentDataFolder(kTextureFolder);
    static const char* const kVehicleFiles[kVehicleIcons] = {
        "InGame\\Car_Icon.dds", "InGame\\Tank_Icon.dds", "InGame\\hel_icon_03.dds",
        "InGame\\a10_icon.dds", "InGame\\boat_icon.dds", "InGame\\motorcycle_icon.dds"};
    for (int i = 0; i < kVehicleIcons; ++i) m_pVehicleIcons[i] = Load(pDevice, kVehicleFiles[i]);
    m_pSelectionTex = Load(pDevice, "InGame\\Flag_Sel.dds");
    m_pSoldierTex = Load(pDevice, "InGame\\Player_Icon.dds");
    m_pSpawnTex = Load(pDevice, "InGame\\Flag_Spawn.dds");
    m_pDigitsAtlas = LoadId(pDevice, "tex12");
    m_pFrameAtlas = LoadId(pDevice, "tex15");
    m_pButtonAtlas = LoadId(pDevice, "tex7");
    m_pFooterAtlas = LoadId(pDevice, "tex16");
    m_pSideFlags[0] = Load(pDevice, "InGame\\Flag_b.dds");
    m_pSideFlags[1] = Load(pDevice, "InGame\\Flag_a.dds");
    m_pSideFlags[2] = Load(pDevice, "InGame\\Flag_n.dds");
    SetCurrentDataFolder(kRootFolder);
}

int CSpawnMapWnd::Render(CRenderer* pDevice) {
    const int r = CGUIWindow::Render(pDevice);
    // A base result of 3 ends the frame before the window is moved or anything is drawn.
    if (r == 3) return r;
    float sx = 1.0f, sy = 1.0f;
    spawnmap::GetDisplayScale(pDevice, &sx, &sy);
    // Kept relative to the window's corner, which is why MsgProc subtracts the window's origin
    // before testing it. At a scale of 1.25 both ways it becomes (476, 761, 635, 796).
    m_rcButton = CRectangle(static_cast<int>(kButtonX * sx), static_cast<int>(kButtonY * sy),
                            static_cast<int>((kButtonX + kButtonW) * sx), static_cast<int>((kButtonY + kButtonH) * sy));
    (void)MoveWindow(static_cast<int>(kLayoutLeft * sx), static_cast<int>(kLayoutTop * sy),
                     static_cast<int>(kLayoutWidth * sx), static_cast<int>(kLayoutHeight * sy));
    // Read back after the move, so that the pieces start from the window's whole-pixel corner.
    CRectangle rc;
    (void)GetWindowRect(&rc);
    const auto L = static_cast<float>(rc.left), T = static_cast<float>(rc.top);

    spawnmap::Bind(pDevice, m_pFrameAtlas);
    DrawFrame(L, T, sx, sy);
    spawnmap::Bind(pDevice, m_pFooterAtlas);
    DrawPiece(kFooter, L, T, sx, sy);
    // The range test also guards the kButtonV lookup: in any other state, such as kButtonOff, no
    // button is drawn.
    if (m_nButtonState >= kButtonNormal && m_nButtonState <= kButtonPressed) {
        spawnmap::Bind(pDevice, m_pButtonAtlas);
        DrawPiece({kButtonX, kButtonY, kButtonW, kButtonH, kButtonU, kButtonV[m_nButtonState],
                   static_cast<int>(kButtonW), static_cast<int>(kButtonH)},
                  L, T, sx, sy);
    }
    spawnmap::Bind(pDevice, m_pDigitsAtlas);
    // Two digits of the largest size with a leading zero, so 7 seconds show as 07 and 120 as 20.
    DrawNumber(m_nCountdown, L + 14.0f * sx, T + 40.0f * sy, 3, 1, spawnmap::kWhite, sx, sy);
    int nCounts[kBranches] = {};
    CountTeamBranches(nCounts);
    // Each branch takes 60 layout pixels: for branch 2 the symbol stands at 238 and its count at
    // 262. Both come from the digits atlas bound above.
    for (int i = 0; i < kBranches; ++i) {
        DrawPiece({118.0f + 60.0f * static_cast<float>(i), 50, 22, 22, 464, kLegendRows[i], 22, 22}, L, T, sx, sy);
        DrawNumber(nCounts[i], L + (142.0f + 60.0f * static_cast<float>(i)) * sx, T + 52.0f * sy, 1, 1,
                   spawnmap::kWhite, sx, sy);
    }
    DrawMap(pDevice, rc.left, rc.top, sx, sy);
    return r;
}

void CSpawnMapWnd::DrawFrame(float L, float T, float sx, float sy) const {
    for (const CPiece& p : kBorder) DrawPiece(p, L, T, sx, sy);
    for (const CPiece& p : kPanel) DrawPiece(p, L, T, sx, sy);
}

// Counts the players of the local team by branch. The array is zeroed first, so a missing session
// or a local slot outside the table gives zeros instead of old counts.
void CSpawnMapWnd::CountTeamBranches(int (&nCounts)[kBranches]) {
    std::fill(std::begin(nCounts), std::end(nCounts), 0);
    const CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return;
    const int nOwn = pSession->ownSlot.slotIndex;
    if (nOwn < 0 || nOwn >= kRoomSlots) return;
    const int nTeam = g_RoomSlots[nOwn].team;
    // The limit comes from the room's data, so it is clamped before it bounds the walk through
    // g_RoomSlots.
    const int nSlots = std::clamp(pSession->room.playerLimit, 0, kRoomSlots);
    for (int i = 0; i < nSlots; ++i) {
        const CRoomPlayerSlot& slot = g_RoomSlots[i];
        const int nBranch = slot.roundStats.branch;
        // A negative slotIndex marks a free slot. The branch is tested at both ends because it
        // indexes nCounts directly.
        if (slot.slotIndex < 0 || slot.team != nTeam || nBranch < 0 || nBranch >= kBranches) continue;
        ++nCounts[nBranch];
    }
}

// NumberGlyphs gives offsets in unscaled pixels, so they are scaled here along with the size. The
// digits atlas must already be bound.
void CSpawnMapWnd::DrawNumber(int nValue, float x, float y, int nSize, int nLeading, int nArgb, float sx,
                              float sy) const {
    spawnmap::CDigitGlyph glyphs[2];
    const int nCount = spawnmap::NumberGlyphs(nValue, nSize, nLeading, glyphs);
    for (int i = 0; i < nCount; ++i) {
        const spawnmap::CDigitGlyph& g = glyphs[i];
        UI::DrawSprite(x + static_cast<float>(g.nOffset) * sx, y, static_cast<float>(g.nWidth) * sx,
                       static_cast<float>(g.nHeight) * sy, static_cast<float>(g.u), static_cast<float>(g.v),
                       static_cast<float>(g.nWidth), static_cast<float>(g.nHeight), spawnmap::kAtlasSide,
                       spawnmap::kAtlasSide, nArgb);
    }
}

// Returns 1 when the window is disabled or hidden, 2 when the message was consumed, and the base's
// result otherwise. The base goes first, and whatever it consumes never reaches the map or the
// button.
int CSpawnMapWnd::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsEnabled() == 0 || IsVisible() == 0) return 1;
    const int r = CGUIWindow::MsgProc(msg, wParam, lParam);
    if (r == 2) return 2;
    // The cast to short restores the sign: a coordinate of -5 arrives as 65531 in the unsigned low
    // word.
    const int x = static_cast<short>(LOWORD(lParam));
    const int y = static_cast<short>(HIWORD(lParam));
    CRectangle rcWindow;
    (void)GetWindowRect(&rcWindow);
    const bool bOnButton = Contains(m_rcButton, x - rcWindow.left, y - rcWindow.top);
    // No mouse message leaves kButtonOff. Only ClearSpawnMapValue or SetLocalRespawnState makes
    // the button usable again after a spawn command.
    const auto settle = [this] {
        if (m_nButtonState != kButtonOff) m_nButtonState = kButtonNormal;
    };
    switch (msg) {
        case WM_LBUTTONDOWN:
            // The acquire load keeps the reads of g_PlayerSpawns below from moving ahead of the
            // flag test. Rectangles and ids are parallel lists, so unequal sizes mean that an
            // index cannot be trusted to pair them.
            if (g_bLevelLoaded.load(std::memory_order_acquire) != 0 && m_HitRects.size() == m_HitIds.size()) {
                for (std::size_t k = 0; k < m_HitRects.size(); ++k) {
                    if (!Contains(m_HitRects[k], x, y)) continue;
                    // The id came from an earlier frame's list: it must still name a spawn point.
                    const int nId = m_HitIds[k];
                    if (nId >= 0 && static_cast<std::size_t>(nId) < g_PlayerSpawns.size())
                        g_nSelectedSpawnPoint = static_cast<std::int16_t>(nId);
                    // The first rectangle hit ends the search even when its id was rejected. The
                    // click then still goes on to the button test.
                    break;
                }
            }
            if (bOnButton) {
                // Pressing only arms the button; the command is sent on release.
                if (m_nButtonState != kButtonOff) m_nButtonState = kButtonPressed;
                return 2;
            }
            settle();
            return Contains(rcWindow, x, y) ? 2 : r;
        case WM_LBUTTONUP:
            if (bOnButton) {
                // The release counts only if the button is still pressed. Dragging off it settles
                // the state to normal and coming back makes it hover, so a release after that
                // sends nothing.
                if (m_nButtonState != kButtonPressed) return r;
                SendSpawnCommand();
                return 2;
            }
            settle();
            return r;
        case WM_MOUSEMOVE:
            if (bOnButton) {
                // Only the normal state turns into hover, so moving within the button does not
                // undo a press.
                if (m_nButtonState == kButtonNormal) m_nButtonState = kButtonHover;
                return 2;
            }
            settle();
            return r;
        case WM_KEYDOWN:
            // Enter needs no press first, but kButtonOff still blocks it, so holding the key down
            // does not send the command again.
            if (wParam == VK_RETURN && m_nButtonState != kButtonOff) SendSpawnCommand();
            return r;
        default:
            return r;
    }
}

// Sends the branch in iReserve[0]; the chosen spawn point is not part of the command. The button
// goes off whether or not a session exists and whatever the send returns, which stops repeated
// commands until the state is set again.
void CSpawnMapWnd::SendSpawnCommand() {
    if (CClientSession* pSession = g_pClientSession) {
        GameCommand c;
        c.iSenderId = pSession->ownSlot.profile.playerId;
        c.iSlot = pSession->ownSlot.slotIndex;
        c.iRoom = pSession->ownSlot.roomNumber;
        c.iType = kGameCommandInGame;
        c.iCommand = kSpawnCommand;
        c.iReserve[0] = CurrentEquipBranch();
        (void)pSession->requests.SendGameCommand(&c);
    }
    m_nButtonState = kButtonOff;
}
