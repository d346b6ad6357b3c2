/*
 * Runs the options screen: it builds the controls from kOptionControlTable and carries values
 * between them and the global settings. LoadFromSettings is the hub: direction 1 copies settings
 * into the controls, in Create and on a texture reload; a combo choice or slider drag reaches
 * OnCommand, which copies the controls back with direction 0. Settings are thus written while the
 * screen is open, and closing it hides it, saves the file and calls ApplyOption. Slider values
 * live in m_nSliderValues, and m_nOfferedModes maps the resolution box's items to the mode table,
 * so both must be filled before they are read.
 */
#include "screens/lobby/OptionDlg.h"

#include <cmath>
#include <string>

#include "engine/renderer/DisplayModeCheck.h"
#include "engine/renderer/DisplaySettings.h"
#include "engine/script/Script.h"
#include "engine/sound/SoundManager.h"
#include "game/leveldata/FrameFlags.h"
#include "game/leveldata/LevelFlags.h"
#include "game/options/ApplyOption.h"
#include "game/options/GameOption.h"
#include "game/options/OptionFile.h"
#include "game/services/GameRenderer.h"
#include "models/renderstate/SharedRenderStates.h"
#include "net/session/ClientSession.h"
#include "render/water/RainObjects.h"
#include "ui/console/BackBufferSize.h"
#include "ui/toolkit/WindowText.h"

COptionDlg* g_pOptionDlg = nullptr;

namespace {

// One text id per tab, in page order: a tab's index is the page number that SelectTab gets and
// that the table's nPage holds.
constexpr const char* kTabTextIds[kOptionPageCount] = {"m235", "m236", "m237", "m237_1", "m237_2"};
constexpr const char* kScreenNameId = "m234";
constexpr DWORD kLabelPanelStyle = CGUIWindow::kStyleMouseTransparent | CGUIWindow::kStyleNoBackground;

// The resolution items' display modes, and the colour items' bits.
constexpr int kResolutions[][2] = {{640, 480},  {800, 600},  {1024, 768},
                                   {1152, 864}, {1280, 960}, {1280, 1024}};
constexpr int kResolutionCount = sizeof kResolutions / sizeof kResolutions[0];
// A mode's index here is also its index in the resolution row's items, so both lists must keep the
// same order and this one may not outgrow the item array.
static_assert(kResolutionCount <= kOptionMaxItems);
constexpr int kColourBits[] = {16, 32};
constexpr int kColourCount = sizeof kColourBits / sizeof kColourBits[0];

// The item that shows the display width and height; -1 for a width the table lacks.
int ResolutionItemOf(int nWidth, int nHeight) {
    switch (nWidth) {
        case 640:
            return 0;
        case 800:
            return 1;
        case 1024:
            return 2;
        case 1152:
            return 3;
        case 1280:
            // The height counts for this width alone: 1280 x 960 is item 4 and 1280 with another
            // height is item 5, while 1024 x 600 would still read as item 2.
            return nHeight == 960 ? 4 : 5;
        default:
            return -1;
    }
}

int ColourItemOf(int nBits) {
    for (int i = 0; i < kColourCount; ++i)
        if (kColourBits[i] == nBits) return i;
    return -1;
}

// The rows' own placing of a slider value: the nearest step, so that a stored 0.29 (a float a
// little below it) reads 29 and not 28.
int SliderValueOf(float fValue) {
    return static_cast<int>(std::lround(static_cast<double>(fValue) * COptionDlg::kSliderRange));
}

float SettingOf(int nSliderValue) {
    // The way back from SliderValueOf: 29 becomes 0.29, which that function rounds to 29 again, so
    // repeated round trips do not drift.
    return static_cast<float>(nSliderValue) * 0.01f;
}

bool IsGameRunning() {
    return g_pClientSession != nullptr && g_pClientSession->room.roomState == COptionDlg::kRoomStatePlaying;
}

bool HasPostProcessShaders() {
    // Direct3D packs a shader version into the low word, major in the high byte and minor in the
    // low one, so 1.4 is 0x0104 and a plain comparison orders versions. The mask drops the upper
    // word, which is not part of the number.
    return (GetVertexShaderVersion() & 0xFFFFu) >= COptionDlg::kVertexShaderWanted &&
           (GetPixelShaderVersion() & 0xFFFFu) >= COptionDlg::kPixelShaderWanted;
}

}  // namespace

COptionDlg::COptionDlg() = default;

COptionDlg::~COptionDlg() = default;

CGUIWindow& COptionDlg::GetControl(int nRow) {
    // The row is not checked here, so it must be a valid one. kOptGore is row 3 with two combo
    // boxes before it, hence m_Combos[2]; kOptGamma, row 2, is the first slider and takes
    // m_Sliders[0].
    const int nSlot = OptionSlotOf(nRow);
    if (kOptionControlTable[nRow].kind == EOptionKind::Combo) return m_Combos[nSlot];
    return m_Sliders[nSlot];
}

CGUIComboBox* COptionDlg::GetCombo(int nRow) {
    // Null for a slider's row as well as for one out of range; Create and LoadTextures use that to
    // tell the two kinds apart.
    if (nRow < 0 || nRow >= kOptionControlCount || kOptionControlTable[nRow].kind != EOptionKind::Combo)
        return nullptr;
    return &m_Combos[OptionSlotOf(nRow)];
}

CGUISlider* COptionDlg::GetSlider(int nRow) {
    if (nRow < 0 || nRow >= kOptionControlCount || kOptionControlTable[nRow].kind != EOptionKind::Slider)
        return nullptr;
    return &m_Sliders[OptionSlotOf(nRow)];
}

int COptionDlg::GetSliderValue(int nRow) const {
    if (nRow < 0 || nRow >= kOptionControlCount || kOptionControlTable[nRow].kind != EOptionKind::Slider)
        return 0;
    // The screen's own copy and not the thumb's position: the two can differ when the setting lies
    // outside 0..100.
    return m_nSliderValues[OptionSlotOf(nRow)];
}

const char* COptionDlg::GetLabelText(int nRow) const {
    if (nRow < 0 || nRow >= kOptionControlCount) return "";
    return m_szLabels[nRow];
}

int COptionDlg::Create(CRenderer* pDevice) {
    CRectangle rc(0, 0, kWidth, kHeight);
    // The box comes first because the controls are made as its children; if it fails, nothing else
    // is made. A control that fails later does not stop the rest or change the result.
    if (CBaseDlg::Create(GetScriptString(kScreenNameId).c_str(), kScreenStyle, &rc, nullptr, kScreenId,
                         pDevice) == 0)
        return 0;
    CRectangle rcTab(10, 40, 440, 595);
    if (m_TabCtrl.Create("", 0, &rcTab, this, kTabId, pDevice) != 0) {
        for (const char* szId : kTabTextIds) (void)m_TabCtrl.AddTab(GetScriptString(szId).c_str(), pDevice);
    }
    CRectangle rcLabels(0, 0, 1, 1);
    (void)m_LabelPanel.Create("", kLabelPanelStyle, &rcLabels, this, 0);
    for (int nRow = 0; nRow < kOptionControlCount; ++nRow) {
        const COptionControlRow& row = kOptionControlTable[nRow];
        CRectangle rcControl(row.left, row.top, row.right, row.bottom);
        if (CGUIComboBox* pCombo = GetCombo(nRow)) {
            if (pCombo->Create("", 0, &rcControl, this, row.nId, pDevice) != 0) FillComboItems(nRow);
        } else if (CGUISlider* pSlider = GetSlider(nRow)) {
            if (pSlider->Create("", 0, &rcControl, this, row.nId, pDevice) != 0)
                pSlider->SetRange(0, kSliderRange);
        }
    }
    // The tab control's page lies under every control and caption: it goes to the back of the
    // children, which are drawn from the back to the front.
    if (RemoveChild(&m_TabCtrl) != 0) (void)AddChild(&m_TabCtrl);
    // The combo items must be in place before LoadFromSettings selects among them, and the
    // selections before the shader combo's item decides whether the switches are enabled.
    LoadTexts();
    (void)LoadFromSettings(1);
    // Preset 3 is the fourth item, the one that leaves the six details to the player. Presets 0 to
    // 2 fill them in, so their combos are disabled.
    EnableDetailCombos(g_Option.m_nGraphicPreset == 3);
    (void)GetControl(kOptGamma).Enable(0);
    (void)GetControl(kOptShader).Enable(0);
    EnableSwitches(GetCombo(kOptShader)->GetCurSel() == 1);
    // ShowPage and not ShowPage0, which would show the shader combo of page 4 along with page 0.
    for (int nPage = 0; nPage < kOptionPageCount; ++nPage) ShowPage(nPage, nPage == 0);
    return 1;
}

void COptionDlg::LoadTextures(CRenderer* pDevice) {
    CBaseDlg::LoadTextures(pDevice);
    (void)SetText(GetScriptString(kScreenNameId).c_str());
    for (int nTab = 0; nTab < kOptionPageCount; ++nTab)
        (void)m_TabCtrl.SetTabText(nTab, GetScriptString(kTabTextIds[nTab]).c_str());
    // Refilling empties each combo box and may change which modes are offered, so LoadFromSettings
    // has to select the items again afterwards.
    for (int nRow = 0; nRow < kOptionControlCount; ++nRow)
        if (GetCombo(nRow) != nullptr) FillComboItems(nRow);
    LoadTexts();
    (void)LoadFromSettings(1);
}

void COptionDlg::FillComboItems(int nRow) {
    const COptionControlRow& row = kOptionControlTable[nRow];
    CGUIComboBox& combo = *GetCombo(nRow);
    (void)combo.ResetContent();
    if (nRow == kOptResolution) {
        FillResolutionItems(combo);
        return;
    }
    for (int i = 0; i < row.nItemCount; ++i) {
        if (row.bItemIds)
            (void)combo.AddString(GetScriptString(row.items[i]).c_str());
        else
            (void)combo.AddString(row.items[i]);
    }
}

// Only the modes the display takes: a mode larger than the desktop's usable area would put the
// spawn map's button and the equipment grid's foot off the screen. A desktop too small for every
// mode (or a display that takes none) keeps the whole table, so the box never stands empty.
void COptionDlg::FillResolutionItems(CGUIComboBox& combo) {
    const COptionControlRow& row = kOptionControlTable[kOptResolution];
    // Starts afresh on each refill. If the display takes all modes but 1152 x 864, the list
    // becomes 0, 1, 2, 4, 5: item 3 of the box then stands for mode 4, 1280 x 960.
    m_nOfferedModeCount = 0;
    for (int i = 0; i < kResolutionCount; ++i)
        if (DisplayTakesMode(kResolutions[i][0], kResolutions[i][1]))
            m_nOfferedModes[m_nOfferedModeCount++] = i;
    if (m_nOfferedModeCount == 0)
        for (int i = 0; i < kResolutionCount; ++i) m_nOfferedModes[m_nOfferedModeCount++] = i;
    for (int i = 0; i < m_nOfferedModeCount; ++i) (void)combo.AddString(row.items[m_nOfferedModes[i]]);
}

// The reverse of m_nOfferedModes. Gives -1 for a mode that is not offered, and also for the -1 of
// an unknown width, since the stored modes are 0 or more.
int COptionDlg::OfferedItemOf(int nMode) const {
    for (int i = 0; i < m_nOfferedModeCount; ++i)
        if (m_nOfferedModes[i] == nMode) return i;
    return -1;
}

void COptionDlg::LoadTexts() {
    // The looked-up string is a temporary, so the caption is copied into the row's own buffer,
    // which GetLabelText can hand out later.
    for (int nRow = 0; nRow < kOptionControlCount; ++nRow)
        toolkit::CopyWindowText(m_szLabels[nRow], kLabelBytes,
                                GetScriptString(kOptionControlTable[nRow].szLabel).c_str());
}

void COptionDlg::SetSlider(int nRow, float fValue) {
    const int nValue = SliderValueOf(fValue);
    m_nSliderValues[OptionSlotOf(nRow)] = nValue;
    // A value outside 0..100 leaves the thumb where it is; the screen keeps the value, so that
    // taking the settings back changes nothing the table cannot show.
    (void)GetSlider(nRow)->SetPos(nValue);
}

// Any direction other than 1 means controls to settings. The result names the direction taken, 1
// or 0, so 0 is no failure.
int COptionDlg::LoadFromSettings(int nDirection) {
    if (nDirection == 1) {
        const int nResolution =
            OfferedItemOf(ResolutionItemOf(g_DisplaySettings.m_nWidth, g_DisplaySettings.m_nHeight));
        // A size or colour depth that the boxes cannot show leaves their selection as it was.
        if (nResolution >= 0) (void)GetCombo(kOptResolution)->SetCurSel(nResolution);
        const int nColour = ColourItemOf(g_DisplaySettings.m_nColorBit);
        if (nColour >= 0) (void)GetCombo(kOptColourDepth)->SetCurSel(nColour);
        // The resolution and colour rows get null from both lookups and are passed over here,
        // having been set above.
        for (int nRow = 0; nRow < kOptionControlCount; ++nRow) {
            const EOptionField field = kOptionControlTable[nRow].field;
            if (const int16_t* pField = OptionIntField(field))
                (void)GetCombo(nRow)->SetCurSel(*pField);
            else if (const float* pValue = OptionFloatField(field))
                SetSlider(nRow, *pValue);
        }
        return 1;
    }

    // The item counts among the offered modes, so it goes through m_nOfferedModes to reach the
    // table. An item outside that list, such as -1, leaves the display size alone.
    const int nResolution = GetCombo(kOptResolution)->GetCurSel();
    if (nResolution >= 0 && nResolution < m_nOfferedModeCount) {
        g_DisplaySettings.m_nWidth = kResolutions[m_nOfferedModes[nResolution]][0];
        g_DisplaySettings.m_nHeight = kResolutions[m_nOfferedModes[nResolution]][1];
    }
    const int nColour = GetCombo(kOptColourDepth)->GetCurSel();
    if (nColour >= 0 && nColour < kColourCount) g_DisplaySettings.m_nColorBit = kColourBits[nColour];
    const int nGamma = GetSliderValue(kOptGamma);
    // A stored gamma of 1.5 is held as 150 and fails this test, so it survives untouched. The
    // sliders further down have no such test: their 150 goes back as 1.5.
    if (nGamma >= 0 && nGamma <= kSliderRange) g_DisplaySettings.m_fGamma = SettingOf(nGamma);

    const int nPreset = GetCombo(kOptPreset)->GetCurSel();
    // Stored before ApplyGraphicPreset is called, since that function is not handed the preset.
    g_Option.m_nGraphicPreset = static_cast<int16_t>(nPreset);
    // With preset 3 the combos lead and the detail fields follow.
    if (nPreset == 3) {
        for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow)
            *OptionIntField(kOptionControlTable[nRow].field) =
                static_cast<int16_t>(GetCombo(nRow)->GetCurSel());
        EnableDetailCombos(true);
    } else if (nPreset >= 0 && nPreset <= 2) {
        (void)ApplyGraphicPreset();
        // Here the fields lead: the preset has been applied, and the disabled combos are set to
        // show what the detail fields now hold.
        for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow)
            (void)GetCombo(nRow)->SetCurSel(*OptionIntField(kOptionControlTable[nRow].field));
        EnableDetailCombos(false);
    }

    // The shader choice is stored even outside a running game, unlike the switches that depend on
    // it.
    for (const int nRow :
         {kOptLightmap, kOptGore, kOptShader, kOptDecoLayer, kOptInvertMouse, kOptVehicleInvertMouse})
        *OptionIntField(kOptionControlTable[nRow].field) = static_cast<int16_t>(GetCombo(nRow)->GetCurSel());
    for (const int nRow :
         {kOptMusicVolume, kOptSoundVolume, kOptMouseSmoothing, kOptKeyboardSmoothing, kOptMouseSensitivity})
        *OptionFloatField(kOptionControlTable[nRow].field) = SettingOf(GetSliderValue(nRow));

    const int nLanguage = GetCombo(kOptLanguage)->GetCurSel();
    // The comparison must come before the store. The flag is not lowered here, so it stays set
    // when the player picks another language and then returns to the first.
    if (nLanguage != g_Option.m_nSelectLanguage) {
        g_Option.m_nSelectLanguage = static_cast<int16_t>(nLanguage);
        g_Option.m_bLanguageChanged = true;
    }

    TakePostProcessing();
    return 0;
}

// Outside a running game the switches are neither taken nor cleared: they belong to the game the
// round start prepared. Shader 0 switches everything off, rain included; shader 1 needs vertex
// shader 1.1 and pixel shader 1.4, and anything else leaves the switches alone.
void COptionDlg::TakePostProcessing() {
    if (!IsGameRunning()) return;
    const int nShader = GetCombo(kOptShader)->GetCurSel();
    if (nShader == 0) {
        g_bPostProcessAvailable = 0;
        // Only the fields are cleared; the combos keep their items, disabled, so the player's
        // choices are still there if the shader is switched on again.
        for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
            *OptionIntField(kOptionControlTable[nRow].field) = 0;
        DisableRain();
        EnableSwitches(false);
    } else if (nShader == 1 && HasPostProcessShaders()) {
        g_bPostProcessAvailable = 1;
        EnableSwitches(true);
        // Writes the fields anew from the combos, which undoes the zeros an earlier shader 0 left
        // in them.
        for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
            *OptionIntField(kOptionControlTable[nRow].field) =
                static_cast<int16_t>(GetCombo(nRow)->GetCurSel());
    }
}

// Relies on the detail rows standing together in the table. A row inserted between them would be
// enabled with them, and LoadFromSettings would write through its integer field, which must not be
// null.
void COptionDlg::EnableDetailCombos(bool bEnable) {
    for (int nRow = kOptFirstDetail; nRow <= kOptLastDetail; ++nRow)
        (void)GetControl(nRow).Enable(bEnable ? 1 : 0);
}

void COptionDlg::EnableSwitches(bool bEnable) {
    for (int nRow = kOptFirstSwitch; nRow <= kOptLastSwitch; ++nRow)
        (void)GetControl(nRow).Enable(bEnable ? 1 : 0);
}

int COptionDlg::SetState(int nState) {
    // Centred anew at each showing, as the back buffer may have changed size since the last one.
    // When its size cannot be read, the box stays where it is.
    if (nState == kStateShown) {
        int nScreenWidth = 0, nScreenHeight = 0;
        if (GetBackBufferSize(GetGameRenderer(), nScreenWidth, nScreenHeight)) {
            CRectangle rc;
            (void)GetRect(&rc);
            const int nBoxWidth = rc.right - rc.left, nBoxHeight = rc.bottom - rc.top;
            // A box taller than the screen would start above it: 660 on a height of 600 gives -30,
            // so 0 is used and the top stays visible.
            const int y = (nScreenHeight - nBoxHeight) / 2;
            (void)MoveWindow((nScreenWidth - nBoxWidth) / 2, y > 0 ? y : 0, nBoxWidth, nBoxHeight);
        }
    }
    return CBaseDlg::SetState(nState);
}

// Touches the rows of this page and no others, so whoever shows a page must hide the previous one.
void COptionDlg::ShowPage(int nPage, bool bShow) {
    const int nState = bShow ? kStateShown : kStateHidden;
    for (int nRow = 0; nRow < kOptionControlCount; ++nRow)
        if (kOptionControlTable[nRow].nPage == nPage) (void)GetControl(nRow).SetState(nState);
}

// Takes the shader combo along although the table puts it on page 4, so hiding page 0 hides that
// combo too.
void COptionDlg::ShowPage0(bool bShow) {
    ShowPage(0, bShow);
    (void)GetControl(kOptShader).SetState(bShow ? kStateShown : kStateHidden);
}
void COptionDlg::ShowPage1(bool bShow) {
    ShowPage(1, bShow);
}
void COptionDlg::ShowPage2(bool bShow) {
    ShowPage(2, bShow);
}
void COptionDlg::ShowPage3(bool bShow) {
    ShowPage(3, bShow);
}
void COptionDlg::ShowPage4(bool bShow) {
    ShowPage(4, bShow);
}

void COptionDlg::SelectTab(int nTab) {
    switch (nTab) {
        case 0:
            // Page 0 alone: the shader combo, which ShowPage0 counts in, stays with page 4.
            ShowPage1(false);
            ShowPage2(false);
            ShowPage3(false);
            ShowPage4(false);
            ShowPage(0, true);
            break;
        case 1:
            ShowPage0(false);
            ShowPage1(true);
            ShowPage2(false);
            ShowPage3(false);
            ShowPage4(false);
            break;
        case 2:
        case 3:
        case 4:
            // Everything is hidden before one page is shown. For tab 4 the order matters:
            // ShowPage0(false) after ShowPage4(true) would hide the shader combo again.
            ShowPage0(false);
            ShowPage1(false);
            ShowPage2(false);
            ShowPage3(false);
            ShowPage4(false);
            if (nTab == 2) ShowPage2(true);
            if (nTab == 3) ShowPage3(true);
            if (nTab == 4) ShowPage4(true);
            break;
        // An unknown tab leaves the page that is showing.
        default:
            break;
    }
}

// Sets the controls and the rain switch, but not g_Option: the shader setting keeps its value
// until the next LoadFromSettings(0) stores the 0 selected here. The switches' own selections
// stay.
void COptionDlg::DisableControls() {
    CGUIComboBox& shader = *GetCombo(kOptShader);
    (void)shader.SetCurSel(0);
    (void)shader.Enable(0);
    EnableSwitches(false);
    g_bRainEnabled = 0;
}

// Makes the combo usable again and no more: its item stays as it is, and the switches remain
// disabled until TakePostProcessing or Create enables them.
void COptionDlg::EnableShaderControl() {
    (void)GetControl(kOptShader).Enable(1);
}

// The base handles the command first, but its result is dropped: the answer is 0 whatever
// happened.
int COptionDlg::OnCommand(int nKind, int nId, int a, int b) {
    (void)CBaseDlg::OnCommand(nKind, nId, a, b);
    switch (nKind) {
        case kCommandTabSelected:
            if (nId == kTabId) SelectTab(a);
            break;
        case kCommandClicked:
            // The settings were already written as the controls changed, so closing does not read
            // the controls again.
            if (nId == kCloseButtonId) {
                (void)SetState(kStateHidden);
                // A file that cannot be written keeps its old contents; the options still apply.
                (void)SaveOption();
                (void)ApplyOption();
            }
            break;
        case kCommandSliderDrag:
            // Matched by id among the sliders alone, whose ids are all different; the repeated ids
            // 1530 and 1540 belong to combo boxes.
            for (int nRow = 0; nRow < kOptionControlCount; ++nRow) {
                if (kOptionControlTable[nRow].kind != EOptionKind::Slider ||
                    kOptionControlTable[nRow].nId != nId)
                    continue;
                // Must be stored before LoadFromSettings(0) below, which reads the sliders from
                // this array. The two volumes also go to the sound manager at once, so 40 is heard
                // as 0.4 during the drag.
                m_nSliderValues[OptionSlotOf(nRow)] = a;
                if (g_pSoundManager != nullptr && nRow == kOptMusicVolume)
                    g_pSoundManager->SetMusicVolume(SettingOf(a));
                if (g_pSoundManager != nullptr && nRow == kOptSoundVolume)
                    g_pSoundManager->m_fSoundVolume = SettingOf(a);
            }
            (void)LoadFromSettings(0);
            break;
        // Which combo changed does not matter, and a repeated id could not tell: the controls are
        // all taken back together.
        case kCommandComboChosen:
            (void)LoadFromSettings(0);
            break;
        default:
            break;
    }
    return 0;
}

int COptionDlg::Render(CRenderer* pDevice) {
    return CBaseDlg::Render(pDevice);
}
