#pragma once
// The options screen (g_pOptionDlg, "m234", style 0x50, id 1500, 450 x 605): five pages under a tab
// control (id 1501 at (10, 40, 440, 595), tabs "m235", "m236", "m237", "m237_1", "m237_2"): display
// and detail, volumes, mouse and keyboard, language, and the post-processing of a running game.
// Every control edits one setting (OptionControls.h) and every change is taken over at once; the
// close button hides the screen, writes the options file and applies the options. The lobby menu
// bar and the game's keys show it; the round start enables its shader control, and leaving a game
// disables it again (DisableControls). Main thread only.
#include "screens/lobby/OptionControls.h"
#include "screens/lobby/OptionLabelPanel.h"
#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIComboBox.h"
#include "ui/toolkit/GUISlider.h"
#include "ui/toolkit/GUITabCtrl.h"

class CRenderer;

class COptionDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 1500;
    static constexpr DWORD kScreenStyle = 0x50;  // the title bar's close button
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 605;
    static constexpr int kTabId = 1501;
    static constexpr int kSliderRange = 100;
    // A running game's room state: only then does the shader choice touch the post-processing.
    static constexpr int kRoomStatePlaying = 2;
    // The oldest shader versions the post-processing runs on (major << 8 | minor of the tokens).
    static constexpr unsigned kVertexShaderWanted = 0x0101;
    static constexpr unsigned kPixelShaderWanted = 0x0104;

    // Hidden; every slider's value 0.
    COptionDlg();
    ~COptionDlg() override;

    // The screen, the tab control with its five tabs (tab 0 selected), the label panel (style 5,
    // (0, 0, 1, 1), no id), then every control of the table with its items (sliders 0 to 100);
    // then LoadFromSettings(1). The six detail combos are enabled only for preset 3, the gamma
    // slider and the shader combo are disabled, the switches enabled only while the shader combo
    // reads 1; page 0's controls shown and every other hidden. 0 when the screen is not created
    // (nothing else is then), else 1.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // The base's textures; the screen's name, the tab texts and every combo's item texts again as
    // the text ids name them now, each combo and slider set from its setting again. Called by the
    // UI manager after a language switch.
    void LoadTextures(CRenderer* pDevice);

    // 1: the controls from the settings; returns 1. 0: the settings from the controls; returns 0.
    // The resolution box offers only the modes of its table that the display takes (all six when it
    // takes none), in the table's order; an item stands for the mode it shows.
    // Settings to controls: the resolution item of the display width (640, 800, 1024, 1152 ->
    // 0..3, 1280 -> 4 for a height of 960 and 5 otherwise; another width, or a mode the box does not
    // offer, leaves the item), the
    // colour item from the bits (16, 32; others leave it), every combo from its field, every
    // slider from its value x 100 rounded to the nearest step.
    // Controls to settings: the display mode an item shows (no item changes nothing), the preset (0..2
    // applied to the six detail combos, which then show the result and are disabled; 3 takes the six combos
    // and enables them), every other field from its control (a combo's index as it is, a slider's value x
    // 0.01), the language with the changed flag when it differs, and, only while the session's room plays,
    // the post-processing (see the .cpp).
    int LoadFromSettings(int nDirection);
    // 5 centres the screen on the back buffer (y at least 0), keeping its size; then the base's.
    int SetState(int nState) override;
    // Shows (state 5) or hides (0) the controls of one page; page 0 includes the shader combo.
    void ShowPage0(bool bShow);
    void ShowPage1(bool bShow);
    void ShowPage2(bool bShow);
    void ShowPage3(bool bShow);
    void ShowPage4(bool bShow);
    // The end of a game: the shader combo back to item 0 and disabled, the eight switches disabled
    // and the rain switch 0.
    void DisableControls();
    // The round start: the shader combo enabled, so the post-processing can be switched.
    void EnableShaderControl();
    // The base's first (2 is returned then). The tab control's selection switches pages; the close
    // button (10) hides, saves and applies; a slider's move (1536) sets the music (1520) or effect
    // (1521) volume of the sound manager when there is one, then takes every setting; a combo's
    // choice (1281) takes every setting. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    int Render(CRenderer* pDevice) override;

    // The control of a row; the combo box or the slider, null when the row is of the other kind.
    [[nodiscard]] CGUIWindow& GetControl(int nRow);
    [[nodiscard]] CGUIComboBox* GetCombo(int nRow);
    [[nodiscard]] CGUISlider* GetSlider(int nRow);
    // The value (0..100) a slider row holds: set with the settings or by the slider's last move.
    [[nodiscard]] int GetSliderValue(int nRow) const;
    [[nodiscard]] CGUITabCtrl& GetTabCtrl() { return m_TabCtrl; }
    [[nodiscard]] COptionLabelPanel& GetLabelPanel() { return m_LabelPanel; }
    // The caption of a row as the text tables gave it at the last creation or texture load.
    [[nodiscard]] const char* GetLabelText(int nRow) const;

private:
    static constexpr int kLabelBytes = 128;

    void ShowPage(int nPage, bool bShow);
    void SelectTab(int nTab);
    void FillComboItems(int nRow);
    void FillResolutionItems(CGUIComboBox& combo);
    // The resolution box's item of a mode of the table (0..5), -1 when the box does not offer it.
    [[nodiscard]] int OfferedItemOf(int nMode) const;
    void SetSlider(int nRow, float fValue);
    void LoadTexts();
    void EnableDetailCombos(bool bEnable);
    void EnableSwitches(bool bEnable);
    // Step 5 of taking the settings: the post-processing switches of a running game.
    void TakePostProcessing();

    COptionLabelPanel m_LabelPanel;
    CGUITabCtrl m_TabCtrl;
    CGUIComboBox m_Combos[kOptionComboCount];
    CGUISlider m_Sliders[kOptionSliderCount];
    // The sliders' values as the screen knows them: the thumb is placed in whole pixels, so the
    // value read back from it can lie one below the value set, and every rebuild would lower a
    // setting by one.
    int m_nSliderValues[kOptionSliderCount] = {};
    char m_szLabels[kOptionControlCount][kLabelBytes] = {};
    // The modes of the table (0..5) the resolution box offers, in its items' order.
    int m_nOfferedModes[kOptionMaxItems] = {};
    int m_nOfferedModeCount = 0;
};

// Made by the UI manager at start, null before and after.
extern COptionDlg* g_pOptionDlg;
