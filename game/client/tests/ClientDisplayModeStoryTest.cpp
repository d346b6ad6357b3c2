// A smaller display mode chosen in the options, played through the program's input only: WinMain
// in-process on a generated installation against the local test servers on a thread of their own.
// The player closes the start-up picture, opens the options from the menu bar, picks 800 x 600 in
// the resolution box and closes the options, logs in, picks the server and a channel, and logs out
// through the user list's close button. The lobby he comes back to is still the whole 1024 x 768
// one: the options row and the quit row at the bottom of the menu bar answer their clicks (the
// options show the chosen mode, the quit box asks), the login row opens the login again and the
// help row its picture. Each step waits for what the player would see on the frame or what the
// server received, bounded, and fails naming the step. Every step's frame goes to
// test-output/play/display-mode/. A second story takes the options' language page the same way: Korean chosen
// before the login, the channel's lists show the round clock's plates (frames in test-output/play/language/).
#include "game/client/tests/LobbyStory.h"
#include "game/client/tests/StepStory.h"

#include <kv/win32/Input.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace display_mode_story {
// A named namespace: the test programs compile their files together, and the other play cases
// keep helpers of the same names in theirs.

using client_test::ChangedShare;
using client_test::CStepFrame;
using client_test::CStoryStep;
using client_test::StepClick;
using client_test::StepShows;
using client_test::StepStory;

// The menu bar's rows: login, help, options and quit (the last two below a 600-high window).
constexpr int kMenuX = 100, kMenuLoginY = 470, kMenuHelpY = 589, kMenuOptionsY = 627, kMenuQuitY = 664;
// The options screen (450 x 605 at (287, 81)), its close button at its title bar's right end, and
// its resolution box (40, 120, 200, 220): a field 26 high, the list of modes below it.
constexpr int kOptionsX = 287, kOptionsY = 81;
constexpr int kOptionsCloseX = kOptionsX + 450 - 26, kOptionsCloseY = kOptionsY + 14;
constexpr int kFieldLeft = kOptionsX + 40, kFieldTop = kOptionsY + 120, kFieldRight = kOptionsX + 200;
constexpr int kFieldBottom = kFieldTop + 26, kListBottom = kOptionsY + 220;
constexpr const char* kChosenMode = "800 x 600";
// The user list's close button, and the boxes at (397, 292): the logout question's OK, the quit
// box's question and Cancel (220, 158, 347, 186).
constexpr int kUserListCloseX = 984, kUserListCloseY = 73;
constexpr int kBoxX = 397, kBoxY = 292;
constexpr int kWarningOkX = 542, kWarningOkY = 483;
constexpr const char* kQuitQuestion = "Quit Korvane?";
// The login box in the middle of the screen.
constexpr int kLoginX0 = 312, kLoginY0 = 284, kLoginX1 = 712, kLoginY1 = 484;

constexpr std::chrono::seconds kDriverLimit{240};

bool OptionsShown(const CStepFrame& f) {
    return StepShows(f, "Options", kOptionsX + 4, kOptionsY + 4, kOptionsX + 200, kOptionsY + 26) &&
           StepShows(f, "Resolution", kOptionsX + 30, kOptionsY + 96, kOptionsX + 200, kOptionsY + 116);
}

// Whether the box's dropped list shows the text on one of its lines, between the field's left and
// nRight; the line's middle is kept for the click.
bool DroppedListShows(const CStepFrame& f, const char* szText, int nRight) {
    for (int y = kFieldBottom; y + 16 <= kListBottom; y += 2)
        if (StepShows(f, szText, kFieldLeft, y, nRight, y + 16)) {
            StepStory().nFoundY = y + 8;
            return true;
        }
    return false;
}

class ClientDisplayModeStoryTest : public client_test::CLobbyStoryTest {
protected:
    // The start-up picture closed and the options opened from the menu bar, on their display page:
    // the resolution box shows the mode of the installation, and the player opens its list.
    void AddStepsToTheResolutionList() {
        AddStepsToTheMenu(kMenuX, kMenuOptionsY);
        StepStory().steps.push_back({"options",
                                     [](const CStepFrame& f, const CStepFrame&) {
                                         return OptionsShown(f) &&
                                                StepShows(f, "1024 x 768", kFieldLeft, kFieldTop, kFieldRight,
                                                          kFieldBottom);
                                     },
                                     [] { StepClick(kFieldRight - 10, kFieldTop + 13); }});
    }
};

TEST_F(ClientDisplayModeStoryTest, PlayASmallerModeChosenInTheOptionsLeavesTheLobbyWholeAfterALogout) {
    std::vector<CStoryStep>& s = StepStory().steps;
    AddStepsToTheResolutionList();
    // The box's list drops below it; the player finds the smaller mode's line and clicks it.
    s.push_back(
        {"modes",
         [](const CStepFrame& f, const CStepFrame&) { return DroppedListShows(f, kChosenMode, kFieldRight); },
         [] { StepClick(kFieldLeft + 40, StepStory().nFoundY); }});
    s.push_back({"mode-chosen",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kChosenMode, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom);
                 },
                 [] { StepClick(kOptionsCloseX, kOptionsCloseY); }});
    s.push_back({"options-closed",
                 [](const CStepFrame& f, const CStepFrame&) { return f.LobbySized() && !OptionsShown(f); },
                 [] { StepClick(kMenuX, kMenuLoginY); }});
    // In the channel the user list's close button asks the logout question.
    AddStepsToTheLists(true, [] { StepClick(kUserListCloseX, kUserListCloseY); });
    s.push_back(
        {"logout-question",
         [](const CStepFrame& f, const CStepFrame&) { return StepShows(f, "WARNING", 398, 292, 820, 320); },
         [] { StepClick(kWarningOkX, kWarningOkY); }});
    // Logged out: the lists are gone, and the lobby keeps its whole 1024 x 768 (a frame of another
    // size never passes here). The options row at the menu bar's foot opens the options.
    s.push_back({"logged-out",
                 [this](const CStepFrame& f, const CStepFrame& b) {
                     m_server = m_servers.Account();
                     return m_server.nLobbyChannel < 0 && f.LobbySized() &&
                            !StepShows(f, "WARNING", 398, 292, 820, 320) &&
                            ChangedShare(f, b, 209, 59, 1015, 700) > 0.3;
                 },
                 [] { StepClick(kMenuX, kMenuOptionsY); }});
    // The options still hold the chosen mode: it is the rounds', not the lobby's.
    s.push_back({"options-again",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return OptionsShown(f) &&
                            StepShows(f, kChosenMode, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom);
                 },
                 [] { StepClick(kOptionsCloseX, kOptionsCloseY); }});
    s.push_back({"options-closed-again",
                 [](const CStepFrame& f, const CStepFrame&) { return f.LobbySized() && !OptionsShown(f); },
                 [] { StepClick(kMenuX, kMenuQuitY); }});
    s.push_back({"quit-box",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kQuitQuestion, kBoxX + 10, kBoxY + 40, kBoxX + 420, kBoxY + 145) &&
                            StepShows(f, "Cancel", kBoxX + 220, kBoxY + 158, kBoxX + 347, kBoxY + 186);
                 },
                 [] { StepClick(kBoxX + 283, kBoxY + 172); }});
    s.push_back({"quit-cancelled",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return f.LobbySized() &&
                            !StepShows(f, kQuitQuestion, kBoxX + 10, kBoxY + 40, kBoxX + 420, kBoxY + 145);
                 },
                 [] { StepClick(kMenuX, kMenuLoginY); }});
    s.push_back({"login-again",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kLoginX0, kLoginY0, kLoginX1, kLoginY1) > 0.3;
                 },
                 [] { StepClick(kMenuX, kMenuHelpY); }});
    // The help row above the options opens its picture (512 x 512 at (256, 128)).
    s.push_back({"help",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, 256, 128, 768, 640) > 0.3;
                 },
                 nullptr});

    int nResult = -1;
    const std::string strLog = PlayStory("play/display-mode", kDriverLimit, &nResult);
    const client_test::CStepStory& story = StepStory();
    EXPECT_EQ(nResult, 0);
    std::string strLastSize;
    if (!story.shots.empty())
        strLastSize = std::to_string(story.shots.back().second.nWidth) + " x " +
                      std::to_string(story.shots.back().second.nHeight);
    EXPECT_TRUE(story.strFailedStep.empty()) << "the story stopped at the step \"" << story.strFailedStep
                                             << "\" on a frame of " << strLastSize << "\n"
                                             << strLog;
    EXPECT_EQ(story.nStep, story.steps.size());
}

// On SDL's offscreen desktop of 1024 x 768, as on an X screen of that size, the options' resolution
// box offers no mode larger than the desktop: its dropped list, which has room for four lines and
// scrolls for more, shows 640 x 480 and 800 x 600 and no line of 1152 x 864, 1280 x 960 or
// 1280 x 1024, whose round would put the spawn map's button off the screen. The player picks
// 800 x 600 there, and the box shows it.
TEST_F(ClientDisplayModeStoryTest, PlayOnADesktopOf1024x768TheOptionsOfferNoLargerMode) {
    std::vector<CStoryStep>& s = StepStory().steps;
    AddStepsToTheResolutionList();
    // The dropped list, read line by line: the smaller modes, and none larger than the desktop.
    // The line of 800 x 600 is kept for the click.
    s.push_back({"modes",
                 [](const CStepFrame& f, const CStepFrame&) {
                     if (!DroppedListShows(f, "640 x 480", kFieldRight)) return false;
                     for (const char* szLarger : {"1152 x 864", "1280 x 960", "1280 x 1024"})
                         if (DroppedListShows(f, szLarger, kFieldRight)) return false;
                     return DroppedListShows(f, kChosenMode, kFieldRight);
                 },
                 [] { StepClick(kFieldLeft + 40, StepStory().nFoundY); }});
    s.push_back({"mode-chosen",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, kChosenMode, kFieldLeft, kFieldTop, kFieldRight, kFieldBottom) &&
                            !StepShows(f, "640 x 480", kFieldLeft, kFieldBottom, kFieldRight, kListBottom);
                 },
                 nullptr});

    int nResult = -1;
    const std::string strLog = PlayStory("play/desktop-modes", kDriverLimit, &nResult);
    const client_test::CStepStory& story = StepStory();
    EXPECT_TRUE(story.strFailedStep.empty())
        << "the story stopped at the step \"" << story.strFailedStep << "\"\n"
        << strLog;
    EXPECT_EQ(story.nStep, story.steps.size());
}

// The options' language tab in the strip of tabs, its box (40, 120, 180, 220) on that page.
constexpr int kTabStripTop = kOptionsY + 40, kTabStripBottom = kOptionsY + 70;
constexpr int kLanguageRight = kOptionsX + 180;

// The share of [x0, x1) x [y0, y1) in the dark blue of the round clock's plates (the sky behind
// them is light).
double ClockBlueShare(const CStepFrame& f, int x0, int y0, int x1, int y1) {
    if (!f.LobbySized()) return 0.0;
    int nBlue = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t c = f.At(x, y);
            const int r = static_cast<int>((c >> 16) & 0xFFu), g = static_cast<int>((c >> 8) & 0xFFu),
                      b = static_cast<int>(c & 0xFFu);
            nBlue += b > r + 40 && g < 0x70 ? 1 : 0;
        }
    return static_cast<double>(nBlue) / ((x1 - x0) * (y1 - y0));
}

// A player who picks Korean in the options before logging in finds the room list of the channel
// with the round clock's plates over it, as an English player does: the clock's caption plate
// (196, 5) 361 x 66 and its digits' plate (557, 5) 185 x 66 once the server has told the time left.
TEST_F(ClientDisplayModeStoryTest, PlayKoreanChosenInTheOptionsBeforeTheLoginShowsTheRoomListsClock) {
    std::vector<CStoryStep>& s = StepStory().steps;
    AddStepsToTheMenu(kMenuX, kMenuOptionsY);
    // The options on their display page; the player finds the language tab by its caption.
    s.push_back({"options",
                 [](const CStepFrame& f, const CStepFrame&) {
                     const client_test::CFrameTextReader* pText = StepStory().pText;
                     if (!OptionsShown(f) || pText == nullptr) return false;
                     const RECT strip = {kOptionsX, kTabStripTop, kOptionsX + 450, kTabStripBottom};
                     const client_test::CFrameTextMatch m =
                         pText->Find(f.px, f.nWidth, f.nHeight, "Language", &strip);
                     StepStory().nFoundX = m.bFound ? m.x + m.nWidth / 2 : -1;
                     return m.bFound;
                 },
                 [] { StepClick(StepStory().nFoundX, (kTabStripTop + kTabStripBottom) / 2); }});
    s.push_back({"language-page",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, "English", kFieldLeft, kFieldTop, kLanguageRight, kFieldBottom);
                 },
                 [] { StepClick(kLanguageRight - 10, kFieldTop + 13); }});
    s.push_back(
        {"languages",
         [](const CStepFrame& f, const CStepFrame&) { return DroppedListShows(f, "Korean", kLanguageRight); },
         [] { StepClick(kFieldLeft + 40, StepStory().nFoundY); }});
    s.push_back({"language-chosen",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return StepShows(f, "Korean", kFieldLeft, kFieldTop, kLanguageRight, kFieldBottom);
                 },
                 [] { StepClick(kOptionsCloseX, kOptionsCloseY); }});
    // Closed, the options take the language: the lobby behind them is the Korean one.
    s.push_back({"options-closed",
                 [](const CStepFrame& f, const CStepFrame& b) {
                     return ChangedShare(f, b, kOptionsX, kOptionsY, kOptionsX + 450, kOptionsY + 605) > 0.3;
                 },
                 [] { StepClick(kMenuX, kMenuLoginY); }});
    AddStepsToTheLists(false, nullptr);
    // The server's ping answer tells the time left: both plates stand over the lists.
    s.push_back({"clock",
                 [](const CStepFrame& f, const CStepFrame&) {
                     return ClockBlueShare(f, 196, 5, 557, 71) > 0.4 &&
                            ClockBlueShare(f, 557, 5, 742, 71) > 0.4;
                 },
                 nullptr});

    int nResult = -1;
    const std::string strLog = PlayStory("play/language", kDriverLimit, &nResult);
    const client_test::CStepStory& story = StepStory();
    EXPECT_EQ(nResult, 0);
    EXPECT_TRUE(story.strFailedStep.empty())
        << "the story stopped at the step \"" << story.strFailedStep << "\"\n"
        << strLog;
    EXPECT_EQ(story.nStep, story.steps.size());
}

}  // namespace display_mode_story
