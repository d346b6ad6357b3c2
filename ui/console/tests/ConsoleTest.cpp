#include "ui/console/Console.h"

#include "engine/file/DataAccess.h"
#include "engine/file/DataFolders.h"
#include "engine/services/LoadingThread.h"
#include "engine/services/fake/ConsoleSeamsFake.h"
#include "ui/console/tests/fakes/ConsoleFakes.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/CurrentDir.h>
#include <kv/testing/FakeClock.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fakes = console_fakes;

// An installation with its data-folder table, a fake clock at 20 May 2006 08:04:05 and fresh
// recording stand-ins of the toolkit and of the console's seams.
class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_strSavedDir = platform::fs::GetThreadDirectory();
        fakes::Reset();
        fake::ResetConsoleSeams();
        ASSERT_EQ(SetupDataFolders(), 1);
        SYSTEMTIME st{};
        st.wYear = 2006;
        st.wMonth = 5;
        st.wDay = 20;
        st.wHour = 8;
        st.wMinute = 4;
        st.wSecond = 5;
        m_clock.SetWallTime(st);
    }
    void TearDown() override {
        (void)g_DataManager.finalize();
        platform::fs::SetThreadDirectory(m_strSavedDir);
    }

    // The lines of System\Debug.txt, read through the platform's file calls.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        FILE* pFile = kv_fopen((m_tree.WindowsRoot() + "\\System\\Debug.txt").c_str(), "rb");
        if (pFile == nullptr) return lines;
        std::string all;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0) all.append(buffer, n);
        std::fclose(pFile);
        std::size_t start = 0;
        for (std::size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(all.substr(start, end - start));
        if (start < all.size()) lines.push_back(all.substr(start) + "<no line end>");
        return lines;
    }

    std::unique_ptr<CConsole> MakeConsole() {
        auto pConsole = std::make_unique<CConsole>();
        EXPECT_EQ(pConsole->Create(nullptr, 500, 500), 1);
        return pConsole;
    }

    platform::testing::TempInstallTree m_tree;
    platform::testing::FakeClock m_clock;
    std::string m_strSavedDir;
};

class DisabledConsole : public CConsole {
public:
    void Disable() { m_nEnabled = 0; }
};

int KeyDown(CConsole& console, int nKey) {
    return console.MsgProc(WM_KEYDOWN, static_cast<WPARAM>(nKey), 0);
}

}  // namespace

TEST_F(ConsoleFixture, CreateBuildsTheDialogHiddenAndCentredAndStartsTheLog) {
    auto pConsole = MakeConsole();
    const std::vector<std::string> expect = {
        "Create dialog 'Console' style=40 0,0,500,500 parent=none id=7777",
        "Create list '' style=100 3,30,497,471 parent=console id=0",
        "Create edit '' style=0 3,472,497,497 parent=console id=0",
    };
    EXPECT_EQ(fakes::Record().creations, expect);
    EXPECT_EQ(fakes::Record().nMaxLength, 100);
    EXPECT_FALSE(pConsole->IsVisible());
    CRectangle rc;
    pConsole->GetRect(&rc);
    EXPECT_EQ(rc.left, (1024 - 500) / 2);
    EXPECT_EQ(rc.top, (768 - 500) / 2);
    EXPECT_EQ(rc.right - rc.left, 500);
    EXPECT_EQ(rc.bottom - rc.top, 500);
    EXPECT_TRUE(pConsole->IsLogFileOpen());
    std::string current = platform::fs::GetThreadDirectory();
    if (current.empty() || current.back() != '\\') current += '\\';
    EXPECT_EQ(current, std::string(g_szSystemDir));  // the System folder stays current

    // The minute stands before the hour: 08:04:05 is written 4:8:5.
    pConsole.reset();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "[System ]  20/5/2006 4:8:5 : Log file opened");
    EXPECT_EQ(lines.back(), "[System ]  20/5/2006 4:8:5 : Log file closed");
}

TEST_F(ConsoleFixture, CreateFailsWhenTheDialogCannotBeMade) {
    fakes::Record().bDialogCreateFails = true;
    CConsole console;
    EXPECT_EQ(console.Create(nullptr, 500, 500), -1);
    EXPECT_FALSE(console.IsLogFileOpen());
    EXPECT_EQ(fakes::Record().creations.size(), 1u);
}

TEST_F(ConsoleFixture, CenterOnScreenKeepsTheSize) {
    EXPECT_EQ(CConsole::CenterOnScreen(nullptr, 800, 600), -1);
    auto pConsole = MakeConsole();
    struct Case {
        int nWidth, nHeight, nLeft, nTop;
    };
    for (const Case& c : {Case{800, 600, 150, 50}, Case{501, 503, 0, 1}, Case{300, 200, -100, -150}}) {
        EXPECT_EQ(CConsole::CenterOnScreen(pConsole.get(), c.nWidth, c.nHeight), 1);
        CRectangle rc;
        pConsole->GetRect(&rc);
        EXPECT_EQ(rc.left, c.nLeft) << c.nWidth;
        EXPECT_EQ(rc.top, c.nTop) << c.nHeight;
        EXPECT_EQ(rc.right - rc.left, 500);
        EXPECT_EQ(rc.bottom - rc.top, 500);
    }
}

TEST_F(ConsoleFixture, AShownConsoleCentresAgainOnlyAfterTheBackBufferChangedSize) {
    auto pConsole = MakeConsole();  // centred in 1024 x 768
    const auto TopLeft = [&] {
        CRectangle rc;
        pConsole->GetRect(&rc);
        EXPECT_EQ(rc.right - rc.left, 500);
        EXPECT_EQ(rc.bottom - rc.top, 500);
        return std::pair<int, int>(rc.left, rc.top);
    };
    // A console the player moved stays there while the size holds.
    CRectangle moved(10, 20, 510, 520);
    pConsole->SetRect(&moved);
    (void)pConsole->SetState(CGUIWindow::kStateShown);
    (void)pConsole->Render(nullptr);
    EXPECT_EQ(TopLeft(), std::make_pair(10, 20));

    // The map's display mode: a hidden console is left alone, a shown one centres in the new size
    // before it draws, and once only.
    fakes::Record().nBackBufferWidth = 800;
    fakes::Record().nBackBufferHeight = 600;
    (void)pConsole->SetState(CGUIWindow::kStateHidden);
    (void)pConsole->Render(nullptr);
    EXPECT_EQ(TopLeft(), std::make_pair(10, 20));
    (void)pConsole->SetState(CGUIWindow::kStateShown);
    (void)pConsole->Render(nullptr);
    EXPECT_EQ(TopLeft(), std::make_pair(150, 50));
    pConsole->SetRect(&moved);
    (void)pConsole->Render(nullptr);
    EXPECT_EQ(TopLeft(), std::make_pair(10, 20));

    // Without a back buffer to read the console stays where it is.
    fakes::Record().bHasBackBuffer = false;
    fakes::Record().nBackBufferWidth = 640;
    (void)pConsole->Render(nullptr);
    EXPECT_EQ(TopLeft(), std::make_pair(10, 20));
}

TEST_F(ConsoleFixture, AddLineShowsEveryKeptLineInTheList) {
    auto pConsole = MakeConsole();
    const std::string fits(511, 'a');
    const std::string tooLong(512, 'b');
    EXPECT_NE(pConsole->AddLine(fits.c_str(), true), 0);
    EXPECT_EQ(pConsole->AddLine(tooLong.c_str(), true), 0);
    EXPECT_EQ(pConsole->AddLine(tooLong.c_str(), false), 0);
    EXPECT_EQ(pConsole->AddLine("shown only", false), 0);  // without the flag nothing is written
    EXPECT_EQ(fakes::ListLines(), (std::deque<std::string>{fits, "shown only"}));
    EXPECT_EQ(fakes::Record().nScrollToLast, 2);

    // 150 lines: every one shown in turn, the console keeps the last 100.
    for (int i = 0; i < 150; ++i) (void)pConsole->AddLine(("line " + std::to_string(i)).c_str(), false);
    ASSERT_EQ(pConsole->GetLineCount(), 100);
    EXPECT_STREQ(pConsole->GetLine(0), "line 50");
    EXPECT_STREQ(pConsole->GetLine(99), "line 149");
    EXPECT_EQ(fakes::ListLines().back(), "line 149");
    EXPECT_EQ(fakes::Record().nAddString, 152);
    EXPECT_EQ(fakes::Record().nScrollToLast, 152);

    // A refused "/map" name is shown as well.
    EXPECT_EQ(pConsole->ExecuteCommand("/map ..\\x"), 0);
    EXPECT_EQ(fakes::ListLines().back(), "/map refused the map name \"..\\x\"");
    EXPECT_TRUE(fake::ConsoleSteps().empty());
}

TEST_F(ConsoleFixture, HistoryTable) {
    auto pConsole = MakeConsole();
    pConsole->SetState(CGUIWindow::kStateShown);

    // Empty history: VK_UP changes nothing.
    fakes::SetEditText("typed");
    KeyDown(*pConsole, VK_UP);
    EXPECT_EQ(fakes::EditText(), "typed");
    EXPECT_EQ(pConsole->GetHistoryIndex(), 0);

    struct Step {
        int nKey;
        const char* szShown;
        int nIndexAfter;
    };
    pConsole->PushHistory("A");
    pConsole->PushHistory("B");
    pConsole->PushHistory("C");
    for (const Step& s : {Step{VK_UP, "C", 1}, Step{VK_UP, "B", 2}, Step{VK_UP, "A", 3},
                          Step{VK_UP, "A", 3},  // entry 3 is empty: nothing moves
                          Step{VK_DOWN, "A", 3}}) {
        fakes::SetEditText("A");
        KeyDown(*pConsole, s.nKey);
        EXPECT_EQ(fakes::EditText(), s.szShown);
        EXPECT_EQ(pConsole->GetHistoryIndex(), s.nIndexAfter);
    }

    // Five commands fill the history; the index wraps both ways.
    for (const char* sz : {"1", "2", "3", "4", "5", "6"}) pConsole->PushHistory(sz);
    EXPECT_STREQ(pConsole->GetHistory(0), "6");
    EXPECT_STREQ(pConsole->GetHistory(4), "2");  // "1" was dropped
    for (const Step& s : {Step{VK_DOWN, "6", 4}, Step{VK_DOWN, "2", 3}, Step{VK_UP, "3", 4},
                          Step{VK_UP, "2", 0}, Step{VK_UP, "6", 1}}) {
        KeyDown(*pConsole, s.nKey);
        EXPECT_EQ(fakes::EditText(), s.szShown);
        EXPECT_EQ(pConsole->GetHistoryIndex(), s.nIndexAfter);
    }

    // An over-long command is cut to the entry's size.
    pConsole->PushHistory(std::string(300, 'h').c_str());
    EXPECT_EQ(std::string(pConsole->GetHistory(0)), std::string(255, 'h'));
}

TEST_F(ConsoleFixture, MsgProcTable) {
    auto pConsole = MakeConsole();

    // VK_NUMPAD5 hides a visible console and takes its focus.
    pConsole->SetState(CGUIWindow::kStateShown);
    pConsole->SetFocus(true);
    EXPECT_EQ(KeyDown(*pConsole, VK_NUMPAD5), 2);
    EXPECT_FALSE(pConsole->IsVisible());
    EXPECT_FALSE(pConsole->IsFocused());

    // Hidden or disabled: 1, and the dialog never sees the message.
    fakes::Record().nDialogMessages = 0;
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 1);
    EXPECT_EQ(KeyDown(*pConsole, VK_NUMPAD5), 1);
    pConsole.reset();
    {
        DisabledConsole disabled;
        ASSERT_EQ(disabled.Create(nullptr, 500, 500), 1);
        disabled.SetState(CGUIWindow::kStateShown);
        disabled.Disable();
        EXPECT_EQ(KeyDown(disabled, 'A'), 1);
        EXPECT_EQ(KeyDown(disabled, VK_UP), 1);
    }
    EXPECT_EQ(fakes::Record().nDialogMessages, 0);

    // A fresh console, shown and focused.
    pConsole = MakeConsole();
    pConsole->SetState(CGUIWindow::kStateShown);
    pConsole->SetFocus(true);

    // VK_RETURN focuses the edit line.
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 2);
    EXPECT_TRUE(fake::ConsoleSteps().empty());

    // VK_RETURN in the focused edit line runs the text and empties the line.
    fakes::SetEditText("/map Forest");
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 2);
    EXPECT_EQ(fakes::EditText(), "");
    EXPECT_EQ(std::string(g_szMapName), "Forest");
    ASSERT_GE(fake::ConsoleSteps().size(), 2u);
    EXPECT_EQ(fake::ConsoleSteps()[0], "QueueMapLoad Forest");  // no loader runs: loaded at once
    EXPECT_EQ(fake::ConsoleSteps()[1], "ClearGameData");
    EXPECT_EQ(fakes::ListLines().back(), "/map Forest");
    EXPECT_STREQ(pConsole->GetHistory(0), "/map Forest");

    // While a loader runs the typed map is only queued.
    fake::ResetConsoleSeams();
    fake::SetLoaderRuns(true);
    std::snprintf(g_szMapName, sizeof g_szMapName, "%s", "Forest");
    fakes::SetEditText("/map Desert");
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 2);
    EXPECT_EQ(fake::ConsoleSteps(), (std::vector<std::string>{"QueueMapLoad Desert"}));
    EXPECT_EQ(std::string(g_szMapName), "Forest");
    fake::SetLoaderRuns(false);

    // An empty edit line changes nothing.
    fakes::Reset();
    fake::ResetConsoleSeams();
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 2);
    EXPECT_TRUE(fake::ConsoleSteps().empty());
    EXPECT_TRUE(fakes::ListLines().empty());

    // What the dialog consumes ends there.
    fakes::Record().nDialogMsgResult = 2;
    fakes::SetEditText("/map Swamp");
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 2);
    EXPECT_EQ(fakes::EditText(), "/map Swamp");
    EXPECT_TRUE(fake::ConsoleSteps().empty());

    // Other results of the dialog pass through; VK_RETURN of an unfocused console is not
    // claimed.
    fakes::Record().nDialogMsgResult = 1;
    EXPECT_EQ(pConsole->MsgProc(WM_MOUSEMOVE, 0, 0), 1);
    pConsole->SetFocus(false);
    fakes::SetEditText("");
    EXPECT_EQ(KeyDown(*pConsole, VK_RETURN), 1);
    fakes::Record().nDialogMsgResult = 0;
    EXPECT_EQ(KeyDown(*pConsole, 'A'), 0);
}
