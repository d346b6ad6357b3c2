// The screen set with recording screens in every row: what UI::CreateAllUI makes, shows and
// places, what UI::LoadUITextures reloads and in which order, what UI::DestroyAllUI deletes; and
// the shared icon atlases, on the recording renderer with pictures of a generated installation.
#include <kv/testing/ImageWriter.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/DataFolders.h"
#include "engine/file/tests/DataFsTestSupport.h"
#include "engine/math/Rectangle.h"
#include "engine/script/Script.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/datakey/DataTableKey.h"
#include "game/services/GUISkin.h"
#include "game/services/GameRenderer.h"
#include "game/services/UIManager.h"
#include "game/tables/DataScriptFile.h"
#include "game/tables/ItemTable.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "ui/manager/RowPlaceholder.h"
#include "ui/manager/UIRows.h"
#include "ui/manager/WhisperNames.h"
#include "ui/toolkit/GUIWindow.h"
#include "ui/toolkit/IconTextures.h"
#include "ui/toolkit/WindowManager.h"
#include "ui/toolkit/tests/ToolkitTestSupport.h"

namespace {
// Null outside a running UIManagerTest: SetUp points it at the fixture's recording renderer and
// TearDown clears it again.
CRenderer* g_pManagerTestRenderer = nullptr;
}  // namespace

// Defined between the two unnamed namespaces so that it has external linkage: code outside this
// file that asks for the game's renderer gets the one the fixture has set.
CRenderer* GetGameRenderer() {
    return g_pManagerTestRenderer;
}

namespace {

using UI::EUIRow;

// What the recording screens did, in order: "make LoginDlg", "create LoginDlg", "textures
// LoginDlg", "delete LoginDlg".
std::vector<std::string> g_journal;
// The rows whose create function fails.
std::vector<EUIRow> g_failingRows;

void Note(const char* szWhat, EUIRow key) {
    g_journal.push_back(std::string(szWhat) + " " + UI::GetRowName(key));
}

// Filters the journal by its first word and returns the row names alone, in the order they were
// noted. With "create", the line "create LoginDlg" gives "LoginDlg".
std::vector<std::string> Journal(const char* szWhat) {
    std::vector<std::string> lines;
    // The space belongs to the prefix, so only the whole first word matches and the name is left
    // without a leading blank.
    const std::string strPrefix = std::string(szWhat) + " ";
    for (const std::string& line : g_journal)
        if (line.rfind(strPrefix, 0) == 0) lines.push_back(line.substr(strPrefix.size()));
    return lines;
}

// The notice's create rectangle: right and bottom before left and top.
const CRectangle kNoticeRect(644, 600, 360, 170);

// A screen of row N that records its calls and creates itself 100 x 50 at (0, 0), the notice's row
// with the notice's inverted rectangle. The heap ones note their making and deletion; the static
// ones are made before the program's entry, when the journal may not exist yet.
template <int N>
class CRecordingScreen : public CGUIWindow {
public:
    static constexpr EUIRow kKey = static_cast<EUIRow>(N);
    // The default is true because HeapRow makes its object with new T() and passes no argument;
    // the static objects pass false.
    explicit CRecordingScreen(bool bHeap = true) : m_bHeap(bHeap) {
        if (m_bHeap) Note("make", kKey);
    }
    // The static objects must stay silent here as well: they are destroyed at program exit, when
    // the journal may already be gone.
    ~CRecordingScreen() override {
        if (m_bHeap) Note("delete", kKey);
    }
    using CGUIWindow::Create;  // the base's overloads stay callable
    // The signature HeapRow and StaticRow call. It hides the base's Create functions, which is why
    // the using declaration above is needed for the call at the end of this one.
    int Create(CRenderer* pDevice) {
        Note("create", kKey);
        EXPECT_EQ(pDevice, g_pManagerTestRenderer);
        // A failing row returns before the base's Create, so the window is never listed with the
        // window manager. The attempt is already in the journal by then, and tests expect it
        // there.
        if (std::find(g_failingRows.begin(), g_failingRows.end(), kKey) != g_failingRows.end()) return 0;
        CRectangle rc = kKey == EUIRow::NoticeWnd ? kNoticeRect : CRectangle(0, 0, 100, 50);
        return CGUIWindow::Create(UI::GetRowName(kKey), 0, &rc, nullptr, N);
    }
    // Its mere presence makes HeapRow and StaticRow fill pfnLoadTextures, since both look for a
    // LoadTextures function that takes the device.
    int LoadTextures(CRenderer*) {
        Note("textures", kKey);
        return 1;
    }

    // Tells ForgetHeapScreens which objects it may delete; deleting one with static storage would
    // be undefined behaviour.
    const bool m_bHeap;
    // The row's window: the heap object while it exists, or the static object of a static row.
    static inline CRecordingScreen* s_pGlobal = nullptr;
};

// The objects with static storage of the static rows.
template <int N>
CRecordingScreen<N> s_staticScreen{false};

// Twelve rows. With the damage effect, which has no window, that leaves 31 of the 44 rows for heap
// screens.
constexpr EUIRow kStaticRows[] = {EUIRow::ToolTipWnd,    EUIRow::SpawnMapWnd,    EUIRow::LevelPanel,
                                  EUIRow::HudWnd,        EUIRow::GameResultWnd,  EUIRow::GameReadyWnd,
                                  EUIRow::ScoreBoardWnd, EUIRow::SlideNoticeWnd, EUIRow::ImagePopup,
                                  EUIRow::TeamRosterWnd, EUIRow::EquipGrid,      EUIRow::ProgressWnd};

bool IsStaticRow(EUIRow key) {
    return std::find(std::begin(kStaticRows), std::end(kStaticRows), key) != std::end(kStaticRows);
}

// Chooses the calls for row N the way a client would: hand-written ones for the damage effect, and
// HeapRow or StaticRow for the rest.
template <int N>
UI::CUIRowCalls RecordingCalls() {
    constexpr EUIRow key = static_cast<EUIRow>(N);
    if constexpr (key == EUIRow::DamageEffect) {
        UI::CUIRowCalls calls;
        // Returning null is normal for this row and not a failure: it has work to do at creation
        // but no window to list, hide or place.
        calls.pfnCreate = +[](CRenderer*) -> CGUIWindow* {
            Note("create", EUIRow::DamageEffect);
            return nullptr;
        };
        calls.pfnLoadTextures = +[](CRenderer*) { Note("textures", EUIRow::DamageEffect); };
        return calls;
    } else {
        // IsStaticRow is an ordinary function, so this choice is made at run time and both returns
        // are compiled for each N. A heap row's static object therefore exists too, but its calls
        // are never registered.
        if (!IsStaticRow(key)) return UI::HeapRow<&CRecordingScreen<N>::s_pGlobal>();
        return UI::StaticRow<&s_staticScreen<N>>();
    }
}

// The window of a row: the heap object or the static one; null for an empty or failed heap row.
template <int N>
CGUIWindow* RowWindowOf() {
    // For a heap row this follows what pfnMake and pfnDelete store in the global. For a static row
    // it is set by RegisterAll and cleared by ForgetHeapScreens.
    return CRecordingScreen<N>::s_pGlobal;
}

// Registers the rows in key order by folding a lambda over the indices. The lambda is called once
// per row, with the row's index as a compile-time constant, because the row is a template argument
// of the screens.
template <std::size_t... I>
void RegisterAll(std::index_sequence<I...>, const std::vector<EUIRow>& emptyRows) {
    (
        [&] {
            constexpr EUIRow key = static_cast<EUIRow>(I);
            // This return leaves only the lambda for one row; the fold goes on with the next. The
            // row keeps its empty calls, and its global is not touched.
            if (std::find(emptyRows.begin(), emptyRows.end(), key) != emptyRows.end()) return;
            if constexpr (key != EUIRow::DamageEffect) {
                // A static row's object exists before the set is made: its global points at it.
                if (IsStaticRow(key)) CRecordingScreen<static_cast<int>(I)>::s_pGlobal = &s_staticScreen<static_cast<int>(I)>;
            }
            UI::RegisterRow(key, RecordingCalls<static_cast<int>(I)>());
        }(),
        ...);
}

// One entry per row in key order, so callers index the result with the key's value. The pointers
// are a snapshot: after DestroyAllUI it must be taken again.
template <std::size_t... I>
std::vector<CGUIWindow*> RowWindows(std::index_sequence<I...>) {
    return {RowWindowOf<static_cast<int>(I)>()...};
}

// Removes what a test left behind when it ended without DestroyAllUI, so that the next test starts
// with null globals.
template <std::size_t... I>
void ForgetHeapScreens(std::index_sequence<I...>) {
    (
        [&] {
            // A reference, so that setting it to null below clears the screen's global itself and
            // not a copy.
            auto*& pGlobal = CRecordingScreen<static_cast<int>(I)>::s_pGlobal;
            // Static objects only lose their global here; the objects live on and are used again
            // by the next RegisterAll.
            if (pGlobal != nullptr && pGlobal->m_bHeap) {
                delete pGlobal;
            }
            pGlobal = nullptr;
        }(),
        ...);
}

using AllRows = std::make_index_sequence<UI::kUIRowCount>;

// Every key, in key order.
std::vector<EUIRow> AllKeys() {
    std::vector<EUIRow> keys;
    for (int i = 0; i < UI::kUIRowCount; ++i) keys.push_back(static_cast<EUIRow>(i));
    return keys;
}

// Turns keys into the form Journal returns, so that the two lists compare directly and a failure
// prints names instead of numbers.
std::vector<std::string> Names(const std::vector<EUIRow>& keys) {
    std::vector<std::string> names;
    for (EUIRow key : keys) names.emplace_back(UI::GetRowName(key));
    return names;
}

// The bases supply the recording renderer, the generated installation and the window manager's
// reset. This class adds the state they do not know: the rows, the journal, the item table and the
// atlas lists, all of them global.
class UIManagerTest : public texture_test::RecordRendererFixture<
                          toolkit_test::ManagerResetFixture<datafs_test::InstallFixture>> {
protected:
    void SetUp() override {
        RecordRendererFixture::SetUp();
        // Must be set before a test creates or reloads the set: the recording screens check that
        // the device handed to them is this one.
        g_pManagerTestRenderer = &m_renderer;
        UI::ClearRows();
        g_journal.clear();
        g_failingRows.clear();
        // LoadUITextures does nothing to textures or tables until this flag is set, so a value
        // left by an earlier test would change what a reload does.
        g_bUICreated = false;
        g_ItemTable.Clear();
        ClearAtlases();
    }
    void TearDown() override {
        // The screens go first, while the renderer is still set. ClearRows follows because the
        // rows may still hold the window pointers of the screens just deleted.
        ForgetHeapScreens(AllRows{});
        UI::ClearRows();
        g_bUICreated = false;
        g_ItemTable.Clear();
        ClearAtlases();
        Reset();
        g_pManagerTestRenderer = nullptr;
        RecordRendererFixture::TearDown();
    }
    // Tests compare the exact sizes of these three global lists, so entries of an earlier load
    // must not remain.
    static void ClearAtlases() {
        g_WeaponIconTextures.clear();
        g_VehicleIconTextures.clear();
        g_ItemIconTextures.clear();
    }

    // Two-texel pictures at the given paths below the Texture folder, the installation mounted
    // and a fresh script state; the Texture folder is current afterwards.
    void InstallPictures(const std::vector<std::string>& names) {
        // Four pixels for a picture of 2 x 2. The same BMP bytes go under each name, also under
        // names that end in .dds.
        const std::string bmp = kvcontent::WriteBmp24(2, 2, std::vector<uint32_t>(4, 0xFF204060u));
        for (const std::string& strName : names) ASSERT_TRUE(m_tree.WriteFile("Texture/" + strName, bmp)) << strName;
        Install();
        // A failed ASSERT returns from this helper only; the calling test goes on and shows the
        // failure again in its own checks.
        ASSERT_TRUE(InitScript());
        SetCurrentDataFolder(2);
    }
    // An item table with nWeapons rows of kind 3 and nVehicles of kind 4, loaded into g_ItemTable.
    void LoadItems(int nWeapons, int nVehicles) {
        // The table makes the whole way a real one does: built as rows, written in the keyed line
        // format, stored in the installation and read back by the loader. The atlas counts then
        // come from g_ItemTable as they would in the game.
        formats::ItemTableText table;
        for (int i = 0; i < nWeapons; ++i)
            table.rows[3].push_back(formats::MakeItemRow("w", "w" + std::to_string(i), "D" + std::to_string(100 + i)));
        for (int i = 0; i < nVehicles; ++i)
            table.rows[4].push_back(formats::MakeItemRow("v", "v" + std::to_string(i), "E" + std::to_string(100 + i)));
        std::string stored;
        // Written with the key that the load below is given; the two must agree for the rows to be
        // read back.
        ASSERT_TRUE(formats::WriteKeyedLines(formats::ItemTableLines(table), kDataTableKey, stored));
        ASSERT_TRUE(m_tree.WriteFile("Data/items_test.bin", stored));
        // Emptied first so that a second call in the same test replaces the rows. Otherwise 30
        // weapons loaded after 25 could not be told from a mixture of both.
        g_ItemTable.Clear();
        const std::string strPath = m_tree.WindowsRoot() + "\\Data\\items_test.bin";
        ASSERT_EQ(LoadDataByScriptFile(strPath.c_str(), kDataScriptItems, kDataTableKey), 1);
        // Checked here because the atlas tests derive their expected counts from these numbers; a
        // bad load shows up as such and not as a wrong atlas count.
        ASSERT_EQ(g_ItemTable.GetItemCount(UI::kWeaponKind), nWeapons);
        ASSERT_EQ(g_ItemTable.GetItemCount(UI::kVehicleKind), nVehicles);
    }
};

// ---- the atlases ----

TEST(IconAtlasNames, CountsAndNamesFollowTheItemCounts) {
    // The count is rounded up: 25 items at 10 per atlas need 3, while 30 fill exactly 3. A
    // negative item count gives 0, and so does a capacity of 0, which must not lead to a division.
    struct CCase {
        int nItems, nPerAtlas, nAtlases;
    };
    const CCase cases[] = {{25, 10, 3}, {30, 10, 3}, {0, 10, 0}, {1, 10, 1}, {41, 40, 2}, {40, 40, 1},
                           {-3, 10, 0}, {1000, 10, 100}, {5, 0, 0}};
    for (const CCase& c : cases)
        EXPECT_EQ(UI::IconAtlasCount(c.nItems, c.nPerAtlas), c.nAtlases) << c.nItems << " / " << c.nPerAtlas;

    // Weapon numbers are padded to two digits and grow beyond that, so 9 gives "09" and 100 stays
    // "100".
    const std::pair<int, const char*> names[] = {
        {1, "UI/Temp/Weapon01.dds"}, {9, "UI/Temp/Weapon09.dds"}, {10, "UI/Temp/Weapon10.dds"}, {100, "UI/Temp/Weapon100.dds"}};
    for (const auto& [nAtlas, szName] : names) EXPECT_EQ(UI::WeaponAtlasName(nAtlas), szName);
    // Vehicle numbers are not padded, and the prefix is used as given, backslashes included.
    EXPECT_EQ(UI::VehicleAtlasName("UI\\Temp\\Vehicle", 2), "UI\\Temp\\Vehicle2.dds");
}

// No row is registered here, so CreateAllUI makes no screen and the texture list holds the shared
// atlases alone.
TEST_F(UIManagerTest, TheSetLoadsOneAtlasPerTenWeaponsAndFortyVehiclesAndANullForEachMissingOne) {
    struct CCase {
        int nWeapons, nVehicles;
        std::vector<std::string> weapons, vehicles;  // the atlases that load, in order
    };
    const std::vector<CCase> cases = {
        {25, 41, {"UI/Temp/Weapon01.dds", "UI/Temp/Weapon02.dds", "UI/Temp/Weapon03.dds"}, {"UI/Temp/Car1.dds", "UI/Temp/Car2.dds"}},
        {30, 40, {"UI/Temp/Weapon01.dds", "UI/Temp/Weapon02.dds", "UI/Temp/Weapon03.dds"}, {"UI/Temp/Car1.dds"}},
        {0, 0, {}, {}},
    };
    std::vector<std::string> files = {"UI/Temp/Item1.dds", "UI/Temp/Car1.dds", "UI/Temp/Car2.dds"};
    // Only the weapon atlases 1 to 3 exist as files; the last part of the test asks for ten.
    for (int i = 1; i <= 3; ++i) files.push_back(UI::WeaponAtlasName(i));
    InstallPictures(files);
    // "tex33" names no file: its entry is null, and still the second.
    ASSERT_STREQ(RunScriptString("tex19 = 'UI/Temp/Car' tex32 = 'UI/Temp/Item1.dds' tex33 = 'UI/Temp/None.dds'"),
                 "::PROCESS SUCCESS");
    for (const CCase& c : cases) {
        LoadItems(c.nWeapons, c.nVehicles);
        // A fresh texture manager for each case, since the names compared below would otherwise
        // include the atlases of the case before.
        GUI::g_pGUITextureManager.reset();
        ClearAtlases();
        // The cases follow each other without DestroyAllUI, so the flag set by the last creation
        // is taken back by hand.
        g_bUICreated = false;
        ASSERT_EQ(UI::CreateAllUI(), 1);
        std::vector<std::string> loaded;
        GUI::GetTextureNames(loaded);
        // The expected load order is weapons, vehicles, then items. With no weapons and no
        // vehicles, the one item atlas is all that remains.
        std::vector<std::string> wanted = c.weapons;
        wanted.insert(wanted.end(), c.vehicles.begin(), c.vehicles.end());
        wanted.push_back("UI/Temp/Item1.dds");
        EXPECT_EQ(loaded, wanted) << c.nWeapons << " weapons";
        ASSERT_EQ(g_WeaponIconTextures.size(), c.weapons.size());
        ASSERT_EQ(g_VehicleIconTextures.size(), c.vehicles.size());
        for (std::size_t i = 0; i < c.weapons.size(); ++i)
            EXPECT_EQ(g_WeaponIconTextures[i], GUI::GetTexture(GUI::FindTexture(c.weapons[i].c_str())));
        // FindTexture and GetTexture could agree on null in the comparison above, so the pointers
        // are checked on their own as well.
        for (CBaseTexture* p : g_WeaponIconTextures) EXPECT_NE(p, nullptr);
        // Two entries because the script sets two item ids, tex32 and tex33; the second names a
        // missing file and keeps its place as a null.
        ASSERT_EQ(g_ItemIconTextures.size(), 2u);
        EXPECT_NE(g_ItemIconTextures[0], nullptr);
        EXPECT_EQ(g_ItemIconTextures[1], nullptr);
    }

    // Ten weapon atlases of which only the first three exist: the missing ones hold their places
    // with nulls.
    LoadItems(95, 0);
    // 95 weapons at ten per atlas round up to 10 atlases, so seven names have no file behind them.
    GUI::g_pGUITextureManager.reset();
    ClearAtlases();
    UI::LoadCommonTextures(&m_renderer);
    ASSERT_EQ(g_WeaponIconTextures.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(g_WeaponIconTextures[i] != nullptr, i < 3) << i;
}

// ---- creation ----

TEST_F(UIManagerTest, CreationMakesEveryFilledRowInOrderAndLeavesTwoWindowsVisible) {
    // No pictures are needed, but the call also mounts the installation and starts the script
    // state.
    InstallPictures({});
    // One heap row and one static row, so that skipping an empty row is tested for both kinds.
    const std::vector<EUIRow> emptyRows = {EUIRow::ShopDlg, EUIRow::SpawnMapWnd};
    // Again one heap and one static row: the two kinds report a failed creation through different
    // calls, HeapRow's and StaticRow's.
    g_failingRows = {EUIRow::LoginDlg, EUIRow::HudWnd};
    RegisterAll(AllRows{}, emptyRows);
    // Filled beforehand, since the names start empty and the check after creation would otherwise
    // pass without any work done.
    for (char* szName : g_WhisperNames) std::strcpy(szName, "partner");

    ASSERT_EQ(UI::CreateAllUI(), 1);
    EXPECT_TRUE(g_bUICreated);
    for (const char* szName : g_WhisperNames) EXPECT_STREQ(szName, "");

    // Every filled row created once, in the table's order; the heap ones made just before.
    std::vector<EUIRow> filled;
    for (EUIRow key : AllKeys())
        if (std::find(emptyRows.begin(), emptyRows.end(), key) == emptyRows.end()) filled.push_back(key);
    EXPECT_EQ(Journal("create"), Names(filled));
    // Builds the complete journal: "make" comes directly before the "create" of the same row, not
    // all makes first. A static row and the damage effect have no "make" line.
    std::vector<std::string> wantedOrder;
    for (EUIRow key : filled) {
        if (!IsStaticRow(key) && key != EUIRow::DamageEffect) wantedOrder.push_back(std::string("make ") + UI::GetRowName(key));
        wantedOrder.push_back(std::string("create ") + UI::GetRowName(key));
    }
    // Comparing the whole journal also proves that creation deleted nothing and loaded no screen's
    // textures.
    EXPECT_EQ(g_journal, wantedOrder);

    // The window list holds the created windows in the table's order; the failed and empty rows
    // and the damage effect's row have none there.
    const std::vector<CGUIWindow*> windows = RowWindows(AllRows{});
    // 42 of the 44 rows are filled; without the damage effect and the two failures, 39 windows are
    // expected in the list.
    std::vector<CGUIWindow*> wantedList;
    for (EUIRow key : filled)
        if (key != EUIRow::DamageEffect &&
            std::find(g_failingRows.begin(), g_failingRows.end(), key) == g_failingRows.end())
            wantedList.push_back(windows[static_cast<std::size_t>(key)]);
    EXPECT_EQ(GUI::g_GUIWindowList, wantedList);
    // HeapRow's create call leaves the object in its global when Create returns 0, so the screen
    // exists although it is not listed.
    EXPECT_NE(windows[static_cast<std::size_t>(EUIRow::LoginDlg)], nullptr) << "made, then its creation failed";
    EXPECT_EQ(windows[static_cast<std::size_t>(EUIRow::ShopDlg)], nullptr) << "an empty row makes nothing";

    std::vector<CGUIWindow*> visible;
    (void)GUI::GetVisibleWindows(visible);
    EXPECT_EQ(visible, (std::vector<CGUIWindow*>{windows[static_cast<std::size_t>(EUIRow::LevelPanel)],
                                                windows[static_cast<std::size_t>(EUIRow::ImagePopup)]}));

    // Places: moved rows at their position with their size kept, the others where they were made.
    struct CPlace {
        EUIRow key;
        CRectangle rect;
    };
    // A moved window is expected at its place plus its own size: ServerListDlg, 100 x 50 at (247,
    // 59), ends at (347, 109). The notice keeps its inverted rectangle, so its right edge stays at
    // 360, left of 644.
    const CPlace places[] = {
        {EUIRow::ToolTipWnd, {0, 0, 100, 50}},        {EUIRow::ServerListDlg, {247, 59, 347, 109}},
        {EUIRow::RoomSettingPanel, {789, 59, 889, 109}}, {EUIRow::CodeInputDlg, {264, 115, 364, 165}},
        {EUIRow::HelpPages, {100, 100, 200, 150}},     {EUIRow::LevelPanel, {0, 723, 100, 773}},
        {EUIRow::GameResultWnd, {0, 0, 100, 50}},      {EUIRow::SlideNoticeWnd, {1024, 0, 1124, 50}},
        {EUIRow::ImagePopup, {256, 128, 356, 178}},    {EUIRow::EquipGrid, {8, 9, 108, 59}},
        {EUIRow::WebPageDlg, {55, 55, 155, 105}},      {EUIRow::QuickSelectPanel, {691, 602, 791, 652}},
        {EUIRow::NoticeWnd, kNoticeRect},
    };
    for (const CPlace& place : places) {
        CGUIWindow* pWindow = windows[static_cast<std::size_t>(place.key)];
        // The keys in the table are neither empty nor failing rows, so a null here means the
        // creation itself went wrong; it also guards the GetRect call below.
        ASSERT_NE(pWindow, nullptr) << UI::GetRowName(place.key);
        CRectangle rc;
        (void)pWindow->GetRect(&rc);
        // Compared as vectors of int so that a failure prints all four edges at once.
        EXPECT_EQ((std::vector<int>{rc.left, rc.top, rc.right, rc.bottom}),
                  (std::vector<int>{place.rect.left, place.rect.top, place.rect.right, place.rect.bottom}))
            << UI::GetRowName(place.key);
    }
    // Goes beyond the visible list above by checking the stored state, which must be exactly shown
    // or hidden for each listed window.
    for (CGUIWindow* pWindow : GUI::g_GUIWindowList) {
        const bool bShown = pWindow == windows[static_cast<std::size_t>(EUIRow::LevelPanel)] ||
                            pWindow == windows[static_cast<std::size_t>(EUIRow::ImagePopup)];
        EXPECT_EQ(pWindow->GetState(), bShown ? CGUIWindow::kStateShown : CGUIWindow::kStateHidden);
    }
    EXPECT_TRUE(Journal("textures") == std::vector<std::string>{}) << "creation reloads nothing";
}

// ---- reload ----

TEST_F(UIManagerTest, ALanguageSwitchRunsTheTextureTableOfTheLayoutsCodePage) {
    // Each table sets the same id, tex30, to its own word, so the value after a reload tells which
    // table ran.
    InstallPictures({});
    ASSERT_TRUE(m_tree.WriteFile("Data/texturedata_kor.lua", "tex30 = 'Korean'\n"));
    ASSERT_TRUE(m_tree.WriteFile("Data/texturedata_eng.lua", "tex30 = 'English'\n"));
    // The layout belongs to the whole thread, so it is saved here and activated again at the end.
    const HKL hSaved = GetKeyboardLayout(0);
    // The low word of a layout is its language: 0x0412 is Korean, 0x0409 US English and 0x0411
    // Japanese. The Japanese layout is expected to get the English table.
    const std::pair<std::uintptr_t, const char*> cases[] = {
        {0x04120412, "Korean"}, {0x04090409, "English"}, {0x04110411, "English"}};
    for (const auto& [nLayout, szTable] : cases) {
        (void)ActivateKeyboardLayout(reinterpret_cast<HKL>(nLayout), 0);
        // Puts a known value back for each case; without it the English result of the second case
        // would make the third pass even if no table ran.
        ASSERT_STREQ(RunScriptString("tex30 = 'before'"), "::PROCESS SUCCESS");
        g_bUICreated = false;
        UI::LoadUITextures();
        EXPECT_EQ(GetScriptString("tex30"), "before") << "no switch before the set exists";
        // The flag is set by hand. With no rows registered, the reload has only the tables and the
        // shared textures to deal with.
        g_bUICreated = true;
        UI::LoadUITextures();
        EXPECT_EQ(GetScriptString("tex30"), szTable) << std::hex << nLayout;
    }
    (void)ActivateKeyboardLayout(hSaved, 0);
}

// Code that loaded a texture keeps its index as a plain number, so a reload must give each name
// the index it had. A list that closed up over the failed name would move C.bmp from 2 to 1.
TEST_F(UIManagerTest, AReloadKeepsEveryIndexAlsoWhenANameInTheMiddleFails) {
    InstallPictures({"A.bmp", "B.bmp", "C.bmp"});
    const int nA = GUI::LoadTexture(&m_renderer, "A.bmp");
    const int nB = GUI::LoadTexture(&m_renderer, "B.bmp");
    const int nC = GUI::LoadTexture(&m_renderer, "C.bmp");
    ASSERT_EQ((std::vector<int>{nA, nB, nC}), (std::vector<int>{0, 1, 2}));
    // Kept to compare identity: the same pointer after the call means that the texture was not
    // made anew.
    CBaseTexture* pBefore = GUI::GetTexture(nA);

    // Before the set exists a switch reloads nothing: the textures stay the same objects.
    UI::LoadUITextures();
    EXPECT_EQ(GUI::GetTexture(nA), pBefore);

    // Removed only after its first load, so B.bmp has index 1 and fails in the reload. It is the
    // middle one because its loss could shift a later index.
    std::filesystem::remove(m_tree.NativePath("Texture/B.bmp"));
    g_bUICreated = true;
    UI::LoadUITextures();
    EXPECT_EQ(GUI::FindTexture("A.bmp"), nA);
    EXPECT_EQ(GUI::FindTexture("C.bmp"), nC);
    EXPECT_NE(GUI::GetTexture(nA), nullptr);
    EXPECT_EQ(GUI::GetTexture(nB), nullptr) << "the failed name keeps its index, empty";
    EXPECT_NE(GUI::GetTexture(nC), nullptr);
    // The empty place must not be found by an empty name, or a caller would be handed an index
    // with no texture behind it.
    EXPECT_EQ(GUI::FindTexture(""), -1) << "no name finds the empty place";

    // A second switch: the empty place stays where it is.
    UI::LoadUITextures();
    // The second reload starts from a list that already has a gap, a different case from the
    // first: the gap must neither be closed nor filled.
    EXPECT_EQ(GUI::FindTexture("C.bmp"), nC);
    EXPECT_EQ(GUI::GetTexture(nB), nullptr);
}

// Creation comes first and its notes are dropped, so the journal holds the reload alone: one line
// for the background, then one for each screen that reloads.
TEST_F(UIManagerTest, AReloadCallsEveryScreensTextureFunctionInItsOrderAndTheBackgroundsReload) {
    InstallPictures({});
    RegisterAll(AllRows{}, {EUIRow::ShopDlg});
    // Static because the lambda has to convert to a plain function pointer and so cannot capture a
    // local. It is set to 0 again below for a test run repeated in the same process.
    static int s_nBackgroundReloads = 0;
    s_nBackgroundReloads = 0;
    UI::RegisterBackgroundReload(+[](CRenderer* pDevice) {
        EXPECT_EQ(pDevice, g_pManagerTestRenderer);
        ++s_nBackgroundReloads;
        // Written to the same journal as the screens' notes, which is what lets the test compare
        // the order of the two.
        g_journal.emplace_back("background");
    });
    ASSERT_EQ(UI::CreateAllUI(), 1);
    // Creation must not make the call: it is for textures made anew, and nothing has been reloaded
    // yet.
    EXPECT_EQ(s_nBackgroundReloads, 0);
    g_journal.clear();

    UI::LoadUITextures();
    EXPECT_EQ(s_nBackgroundReloads, 1);
    ASSERT_FALSE(g_journal.empty());
    EXPECT_EQ(g_journal.front(), "background") << "the background's textures first, the screens' after";
    // The order is not the key order: CodeInputDlg and GameReadyWnd come after ProgressWnd, and
    // NoticeWnd before QuickSelectPanel. The list has 40 of the 44 rows; ShopDlg is empty, and
    // HelpPages, WebPageDlg and DamageEffect are left out.
    const std::vector<EUIRow> wanted = {
        EUIRow::ToolTipWnd,       EUIRow::LoginDlg,        EUIRow::ServerListDlg,     EUIRow::RoomListDlg,
        EUIRow::UserListDlg,      EUIRow::CreateRoomDlg,   EUIRow::TrainingDlg,       EUIRow::RoomLobbyDlg,
        EUIRow::RoomSettingPanel, EUIRow::InventoryDlg,    EUIRow::SpawnMapWnd,       EUIRow::GameExitDlg,
        EUIRow::ExitDlg,          EUIRow::QuitDlg,         EUIRow::WarningDlg,        EUIRow::RoomPasswordDlg,
        EUIRow::MessageBox,       EUIRow::TimedMessageBox, EUIRow::ChangeNickDlg,     EUIRow::OptionDlg,
        EUIRow::ItemListJoinDlg,  EUIRow::ItemListCreateDlg, EUIRow::AnnounceDlg,     EUIRow::ItemListDlg,
        EUIRow::LevelPanel,       EUIRow::HudWnd,          EUIRow::GameResultWnd,     EUIRow::ScoreBoardWnd,
        EUIRow::SlideNoticeWnd,   EUIRow::ImagePopup,      EUIRow::TeamRosterWnd,     EUIRow::InvitationDlg,
        EUIRow::ReconnectDlg,     EUIRow::InviteDlg,       EUIRow::EquipGrid,         EUIRow::ProgressWnd,
        EUIRow::CodeInputDlg,     EUIRow::GameReadyWnd,    EUIRow::NoticeWnd,         EUIRow::QuickSelectPanel,
    };
    // The three rows named in the message do have a texture call in this test, so it is the
    // manager's reload order that passes them over, not a null call.
    EXPECT_EQ(Journal("textures"), Names(wanted)) << "the help pages, web page box and damage effect keep theirs";
}

// Creation must leave the elements' file names alone, and the reload must change them. The test
// therefore checks the same elements after each of the two steps.
TEST_F(UIManagerTest, OnlyTheCommonTexturesPointTheThirtySkinElementsAtTheMainAtlas) {
    InstallPictures({});
    // The backslashes are escaped twice, once for C++ and once for the script, so the script's
    // string is UI\Temp\Main.dds.
    ASSERT_STREQ(RunScriptString("tex1 = 'UI\\\\Temp\\\\Main.dds'"), "::PROCESS SUCCESS");
    CGUISkin& skin = g_GUISkin;
    // Pointers into the global skin, so that the same list serves to save, check and restore the
    // elements.
    std::vector<CSkinElement*> pointed = {&skin.m_EditNormal, &skin.m_EditDisabled, &skin.m_ListNormal,
                                          &skin.m_ListDisabled, &skin.m_ComboNormal, &skin.m_ComboDisabled,
                                          &skin.m_VertTrack};
    // The arrays become plain pointers in this list and lose their length, so the four button
    // states are counted by hand.
    for (CSkinElement* pFour : {skin.m_DropButton, skin.m_CheckBoxChecked, skin.m_CheckBoxUnchecked, skin.m_UpArrow,
                                skin.m_DownArrow})
        for (int i = 0; i < 4; ++i) pointed.push_back(&pFour[i]);
    for (CSkinElement& e : skin.m_VertThumb) pointed.push_back(&e);
    // 7 single elements, 5 groups of 4 and the 3 parts of the vertical thumb make 30. A change in
    // the thumb's size would be noticed here.
    ASSERT_EQ(pointed.size(), 30u);
    // A sample of elements next to the pointed ones, such as the horizontal track beside the
    // vertical one, which the reload must not touch.
    const std::vector<CSkinElement*> kept = {&skin.m_ButtonNormal, &skin.m_HorzTrack, &skin.m_LeftArrow[0],
                                             &skin.m_HorzThumb[1], &skin.m_DialogFocused, &skin.m_Tab[0]};

    // Saved and restored: the skin is the program's one.
    std::vector<CSkinElement> saved;
    for (CSkinElement* p : pointed) saved.push_back(*p);
    std::vector<CSkinElement> savedKept;
    for (CSkinElement* p : kept) savedKept.push_back(*p);

    ASSERT_EQ(UI::CreateAllUI(), 1);
    // Compared with the saved names and not with a fixed one, so the test does not depend on what
    // the skin held at its start.
    for (std::size_t i = 0; i < pointed.size(); ++i) EXPECT_STREQ(pointed[i]->file, saved[i].file) << i;

    UI::LoadUITextures();
    for (std::size_t i = 0; i < pointed.size(); ++i) {
        EXPECT_STREQ(pointed[i]->file, "UI\\Temp\\Main.dds") << i;
        // Only the file name may change; position, width and atlas width must survive, or the
        // elements would cut the wrong part out of the atlas.
        EXPECT_EQ(pointed[i]->x, saved[i].x);
        EXPECT_EQ(pointed[i]->width, saved[i].width);
        EXPECT_EQ(pointed[i]->atlasWidth, saved[i].atlasWidth);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_STREQ(kept[i]->file, savedKept[i].file) << i;

    // The checks after the reload are EXPECTs, so this line is reached even when one fails, and
    // later tests get the skin as it was.
    for (std::size_t i = 0; i < pointed.size(); ++i) pointed[i]->Assign(saved[i]);
}

// ---- deletion ----

TEST_F(UIManagerTest, DeletionGoesThroughTheHeapScreensInItsOrderAndClearsEveryGlobal) {
    InstallPictures({});
    RegisterAll(AllRows{}, {EUIRow::ShopDlg});
    ASSERT_EQ(UI::CreateAllUI(), 1);
    // Drops the notes of making and creating, so that the second half of the test can expect a
    // completely empty journal.
    g_journal.clear();

    ASSERT_EQ(UI::DestroyAllUI(), 1);
    // Also an order of its own: ExitDlg goes after ChangeNickDlg, and HelpPages before OptionDlg.
    // These are 30 rows, the 31 heap rows without the empty ShopDlg.
    const std::vector<EUIRow> wanted = {
        EUIRow::LoginDlg,        EUIRow::ServerListDlg,   EUIRow::RoomListDlg,       EUIRow::UserListDlg,
        EUIRow::CreateRoomDlg,   EUIRow::TrainingDlg,     EUIRow::RoomLobbyDlg,      EUIRow::RoomSettingPanel,
        EUIRow::InventoryDlg,    EUIRow::GameExitDlg,     EUIRow::QuitDlg,           EUIRow::WarningDlg,
        EUIRow::RoomPasswordDlg, EUIRow::MessageBox,      EUIRow::TimedMessageBox,   EUIRow::ItemListJoinDlg,
        EUIRow::ItemListCreateDlg, EUIRow::AnnounceDlg,   EUIRow::ItemListDlg,       EUIRow::ChangeNickDlg,
        EUIRow::ExitDlg,         EUIRow::InvitationDlg,   EUIRow::ReconnectDlg,      EUIRow::InviteDlg,
        EUIRow::HelpPages,       EUIRow::OptionDlg,       EUIRow::WebPageDlg,        EUIRow::CodeInputDlg,
        EUIRow::QuickSelectPanel, EUIRow::NoticeWnd,
    };
    EXPECT_EQ(Journal("delete"), Names(wanted));
    // Read after the deletion, because the vector holds copies of the globals as they are at this
    // moment.
    const std::vector<CGUIWindow*> windows = RowWindows(AllRows{});
    for (EUIRow key : AllKeys()) {
        if (IsStaticRow(key)) {
            EXPECT_NE(windows[static_cast<std::size_t>(key)], nullptr) << "static objects go at exit";
        } else {
            // Holds for the deleted heap screens, and also for ShopDlg and DamageEffect, whose
            // globals were never set.
            EXPECT_EQ(windows[static_cast<std::size_t>(key)], nullptr) << UI::GetRowName(key);
        }
    }
    // Only the static windows remain listed.
    EXPECT_EQ(GUI::g_GUIWindowList.size(), std::size(kStaticRows));
    EXPECT_FALSE(g_bUICreated);
    // A second call finds nothing to delete.
    g_journal.clear();
    // The globals are null and the flag is down by now, so the call must still answer 1 and run no
    // screen's destructor.
    ASSERT_EQ(UI::DestroyAllUI(), 1);
    EXPECT_TRUE(g_journal.empty());
}

// A static object that holds something of the set's (the equipment grid's preview soldier) gives
// it back when the set goes, after the heap screens; the object itself stays.
TEST_F(UIManagerTest, DeletionReleasesWhatAStaticObjectHoldsAfterTheHeapScreens) {
    InstallPictures({});
    RegisterAll(AllRows{}, {});
    // A copy, since GetRowCalls returns a const reference. Only the delete call is replaced;
    // creating and reloading stay as StaticRow made them.
    UI::CUIRowCalls grid = UI::GetRowCalls(EUIRow::EquipGrid);
    grid.pfnDelete = +[] { Note("delete", EUIRow::EquipGrid); };
    // Registered again before creation, as the rows require; RegisterRow replaces the whole
    // record, so the other three calls have to be in the copy.
    UI::RegisterRow(EUIRow::EquipGrid, grid);
    ASSERT_EQ(UI::CreateAllUI(), 1);
    g_journal.clear();

    ASSERT_EQ(UI::DestroyAllUI(), 1);
    const std::vector<std::string> deleted = Journal("delete");
    ASSERT_FALSE(deleted.empty());
    // Last in the journal means after all 30 or so heap screens, whatever their order among
    // themselves.
    EXPECT_EQ(deleted.back(), "EquipGrid");
    EXPECT_EQ(std::count(deleted.begin(), deleted.end(), "EquipGrid"), 1);
    // The release call is not a deletion: the static object keeps its address and can be created
    // again with the next set.
    EXPECT_NE(RowWindows(AllRows{})[static_cast<std::size_t>(EUIRow::EquipGrid)], nullptr) << "the object stays";
}

// The log lines a main window got (WM_LOG_MESSAGE texts).
std::vector<std::string> g_logLines;
// The text's address comes in wParam; it is copied into a string here, so the test does not depend
// on how long the sender keeps it.
LRESULT LogLineProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LOG_MESSAGE) {
        g_logLines.emplace_back(reinterpret_cast<const char*>(wParam));
        return 0;
    }
    // The default procedure must get the other messages: window creation fails if WM_NCCREATE is
    // not answered with a nonzero value.
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Covers both ways to a missing window, a row that nobody filled and one whose creation failed,
// and the return to the placeholder after DestroyAllUI.
TEST_F(UIManagerTest, ARowWithoutAWindowHandsOutItsSilentPlaceholderAndAFilledRowItsScreen) {
    InstallPictures({});
    // ShopDlg is asked to show and should be logged; OptionDlg is only asked to hide and should
    // not be.
    RegisterAll(AllRows{}, {EUIRow::ShopDlg, EUIRow::OptionDlg});
    g_failingRows = {EUIRow::QuitDlg};
    WNDCLASSA wc{};
    wc.lpfnWndProc = &LogLineProc;
    wc.lpszClassName = "KvRowPlaceholderLog";
    (void)RegisterClassA(&wc);
    // The log lines are sent to the main window, so the test needs a real one. It is created
    // without WS_VISIBLE and never appears.
    g_hMainWnd = CreateWindowExA(0, wc.lpszClassName, wc.lpszClassName, WS_POPUP, 0, 0, 8, 8, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(g_hMainWnd, nullptr);
    ASSERT_EQ(UI::CreateAllUI(), 1);
    // Keeps only what the placeholders log from here on, whatever creation itself reported.
    g_logLines.clear();

    // The template arguments are the keys' values: 1 is LoginDlg, and 27 in the line below is
    // LevelPanel.
    EXPECT_EQ(UI::GetRowWindow(EUIRow::LoginDlg), CRecordingScreen<1>::s_pGlobal);
    EXPECT_EQ(UI::GetRowWindow(EUIRow::LevelPanel), &s_staticScreen<27>);
    CGUIWindow* pShop = UI::GetRowWindow(EUIRow::ShopDlg);
    CGUIWindow* pQuit = UI::GetRowWindow(EUIRow::QuitDlg);
    ASSERT_NE(pShop, nullptr);
    ASSERT_NE(pQuit, nullptr) << "a failed creation also gets the placeholder";
    // Each row has its own placeholder, which is why the log can name the row and count the first
    // show separately for each.
    EXPECT_NE(pShop, pQuit);
    for (CGUIWindow* pWindow : {pShop, pQuit}) {
        EXPECT_EQ(pWindow->IsVisible(), 0);
        // The request is answered with 1 as if it had worked, so a caller carries on; the second
        // one is there to show that nothing more is logged.
        EXPECT_EQ(pWindow->SetState(CGUIWindow::kStateShown), 1);
        EXPECT_EQ(pWindow->SetState(CGUIWindow::kStateShown), 1);
        EXPECT_EQ(pWindow->IsVisible(), 0) << "it never shows";
        EXPECT_EQ(pWindow->SetFocus(true), 0);
        // A result of 0 leaves the message unhandled, so a placeholder cannot swallow input.
        EXPECT_EQ(pWindow->MsgProc(WM_LBUTTONUP, 0, 0), 0);
        EXPECT_EQ(pWindow->Render(&m_renderer), 3);
    }
    (void)UI::GetRowWindow(EUIRow::OptionDlg)->SetState(CGUIWindow::kStateHidden);
    // Two shows each for two rows give two lines, not four, and hiding OptionDlg adds none.
    EXPECT_EQ(g_logLines, (std::vector<std::string>{"no screen in row: ShopDlg", "no screen in row: QuitDlg"}))
        << "one line each, on the first show only";
    EXPECT_EQ(std::count(GUI::g_GUIWindowList.begin(), GUI::g_GUIWindowList.end(), pShop), 0) << "never listed";

    // Once the set is gone, a row hands out its placeholder again, never the deleted screen.
    ASSERT_EQ(UI::DestroyAllUI(), 1);
    EXPECT_NE(UI::GetRowWindow(EUIRow::LoginDlg), nullptr);
    // DestroyAllUI deleted the login screen, so a row that still held its pointer would be read
    // after deletion here.
    EXPECT_EQ(UI::GetRowWindow(EUIRow::LoginDlg)->IsVisible(), 0);
    // The value 44 is just past the last key and falls back to row 0, the tooltip's, so the two
    // calls must agree.
    EXPECT_EQ(UI::GetRowWindow(static_cast<EUIRow>(UI::kUIRowCount)), UI::GetRowWindow(EUIRow::ToolTipWnd));
    (void)DestroyWindow(g_hMainWnd);
    // Cleared once the window is destroyed, so that log lines of later tests are not sent to a
    // dead handle.
    g_hMainWnd = nullptr;
    (void)UnregisterClassA(wc.lpszClassName, nullptr);
}

// Uses no fixture: only the records are read and written, and none of the registered calls is run,
// so no renderer is needed.
TEST(UIRows, KeysNameTheirRowsAndRegisteringEmptyCallsEmptiesARow) {
    EXPECT_STREQ(UI::GetRowName(EUIRow::ToolTipWnd), "ToolTipWnd");
    EXPECT_STREQ(UI::GetRowName(EUIRow::MessageBox), "MessageBox");
    EXPECT_STREQ(UI::GetRowName(EUIRow::NoticeWnd), "NoticeWnd");
    EXPECT_STREQ(UI::GetRowName(static_cast<EUIRow>(UI::kUIRowCount)), "?");
    EXPECT_STREQ(UI::GetRowName(static_cast<EUIRow>(-1)), "?");

    // Without the fixture's SetUp the rows are emptied here, because the check on ExitDlg below
    // relies on nobody having filled it.
    UI::ClearRows();
    // 13 is the value of QuitDlg, so the row gets the calls of its own recording screen.
    UI::RegisterRow(EUIRow::QuitDlg, UI::HeapRow<&CRecordingScreen<13>::s_pGlobal>());
    EXPECT_NE(UI::GetRowCalls(EUIRow::QuitDlg).pfnCreate, nullptr);
    EXPECT_NE(UI::GetRowCalls(EUIRow::QuitDlg).pfnLoadTextures, nullptr);
    EXPECT_EQ(UI::GetRowCalls(EUIRow::ExitDlg).pfnCreate, nullptr);
    // Registering past the last key must be ignored. The lookup below cannot reach a row either,
    // so it answers with the shared empty record.
    UI::RegisterRow(static_cast<EUIRow>(UI::kUIRowCount), UI::HeapRow<&CRecordingScreen<13>::s_pGlobal>());
    EXPECT_EQ(UI::GetRowCalls(static_cast<EUIRow>(UI::kUIRowCount)).pfnCreate, nullptr) << "no row outside the keys";
    // An empty record replaces all four calls at once, so none of HeapRow's calls is left behind
    // in the row.
    UI::RegisterRow(EUIRow::QuitDlg, {});
    EXPECT_EQ(UI::GetRowCalls(EUIRow::QuitDlg).pfnMake, nullptr);
    EXPECT_EQ(UI::GetRowCalls(EUIRow::QuitDlg).pfnDelete, nullptr);
}

}  // namespace
