/*
 * Lets the player step through a list of maps and start a training room on the one shown. The list
 * is filled through AddMapName; the arrow clicks reach OnCommand and change only m_nMapIndex, from
 * which Render works out the picture and the name on each frame. OK and Enter both end in
 * StartTraining, which hides the dialog, while Cancel and the close button hide it and bring back
 * the lobby lists. Create builds the child windows, and LoadTextures later renews their pictures
 * and texts without creating them again.
 */
#include "screens/ingame/TrainingDlg.h"

#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <string>

#include "engine/file/DataFolders.h"
#include "engine/renderer/Renderer.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "game/services/GUI.h"
#include "game/services/GUISkin.h"
#include "net/services/LobbyScreens.h"
#include "screens/ingame/TrainingRoom.h"
#include "screens/lobby/BoxParts.h"
#include "ui/sprite/Sprite.h"
#include "ui/toolkit/GUIThread.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/WindowText.h"

CTrainingDlg* g_pTrainingDlg = nullptr;

namespace {

constexpr int kAtlas = 512;
constexpr DWORD kPartStyle = CGUIWindow::kStyleFocusParent;
constexpr DWORD kDescriptionStyle = 0x400;
constexpr const char* kAtlasIds[CTrainingDlg::kAtlases] = {"tex39", "tex40"};

// The arrows: 23 x 25 pictures of "tex2", normal, hover, pressed and disabled.
constexpr int kArrowWidth = 23, kArrowHeight = 25;
struct CArrow {
    int nId;
    int l, t;
    const char* szToolTip;
    int pictures[4][2];
};
// Positions are relative to the dialog, and each pair in the last field is the left and top texel
// for one state. The disabled pair repeats the normal one, so a disabled arrow looks the same.
constexpr CArrow kArrows[2] = {
    {CTrainingDlg::kPreviousId, 238, 158, "m208", {{285, 315}, {271, 347}, {271, 373}, {285, 315}}},
    {CTrainingDlg::kNextId, 361, 158, "m209", {{408, 315}, {295, 347}, {295, 373}, {408, 315}}},
};

// The frame behind the map's picture, cut from "tex2".
constexpr int kFrameU = 271, kFrameV = 169, kFrameWidth = 174, kFrameHeight = 139;

// The map's picture: a cell of 146 x 101 in a grid of 147 x 102, three cells a row, five rows.
constexpr int kPictureLeft = 238, kPictureTop = 53;
constexpr int kPictureWidth = 146, kPictureHeight = 101;
constexpr int kPictureColumns = 3;
// Three columns of 147 take 441 texels and five rows of 102 take 510, so the last cell still lies
// inside the 512 atlas.
constexpr int kPictureCells = 15;
// The map's name between the arrows: one line, centred both ways, white, no shadow.
constexpr int kNameLeft = 261, kNameTop = 159, kNameRight = 361, kNameBottom = 182;
constexpr DWORD kNameFormat = 0x260;

// Both callers set the pictures before they create the arrow or load its textures.
void SetArrowPictures(CImageButton& arrow, const CArrow& look) {
    const std::string file = GetScriptString("tex2");
    for (int nState = 0; nState < 4; ++nState)
        arrow.SetPicture(nState, file.c_str(), look.pictures[nState][0], look.pictures[nState][1],
                         kArrowWidth, kArrowHeight);
}

void LoadFramePicture(CGUIWindow& frame, CRenderer* pDevice) {
    (void)frame.LoadTexture(pDevice, GetScriptString("tex2").c_str(),
                            CGUIUVRect(kFrameU, kFrameV, kFrameWidth, kFrameHeight, kAtlas, kAtlas));
}

}  // namespace

CTrainingDlg::CTrainingDlg() = default;

CTrainingDlg::~CTrainingDlg() {
    // The names go before the buttons, last first.
    while (!m_MapNames.empty()) m_MapNames.pop_back();
}

// The base dialog comes first because the children take it as their parent. Only its failure
// returns 0; a child that cannot be created does not stop the rest.
int CTrainingDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    if (CBaseDlg::Create("TRAINING", kScreenStyle, &rc, nullptr, kScreenId, pDevice) == 0) return 0;
    (void)LobbyBoxes::CreateInnerPanel(m_Panel, this, CRectangle(6, 36, 419, 199), pDevice);
    CRectangle rcDescription(28, 48, 218, 187);
    (void)m_Description.Create(GetScriptString("m359").c_str(), kDescriptionStyle, &rcDescription, this, 0,
                               pDevice);
    CRectangle rcFrame(224, 48, 398, 187);
    (void)m_PictureFrame.Create("", kPartStyle, &rcFrame, this, 0);
    LoadFramePicture(m_PictureFrame, pDevice);
    for (const CArrow& look : kArrows) {
        // The id picks the member, so Create and LoadTextures can share one table for both arrows.
        CImageButton& arrow = look.nId == kPreviousId ? m_Previous : m_Next;
        SetArrowPictures(arrow, look);
        CRectangle rcArrow(look.l, look.t, look.l + kArrowWidth, look.t + kArrowHeight);
        if (arrow.Create("", 0, &rcArrow, this, look.nId, pDevice) == 0) continue;
        arrow.SetToolTipText(GetScriptString(look.szToolTip).c_str());
    }
    (void)LobbyBoxes::CreateButton(m_Ok, "m156", CRectangle(83, 208, 210, 236), this, kOkId, pDevice);
    (void)LobbyBoxes::CreateButton(m_Cancel, "m157", CRectangle(220, 208, 347, 236), this, kCancelId,
                                   pDevice);
    LoadPictures(pDevice);
    return 1;
}

// Sets the shared data folder for the atlas loads and puts it back to 0 after them, so nothing may
// return in between.
void CTrainingDlg::LoadPictures(CRenderer* pDevice) {
    SetCurrentDataFolder(2);
    for (int n = 0; n < kAtlases; ++n)
        m_nAtlases[n] = GUI::LoadTexture(pDevice, GetScriptString(kAtlasIds[n]).c_str());
    SetCurrentDataFolder(0);
}

// The text ids repeat those in Create and kArrows. An id changed in only one place would show one
// text at first and another after a reload.
void CTrainingDlg::LoadTexts() {
    (void)m_Description.SetText(GetScriptString("m359").c_str());
    m_Previous.SetToolTipText(GetScriptString("m208").c_str());
    m_Next.SetToolTipText(GetScriptString("m209").c_str());
    (void)m_Ok.SetText(GetScriptString("m156").c_str());
    (void)m_Cancel.SetText(GetScriptString("m157").c_str());
}

// The pictures are assigned again before each button loads its textures, and the texts are renewed
// last.
void CTrainingDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    LobbyBoxes::SkinInnerPanel(m_Panel, pDevice);
    LoadFramePicture(m_PictureFrame, pDevice);
    for (const CArrow& look : kArrows) {
        CImageButton& arrow = look.nId == kPreviousId ? m_Previous : m_Next;
        SetArrowPictures(arrow, look);
        (void)arrow.LoadTextures(pDevice);
    }
    for (CImageButton* pButton : {&m_Ok, &m_Cancel}) {
        LobbyBoxes::SetButtonPictures(*pButton);
        (void)pButton->LoadTextures(pDevice);
    }
    LoadPictures(pDevice);
    LoadTexts();
}

void CTrainingDlg::AddMapName(const char* szName) {
    // Each name has its own heap block, so a pointer from GetMapName stays valid when the vector
    // grows. A null name is stored as an empty string and still takes an index, which keeps later
    // maps in step with their numbers.
    auto pName = std::make_unique<std::array<char, kNameBytes>>();
    toolkit::CopyWindowText(pName->data(), pName->size(), szName != nullptr ? szName : "");
    m_MapNames.push_back(std::move(pName));
}

// Null means that the index names no map; StartTraining and Render use this as their range check.
const char* CTrainingDlg::GetMapName(int i) const {
    if (i < 0 || i >= GetMapCount()) return nullptr;
    return m_MapNames[static_cast<std::size_t>(i)]->data();
}

// The atlas follows from the map's index, but the cell comes from g_MapPictureIndex. Picture
// number 7 is column 1 of row 2, so u = 147 * 1 = 147 and v = 102 * 2 = 204.
bool CTrainingDlg::GetMapPicture(CMapPicture& out) const {
    out = CMapPicture{};
    // Checked against the picture table as well as the list, because the list can be longer. A map
    // past the table has no picture but still shows its name and can be started.
    if (m_nMapIndex < 0 || m_nMapIndex >= GetMapCount() || m_nMapIndex >= kMapPictureCount) return false;
    const int n = g_MapPictureIndex[m_nMapIndex];
    // A picture number past the grid would cut a rectangle outside the atlas.
    if (n < 0 || n >= kPictureCells) return false;
    out.nAtlas = m_nMapIndex / kMapsPerAtlas;
    // On this return nAtlas already holds a number past the array, so a caller must go by the
    // result and not by out.
    if (out.nAtlas >= kAtlases) return false;
    out.u = (kPictureWidth + 1) * (n % kPictureColumns);
    out.v = (kPictureHeight + 1) * (n / kPictureColumns);
    return true;
}

void CTrainingDlg::StartTraining() {
    // An empty list leaves the index at -1: there is no map to start, and a room on an invalid
    // index would load nothing.
    if (GetMapName(m_nMapIndex) == nullptr) return;
    (void)StartTrainingRoom(m_nMapIndex);
    (void)SetState(kStateHidden);
}

// Returns 2 only when the base consumed the command; clicks handled here return 0.
int CTrainingDlg::OnCommand(int nKind, int nId, int a, int b) {
    if (CBaseDlg::OnCommand(nKind, nId, a, b) == 2) return 2;
    if (nKind != kCommandClicked) return 0;
    const int nCount = GetMapCount();
    switch (nId) {
        case kPreviousId:
            // Both arrows wrap: with five maps, previous goes from 0 to 4 and next from 4 to 0.
            // With an empty list previous gives -1 and next gives 0, and GetMapName rejects both.
            --m_nMapIndex;
            if (m_nMapIndex < 0) m_nMapIndex = nCount - 1;
            break;
        case kNextId:
            ++m_nMapIndex;
            if (m_nMapIndex >= nCount) m_nMapIndex = 0;
            break;
        case kOkId:
            StartTraining();
            break;
        case kCancelId:
        case kCloseButtonId:
            (void)SetState(kStateHidden);
            // Only this way out shows the lobby lists; StartTraining hides the dialog without
            // them.
            LobbyScreens::ShowRoomAndUserLists();
            break;
        default:
            break;
    }
    return 0;
}

int CTrainingDlg::MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    KV_ASSERT_THREAD(GUI::GetThreadRole());
    if (m_nEnabled == 0 || m_nState == kStateHidden) return 1;
    const int nResult = CBaseDlg::MsgProc(msg, wParam, lParam);
    if (nResult == 2) return 2;
    // The base has already seen the key, so an Enter that it consumed does not start a room.
    if (msg == WM_KEYDOWN && wParam == static_cast<WPARAM>(VK_RETURN)) StartTraining();
    return nResult;
}

int CTrainingDlg::Render(CRenderer* pDevice) {
    const int nResult = CBaseDlg::Render(pDevice);
    // Leaves before BeginText, so the EndText at the bottom always has its partner.
    if (nResult == 3) return 3;
    (void)GUI::BeginText(pDevice);
    // The picture and name constants are relative to the dialog, so its corner is read on each
    // frame and they follow the window when it moves.
    const int L = m_rcWindow.left, T = m_rcWindow.top;
    CMapPicture picture;
    if (pDevice != nullptr && GetMapPicture(picture)) {
        // A missing atlas draws the cell untextured, as the device does for a null texture.
        (void)pDevice->SetTexture(0, GUI::GetTexture(m_nAtlases[picture.nAtlas]));
        UI::DrawSprite(static_cast<float>(L + kPictureLeft), static_cast<float>(T + kPictureTop),
                       kPictureWidth, kPictureHeight, static_cast<float>(picture.u),
                       static_cast<float>(picture.v), kPictureWidth, kPictureHeight, kAtlas, kAtlas, -1);
    }
    if (const char* szName = GetMapName(m_nMapIndex)) {
        // The dialog's own font wins, and the skin's normal font is used only when none is set.
        CGUIFont* pFont = GetFont() != nullptr ? GetFont() : g_GUISkin.GetNormalFont();
        CRectangle rc(L + kNameLeft, T + kNameTop, L + kNameRight, T + kNameBottom);
        GUI::DrawText(&rc, szName, pFont, 255, 255, 255, kNameFormat, -1, -1, -1);
    }
    GUI::EndText(pDevice);
    return nResult;
}
