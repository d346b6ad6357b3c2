/*
 * Builds the room lobby's windows from constant tables that pair a rectangle on the screen with a
 * picture in a texture atlas, and later changes what they show. Creation and reloading both walk
 * these tables, so a reload can name new atlas files without moving anything. Atlas files are
 * named through script text ids looked up at each load, which lets a language switch replace them.
 * The state setters for master, team, selection and ready slots need the child windows to exist,
 * so creation has to come first.
 */
#include "screens/lobby/RoomLobbyDlg.h"

#include <string>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "net/session/ClientSession.h"
#include "screens/lobby/RoomLobbyHeaders.h"
#include "ui/panels/GameTimerPanel.h"
#include "ui/toolkit/ImageList.h"
#include "ui/toolkit/WindowManager.h"

// Null means there is no room lobby screen, so code reaching the screen through this pointer tests
// it first, as RoomLobbyHeaders::ShowHeaderBar does at the end.
CRoomLobbyDlg* g_pRoomLobbyDlg = nullptr;

namespace {

constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
constexpr DWORD kTopStyle = CGUIWindow::kStyleTopmost;
constexpr int kAtlas = CRoomLobbyDlg::kAtlasSide;
// Named directly and not through a text id, so a reload after a language switch asks for the same
// file again.
constexpr const char* kLevelTextureFile = "UI/Temp/Level.dds";
constexpr int kRootFolderIndex = 0;
constexpr int kTextureFolderIndex = 2;

// One atlas picture: the texture id naming the atlas file, and x, y, width, height in its pixels.
struct CLobbyPicture {
    const char* szId;
    int x, y, w, h;
};

// The four pictures (normal, hover, pressed, disabled) and the tooltip text id of a button.
struct CLobbyButton {
    CLobbyPicture pictures[4];
    const char* szToolTip;
};

// Each command button picture is 59 by 48, the exact size of the rectangles Create gives these
// buttons (24 to 83 across, 29 to 77 down). Change both together or the picture no longer fits its
// button.
constexpr CLobbyButton kReadyButton = {
    {{"tex3", 0, 144, 59, 48}, {"tex3", 0, 192, 59, 48}, {"tex3", 0, 240, 59, 48}, {"tex5", 240, 48, 59, 48}},
    "m199"};
constexpr CLobbyButton kStartButton = {
    {{"tex3", 0, 432, 59, 48}, {"tex3", 60, 432, 59, 48}, {"tex3", 120, 432, 59, 48}, {"tex5", 360, 0, 59, 48}},
    "m200"};
constexpr CLobbyButton kInviteButton = {
    {{"tex3", 0, 288, 59, 48}, {"tex3", 0, 336, 59, 48}, {"tex3", 0, 384, 59, 48}, {"tex5", 300, 0, 59, 48}},
    "m201"};
constexpr CLobbyButton kKickButton = {
    {{"tex3", 180, 144, 59, 48}, {"tex3", 180, 192, 59, 48}, {"tex3", 180, 240, 59, 48}, {"tex5", 0, 48, 59, 48}},
    "m203"};
constexpr CLobbyButton kLeaveButton = {
    {{"tex3", 240, 144, 59, 48}, {"tex3", 240, 192, 59, 48}, {"tex3", 240, 240, 59, 48}, {"tex5", 60, 48, 59, 48}},
    "m204"};
constexpr CLobbyButton kHoldButton = {
    {{"tex3", 120, 144, 59, 48}, {"tex3", 120, 192, 59, 48}, {"tex3", 120, 240, 59, 48}, {"tex3", 300, 0, 59, 48}},
    "m955"};
// Hover and pressed share one picture, and disabled looks like normal. Only the first creation
// uses these rectangles: SetModeLayout replaces them straight afterwards, and a reload takes just
// the text ids from here.
constexpr CLobbyButton kTeamHeaderButtons[2] = {
    {{{"tex2", 0, 38, 270, 37}, {"tex2", 0, 76, 270, 37}, {"tex2", 0, 76, 270, 37}, {"tex2", 0, 38, 270, 37}},
     "m205"},
    {{{"tex2", 0, 114, 270, 37}, {"tex2", 0, 152, 270, 37}, {"tex2", 0, 152, 270, 37}, {"tex2", 0, 114, 270, 37}},
     "m206"},
};

// The team headers by the local player's team: the own team's header one fixed picture, the other
// the picture of a team one can change to (normal, hover, pressed, disabled y of "tex2").
constexpr int kOwnHeaderY[2] = {0, 190};
// The first index is the local player's team, not the header being drawn: row 0 holds the pictures
// of header 1, row 1 those of header 0. The rows of the atlas lie 38 pixels apart for pictures 37
// high.
constexpr int kOtherHeaderY[2][4] = {{114, 152, 152, 114}, {38, 76, 76, 38}};
constexpr int kHeaderWidth = 270, kHeaderHeight = 37;

// The plain windows and frames of the layout: rectangle (left, top, right, bottom) and picture.
struct CLobbyPart {
    int left, top, right, bottom;
    CLobbyPicture picture;
};
constexpr CLobbyPart kButtonBarPart = {0, 26, 577, 79, {"tex3", 180, 433, 53, 53}};
// Each separator stands in a gap between button groups: 87 to 89 between ready (ends at 83) and
// invite (starts at 93), 279 to 281 between kick (ends at 274) and leave (starts at 285).
constexpr CLobbyPart kSeparatorParts[2] = {{87, 26, 89, 79, {"tex3", 234, 433, 2, 53}},
                                           {279, 26, 281, 79, {"tex3", 234, 433, 2, 53}}};
constexpr CLobbyPart kPlayerAreaPart = {16, 86, 563, 420, {"tex1", 12, 0, 11, 11}};
constexpr CLobbyPart kChatLabelPart = {16, 433, 95, 443, {"tex1", 337, 57, 79, 10}};
constexpr CLobbyPart kChatRulePart = {110, 436, 525, 441, {"tex1", 0, 51, 415, 5}};
constexpr CLobbyPart kChatRuleEndPart = {526, 436, 561, 441, {"tex1", 0, 51, 35, 5}};
constexpr CLobbyPart kTeamFrameParts[2] = {{18, 125, 287, 417, {"tex1", 0, 12, 11, 11}},
                                           {290, 125, 559, 417, {"tex1", 0, 12, 11, 11}}};
constexpr CLobbyPicture kSlotBackPicture = {"tex1", CRoomLobbyDlg::kSlotPictureX, CRoomLobbyDlg::kSlotDisabledY,
                                            CRoomLobbyDlg::kSlotWidth, CRoomLobbyDlg::kSlotHeight};
// Pieces 1, 2, 4, 5 and 3 of the header bar, in their creation order, each with its index.
struct CHeaderBarPart {
    int nIndex;
    CLobbyPart part;
};
// Indices 1 and 3 take a source one pixel wide for a window of 195 pixels. The middle piece, 170
// to 397, overlaps both neighbours (they end at 221 and start at 357), so keep the order of the
// entries when changing rectangles.
constexpr CHeaderBarPart kHeaderBarParts[5] = {
    {0, {19, 88, 26, 125, {"tex2", 0, 230, 7, 37}}},     {1, {26, 88, 221, 125, {"tex2", 7, 230, 1, 37}}},
    {3, {357, 88, 552, 125, {"tex2", 7, 230, 1, 37}}},   {4, {552, 88, 559, 125, {"tex2", 263, 230, 7, 37}}},
    {2, {170, 88, 397, 125, {"tex2", 24, 230, 227, 37}}},
};
// The two player-count pictures share one window rectangle, so at most one of them should be shown
// at a time; Create hides both.
constexpr CLobbyPart kFewPlayersPart = {424, 95, 548, 120, {"tex2", 128, 270, 124, 25}};
constexpr CLobbyPart kManyPlayersPart = {424, 95, 548, 120, {"tex2", 1, 270, 124, 25}};
constexpr CLobbyPart kHoldBadgePart = {144, 22, 181, 35, {"tex10", 429, 79, 37, 13}};
constexpr CLobbyPart kSelectionMarkerPart = {20, 127, 153, 163, {"tex1", 241, 292, 132, 36}};

CRectangle RectOf(const CLobbyPart& part) {
    return CRectangle(part.left, part.top, part.right, part.bottom);
}

CGUIUVRect UvOf(const CLobbyPicture& p) {
    // The picture's rectangle is in pixels, so the atlas size goes along with it. The same side
    // serves as width and height: a picture from an atlas that is not square would need its own
    // size here.
    return CGUIUVRect(p.x, p.y, p.w, p.h, kAtlas, kAtlas);
}

// The window's picture as the texture id names its file now.
void LoadPicture(CGUIWindow& window, CRenderer* pDevice, const CLobbyPicture& p) {
    (void)window.LoadTexture(pDevice, GetScriptString(p.szId).c_str(), UvOf(p));
}

void CreatePart(CGUIWindow& window, CRenderer* pDevice, const CLobbyPart& part, DWORD dwStyle, CGUIWindow* pParent) {
    CRectangle rc = RectOf(part);
    // A result of 0 means the window was not made, and then no picture is loaded into it.
    if (window.Create("", dwStyle, &rc, pParent, 0) != 0) LoadPicture(window, pDevice, part.picture);
}

void SkinFrame(CGUIFrameWindow& frame, CRenderer* pDevice, const CLobbyPicture& p) {
    (void)frame.SetSkin(pDevice, GetScriptString(p.szId).c_str(), p.x, p.y, p.w, p.h, kAtlas, kAtlas);
}

void CreateLobbyFrame(CGUIFrameWindow& frame, CRenderer* pDevice, const CLobbyPart& part, int nBorder,
                 CGUIWindow* pParent) {
    // The border sizes passed in match the pictures: 53 - 2 * 26 and 11 - 2 * 5 both leave a
    // middle of one pixel. A new frame picture needs a border that fits it in the same way.
    CRectangle rc = RectOf(part);
    if (frame.CreateFrame(nBorder, nBorder, "", kPartStyle, &rc, pParent, 0) != 0)
        SkinFrame(frame, pDevice, part.picture);
}

void SetButtonPictures(CPictureButton& button, const CLobbyButton& look) {
    for (int nState = 0; nState < 4; ++nState) {
        const CLobbyPicture& p = look.pictures[nState];
        button.SetPicture(nState, GetScriptString(p.szId).c_str(), p.x, p.y, p.w, p.h, kAtlas, kAtlas);
    }
}

void CreateButton(CImageButton& button, CRenderer* pDevice, const CLobbyButton& look, int l, int t, int r, int b,
                  int nId, CGUIWindow* pParent) {
    // The pictures are set before Create, the call that receives the device. A button that already
    // exists goes through RefileButton instead, which has to call LoadTextures itself.
    SetButtonPictures(button, look);
    CRectangle rc(l, t, r, b);
    (void)button.Create("", 0, &rc, pParent, nId, pDevice);
}

// Each of the button's four pictures again from the file the texture id names now, keeping the
// atlas rectangle the button holds (a slot's highlight, a team header's layout).
void RefileButton(CImageButton& button, CRenderer* pDevice, const char* const (&ids)[4]) {
    for (int nState = 0; nState < 4; ++nState) {
        // Taken as a copy because the next call overwrites this same entry of the button.
        const CSkinElement p = button.GetPicture(nState);
        button.SetPicture(nState, GetScriptString(ids[nState]).c_str(), p.x, p.y, p.width, p.height,
                          p.atlasWidth, p.atlasHeight);
    }
    (void)button.LoadTextures(pDevice);
}

void RefileButton(CImageButton& button, CRenderer* pDevice, const CLobbyButton& look) {
    const char* const ids[4] = {look.pictures[0].szId, look.pictures[1].szId, look.pictures[2].szId,
                                look.pictures[3].szId};
    // Only the text ids are passed on, not the table's rectangles, so a header or slot whose
    // picture was changed since creation is not set back to its first look.
    RefileButton(button, pDevice, ids);
}

// The button's normal picture shown now, whatever state it is in.
void ApplyNormalPicture(CImageButton& button) {
    // The call below names the base class so that the window's own picture is replaced directly.
    // SetSlotHighlight and SetModeLayout have no device to pass on, hence the null.
    const CSkinElement& p = button.GetPicture(0);
    (void)button.CGUIWindow::LoadTexture(nullptr, p.file,
                                         CGUIUVRect(p.x, p.y, p.width, p.height, p.atlasWidth, p.atlasHeight));
}

}  // namespace

CRoomLobbyDlg::CRoomLobbyDlg() = default;

CRoomLobbyDlg::~CRoomLobbyDlg() = default;

// Returns 0 only when the dialog itself cannot be made. The results of the child windows are not
// passed on, so 1 does not promise that each of them exists.
int CRoomLobbyDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    if (CBaseDlg::Create("ROOMLOBBY", kStyleNoDrag, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    // With 0 here the first click on the hold button asks for 1, since OnCommand sends the
    // opposite of this value; Invite refuses while it is not 0.
    m_nHold = 0;
    m_nDrawnPlayers = 0;
    CreateLobbyFrame(m_ButtonBar, pDevice, kButtonBarPart, 26, this);
    for (int i = 0; i < 2; ++i) CreatePart(m_Separators[i], pDevice, kSeparatorParts[i], kPartStyle, this);
    CreateButton(m_Hold, pDevice, kHoldButton, 154, 29, 213, 77, kHoldId, this);
    CreateButton(m_Ready, pDevice, kReadyButton, 24, 29, 83, 77, kReadyId, this);
    // Start has the same rectangle as ready, so only one of the two may be shown. It begins
    // hidden, and SetMasterMode swaps them.
    CreateButton(m_Start, pDevice, kStartButton, 24, 29, 83, 77, kStartId, this);
    (void)m_Start.SetState(kStateHidden);
    CreateButton(m_Invite, pDevice, kInviteButton, 93, 29, 152, 77, kInviteId, this);
    CreateButton(m_Kick, pDevice, kKickButton, 215, 29, 274, 77, kKickId, this);
    CreateButton(m_Leave, pDevice, kLeaveButton, 285, 29, 344, 77, kLeaveId, this);
    CreateLobbyFrame(m_PlayerArea, pDevice, kPlayerAreaPart, 5, this);
    CreatePart(m_ChatLabelBack, pDevice, kChatLabelPart, kPartStyle, this);
    CreatePart(m_ChatRule, pDevice, kChatRulePart, kPartStyle, this);
    CreatePart(m_ChatRuleEnd, pDevice, kChatRuleEndPart, kPartStyle, this);
    // The list is 546 wide, from which AddChatLine derives its wrapping width: 546 - 4 for the
    // margin - 20 for the scroll bar = 522. Changing this rectangle changes where chat lines
    // break.
    CRectangle rcList(16, 450, 562, 615);
    (void)m_ChatList.Create("", CGUIListBox::kStyleNoSelection, &rcList, this, kChatListId, pDevice);
    CRectangle rcInput(16, 614, 562, 640);
    (void)m_ChatInput.Create("", 0, &rcInput, this, kChatInputId, pDevice);
    (void)m_ChatInput.SetMaxLength(kChatMaxLength);
    CreateButton(m_TeamHeaders[0], pDevice, kTeamHeaderButtons[0], 18, 88, 288, 125, kFirstTeamId, this);
    CreateButton(m_TeamHeaders[1], pDevice, kTeamHeaderButtons[1], 289, 88, 559, 125, kSecondTeamId, this);
    // Must follow the creation of both headers, since it sets the pictures of both. For team 0 it
    // moves header 0 from row 38 to row 0 in all four states, while header 1 keeps the rows it was
    // created with.
    SetModeLayout(0);
    for (int i = 0; i < 2; ++i) CreateLobbyFrame(m_TeamFrames[i], pDevice, kTeamFrameParts[i], 5, this);
    const std::string slotAtlas = GetScriptString("tex1");
    for (int p = 0; p < kPositions; ++p) {
        // Here p is a position on the screen, not a slot number of the room. The button's id is
        // kFirstSlotId + p, and OnCommand subtracts the same base to get the position back for
        // SelectSlot.
        CRectangle rcSlot = SlotRect(p);
        if (m_SlotBacks[p].Create("", kPartStyle, &rcSlot, this, 0) != 0)
            LoadPicture(m_SlotBacks[p], pDevice, kSlotBackPicture);
        CImageButton& button = m_SlotButtons[p];
        for (int nState = 0; nState < 3; ++nState)
            button.SetPicture(nState, slotAtlas.c_str(), kSlotPictureX, kSlotPlainY, kSlotWidth, kSlotHeight);
        // A disabled slot uses the same picture as the backing window behind it, so it looks like
        // an empty place.
        button.SetPicture(3, slotAtlas.c_str(), kSlotPictureX, kSlotDisabledY, kSlotWidth, kSlotHeight);
        (void)button.Create("", 0, &rcSlot, this, kFirstSlotId + p, pDevice);
    }
    // In this loop p is a room slot, which SetSlotHighlight maps to a position. It does nothing
    // without a session or for slots the room lacks; those buttons keep the plain pictures set
    // above.
    for (int p = 0; p < kPositions; ++p) SetSlotHighlight(p, false);
    for (const CHeaderBarPart& piece : kHeaderBarParts)
        CreatePart(m_HeaderBar[piece.nIndex], pDevice, piece.part, kPartStyle, this);
    CreatePart(m_FewPlayers, pDevice, kFewPlayersPart, kTopStyle, this);
    (void)m_FewPlayers.SetState(kStateHidden);
    CreatePart(m_ManyPlayers, pDevice, kManyPlayersPart, kTopStyle, this);
    (void)m_ManyPlayers.SetState(kStateHidden);
    CreatePart(m_HoldBadge, pDevice, kHoldBadgePart, kTopStyle | CGUIWindow::kStyleMouseTransparent, this);
    CreatePart(m_SelectionMarker, pDevice, kSelectionMarkerPart, kTopStyle, this);
    // The badge hangs from the title bar over the tops of the invite and hold buttons: topmost, it
    // stands ahead of them (a window is listed behind the controls made before it), and it claims
    // no click, so the buttons' tops under it still take theirs.
    (void)ActivateChild(&m_HoldBadge);
    // -1 stands for no selection, and Kick does nothing while the value is negative.
    m_nSelectedSlot = -1;
    LoadTooltips();
    LoadTexts();
    LoadSlotTextures(pDevice);
    // The round clock (drawn in this screen's frame) cuts its plates and digits from "tex13"
    // through the image list, which this screen starts.
    CImageList::GetInstance()->Initialize(pDevice, g_hMainWnd);
    LoadClockImage();
    return 1;
}

void CRoomLobbyDlg::LoadClockImage() {
    CImageList* pImages = CImageList::GetInstance();
    // The texture folder is current only during this load. Afterwards the root folder is set, not
    // whichever folder was current before the call. The image list must already be initialized,
    // which Create does just ahead of its call.
    SetCurrentDataFolder(kTextureFolderIndex);
    pImages->LoadImage(GetScriptString("tex13").c_str(), kAtlas, kAtlas);
    SetCurrentDataFolder(kRootFolderIndex);
}

void CRoomLobbyDlg::LoadTooltips() {
    struct CTip {
        CImageButton* pButton;
        const char* szId;
    };
    // Pairs each button with its text id so that creation and a language switch fill the tooltips
    // the same way. The slot buttons have no entry and get no tooltip here.
    const CTip tips[] = {{&m_Ready, kReadyButton.szToolTip},
                         {&m_Start, kStartButton.szToolTip},
                         {&m_Invite, kInviteButton.szToolTip},
                         {&m_Kick, kKickButton.szToolTip},
                         {&m_Leave, kLeaveButton.szToolTip},
                         {&m_TeamHeaders[0], kTeamHeaderButtons[0].szToolTip},
                         {&m_TeamHeaders[1], kTeamHeaderButtons[1].szToolTip},
                         {&m_Hold, kHoldButton.szToolTip}};
    for (const CTip& tip : tips) tip.pButton->SetToolTipText(GetScriptString(tip.szId).c_str());
}

void CRoomLobbyDlg::LoadSlotTextures(CRenderer* pDevice) {
    m_nMasterTexture = GUI::LoadTexture(pDevice, GetScriptString("tex4").c_str());
    m_nLevelTexture = GUI::LoadTexture(pDevice, kLevelTextureFile);
    SetCurrentDataFolder(kRootFolderIndex);  // the texture loads leave the Texture folder current
}

// Repeats the loading half of Create for windows that already exist, without creating or moving
// them. A window added to Create needs its line here too, or it keeps the atlas file of the
// previous language.
void CRoomLobbyDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    SkinFrame(m_ButtonBar, pDevice, kButtonBarPart.picture);
    for (int i = 0; i < 2; ++i) LoadPicture(m_Separators[i], pDevice, kSeparatorParts[i].picture);
    RefileButton(m_Hold, pDevice, kHoldButton);
    RefileButton(m_Ready, pDevice, kReadyButton);
    RefileButton(m_Start, pDevice, kStartButton);
    RefileButton(m_Invite, pDevice, kInviteButton);
    RefileButton(m_Kick, pDevice, kKickButton);
    RefileButton(m_Leave, pDevice, kLeaveButton);
    SkinFrame(m_PlayerArea, pDevice, kPlayerAreaPart.picture);
    LoadPicture(m_ChatLabelBack, pDevice, kChatLabelPart.picture);
    LoadPicture(m_ChatRule, pDevice, kChatRulePart.picture);
    LoadPicture(m_ChatRuleEnd, pDevice, kChatRuleEndPart.picture);
    for (int i = 0; i < 2; ++i) {
        RefileButton(m_TeamHeaders[i], pDevice, kTeamHeaderButtons[i]);
        SkinFrame(m_TeamFrames[i], pDevice, kTeamFrameParts[i].picture);
    }
    static constexpr const char* kSlotIds[4] = {"tex1", "tex1", "tex1", "tex1"};
    for (int p = 0; p < kPositions; ++p) {
        LoadPicture(m_SlotBacks[p], pDevice, kSlotBackPicture);
        // The button keeps its own rectangle, so a slot highlighted as ready is still highlighted
        // after the reload.
        RefileButton(m_SlotButtons[p], pDevice, kSlotIds);
    }
    for (const CHeaderBarPart& piece : kHeaderBarParts)
        LoadPicture(m_HeaderBar[piece.nIndex], pDevice, piece.part.picture);
    LoadPicture(m_FewPlayers, pDevice, kFewPlayersPart.picture);
    LoadPicture(m_ManyPlayers, pDevice, kManyPlayersPart.picture);
    LoadPicture(m_HoldBadge, pDevice, kHoldBadgePart.picture);
    LoadPicture(m_SelectionMarker, pDevice, kSelectionMarkerPart.picture);
    // Sets the layout for team 0 whichever team the headers showed before, and puts the normal
    // pictures of the newly named atlas on both.
    SetModeLayout(0);
    LoadSlotTextures(pDevice);
    // A language switch names the clock's atlas with that language's captions for "tex13": the
    // image list gets it beside the first one, and the clock draws from it from the next frame on,
    // whether it was drawn before the switch or not.
    LoadClockImage();
    CGameTimerPanel::GetInstance()->ForgetImage();
    LoadTooltips();
    LoadTexts();
}

// After the call one of the two buttons is shown and the other hidden, so a click on their common
// place sends either the ready or the start command.
void CRoomLobbyDlg::SetMasterMode(bool bMaster) {
    (void)m_Ready.SetState(bMaster ? kStateHidden : kStateShown);
    (void)m_Start.SetState(bMaster ? kStateShown : kStateHidden);
}

// Takes a screen position; Kick turns it into a room slot only when it is used, because that
// mapping depends on the room's size at that moment. A position out of range leaves the earlier
// selection as it is.
void CRoomLobbyDlg::SelectSlot(int nPosition) {
    if (nPosition < 0 || nPosition >= kPositions) return;
    m_nSelectedSlot = nPosition;
    // The marker takes over the button's current rectangle, so it follows the slot layout without
    // a table of its own.
    CRectangle rc;
    (void)m_SlotButtons[nPosition].GetRect(&rc);
    (void)m_SelectionMarker.SetRect(&rc);
}

// Takes a room slot, unlike SelectSlot, which takes a position. The session is tested before
// HalfOf because the mapping needs the room's size.
void CRoomLobbyDlg::SetSlotHighlight(int nRoomSlot, bool bOn) {
    if (nRoomSlot < 0 || nRoomSlot >= kPositions || g_pClientSession == nullptr) return;
    const int nPosition = PositionOfRoomSlot(nRoomSlot, HalfOf(g_pClientSession));
    if (nPosition < 0) return;  // a slot the room does not have: nothing of the room shows there
    CImageButton& button = m_SlotButtons[nPosition];
    const std::string atlas = GetScriptString("tex1");
    const int y = bOn ? kSlotReadyY : kSlotPlainY;
    // Normal, hover and pressed get the same picture, so moving the mouse over a slot does not
    // hide whether it is ready. The disabled picture stays the same either way.
    for (int nState = 0; nState < 3; ++nState)
        button.SetPicture(nState, atlas.c_str(), kSlotPictureX, y, kSlotWidth, kSlotHeight);
    button.SetPicture(3, atlas.c_str(), kSlotPictureX, kSlotDisabledY, kSlotWidth, kSlotHeight);
    ApplyNormalPicture(button);
}

// nTeam is the local player's team, and 1 - nTeam picks the other header. With nTeam 1, header 1
// gets row 190 in all states, and header 0 gets rows 38, 76, 76 and 38, so only the team one can
// change to reacts to the mouse. Other values change nothing.
void CRoomLobbyDlg::SetModeLayout(int nTeam) {
    if (nTeam != 0 && nTeam != 1) return;
    const std::string atlas = GetScriptString("tex2");
    CImageButton& own = m_TeamHeaders[nTeam];
    CImageButton& other = m_TeamHeaders[1 - nTeam];
    for (int nState = 0; nState < 4; ++nState) {
        own.SetPicture(nState, atlas.c_str(), 0, kOwnHeaderY[nTeam], kHeaderWidth, kHeaderHeight);
        other.SetPicture(nState, atlas.c_str(), 0, kOtherHeaderY[nTeam][nState], kHeaderWidth, kHeaderHeight);
    }
    ApplyNormalPicture(m_TeamHeaders[0]);
    ApplyNormalPicture(m_TeamHeaders[1]);
}

// The bar and the two team headers cover the same strip (88 to 125 down), so showing one hides the
// other. SetState is called only on a window whose visibility has to change: with bShow true, a
// visible header is hidden and one already hidden is left alone.
void CRoomLobbyDlg::ShowHeaderBar(bool bShow) {
    for (CGUIWindow& piece : m_HeaderBar)
        if ((piece.IsVisible() != 0) != bShow) (void)piece.SetState(bShow ? kStateShown : kStateHidden);
    for (CImageButton& header : m_TeamHeaders)
        if ((header.IsVisible() != 0) == bShow) (void)header.SetState(bShow ? kStateHidden : kStateShown);
}

// Lets callers switch the bar without holding the dialog; while there is no room lobby the request
// is dropped, not remembered for the next one.
void RoomLobbyHeaders::ShowHeaderBar(bool bShow) {
    if (g_pRoomLobbyDlg != nullptr) g_pRoomLobbyDlg->ShowHeaderBar(bShow);
}
