// The shop as a new user meets it, played through the program's input only: WinMain in-process on
// a generated installation against the local test servers on a thread of their own. The player
// closes the start-up picture, logs in with typed keys, picks the server and a channel, opens the
// shop, picks a weapon and a rental period, buys it, sees it in the equipment grid's list, equips
// it, creates a room of the player's own and starts a round. Each step waits for what the player
// would see on the frame (a screen drawn where it was not, a bullet lit) or what the server
// received (the login, the purchase, the equipment, the round), bounded, and fails naming the step.
// Every step's frame goes to test-output/play/story3/.
#include "game/client/tests/LobbyStory.h"
#include "game/client/tests/ScreenSheet.h"
#include "game/client/tests/SpawnMapMarks.h"
#include "game/client/tests/StepStory.h"
#include "tools/kvserver/Accounts.h"

#include <kv/testing/SdlEventInjector.h>
#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace shop_story {
// A named namespace: the test programs compile their files together, and the other play cases
// keep helpers of the same names in theirs.

using client_test::ChangedShare;
using client_test::CStepFrame;
using client_test::CStoryStep;
using client_test::NearColour;
using client_test::StepClick;
using client_test::StepInput;
using client_test::StepPress;
using client_test::StepShows;
using client_test::StepStory;
using client_test::StepType;

// The lobby's layout on the 1024 x 768 back buffer, as the screens place themselves.
constexpr int kStoryScreenWidth = client_test::kLobbyWidth, kStoryScreenHeight = client_test::kLobbyHeight;
constexpr int kStoryMenuRow1X = 100, kStoryMenuRow1Y = 470;  // the menu bar's second row
// The shop at (472, 59): cells of 236 x 82 from (28, 117), two a row; period bullets at
// (335, 433 + 17 k), 10 x 10; buy (340, 512, 467, 540).
constexpr int kStoryShopX = 472, kStoryShopY = 59;
// The demo table lists its weapons in table order: the fourth, the scoped rifle, is one a new
// user does not own and the grid's first slot takes.
constexpr int kStoryCell = 3;
constexpr const char* kStoryWeaponCode = "DG01";
constexpr const char* kStoryWeaponName = "Scoped rifle";
constexpr int kStoryPeriods = 5;
constexpr int kStoryPeriod = 1;  // 7 days
// The bullets' faces in the demo art: offered, chosen, not offered.
constexpr std::uint32_t kStoryBulletOffered = 0x808080u, kStoryBulletChosen = 0xF0D040u,
                        kStoryBulletOff = 0x404040u;
constexpr std::int64_t kStoryPrice = 250;  // the demo table's second price
// The shop's Cash tab (106 x 46 at (120, 32) of it) and the English name of its first offer.
constexpr int kStoryCashTabX = kStoryShopX + 173, kStoryCashTabY = kStoryShopY + 55;
constexpr const char* kStoryCashName = "Name change";
// The boxes (430 x 195) in the middle of the screen: OK beside Cancel (83, 158, 210, 186).
constexpr int kStoryBoxX = (kStoryScreenWidth - 430) / 2, kStoryBoxY = (kStoryScreenHeight - 195) / 2;
// The confirmation names the weapon, the period and the price the purchase takes.
constexpr const char* kStoryQuestion = "Scoped rifle(7 days/250 Ridoz) Rent this weapon?";
// The shop's message box stands over the shop's middle.
constexpr int kStoryMessageX = 397, kStoryMessageY = 292;

// The equipment grid at (8, 59): slot 0 at (342, 82 + 31) of it; its list's rows (110 apart)
// beside it. The slot's list holds the basic item, then the account's weapons of the letters the
// slot takes in inventory order: the new one, the demo inventory's seventh of them, is the last row
// once the wheel has turned four notches.
constexpr int kStoryGridSlotX = 8 + 342, kStoryGridSlotY = 59 + 82 + 31;
constexpr int kStoryGridRowX = 8 + 200 + 231 + 100;
constexpr int StoryGridRowY(int nVisibleRow) {
    return 59 + 117 + 55 + 110 * nVisibleRow;
}
constexpr int kStoryGridScroll = 4;
// The grid's remove question, after the name of the item it asks about.
constexpr const char* kStoryRemoveQuestion = "will be taken off. Go on?";
constexpr const char* kStoryBasicItemName = "Field knife";  // the first slot's item before the weapon
constexpr int kStoryGridRow = 3;

// The room list's create and the room lobby's start (59 x 48 at (113, 29) and (24, 29) of the
// screens at (209, 59)); the create form (430 x 245) where the lobby places it, OK at (83, 208, 210,
// 236).
constexpr int kStoryButtonBarY = 59 + 29 + 24;
constexpr int kStoryCreateX = 209 + 113 + 29, kStoryStartX = 209 + 24 + 29;
constexpr int kStoryFormX = 397, kStoryFormY = 270;

// The menu bar's rows beside the room list: training, options and quit.
constexpr int kStoryMenuX = 100, kStoryTrainingY = 442, kStoryOptionsY = 627, kStoryQuitY = 664;
// The training screen (430 x 245 at (397, 270)): its title and its Cancel (220, 208, 347, 236).
constexpr int kStoryTrainingX = 397, kStoryTrainingTop = 270;
// The options screen (450 x 605 at (287, 81)) and its close button at its title bar's right end.
constexpr int kStoryOptionsX = 287, kStoryOptionsY0 = 81;
constexpr int kStoryOptionsCloseX = 287 + 450 - 26, kStoryOptionsCloseY = 81 + 14;
// The grid's first tab (132 x 26 at (29, 596) of it) opens the inventory; the inventory's close.
constexpr int kStoryInventoryTabX = 8 + 29 + 66, kStoryInventoryTabY = 59 + 596 + 13;
constexpr int kStoryInventoryCloseX = 663, kStoryInventoryCloseY = 65;
// The quit box (430 x 195) stands where the lobby's warning boxes do, its question above OK and
// Cancel (220, 158, 347, 186).
constexpr int kStoryQuitBoxX = 397, kStoryQuitBoxY = 292;
constexpr const char* kStoryQuitQuestion = "Quit Korvane?";

constexpr std::chrono::seconds kStoryDriverLimit{280};

// The shop's road on the screen sheet: the shop, its boxes, the grid and the inventory, the
// menu bar's training, options and quit, and the loading picture before the round.
constexpr client_test::CSheetPicture kStorySheet[] = {
    {"round-started", "09-loading.png"},
    {"shop", "17-shop.png"},
    {"confirm", "18-shop-question.png"},
    {"bought", "19-message.png"},
    {"grid-list", "20-equipment-grid.png"},
    {"inventory", "21-inventory.png"},
    {"remove-question", "22-remove-question.png"},
    {"training", "23-training.png"},
    {"options", "24-options.png"},
    {"quit-box", "25-quit-box.png"},
};

// Pixels of [x0, x1) x [y0, y1) near the colour.
int StoryCountNear(const CStepFrame& f, std::uint32_t nColour, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += NearColour(f.At(x, y), nColour) ? 1 : 0;
    return n;
}

// Pixels of [x0, x1) x [y0, y1) with every channel at 150 or above (light text on a dark panel).
int StoryCountBright(const CStepFrame& f, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = f.At(x, y);
            n += ((c >> 16) & 0xFFu) >= 150 && ((c >> 8) & 0xFFu) >= 150 && (c & 0xFFu) >= 150 ? 1 : 0;
        }
    return n;
}

class ClientShopStoryTest : public client_test::CLobbyStoryTest {
protected:
    void SetUp() override {
        CLobbyStoryTest::SetUp();
        if (HasFatalFailure()) return;
        m_start = m_servers.Account();
    }

    void Play() {
        int nResult = -1;
        m_strLog = PlayStory("play/story3", kStoryDriverLimit, &nResult, kStorySheet);
        const client_test::CStepStory& story = StepStory();
        EXPECT_EQ(nResult, 0);
        const client_test::CDemoAccount end = m_servers.Account();
        EXPECT_TRUE(story.strFailedStep.empty())
            << "the story stopped at the step \"" << story.strFailedStep << "\"; the server holds "
            << end.nRidoz << " Ridoz, the inventory " << end.strInventory << ", branch 0 " << end.equipment[0]
            << " after " << m_servers.CountLines(0x7512) << " equipment requests\n"
            << m_strLog;
        EXPECT_EQ(story.nStep, story.steps.size());
    }

    // The frame a step's act was taken on, by the step's name; null when the story did not get there.
    static const CStepFrame* Shot(const char* szStep) { return StepStory().Shot(szStep); }

    client_test::CDemoAccount m_start;
    std::string m_strLog;
};

// The slot of branch 0 whose text names the bought weapon's inventory position ("I<position>");
// -1 when none does.
int StoryEquippedSlot(const client_test::CDemoAccount& a) {
    const std::vector<std::string> items = kvserver::SplitFields(a.strInventory, ',');
    const std::vector<std::string> slots = kvserver::SplitFields(a.equipment[0], ',');
    for (std::size_t n = 0; n < slots.size(); ++n) {
        if (slots[n].size() < 2 || slots[n][0] != 'I') continue;
        const std::size_t nPosition = static_cast<std::size_t>(std::atoi(slots[n].c_str() + 1));
        if (nPosition < items.size() && items[nPosition].rfind(kStoryWeaponCode, 0) == 0)
            return static_cast<int>(n);
    }
    return -1;
}

// The balance line under the shop's list.
bool StoryShopShowsBalance(const CStepFrame& f, std::int64_t nRidoz) {
    const std::string strText = std::to_string(nRidoz) + " Ridoz";
    return StepShows(f, strText.c_str(), kStoryShopX + 220, kStoryShopY + 555, kStoryShopX + 490,
                     kStoryShopY + 590);
}

// The chosen period's price on its line, right of the bullets.
bool StoryShowsPrice(const CStepFrame& f) {
    const std::string strText = std::to_string(kStoryPrice) + " Ridoz";
    const int y = kStoryShopY + 433 + 17 * kStoryPeriod;
    return StepShows(f, strText.c_str(), kStoryShopX + 345, y - 4, kStoryShopX + 541, y + 14);
}

int StoryShopCellX(int i) {
    return kStoryShopX + 28 + 236 * (i % 2) + 118;
}
int StoryShopCellY(int i) {
    return kStoryShopY + 117 + 84 * (i / 2) + 41;
}
int StoryBulletX() {
    return kStoryShopX + 335 + 5;
}
int StoryBulletY(int k) {
    return kStoryShopY + 433 + 17 * k + 5;
}
// The look of each period bullet as the frame shows it: 'o' offered, '*' chosen, '-' not offered
// (no price), ' ' none of these (not drawn, or covered).
std::string StoryBullets(const CStepFrame& f) {
    std::string out;
    for (int k = 0; k < kStoryPeriods; ++k) {
        const int x = StoryBulletX() - 5, y = StoryBulletY(k) - 5;
        const auto count = [&](std::uint32_t nColour) {
            return StoryCountNear(f, nColour, x, y, x + 10, y + 10);
        };
        if (count(kStoryBulletChosen) >= 36)
            out += '*';
        else if (count(kStoryBulletOffered) >= 36)
            out += 'o';
        else if (count(kStoryBulletOff) >= 36)
            out += '-';
        else
            out += ' ';
    }
    return out;
}
// The one chosen bullet, -1 when none or several are.
int StoryBulletLit(const CStepFrame& f) {
    const std::string strLooks = StoryBullets(f);
    const std::size_t n = strLooks.find('*');
    return n != std::string::npos && strLooks.rfind('*') == n ? static_cast<int>(n) : -1;
}

TEST_F(ClientShopStoryTest, PlayBuyAWeaponSeeItInTheGridEquipItAndStartARoundWithIt) {
    ASSERT_EQ(m_start.nRidoz, 20000);
    std::vector<CStoryStep>& s = StepStory().steps;
    AddStepsToTheMenu(kStoryMenuRow1X, kStoryMenuRow1Y);
    // In the channel the menu bar's second row opens the shop.
    AddStepsToTheLists(true, [] { StepClick(kStoryMenuRow1X, kStoryMenuRow1Y); });
    // The shop on the right, the equipment grid on the left.
    s.push_back({"shop",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kStoryShopX, kStoryShopY, kStoryShopX + 541,
                                         kStoryShopY + 659) > 0.5 &&
                            ChangedShare(f, b, 8, 59, 8 + 463, 59 + 661) > 0.5 &&
                            StoryShopShowsBalance(f, 20000);
                 },
                 [] { StepClick(StoryShopCellX(kStoryCell), StoryShopCellY(kStoryCell)); }});
    // The cell shows itself chosen, and the information panel the weapon's details.
    s.push_back({"weapon",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     const int x = StoryShopCellX(kStoryCell) - 118, y = StoryShopCellY(kStoryCell) - 41;
                     return ChangedShare(f, b, x, y, x + 236, y + 82) > 0.1 &&
                            StepShows(f, kStoryWeaponName, kStoryShopX + 40, kStoryShopY + 365,
                                      kStoryShopX + 500, kStoryShopY + 395);
                 },
                 [] { StepClick(StoryBulletX(), StoryBulletY(kStoryPeriod)); }});
    // The chosen period's bullet lights.
    s.push_back({"period",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StoryBulletLit(f) == kStoryPeriod && StoryShowsPrice(f);
                 },
                 [] { StepClick(kStoryShopX + 403, kStoryShopY + 526); }});
    s.push_back(
        {"confirm",
         [](const CStepFrame& f, const CStepFrame& b) {
             return ChangedShare(f, b, kStoryBoxX, kStoryBoxY, kStoryBoxX + 430, kStoryBoxY + 195) > 0.5 &&
                    StepShows(f, kStoryQuestion, kStoryBoxX, kStoryBoxY, kStoryBoxX + 430, kStoryBoxY + 195);
         },
         [] { StepClick(kStoryBoxX + 146, kStoryBoxY + 172); }});
    // The server took the money and put the weapon in the inventory; the box says so.
    s.push_back({"bought",
                 [this](const CStepFrame& f, const CStepFrame&) {
                     const client_test::CDemoAccount& a = Server();
                     return a.nRidoz == m_start.nRidoz - kStoryPrice &&
                            a.strInventory.find(kStoryWeaponCode) != std::string::npos &&
                            StoryShopShowsBalance(f, m_start.nRidoz - kStoryPrice) &&
                            StepShows(f, "The purchase is complete.", kStoryMessageX, kStoryMessageY,
                                      kStoryMessageX + 430, kStoryMessageY + 195);
                 },
                 [] { StepClick(kStoryMessageX + 146, kStoryMessageY + 172); }});
    s.push_back({"box-closed",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kStoryMessageX, kStoryMessageY, kStoryMessageX + 430,
                                         kStoryMessageY + 195) > 0.3;
                 },
                 [] { StepClick(kStoryGridSlotX, kStoryGridSlotY); }});
    // The slot's list slides out over the shop's left part; the wheel brings its last rows, where
    // the new weapon stands, into view.
    s.push_back({"grid-list",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, 472, 117, 637, 600) > 0.3;
                 },
                 [] {
                     StepInput().MouseMove(kStoryGridRowX, StoryGridRowY(1), 0, 0);
                     for (int i = 0; i < kStoryGridScroll; ++i) StepInput().Wheel(-1);
                 }});
    s.push_back({"grid-scrolled",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     const int y = StoryGridRowY(kStoryGridRow);
                     return ChangedShare(f, b, kStoryGridRowX - 70, y - 52, kStoryGridRowX + 70, y + 52) >
                                0.02 &&
                            StepShows(f, kStoryWeaponName, kStoryGridRowX - 70, y - 52, kStoryGridRowX + 70,
                                      y + 52) &&
                            StepShows(f, "7 days", kStoryGridRowX - 70, y - 52, kStoryGridRowX + 70, y + 52);
                 },
                 [this] {
                     // A quick hand on a slow server: the weapon's row, and before its answer the
                     // right button on the slot, whose remove question names the item it holds.
                     m_servers.Hold(true);
                     StepClick(kStoryGridRowX, StoryGridRowY(kStoryGridRow));
                     StepInput().MouseMove(kStoryGridSlotX, kStoryGridSlotY, 0, 0);
                     StepInput().MouseButton(1, true);
                     StepInput().MouseButton(1, false);
                 }});
    // The question is up, about the item the slot holds; then the server answers the equip.
    s.push_back({"remove-question",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kStoryRemoveQuestion, 250, 250, 830, 520) &&
                            StepShows(f, kStoryBasicItemName, 250, 250, 830, 520);
                 },
                 [this] { m_servers.Hold(false); }});
    // Behind the question the server's answer has put the weapon in the slot. OK (Enter) must not
    // take off the weapon the player was never asked about.
    s.push_back({"slot-changed",
                 [this](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kStoryRemoveQuestion, 250, 250, 830, 520) &&
                            StepShows(f, kStoryBasicItemName, 250, 250, 830, 520) &&
                            StoryEquippedSlot(Server()) == 0 &&
                            StepShows(f, kStoryWeaponName, kStoryGridSlotX - 96, kStoryGridSlotY - 31,
                                      kStoryGridSlotX + 96, kStoryGridSlotY + 31);
                 },
                 [] { StepPress(VK_RETURN); }});
    // The box is gone and the weapon stays in the slot, on the frame and at the server.
    s.push_back({"equipped",
                 [this](const CStepFrame& f, const CStepFrame&) {
                     return !StepShows(f, kStoryRemoveQuestion, 250, 250, 830, 520) &&
                            StoryEquippedSlot(Server()) == 0 &&
                            StepShows(f, kStoryWeaponName, kStoryGridSlotX - 96, kStoryGridSlotY - 31,
                                      kStoryGridSlotX + 96, kStoryGridSlotY + 31);
                 },
                 [] { StepClick(kStoryInventoryTabX, kStoryInventoryTabY); }});
    // The grid's first tab opens the inventory over the grid and the shop, the first item's
    // details below its list; its close button leaves the two as they were.
    s.push_back({"inventory",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, 200, 50, 692, 664) > 0.3 &&
                            StepShows(f, "Time left", 440, 385, 640, 402);
                 },
                 [] { StepClick(kStoryInventoryCloseX, kStoryInventoryCloseY); }});
    s.push_back({"inventory-closed",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, 200, 50, 692, 664) > 0.3 &&
                            !StepShows(f, "Time left", 440, 385, 640, 402);
                 },
                 [] { StepClick(kStoryCashTabX, kStoryCashTabY); }});
    // The Cash tab lists the server's offers under the names of the English interface (the
    // keyboard is not a Korean one); the name-change pass, picked, is offered once.
    s.push_back({"cash",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kStoryCashName, kStoryShopX + 28, kStoryShopY + 117,
                                      kStoryShopX + 264, kStoryShopY + 199);
                 },
                 [] { StepClick(StoryShopCellX(0), StoryShopCellY(0)); }});
    s.push_back({"cash-offer",
                 [](const CStepFrame& f, const CStepFrame&) {
                     const int y = kStoryShopY + 432;
                     return StepShows(f, kStoryCashName, kStoryShopX + 40, kStoryShopY + 372,
                                      kStoryShopX + 500, kStoryShopY + 392) &&
                            StepShows(f, "Once", kStoryShopX + 345, y - 4, kStoryShopX + 420, y + 16) &&
                            StepShows(f, "300 Cash", kStoryShopX + 400, y - 4, kStoryShopX + 480, y + 16);
                 },
                 [] { StepClick(kStoryShopX + 476, kStoryShopY + 15); }});
    // The shop's close leads back to the channel's lists; the room list's create opens the form.
    s.push_back({"lists-again",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kStoryShopX, kStoryShopY, kStoryShopX + 541,
                                         kStoryShopY + 659) > 0.3;
                 },
                 [] { StepClick(kStoryMenuX, kStoryTrainingY); }});
    // The menu bar's training row opens the training screen with the demo map; Cancel closes it.
    s.push_back({"training",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, "TRAINING", kStoryTrainingX + 8, kStoryTrainingTop + 4,
                                      kStoryTrainingX + 190, kStoryTrainingTop + 26) &&
                            StepShows(f, "Montana", kStoryTrainingX + 240, kStoryTrainingTop + 160,
                                      kStoryTrainingX + 370, kStoryTrainingTop + 182);
                 },
                 [] { StepClick(kStoryTrainingX + 283, kStoryTrainingTop + 222); }});
    s.push_back({"training-closed",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return !StepShows(f, "TRAINING", kStoryTrainingX + 8, kStoryTrainingTop + 4,
                                       kStoryTrainingX + 190, kStoryTrainingTop + 26);
                 },
                 [] { StepClick(kStoryMenuX, kStoryOptionsY); }});
    // The options row opens the options on their display page; the close button closes them.
    s.push_back({"options",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, "Options", kStoryOptionsX + 4, kStoryOptionsY0 + 4,
                                      kStoryOptionsX + 200, kStoryOptionsY0 + 26) &&
                            StepShows(f, "Resolution", kStoryOptionsX + 30, kStoryOptionsY0 + 96,
                                      kStoryOptionsX + 200, kStoryOptionsY0 + 116);
                 },
                 [] { StepClick(kStoryOptionsCloseX, kStoryOptionsCloseY); }});
    s.push_back({"options-closed",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return !StepShows(f, "Resolution", kStoryOptionsX + 30, kStoryOptionsY0 + 96,
                                       kStoryOptionsX + 200, kStoryOptionsY0 + 116);
                 },
                 [] { StepClick(kStoryMenuX, kStoryQuitY); }});
    // The quit row asks first; Cancel keeps the player in the channel.
    s.push_back({"quit-box",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kStoryQuitQuestion, kStoryQuitBoxX + 10, kStoryQuitBoxY + 40,
                                      kStoryQuitBoxX + 420, kStoryQuitBoxY + 145) &&
                            StepShows(f, "Cancel", kStoryQuitBoxX + 220, kStoryQuitBoxY + 158,
                                      kStoryQuitBoxX + 347, kStoryQuitBoxY + 186);
                 },
                 [] { StepClick(kStoryQuitBoxX + 283, kStoryQuitBoxY + 172); }});
    s.push_back({"quit-cancelled",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return !StepShows(f, kStoryQuitQuestion, kStoryQuitBoxX + 10, kStoryQuitBoxY + 40,
                                       kStoryQuitBoxX + 420, kStoryQuitBoxY + 145);
                 },
                 [] { StepClick(kStoryCreateX, kStoryButtonBarY); }});
    s.push_back({"create",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kStoryFormX, kStoryFormY, kStoryFormX + 430,
                                         kStoryFormY + 245) > 0.3;
                 },
                 [] { StepClick(kStoryFormX + 146, kStoryFormY + 222); }});
    // The room is the player's own, waiting; its master starts it.
    s.push_back({"room",
                 [this](const CStepFrame& f, const CStepFrame& b) {
                     const client_test::CDemoAccount& a = Server();
                     return a.nRoom >= 0 && a.nRoomState == 1 && ChangedShare(f, b, 209, 59, 786, 718) > 0.3;
                 },
                 [] { StepClick(kStoryStartX, kStoryButtonBarY); }});
    // The server has the round running; the client loads the room's map behind its loading picture.
    s.push_back({"round-started",
                 [this](const CStepFrame& f, const CStepFrame& b) {
                     return Server().nRoomState == 2 &&
                            ChangedShare(f, b, 0, 0, kStoryScreenWidth, kStoryScreenHeight) > 0.8;
                 },
                 [] {}});
    // The level loaded, the round opens with the spawn map beside the equipment's slots; the
    // player picks his side's mark and presses the spawn button.
    s.push_back({"spawn-map",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return client_test::SpawnMapShown({f.px, f.nWidth, f.nHeight});
                 },
                 [] { StepClick(client_test::kSpawnMapMarkAX, client_test::kSpawnMapMarkAY); }});
    s.push_back({"spawn-chosen", [](const CStepFrame&, const CStepFrame&) { return true; },
                 [] { StepClick(client_test::kSpawnMapButtonX, client_test::kSpawnMapButtonY); }});
    // The round: the demo map in place of the spawn map, the weapon panel at the bottom left (its
    // weapon name is drawn in the panel's own lettering, which the font reader does not know: the
    // frame is written for a person to read it, and the server's equipment says which weapon the
    // round started with).
    s.push_back({"in-hand",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     // The panel's weapon label (110, 668, 215, 685) lit with its name, once the
                     // round's fade-in is over, and the spawn map gone.
                     return !client_test::SpawnMapGrass({f.px, f.nWidth, f.nHeight}) &&
                            ChangedShare(f, b, 0, 0, kStoryScreenWidth, kStoryScreenHeight) > 0.5 &&
                            ChangedShare(f, b, 33, 648, 252, 750) > 0.5 &&
                            StoryCountBright(f, 110, 668, 215, 685) >= 15;
                 },
                 nullptr});
    Play();
    // The level bar's nickname reads whole on the shop's frames, before the first click into the
    // grid and after it (a click brings the grid forward, and its outer frame hangs below it).
    for (const char* szStep : {"shop", "grid-list", "grid-scrolled", "equipped", "inventory-closed"}) {
        const CStepFrame* pFrame = Shot(szStep);
        EXPECT_TRUE(pFrame != nullptr && StepShows(*pFrame, "Demo1", 0, 723, 260, kStoryScreenHeight))
            << szStep << ": the level bar's nickname is covered";
    }
    // The shop's first frame shows the five period bullets: the demo weapon's three priced periods
    // offered, the first of them chosen, the two without a price shown as not offered.
    const CStepFrame* pShop = Shot("shop");
    ASSERT_NE(pShop, nullptr);
    EXPECT_EQ(StoryBullets(*pShop), "*oo--");
    // Its list speaks a player's words: the items' names and their kinds, no code names, no
    // numbered kinds. The cells (236 x 82, two a row from (28, 117) of the shop) list the table's
    // weapons in order: knife, defuse kit, carbine, scoped rifle, field knife, field sniper.
    const auto cellShows = [pShop](int i, const char* szText) {
        const int x = StoryShopCellX(i) - 118, y = StoryShopCellY(i) - 41;
        return StepShows(*pShop, szText, x, y, x + 236, y + 82);
    };
    EXPECT_TRUE(cellShows(0, "Knife")) << "the first cell names no kind";
    EXPECT_TRUE(cellShows(3, "Scoped rifle"));
    EXPECT_TRUE(cellShows(4, "Field knife"));
    EXPECT_TRUE(cellShows(5, "Field sniper"));
    EXPECT_TRUE(cellShows(5, "Marksman rifle")) << "the field sniper's kind runs into its name";
    for (const char* szCode : {"Item type", "Default", "ScopedRifle", "DefuseKit"})
        for (int i = 0; i < 6; ++i) EXPECT_FALSE(cellShows(i, szCode)) << "cell " << i << " shows " << szCode;
    // The rating bars' background names its four bars in dark letters left of them (the bars
    // begin 76 pixels into the picture at (47, 514) of the shop).
    int nLabelInk = 0;
    for (int y = kStoryShopY + 514 + 4; y < kStoryShopY + 514 + 88; ++y)
        for (int x = kStoryShopX + 47 + 3; x < kStoryShopX + 47 + 73; ++x) {
            const std::uint32_t c = pShop->At(x, y);
            nLabelInk +=
                ((c >> 16) & 0xFFu) < 0x60 && ((c >> 8) & 0xFFu) < 0x60 && (c & 0xFFu) < 0x60 ? 1 : 0;
        }
    EXPECT_GT(nLabelInk, 150) << "the rating bars have no labels";
    // The grid's five class buttons (87 x 51, 89 apart from (20, 92)) keep their names off their
    // edges, so two names never run together.
    int nEdgeInk = 0;
    for (int k = 0; k < 5; ++k)
        for (int y = 100; y < 136; ++y)
            for (const int x0 : {20 + 89 * k + 2, 20 + 89 * k + 87 - 10})
                for (int x = x0; x < x0 + 8; ++x) {
                    const std::uint32_t c = pShop->At(x, y);
                    nEdgeInk +=
                        ((c >> 16) & 0xFFu) > 0xC0 && ((c >> 8) & 0xFFu) > 0xC0 && (c & 0xFFu) > 0xC0 ? 1 : 0;
                }
    EXPECT_EQ(nEdgeInk, 0) << "the class buttons' names reach their edges";
    // The room's box gives the player limit in one reading: "Max. players 24".
    const CStepFrame* pRoom = Shot("room");
    ASSERT_NE(pRoom, nullptr);
    EXPECT_TRUE(StepShows(*pRoom, "Max. players 24", 810, 152, 990, 176));
    // The round started with the weapon in the first slot, the money down by the price and no more.
    const client_test::CDemoAccount end = m_servers.Account();
    EXPECT_EQ(StoryEquippedSlot(end), 0) << end.equipment[0];
    EXPECT_EQ(end.nRidoz, m_start.nRidoz - kStoryPrice);
    EXPECT_EQ(m_servers.CountLines(0x7600), 1) << "one purchase";
    EXPECT_EQ(m_servers.CountLines(0x7512, "1 "), 0) << "the confirmed remove took off the weapon";
}

}  // namespace shop_story
