#pragma once
// The training screen (g_pTrainingDlg, "TRAINING", id 5000, style 0xd0, 430 x 245): a player steps
// through the maps of the game's map list with two arrows, sees the map's picture and name, and
// starts an offline room on it with OK or Enter; Cancel and the close button bring back the room
// list and the user list. The lobby menu's first button shows it. The UI manager makes it at
// start, places it at (396, 270) and deletes it at exit; the map list builder fills its names
// right after, in the map list's order, so an index here is an index of g_MapList. Main thread.
//
// Layout (relative to the screen): panel (6, 36, 419, 199) skinned "tex1" (24, 0, 41, 41);
// description (28, 48, 218, 187) "m359"; picture frame (224, 48, 398, 187) "tex2" (271, 169, 174,
// 139); previous 5001 (238, 158, 261, 183) and next 5002 (361, 158, 384, 183), "tex2" 23 x 25,
// tooltips "m208" and "m209"; OK 9000 (83, 208, 210, 236) "m156"; Cancel 9001 (220, 208, 347,
// 236) "m157". The map's picture (146 x 101) at (238, 53), its name in (261, 159, 361, 182).
#include <kv/base/Win32Types.h>

#include <array>
#include <memory>
#include <vector>

#include "ui/toolkit/BaseDlg.h"
#include "ui/toolkit/GUIFrameWindow.h"
#include "ui/toolkit/GUIStatic.h"
#include "ui/toolkit/ImageButton.h"

class CRenderer;

class CTrainingDlg : public CBaseDlg {
public:
    static constexpr int kScreenId = 5000;
    static constexpr DWORD kScreenStyle = 0xd0;
    static constexpr int kWidth = 430;
    static constexpr int kHeight = 245;
    static constexpr int kPreviousId = 5001;
    static constexpr int kNextId = 5002;
    // A map name holds 127 bytes and the terminator; a longer one is cut.
    static constexpr int kNameBytes = 128;
    // The picture atlases: "tex39" holds the pictures of maps 0 to 14, "tex40" those of 15 to 29.
    static constexpr int kMapsPerAtlas = 15;
    static constexpr int kAtlases = 2;

    // Map index 0, no names.
    CTrainingDlg();
    // The names (last first), then the controls in reverse order, then the screen base.
    ~CTrainingDlg() override;

    // The screen, its controls and the two picture atlases. 0 when the screen is not created
    // (nothing else is then), else 1. Called by the UI manager.
    using CBaseDlg::Create;  // the base's overloads stay callable
    int Create(CRenderer* pDevice);
    // Every picture again from the files the texture ids name now, the two atlases, the
    // description, tooltips and button texts. Called by the UI manager.
    void LoadTextures(CRenderer* pDevice);

    // The base's first (2 returns 2); then clicks only: 5001 steps back and 5002 forward through
    // the names, wrapping at both ends; OK starts the training and hides the screen; Cancel and the
    // close button hide it and show the room list and the user list. 0.
    int OnCommand(int nKind, int nId, int a, int b) override;
    // Disabled or hidden: 1. The base's routing (2 returns 2); Enter then starts the training and
    // hides the screen as OK does. The base's result.
    int MsgProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The base's (3 returns 3), then the chosen map's picture and name.
    int Render(CRenderer* pDevice) override;

    // Appends a copy of the name (cut at kNameBytes - 1 bytes; null is empty). The map list
    // builder calls it once per map.
    void AddMapName(const char* szName);
    // The chosen entry: 0 at first, -1 when stepping back through an empty list.
    [[nodiscard]] int GetMapIndex() const { return m_nMapIndex; }
    void SetMapIndex(int nIndex) { m_nMapIndex = nIndex; }
    [[nodiscard]] int GetMapCount() const { return static_cast<int>(m_MapNames.size()); }
    // The name of entry i, null outside the list.
    [[nodiscard]] const char* GetMapName(int i) const;

    // What OK and Enter do: the training room on the chosen map (StartTrainingRoom), then the
    // screen hides. With no valid map (an empty list) nothing is sent and the screen stays.
    void StartTraining();

    // Where the chosen map's picture lies: the atlas (0 "tex39", 1 "tex40") and the cell's
    // top-left in the 512 x 512 atlas. False when the index is outside the list or its picture
    // number outside the picture table.
    struct CMapPicture {
        int nAtlas = 0;
        int u = 0, v = 0;
    };
    [[nodiscard]] bool GetMapPicture(CMapPicture& out) const;

    [[nodiscard]] CImageButton& GetPreviousButton() { return m_Previous; }
    [[nodiscard]] CImageButton& GetNextButton() { return m_Next; }
    [[nodiscard]] CImageButton& GetOkButton() { return m_Ok; }
    [[nodiscard]] CImageButton& GetCancelButton() { return m_Cancel; }

private:
    void LoadPictures(CRenderer* pDevice);
    void LoadTexts();

    CGUIFrameWindow m_Panel;
    CGUIStatic m_Description;
    CGUIWindow m_PictureFrame;
    CImageButton m_Previous;
    CImageButton m_Next;
    int m_nMapIndex = 0;
    std::vector<std::unique_ptr<std::array<char, kNameBytes>>> m_MapNames;
    int m_nAtlases[kAtlases] = {-1, -1};  // the interface's texture indices of "tex39" and "tex40"
    CImageButton m_Ok;
    CImageButton m_Cancel;
};

// Made by the UI manager at start, null before and after.
extern CTrainingDlg* g_pTrainingDlg;
