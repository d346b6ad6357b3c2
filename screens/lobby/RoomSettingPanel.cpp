/*
 * Builds the room settings window, keeps its lists of choices filled and turns arrow clicks into
 * in-game commands. Create makes the base window first, then the parts, texts, lists and textures;
 * LoadTextures later redoes pictures, texts and lists on the same windows. SetState picks the mode
 * list from g_ChannelType, and ResetSelection sets the starting indices, which are positions in
 * those lists. OnCommand works out a neighbouring position with StepIndex or FindAllowedMap and
 * passes it to SendSetting, leaving the index itself alone. Creation and reload share the constant
 * tables, so the two agree on pictures.
 */
#include "screens/lobby/RoomSettingPanel.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "net/commands/GameCommand.h"
#include "net/services/LobbyScreens.h"
#include "net/session/ClientSession.h"
#include "ui/console/Console.h"
#include "ui/toolkit/SkinButton.h"
#include "ui/toolkit/WindowManager.h"

CRoomSettingPanel* g_pRoomSettingPanel = nullptr;

namespace {

// Width and height of the textures the picture rectangles are cut from; the UV and skin calls take
// it as the full size that pixel positions refer to.
constexpr int kAtlas = 512;
constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
// Used both for the piece cut from the texture and for the arrow's window, so the picture fits its
// window pixel for pixel.
constexpr int kArrowWidth = 23, kArrowHeight = 25;

// An atlas rectangle of the texture that a texture id names.
struct CPanelPicture {
    // A script string key, passed through GetScriptString to get the file name; it is not a file
    // name itself.
    const char* szTexture;
    // Position and size, unlike CPanelWindow's first four numbers, which are edges.
    int x, y, w, h;
};

// The windows of the panel with their rectangles and pictures, in creation order.
struct CPanelWindow {
    int l, t, r, b;
    CPanelPicture picture;
};
constexpr CPanelPicture kValueBoxPicture = {"tex2", 271, 309, 174, 37};
constexpr CPanelPicture kLabelBarPicture = {"tex2", 306, 479, 174, 20};
// The window is as large as its picture: 197 - 23 = 174 wide and 375 - 236 = 139 high. Changing
// one without the other would scale the picture.
constexpr CPanelWindow kMapFrame = {23, 236, 197, 375, {"tex2", 271, 169, 174, 139}};
// The four value boxes repeat every 63 pixels (401, 464, 527, 590), and each label bar starts 22
// above its box, so a row has to be moved as a whole together with its arrows.
constexpr CPanelWindow kModeBox = {23, 401, 197, 438, kValueBoxPicture};
constexpr CPanelWindow kRoundBox = {23, 464, 197, 501, kValueBoxPicture};
constexpr CPanelWindow kKillLimitBox = {23, 527, 197, 564, kValueBoxPicture};
constexpr CPanelWindow kTimeBox = {23, 590, 197, 627, kValueBoxPicture};
constexpr CPanelWindow kMapLabel = {23, 214, 197, 234, kLabelBarPicture};
constexpr CPanelWindow kModeLabel = {23, 379, 197, 399, kLabelBarPicture};
constexpr CPanelWindow kRoundLabel = {23, 442, 197, 462, kLabelBarPicture};
constexpr CPanelWindow kKillLimitLabel = {23, 505, 197, 525, kLabelBarPicture};
constexpr CPanelWindow kTimeLabel = {23, 568, 197, 588, kLabelBarPicture};

// The arrows in creation order: id, left, top, tooltip.
struct CArrowPlace {
    int nId, x, y;
    const char* szToolTip;
};
// The order is that of the rows on the screen, so 716 and 717 come before 714 and 715; the slot in
// m_Arrows comes from the id, not from the position here. Beside a value box an arrow sits 6 below
// the box's top, which centres it: (37 - 25) / 2 = 6, so 401 + 6 = 407.
constexpr CArrowPlace kArrowPlaces[CRoomSettingPanel::kArrowCount] = {
    {710, 37, 346, "m208"},   {711, 160, 346, "m209"},   {712, 37, 407, "m210_1"}, {713, 160, 407, "m210_2"},
    {716, 37, 470, "m210_3"}, {717, 160, 470, "m210_4"}, {714, 37, 533, "m211_1"}, {715, 160, 533, "m211_2"},
    {718, 37, 596, "m211_3"}, {719, 160, 596, "m211_4"},
};
// Normal, hover, pressed and disabled pictures of the previous (even id) and next (odd id) arrows.
constexpr int kArrowPictures[2][4][2] = {
    {{285, 315}, {271, 347}, {271, 373}, {285, 315}},
    {{408, 315}, {295, 347}, {295, 373}, {408, 315}},
};

constexpr const char* kPictureTextureIds[CRoomSettingPanel::kPictureTextures] = {"tex39", "tex40", "tex2"};
// Must keep the order of the kText constants in the class, since LoadTexts pairs them by position:
// kTextLimit is 5 and gets "m706". A new constant needs its id at the same place here, or the loop
// reads past the end.
constexpr const char* kTextIds[] = {"m708",   "m709", "m710", "m711", "m712", "m706",
                                    "m305_1", "m707", "m215", "m974", "m973"};

// The indices are positions, not limits: the default index 4 means 200 in this list, while in the
// short list below position 4 is 30.
constexpr int kLongKillLimits[] = {30, 50, 100, 150, 200, 300};
constexpr int kShortKillLimits[] = {10, 15, 20, 25, 30};
// The round list has one entry without a number ("m702") in front of these, so list index 2 is
// kRounds[1], which is 5.
constexpr int kRounds[] = {3, 5, 7, 9};

// "<n><text of szId>", as the lists show a number with its unit.
std::string NumberWithUnit(int n, const std::string& unit) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d", n);
    return sz + unit;
}

// The rectangle is relative to the parent. The id is 0, as these windows are reached through their
// members, not through commands.
void PlaceWindow(CGUIWindow& window, const CPanelWindow& place, CGUIWindow* pParent) {
    CRectangle rc(place.l, place.t, place.r, place.b);
    (void)window.Create("", kPartStyle, &rc, pParent, 0);
}

void LoadWindowPicture(CRenderer* pDevice, CGUIWindow& window, const CPanelPicture& p) {
    (void)window.LoadTexture(pDevice, GetScriptString(p.szTexture).c_str(),
                             CGUIUVRect(p.x, p.y, p.w, p.h, kAtlas, kAtlas));
}

void SetArrowPictures(CImageButton& arrow, int nId) {
    const std::string file = GetScriptString("tex2");
    // The picture row follows from the id's parity: 710 gives 0, a previous arrow, and 711 gives
    // 1, a next arrow. New arrow pairs must start at an even id to keep this.
    const int nSide = nId % 2;
    for (int nState = 0; nState < 4; ++nState)
        arrow.SetPicture(nState, file.c_str(), kArrowPictures[nSide][nState][0],
                         kArrowPictures[nSide][nState][1], kArrowWidth, kArrowHeight);
}

// The index one step from nIndex in a list of nSize entries, taken round at both ends; an index
// already outside the list steps to the nearer end's wrap (the last entry going back, the first
// going on). -1 for an empty list.
int StepIndex(int nIndex, int nStep, int nSize) {
    if (nSize <= 0) return -1;
    // Widened first, because an index written from outside could be the largest int, and adding 1
    // to that would overflow.
    const long long n = static_cast<long long>(nIndex) + nStep;
    // With 5 entries, index 0 going back gives -1 and so 4. A result below 0 goes to the last
    // entry whichever way the step goes.
    if (n < 0) return nSize - 1;
    // With 5 entries, index 4 going on gives 5 and so 0. A stray index 9 going back gives 8, still
    // outside, and lands on 4.
    if (n >= nSize) return nStep > 0 ? 0 : nSize - 1;
    return static_cast<int>(n);
}

}  // namespace

CRoomSettingPanel::CRoomSettingPanel() = default;

CRoomSettingPanel::~CRoomSettingPanel() {
    m_ModeList.clear();
    m_KillLimitList.clear();
    m_RoundList.clear();
    m_TimeList.clear();
    // The members go in reverse order by themselves: the arrows first, the inner frame last.
}

int CRoomSettingPanel::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, 224, 659);
    // The base window has to exist before the controls, which are created with it as their parent.
    if (CBaseDlg::Create("", kPanelStyle, &rc, nullptr, kPanelId, pDevice) == 0) return 0;
    CreateControls(pDevice);
    LoadTexts();
    FillLists();
    // Comes last so that data folder 0 is current again when Create returns.
    LoadPictureTextures(pDevice);
    return 1;
}

void CRoomSettingPanel::CreateControls(CRenderer* pDevice) {
    // The middle piece has no width (left and right are both 10), so the left piece of 10 pixels
    // meets the right one of 214, the widths of their pictures in LoadControlPictures.
    CRectangle rcTitle[3] = {{0, 0, 10, 26}, {10, 0, 10, 26}, {10, 0, 224, 26}};
    for (int n = 0; n < 3; ++n)
        if (CGUIWindow* pPiece = GetTitlePiece(n)) (void)pPiece->SetRect(&rcTitle[n]);
    CRectangle rcButton(172, 7, 189, 24);
    if (CSkinButton* pButton = GetTitleButton()) (void)pButton->SetRect(&rcButton);
    CRectangle rcClose(191, 7, 208, 24);
    if (CSkinButton* pClose = GetCloseButton()) (void)pClose->SetRect(&rcClose);

    // The border sizes passed to CreateFrame belong to the skins set later: 5 + 1 + 5 makes the 11
    // of the inner frame's skin, 92 + 1 + 92 and 84 + 1 + 84 the 185 x 169 of the two boxes.
    CRectangle rcInner(10, 35, 209, 639);
    (void)m_InnerFrame.CreateFrame(5, 5, "", kPartStyle, &rcInner, this, 0);
    CRectangle rcRoom(18, 41, 203, 160);
    (void)m_RoomBox.CreateFrame(92, 84, "", kPartStyle, &rcRoom, this, 0);
    CRectangle rcSettings(18, 168, 203, 634);
    (void)m_SettingsBox.CreateFrame(92, 84, "", kPartStyle, &rcSettings, this, 0);

    PlaceWindow(m_MapFrame, kMapFrame, this);
    PlaceWindow(m_ModeBox, kModeBox, this);
    PlaceWindow(m_RoundBox, kRoundBox, this);
    PlaceWindow(m_KillLimitBox, kKillLimitBox, this);
    PlaceWindow(m_TimeBox, kTimeBox, this);
    (void)m_TimeBox.SetState(kStateHidden);

    for (const CArrowPlace& place : kArrowPlaces) {
        // Id 716 goes to slot 6 although it is fifth in the table; OnCommand and GetArrow rely on
        // this numbering.
        CImageButton& arrow = m_Arrows[place.nId - kFirstArrowId];
        // The pictures are named before Create, which receives the device; LoadTextures keeps the
        // same order before it reloads the arrow.
        SetArrowPictures(arrow, place.nId);
        CRectangle rcArrow(place.x, place.y, place.x + kArrowWidth, place.y + kArrowHeight);
        // An arrow that cannot be made is passed over without its tooltip, and the rest of the
        // panel is still built.
        if (arrow.Create("", 0, &rcArrow, this, place.nId, pDevice) == 0) continue;
        arrow.SetToolTipText(GetScriptString(place.szToolTip).c_str());
        // Holds for 718 and 719, the last two ids, which hides them along with the time box and
        // its label.
        if (place.nId >= kPrevTimeId) (void)arrow.SetState(kStateHidden);
    }

    PlaceWindow(m_MapLabel, kMapLabel, this);
    PlaceWindow(m_ModeLabel, kModeLabel, this);
    PlaceWindow(m_RoundLabel, kRoundLabel, this);
    PlaceWindow(m_KillLimitLabel, kKillLimitLabel, this);
    PlaceWindow(m_TimeLabel, kTimeLabel, this);
    (void)m_TimeLabel.SetState(kStateHidden);

    // Runs after the last PlaceWindow, because it loads a picture into every part made above
    // except the arrows.
    LoadControlPictures(pDevice);
}

void CRoomSettingPanel::LoadControlPictures(CRenderer* pDevice) {
    const std::string tex1 = GetScriptString("tex1");
    const CPanelPicture titles[3] = {
        {"tex1", 253, 0, 10, 26}, {"tex1", 263, 0, 1, 26}, {"tex1", 264, 0, 214, 26}};
    for (int n = 0; n < 3; ++n)
        if (CGUIWindow* pPiece = GetTitlePiece(n)) LoadWindowPicture(pDevice, *pPiece, titles[n]);
    (void)m_InnerFrame.SetSkin(pDevice, tex1.c_str(), 12, 0, 11, 11, kAtlas, kAtlas);
    const std::string tex2 = GetScriptString("tex2");
    for (CGUIFrameWindow* pBox : {&m_RoomBox, &m_SettingsBox})
        (void)pBox->SetSkin(pDevice, tex2.c_str(), 271, 0, 185, 169, kAtlas, kAtlas);
    // Only the picture of each place is used here. The rectangle is not applied again, so a row
    // that has been moved since creation keeps its position through a reload.
    const std::pair<CGUIWindow*, const CPanelWindow*> windows[] = {{&m_MapFrame, &kMapFrame},
                                                                   {&m_ModeBox, &kModeBox},
                                                                   {&m_RoundBox, &kRoundBox},
                                                                   {&m_KillLimitBox, &kKillLimitBox},
                                                                   {&m_TimeBox, &kTimeBox},
                                                                   {&m_MapLabel, &kMapLabel},
                                                                   {&m_ModeLabel, &kModeLabel},
                                                                   {&m_RoundLabel, &kRoundLabel},
                                                                   {&m_KillLimitLabel, &kKillLimitLabel},
                                                                   {&m_TimeLabel, &kTimeLabel}};
    for (const auto& [pWindow, pPlace] : windows) LoadWindowPicture(pDevice, *pWindow, pPlace->picture);
}

void CRoomSettingPanel::LoadTextures(CRenderer* pDevice) {
    // Has to run before the title rectangles are set below, or its own layout would replace them.
    CBaseDlg::LoadTextures(pDevice);
    // The base lays its title pieces out again; the panel's own places and pictures go back on.
    CRectangle rcTitle[3] = {{0, 0, 10, 26}, {10, 0, 10, 26}, {10, 0, 224, 26}};
    for (int n = 0; n < 3; ++n)
        if (CGUIWindow* pPiece = GetTitlePiece(n)) (void)pPiece->SetRect(&rcTitle[n]);
    LoadControlPictures(pDevice);
    for (const CArrowPlace& place : kArrowPlaces) {
        CImageButton& arrow = m_Arrows[place.nId - kFirstArrowId];
        // Names the files again, since the text of "tex2" may have changed since creation; the
        // reload that follows then uses the new names.
        SetArrowPictures(arrow, place.nId);
        (void)arrow.LoadTextures(pDevice);
        arrow.SetToolTipText(GetScriptString(place.szToolTip).c_str());
    }
    LoadPictureTextures(pDevice);
    LoadTexts();
    // The Add functions only append, so without emptying the lists a reload would double their
    // entries.
    m_ModeList.clear();
    m_KillLimitList.clear();
    m_RoundList.clear();
    m_TimeList.clear();
    // A reload offers the two modes the server plays; SetState(5) sets the channel's own list.
    AddModeText(GetScriptString("m181_3").c_str());
    AddModeText(GetScriptString("m181").c_str());
    FillKillLimitList(false);
    const std::string round = GetScriptString("m705");
    AddRoundText(GetScriptString("m702").c_str());
    for (int n : kRounds) AddRoundText(NumberWithUnit(n, round).c_str());
    AddTimeText(NumberWithUnit(3, GetScriptString("m703")).c_str());
}

void CRoomSettingPanel::LoadPictureTextures(CRenderer* pDevice) {
    for (int n = 0; n < kPictureTextures; ++n)
        m_nPictureTextures[n] = GUI::LoadTexture(pDevice, GetScriptString(kPictureTextureIds[n]).c_str());
    // Needed even when a load fails, so that later file access does not start in the texture
    // folder.
    SetCurrentDataFolder(0);  // the texture loads leave the Texture folder current
}

void CRoomSettingPanel::LoadTexts() {
    for (int n = 0; n < kTextCount; ++n) m_Texts[n] = GetScriptString(kTextIds[n]);
}

// Meant to run once, from Create: the mode and kill-limit fillers empty their lists first, but the
// round and time entries are simply appended, and a second call would double them.
void CRoomSettingPanel::FillLists() {
    FillModeList(true);
    FillKillLimitList(false);
    const std::string round = GetScriptString("m705");
    AddRoundText(GetScriptString("m702").c_str());
    for (int n : kRounds) AddRoundText(NumberWithUnit(n, round).c_str());
    AddTimeText(NumberWithUnit(3, GetScriptString("m703")).c_str());
}

// Positions matter here, because the mode index is compared with fixed numbers: 0 is "m181_3", 1
// is "m951_1" and 2, present only with bThird, is "m181".
void CRoomSettingPanel::FillModeList(bool bThird) {
    m_ModeList.clear();
    AddModeText(GetScriptString("m181_3").c_str());
    AddModeText(GetScriptString("m951_1").c_str());
    if (bThird) AddModeText(GetScriptString("m181").c_str());
}

// Replaces the whole list but leaves m_nKillLimitIndex alone, so the same index then names another
// limit: 2 is 100 in the long list and 20 in the short one.
void CRoomSettingPanel::FillKillLimitList(bool bShort) {
    m_KillLimitList.clear();
    const std::string unit = GetScriptString("m701");
    if (bShort) {
        for (int n : kShortKillLimits) AddKillLimitText(NumberWithUnit(n, unit).c_str());
    } else {
        for (int n : kLongKillLimits) AddKillLimitText(NumberWithUnit(n, unit).c_str());
    }
}

void CRoomSettingPanel::AddModeText(const char* szText) {
    if (szText != nullptr) m_ModeList.emplace_back(szText);
}
void CRoomSettingPanel::AddKillLimitText(const char* szText) {
    if (szText != nullptr) m_KillLimitList.emplace_back(szText);
}
void CRoomSettingPanel::AddRoundText(const char* szText) {
    if (szText != nullptr) m_RoundList.emplace_back(szText);
}
void CRoomSettingPanel::AddTimeText(const char* szText) {
    if (szText != nullptr) m_TimeList.emplace_back(szText);
}

void CRoomSettingPanel::ResetSelection() {
    m_nMapIndex = 0;
    if (g_ChannelType == 1) {
        // The game mode is kept in the field called roomKind. The -1 for a missing session matches
        // neither branch below, so mode and kill limit then stay as they were.
        const int nGameMode = g_pClientSession != nullptr ? g_pClientSession->room.roomKind : -1;
        if (nGameMode == 0) {
            m_nModeIndex = 0;
        } else if (nGameMode == 1) {
            m_nModeIndex = 1;
            // In the short list, which SetState fills for this game mode, index 2 is 20. The
            // session pointer needs no second test in this branch, as a mode of 1 can only have
            // come from a session.
            m_nKillLimitIndex = 2;
            // The round's count of the own player's kills, which the death command counts up.
            g_pClientSession->ownSlot.roundStats.value5 = 0;
        }
    } else {
        // Index 4 is 200 in the long list, and mode 2 is the third entry, which FillModeList adds
        // only with bThird.
        m_nKillLimitIndex = 4;
        m_nModeIndex = 2;
    }
    // Index 2 is 5 rounds, as "m702" takes position 0; time index 0 is the list's only entry, 3
    // units.
    m_nRoundIndex = 2;
    m_nTimeIndex = 0;
}

void CRoomSettingPanel::EnableMasterControls(bool bMaster) {
    // Relies on the ids from 710 to 717 being consecutive, which takes in both kill-limit arrows
    // between mode and round.
    for (int nId = kPrevMapId; nId <= kNextRoundId; ++nId)
        (void)m_Arrows[nId - kFirstArrowId].Enable(bMaster ? 1 : 0);
    (void)m_Arrows[kPrevTimeId - kFirstArrowId].Enable(0);
    (void)m_Arrows[kNextTimeId - kFirstArrowId].Enable(0);
    (void)m_TimeLabel.Enable(0);
    (void)m_TimeBox.Enable(0);
}

int CRoomSettingPanel::SetState(int nState) {
    if (nState == kStateShown) {
        switch (g_ChannelType) {
            case 1:
                FillModeList(false);
                // Emptied first so that no limits from an earlier room remain when there is no
                // session or the game mode is neither 0 nor 1; StepIndex then returns -1 and the
                // kill-limit arrows send nothing.
                m_KillLimitList.clear();
                if (g_pClientSession != nullptr) {
                    const int nGameMode = g_pClientSession->room.roomKind;
                    // Game mode 1 gets the short list (10 to 30), game mode 0 the long one (30 to
                    // 300).
                    if (nGameMode == 0 || nGameMode == 1) FillKillLimitList(nGameMode == 1);
                }
                ShowKillLimitRow(false);
                m_nModeIndex = 0;
                break;
            case 2:
            case 3:
                FillModeList(true);
                // Channel type 2 starts on "m181_3" and type 3 on "m181", the third entry, which
                // is why both need the list of three.
                m_nModeIndex = g_ChannelType == 2 ? 0 : 2;
                break;
            default:
                break;
        }
    } else {
        m_ModeList.clear();
        AddModeText(GetScriptString("m181").c_str());
        m_nModeIndex = 0;
    }
    // Called last, so the lists and the mode index are already right when the base changes the
    // state.
    return CBaseDlg::SetState(nState);
}

CImageButton* CRoomSettingPanel::GetArrow(int nId) {
    if (nId < kFirstArrowId || nId >= kFirstArrowId + kArrowCount) return nullptr;
    return &m_Arrows[nId - kFirstArrowId];
}

int CRoomSettingPanel::GetPictureTexture(int nSlot) const {
    return nSlot >= 0 && nSlot < kPictureTextures ? m_nPictureTextures[nSlot] : -1;
}

void CRoomSettingPanel::ShowKillLimitRow(bool bShow) {
    const int nState = bShow ? kStateShown : kStateHidden;
    (void)m_KillLimitLabel.SetState(nState);
    (void)m_KillLimitBox.SetState(nState);
    (void)m_Arrows[kPrevKillLimitId - kFirstArrowId].SetState(nState);
    (void)m_Arrows[kNextKillLimitId - kFirstArrowId].SetState(nState);
}

void CRoomSettingPanel::ShowRoundRow(bool bShow) {
    const int nState = bShow ? kStateShown : kStateHidden;
    (void)m_RoundLabel.SetState(nState);
    (void)m_RoundBox.SetState(nState);
    (void)m_Arrows[kPrevRoundId - kFirstArrowId].SetState(nState);
    (void)m_Arrows[kNextRoundId - kFirstArrowId].SetState(nState);
}

bool CRoomSettingPanel::IsMapAllowed(const std::vector<MapRecord>& maps, int i, int nRoomKind, int nGameMode,
                                     int nDrawnPlayers) {
    // Also guards the fixed positions further down: 10 passes only when the list has at least 11
    // entries.
    if (i < 0 || static_cast<std::size_t>(i) >= maps.size()) return false;
    const MapRecord& map = maps[static_cast<std::size_t>(i)];
    switch (nRoomKind) {
        case 0:
            return map.nMap == 0 || map.nMap == 1;
        case 1:
            // Kinds 0 and 1 overlap, since an entry with nMap 1 is allowed in both.
            return map.nMap == 1 || map.nMap == 2;
        case 3:
            if (nGameMode == 0) return map.nMap >= 3 && map.nValue < 16;
            if (nGameMode == 1) {
                // With 8 players drawn an entry with nMap 3 or more passes. From the ninth on the
                // position alone decides and nMap no longer counts, so reordering the map list
                // would change which maps are offered.
                if (nDrawnPlayers <= 8) return map.nMap >= 3;
                return i == 1 || i == 5 || i == 6 || i == 10;  // the large rooms' own maps
            }
            return false;
        default:
            return false;
    }
}

// The starting position itself is looked at last. With 5 entries, from 2 going on, the order is 3,
// 4, 0, 1, 2, so if the current map is the only allowed one it is returned again.
int CRoomSettingPanel::FindAllowedMap(const std::vector<MapRecord>& maps, int nFrom, int nStep, int nRoomKind,
                                      int nGameMode, int nDrawnPlayers) {
    const long long nSize = static_cast<long long>(maps.size());
    if (nSize == 0 || (nStep != 1 && nStep != -1)) return -1;
    // Moves by one at a time, so going past an end lands on the opposite end. A stray start is
    // brought in as well: 99 going on in a list of 12 becomes 0.
    auto takeRound = [nSize](long long n) { return n < 0 ? nSize - 1 : n >= nSize ? 0 : n; };
    // Without an allowed entry the walk would never end: each position is looked at once.
    long long n = takeRound(static_cast<long long>(nFrom) + nStep);
    for (long long nLooked = 0; nLooked < nSize; ++nLooked) {
        if (IsMapAllowed(maps, static_cast<int>(n), nRoomKind, nGameMode, nDrawnPlayers))
            return static_cast<int>(n);
        n = takeRound(n + nStep);
    }
    return -1;
}

int CRoomSettingPanel::OnCommand(int nKind, int nId, int a, int b) {
    // The base sees the command first, and its result 2 ends the handling here.
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    // The panel outlives the session by its fade after a logout: without one nothing is sent.
    CClientSession* pSession = g_pClientSession;
    if (pSession == nullptr) return 0;
    CRoomInfo& room = pSession->room;
    // The mode and time arrows have no case of their own, so a click on them ends in default and
    // sends nothing.
    switch (nId) {
        case kCloseButtonId:
            LeaveRoom(*pSession);
            break;
        case kPrevMapId:
        case kNextMapId: {
            // The names cross over here: room.optionB is passed as the room kind and room.roomKind
            // as the game mode. As m_nMapIndex waits for the server, two quick clicks before the
            // answer both request the same map.
            const int nMap = FindAllowedMap(g_MapList, m_nMapIndex, nId == kNextMapId ? 1 : -1, room.optionB,
                                            room.roomKind, LobbyScreens::ShownPlayerCount());
            // -1 means that no map is allowed, and then nothing is sent.
            if (nMap >= 0) SendSetting(*pSession, kMapCommand, nMap);
            break;
        }
        case kPrevKillLimitId:
        case kNextKillLimitId: {
            // In mode 0 the kill limit is not stepped, even if its list has entries.
            if (m_nModeIndex != 1 && m_nModeIndex != 2) break;
            const int nIndex = StepIndex(m_nKillLimitIndex, nId == kNextKillLimitId ? 1 : -1,
                                         static_cast<int>(m_KillLimitList.size()));
            // An empty list gives -1, which must not reach the room record or the server.
            if (nIndex < 0) break;
            // The room record takes the new index at once, before the send and whatever its
            // outcome, while m_nKillLimitIndex stays as it is.
            room.ruleB = nIndex;
            SendSetting(*pSession, kKillLimitCommand, nIndex);
            break;
        }
        case kPrevRoundId:
        case kNextRoundId: {
            if (g_ChannelType != 1 || room.roomKind != 0) break;
            const int nIndex =
                StepIndex(m_nRoundIndex, nId == kNextRoundId ? 1 : -1, static_cast<int>(m_RoundList.size()));
            // With the five round entries, next from index 4 sends 0, the entry without a number.
            if (nIndex >= 0) SendSetting(*pSession, kRoundCommand, nIndex);
            break;
        }
        default:
            break;
    }
    return 0;
}

void CRoomSettingPanel::LeaveRoom(CClientSession& session) {
    // The exit reply's handler hides the panel; a failed request leaves everything as it is.
    if (session.ownSlot.slotIndex >= kFirstObserverSlot) {
        (void)session.requests.SendRoomEntry(0, session.ownSlot.roomNumber, nullptr);
        return;
    }
    // The console line is written only when the request fails and a console exists; the panel
    // stays open in that case.
    if (!session.requests.ExitRoom() && g_pConsole != nullptr)
        (void)g_pConsole->AddLine("ExitRoom error", false);
}

void CRoomSettingPanel::SendSetting(CClientSession& session, int nCommand, int nValue) {
    // Starts zeroed, so the fields not set below, including the rest of iReserve, go out as 0.
    GameCommand command{};
    command.iSlot = session.ownSlot.slotIndex;
    command.iRoom = session.ownSlot.roomNumber;
    command.iType = kGameCommandInGame;
    command.iCommand = nCommand;
    command.bFlag = 1;
    // The new list position, not the number it stands for: choosing 20 in the short kill-limit
    // list sends command 55 with 2 here.
    command.iReserve[0] = nValue;
    // Not sent, nothing changes: the index follows only the relayed command.
    (void)session.requests.SendGameCommand(&command);
}
