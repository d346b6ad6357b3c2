// WinMain in-process on a generated installation, with the owners the program links.
#include "game/client/ClientEntry.h"

#include "engine/file/DataAccess.h"
#include "engine/services/GameGlobals.h"
#include "game/app/GameApp.h"
#include "game/client/MainLoop.h"
#include "game/client/tests/ClientLoopDriver.h"
#include "game/datakey/DataTableKey.h"
#include "game/leveldata/FrameFlags.h"
#include "game/loading/EngineData.h"
#include "game/loading/LoadingThread.h"
#include "game/services/UIManager.h"
#include "net/handlers/HandlerSet.h"
#include "net/handlers/ItemList.h"
#include "net/session/ClientSession.h"
#include "net/session/LoginRecord.h"
#include "net/session/NetProgramState.h"
#include "net/session/RequestSender.h"
#include "tools/kvcontent/ContentTexts.h"
#include "tools/kvcontent/SharedContentTree.h"
#include "tools/kvcontent/formats/ItemTableWriter.h"
#include "tools/kvcontent/formats/KeyedLineWriter.h"
#include "ui/console/Console.h"

#include <kv/app/WinMain.h>
#include <kv/d3d8/Formats.h>
#include <kv/d3dx8/ImageFile.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/MessageBoxRecorder.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/win32/Display.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>
#include <kv/win32/RuntimeFolder.h>
#include <kv/win32/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::testing::MessageBoxRecorder;

IDirect3D8* NoDirect3D() {
    return nullptr;
}

// Where each wanted piece appears in the log, in order; -1 for a piece that is missing or out of order.
bool InOrder(const std::string& log, const std::vector<std::string>& pieces) {
    std::size_t nAt = 0;
    for (const std::string& piece : pieces) {
        nAt = log.find(piece, nAt);
        if (nAt == std::string::npos) return false;
        nAt += piece.size();
    }
    return true;
}

class ClientEntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A runtime folder of this process alone: parallel test programs keep their locks apart.
        char szTemplate[] = "/tmp/kv-client-rt-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_strRuntime = szTemplate;
        platform::SetRuntimeFolderForTests(m_strRuntime.c_str());
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        m_stickyBefore.cbSize = sizeof m_stickyBefore;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof m_stickyBefore, &m_stickyBefore, 0));
        g_bQuit = 0;
        g_nLoginMode = -7;
    }
    void TearDown() override {
        SetClientDirect3DFactoryForTests(nullptr);
        // The packs a run mounted belong to this installation, which goes below.
        (void)g_DataManager.finalize();
        platform::SetRuntimeFolderForTests(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_strRuntime, ec);
        g_bQuit = 0;
    }

    // Runs WinMain and returns its result; the log it wrote lands in m_strLog.
    int Run(const char* szCommandLine, bool bQuitAtOnce = true) {
        g_bQuit = 0;
        if (bQuitAtOnce) PostQuitMessage(0);  // the first pass of the loop ends it
        std::string line = szCommandLine;
        ::testing::internal::CaptureStderr();
        const int nResult = WinMain(nullptr, nullptr, line.data(), 10);
        m_strLog = ::testing::internal::GetCapturedStderr();
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        return nResult;
    }

    // Nothing of the run is left behind: no objects, no window, the class free, sticky keys back.
    void ExpectNothingLeft() {
        EXPECT_EQ(g_pGameApp, nullptr);
        EXPECT_EQ(g_pCamera, nullptr);
        EXPECT_EQ(g_pConsole, nullptr);
        EXPECT_EQ(g_hMainWnd, nullptr);
        EXPECT_EQ(FindWindowA("Korvane", nullptr), nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = &DefWindowProcA;
        wc.lpszClassName = "Korvane";
        EXPECT_NE(RegisterClassA(&wc), 0) << "the class is still registered";
        (void)UnregisterClassA("Korvane", nullptr);
        STICKYKEYS after{};
        after.cbSize = sizeof after;
        ASSERT_TRUE(SystemParametersInfoA(SPI_GETSTICKYKEYS, sizeof after, &after, 0));
        EXPECT_EQ(after.dwFlags, m_stickyBefore.dwFlags);
    }

    void WriteItemTableOfVersion(const char* szVersion) {
        formats::ItemTableText table = formats::DemoItemTable();
        table.strVersion = szVersion;
        std::string bytes;
        ASSERT_TRUE(formats::WriteKeyedLines(formats::ItemTableLines(table), kDataTableKey, bytes));
        ASSERT_TRUE(m_tree.WriteFile("Data/items.bin", bytes));
    }

    platform::testing::TempInstallTree m_tree;
    std::string m_strRuntime;
    std::string m_strLog;
    STICKYKEYS m_stickyBefore{};
};

TEST_F(ClientEntryTest, TheLoginModeComesFromTheCommandLineAndAnEmptyOneShutsDown) {
    MessageBoxRecorder boxes;
    std::filesystem::remove(m_tree.NativePath("System/Korvane.ini"));
    EXPECT_EQ(Run("", false), 0);
    EXPECT_EQ(g_nLoginMode, -7);  // never read
    EXPECT_TRUE(InOrder(m_strLog, {"shut-down: options written", "shut-down: display settings written",
                                   "shut-down: window closed"}))
        << m_strLog;
    EXPECT_TRUE(std::filesystem::exists(m_tree.NativePath("System/Korvane.ini")));
    ExpectNothingLeft();

    const std::string strDigits600(600, '9');
    struct CRow {
        std::string strLine;
        int nMode;
    };
    const CRow rows[] = {{"1", 1}, {"1\tx y", 1}, {" 1", 0}, {"abc", 0}, {"-1", -1}, {strDigits600, 0}};
    for (const CRow& row : rows) {
        EXPECT_EQ(Run(row.strLine.c_str()), 0) << row.strLine;
        EXPECT_EQ(g_nLoginMode, row.nMode) << row.strLine;
        if (row.strLine.size() >= 5) {
            EXPECT_EQ(m_strLog.find(row.strLine), std::string::npos) << "the command line was logged";
        }
        ExpectNothingLeft();
    }
    EXPECT_TRUE(boxes.Entries().empty());
}

TEST_F(ClientEntryTest, ACloseAfterTheFirstFrameRunsTheShutDownInOrderAndRewritesTheSettings) {
    MessageBoxRecorder boxes;
    std::filesystem::remove(m_tree.NativePath("System/Korvane.ini"));
    std::filesystem::remove(m_tree.NativePath("System/Engine.ini"));
    CClientLoopDriver closer([](HWND hWnd) { EXPECT_TRUE(PostMessageA(hWnd, WM_CLOSE, 0, 0)); });
    const int nResult = Run("1", false);
    closer.Returned();
    EXPECT_EQ(nResult, 0);
    EXPECT_TRUE(InOrder(
        m_strLog,
        {"main window opened", "data tables loaded", "renderer created", "sound started", "login mode 1",
         "start-up done: main loop running", "main loop ended", "shut-down: game objects released",
         "shut-down: options written", "shut-down: screens, console, renderer, camera and sound released",
         "shut-down: display settings written", "shut-down: sticky keys restored",
         "shut-down: window closed"}))
        << m_strLog;
    EXPECT_TRUE(std::filesystem::exists(m_tree.NativePath("System/Korvane.ini")));
    EXPECT_TRUE(std::filesystem::exists(m_tree.NativePath("System/Engine.ini")));
    EXPECT_TRUE(boxes.Entries().empty());
    ExpectNothingLeft();
}

// Display settings the display does not take start as an offered mode and gamma 1, and the
// corrected values are what the file holds after the exit. On SDL's offscreen desktop of 1024 x 768
// a mode larger than it (as a file written on a larger desktop holds, or junk) becomes the largest
// mode that fits, never 1280 x 960, and the log says what was asked for and on what desktop. The
// installation is set up already, so the first start's automatic choice does not stand in for the
// file's values.
TEST_F(ClientEntryTest, ImpossibleDisplaySettingsAreCorrectedAndWrittenBack) {
    MessageBoxRecorder boxes;
    struct CCase {
        const char* szWidth;
        const char* szHeight;
        const char* szGamma;
        const char* szLine;
    };
    const CCase cases[] = {
        {"99999", "-1", "nan",
         "display settings corrected to 1024 x 768, gamma 1.00 (asked for 99999 x -1; the desktop's usable "
         "area "
         "1024 x 768)"},
        {"1280", "960", "1,0",
         "display settings corrected to 1024 x 768, gamma 1.00 (asked for 1280 x 960; the desktop's usable "
         "area "
         "1024 x 768)"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.szWidth);
        ASSERT_TRUE(m_tree.WriteFile("System/Korvane.ini", "[Option]\r\nAutoSetUp=0\r\n"));
        ASSERT_TRUE(m_tree.WriteFile(
            "System/Engine.ini", std::string("[D3DMode]\r\nWidth=") + c.szWidth + "\r\nHeight=" + c.szHeight +
                                     "\r\nColorBit=32\r\nDepthBit=24\r\nGamma=" + c.szGamma +
                                     "\r\nFullscreen=0\r\n"));
        m_strLog.clear();
        EXPECT_EQ(Run("", false), 0);
        EXPECT_TRUE(
            InOrder(m_strLog, {c.szLine, "main window opened", "shut-down: display settings written"}))
            << m_strLog;
        std::string strIni;
        ASSERT_TRUE(platform::testing::ReadBytes(m_tree.WindowsRoot() + "\\System\\Engine.ini", strIni));
        EXPECT_NE(strIni.find("\r\nWidth=1024\r\nHeight=768\r\n"), std::string::npos) << strIni;
        EXPECT_NE(strIni.find("\r\nGamma=1.000000\r\n"), std::string::npos) << strIni;
        ExpectNothingLeft();
    }
    EXPECT_TRUE(boxes.Entries().empty());
}

TEST_F(ClientEntryTest, EveryRowOfTheScreenSetHasItsScreen) {
    ASSERT_EQ(Run("0 0"), 0);
    // No row is skipped and no placeholder stands in for a screen, so the set names none.
    EXPECT_EQ(m_strLog.find("rows without a screen"), std::string::npos) << m_strLog;
    EXPECT_EQ(m_strLog.find("no screen in row"), std::string::npos) << m_strLog;
    EXPECT_FALSE(g_bUICreated);
}

TEST_F(ClientEntryTest, TheLoaderLoadsTheEngineDataAndTheShutDownWaitsForIt) {
    // The loop ends at its first pass, while the engine data still load: the shut-down waits for
    // the loader first, running the lines it sends meanwhile, and only then releases the objects.
    MessageBoxRecorder boxes;
    g_ItemListEntries[3].listIndex = 3;
    g_NetProgramState.handlers = nullptr;
    ASSERT_EQ(Run("0 0"), 0);
    EXPECT_TRUE(InOrder(m_strLog, {"start-up done: main loop running", "CPU Detected",
                                   "LoadTimer Report Start(ReadEngineData)", "[DataLoading ReadCharBuffer]",
                                   "LoadTimer Report End(ReadEngineData)", "shut-down: game objects released",
                                   "shut-down: window closed"}))
        << m_strLog;
    EXPECT_EQ(g_bEngineDataLoaded.load(), 1);
    EXPECT_EQ(g_hLoadingThread, nullptr);
    EXPECT_EQ(g_bLoadingDone.load(), 1);
    EXPECT_EQ(g_pThirdPersonMesh[0], nullptr) << "the character meshes go with the soldier list";
    EXPECT_TRUE(boxes.Entries().empty());
    ExpectNothingLeft();

    // The item list starts empty, and a session made after start-up (as the login screen makes
    // it) takes the program's handlers: an item list line reaches the item list handler.
    EXPECT_EQ(g_ItemListEntries[3].listIndex, -1);
    EXPECT_EQ(g_NetProgramState.handlers, &NetPacketHandlers());
    auto pSession = std::make_unique<CClientSession>();
    const std::string strLine = "1 1210 1 1 5 3 label5 AA01 3 1 250 ";
    (void)pSession->requests.DispatchPacket(strLine.data(), static_cast<int>(strLine.size()), 0x7700, 0, 0, 0,
                                            0, kDeliveryLine);
    EXPECT_EQ(g_ItemListEntries[3].entryId, 5u);
    EXPECT_EQ(g_ItemListEntries[3].listIndex, 3);
    EXPECT_STREQ(g_ItemListEntries[3].itemCode, "AA01");
    ClearAccountEntryList();
}

TEST_F(ClientEntryTest, AFailingStepEndsStartUpWithItsBoxAndReleasesWhatExists) {
    struct CRow {
        const char* szCase;
        std::function<void(const platform::testing::TempInstallTree&)> prepare;
        std::vector<std::pair<std::string, std::string>> boxes;  // caption, text
        const char* szLastStep;                                  // the last step that ran
    };
    const std::vector<CRow> rows = {
        {"word filter",
         [](const platform::testing::TempInstallTree& tree) {
             std::filesystem::remove(tree.NativePath("Data/Unifilterword"));
         },
         {{"Message", "Unifilterword"}},
         "main window opened"},
        // The word list is checked against the file code table: a damaged or missing table is
        // named, not the list it could not vouch for.
        {"FileCodes.bin damaged",
         [](const platform::testing::TempInstallTree& tree) {
             ASSERT_TRUE(tree.WriteFile("Data/FileCodes.bin", "damaged \xFE\xFF bytes\n"));
         },
         {{"Message", "FileCodes.bin"}},
         "main window opened"},
        {"FileCodes.bin missing",
         [](const platform::testing::TempInstallTree& tree) {
             std::filesystem::remove(tree.NativePath("Data/FileCodes.bin"));
         },
         {{"Message", "FileCodes.bin"}},
         "main window opened"},
        {"items.bin damaged",
         [](const platform::testing::TempInstallTree& tree) {
             ASSERT_TRUE(tree.WriteFile("Data/items.bin", "not a table\n"));
         },
         {{"items.bin", "[LoadDataByScriptFile ]data("}, {"Message", "items.bin"}},
         "main window opened"},
        {"items.bin missing",
         [](const platform::testing::TempInstallTree& tree) {
             std::filesystem::remove(tree.NativePath("Data/items.bin"));
         },
         {{"Message", "items.bin"}},
         "main window opened"},
        {"renderer",
         [](const platform::testing::TempInstallTree&) { SetClientDirect3DFactoryForTests(&NoDirect3D); },
         {},
         "main window opened"},
    };
    for (const CRow& row : rows) {
        std::string strError;
        ASSERT_TRUE(kvcontent::PlaceContentTree(m_tree.WindowsRoot(), strError)) << strError;
        row.prepare(m_tree);
        MessageBoxRecorder boxes;
        EXPECT_EQ(Run("1"), -1) << row.szCase;
        SetClientDirect3DFactoryForTests(nullptr);
        const auto entries = boxes.Entries();
        if (row.boxes.empty()) {
            EXPECT_FALSE(entries.empty()) << row.szCase << ": the renderer shows its own box";
        } else {
            ASSERT_EQ(entries.size(), row.boxes.size()) << row.szCase;
            for (std::size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(entries[i].caption, row.boxes[i].first) << row.szCase;
                EXPECT_EQ(entries[i].text.rfind(row.boxes[i].second, 0), 0u)
                    << row.szCase << ": " << entries[i].text;
            }
        }
        EXPECT_NE(m_strLog.find(row.szLastStep), std::string::npos) << row.szCase;
        EXPECT_EQ(m_strLog.find("login mode"), std::string::npos) << row.szCase;
        EXPECT_EQ(m_strLog.find("no screen in row"), std::string::npos)
            << row.szCase << ": nothing after the failure";
        EXPECT_NE(m_strLog.find("shut-down: window closed"), std::string::npos) << row.szCase;
        ExpectNothingLeft();
    }
}

// The engine data load on the loading thread: a character file it cannot read shows its box, the
// window closes by itself and the run ends with -1, as a data table's failure does.
TEST_F(ClientEntryTest, AMissingCharacterFileEndsTheClientWithItsBoxAndMinusOne) {
    std::filesystem::remove(m_tree.NativePath("Animation/3rd_motion.chf"));
    MessageBoxRecorder boxes;
    EXPECT_EQ(Run("1", false), -1);
    const auto entries = boxes.Entries();
    ASSERT_EQ(entries.size(), 1u) << m_strLog;
    EXPECT_EQ(entries[0].caption, "Error");
    EXPECT_EQ(entries[0].text, "Cant read \"3rd_motion.chf\" file.");
    EXPECT_TRUE(InOrder(m_strLog, {"start-up done: main loop running", "main loop ended", "start-up failed",
                                   "shut-down: window closed"}))
        << m_strLog;
    EXPECT_EQ(g_bEngineDataLoaded.load(), 0);
    ExpectNothingLeft();
}

// Settings that cannot be written (folders stand where the two files belong, which stops root as
// well) are logged as failures with their reason, and no line claims they were written.
TEST_F(ClientEntryTest, SettingsThatCannotBeWrittenAreLoggedAsNotWritten) {
    for (const char* szFile : {"System/Korvane.ini", "System/Engine.ini"}) {
        std::filesystem::remove(m_tree.NativePath(szFile));
        std::filesystem::create_directories(m_tree.NativePath(szFile));
    }
    MessageBoxRecorder boxes;
    EXPECT_EQ(Run("", false), 0);
    EXPECT_TRUE(InOrder(m_strLog, {"shut-down: options not written: access denied (error 5)",
                                   "shut-down: display settings not written: access denied (error 5)",
                                   "shut-down: window closed"}))
        << m_strLog;
    EXPECT_EQ(m_strLog.find("shut-down: options written"), std::string::npos) << m_strLog;
    EXPECT_EQ(m_strLog.find("shut-down: display settings written"), std::string::npos) << m_strLog;
    EXPECT_TRUE(boxes.Entries().empty());
    ExpectNothingLeft();
}

TEST_F(ClientEntryTest, AnItemTableOfAnotherVersionEndsStartUpBeforeTheCamera) {
    for (const char* szVersion : {"3", "5"}) {
        WriteItemTableOfVersion(szVersion);
        MessageBoxRecorder boxes;
        EXPECT_EQ(Run("1"), -1) << szVersion;
        const auto entries = boxes.Entries();
        ASSERT_EQ(entries.size(), 1u) << szVersion;
        const kvcontent::CTextRow* pText = kvcontent::FindTextRow("m732");
        const kvcontent::CTextRow* pCaption = kvcontent::FindTextRow("m417");
        ASSERT_TRUE(pText != nullptr && pCaption != nullptr);
        EXPECT_EQ(entries[0].text, reinterpret_cast<const char*>(pText->szEnglish));
        EXPECT_EQ(entries[0].caption, reinterpret_cast<const char*>(pCaption->szEnglish));
        EXPECT_EQ(m_strLog.find("renderer created"), std::string::npos);
        EXPECT_EQ(m_strLog.find("shut-down: options written"), std::string::npos)
            << "options were never read";
        ExpectNothingLeft();
    }
}

}  // namespace

namespace {

// The first JPEG in the folder, or "" when there is none.
std::string FindJpeg(const std::string& strFolder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(strFolder, ec))
        if (entry.path().extension() == ".jpg") return entry.path().string();
    return {};
}

// Width and height from the frame header of a JPEG (a Windows path); false when there is none.
bool JpegSize(const std::string& strWinPath, unsigned* pnWidth, unsigned* pnHeight) {
    std::string bytes;
    if (!platform::testing::ReadBytes(strWinPath, bytes)) return false;
    for (std::size_t n = 2; n + 9 < bytes.size();) {
        if (static_cast<unsigned char>(bytes[n]) != 0xFF) return false;
        const auto marker = static_cast<unsigned char>(bytes[n + 1]);
        const std::size_t nLength =
            (static_cast<unsigned char>(bytes[n + 2]) << 8) | static_cast<unsigned char>(bytes[n + 3]);
        if (marker == 0xC0) {
            *pnHeight =
                (static_cast<unsigned char>(bytes[n + 5]) << 8) | static_cast<unsigned char>(bytes[n + 6]);
            *pnWidth =
                (static_cast<unsigned char>(bytes[n + 7]) << 8) | static_cast<unsigned char>(bytes[n + 8]);
            return true;
        }
        n += 2 + nLength;
    }
    return false;
}

// The ARGB pixel (x, y) of a decoded JPEG; 0 outside it.
std::uint32_t JpegPixel(const std::vector<std::uint32_t>& argb, unsigned nWidth, unsigned x, unsigned y) {
    const std::size_t n = static_cast<std::size_t>(y) * nWidth + x;
    return n < argb.size() ? argb[n] : 0u;
}
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    int nMost = 0;
    for (int nShift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> nShift) & 0xFF) - static_cast<int>((b >> nShift) & 0xFF);
        nMost = std::max(nMost, d < 0 ? -d : d);
    }
    return nMost;
}

TEST_F(ClientEntryTest, PrintScreenWritesAJpegOfTheBackBufferIntoTheInstallationRoot) {
    MessageBoxRecorder boxes;
    const std::string strRoot = m_tree.NativeRoot();
    RECT rcClient{};
    CClientLoopDriver presser([&](HWND hWnd) {
        // Another thread finds the running client by its class and title, as a second start would.
        EXPECT_EQ(FindWindowA("Korvane", "Korvane"), hWnd);
        EXPECT_TRUE(GetClientRect(hWnd, &rcClient));
        // The corner mark is one of the pictures the engine data load brings.
        EXPECT_TRUE(CClientLoopDriver::WaitForEngineData()) << "the engine data did not load in time";
        // The loop reads its queue in order: the key's screenshot is written before the close.
        EXPECT_TRUE(PostMessageA(hWnd, WM_KEYUP, VK_SNAPSHOT, 0));
        EXPECT_TRUE(PostMessageA(hWnd, WM_CLOSE, 0, 0));
    });
    const int nResult = Run("1", false);
    presser.Returned();
    EXPECT_EQ(nResult, 0);
    const std::string strJpeg = FindJpeg(strRoot);
    ASSERT_FALSE(strJpeg.empty()) << m_strLog;
    unsigned nWidth = 0, nHeight = 0;
    const std::string strName = std::filesystem::path(strJpeg).filename().string();
    ASSERT_TRUE(JpegSize(m_tree.WindowsRoot() + "\\" + strName, &nWidth, &nHeight));
    EXPECT_EQ(nWidth, static_cast<unsigned>(rcClient.right - rcClient.left));
    EXPECT_EQ(nHeight, static_cast<unsigned>(rcClient.bottom - rcClient.top));
    // The menu background with the corner mark (the grey "layer_down01_1.dds" of the demo content)
    // over its bottom right 256 x 128 pixels of the 1024 x 768 menu.
    std::string bytes;
    ASSERT_TRUE(platform::testing::ReadBytes(m_tree.WindowsRoot() + "\\" + strName, bytes));
    platform::d3dx::CImage image;
    std::string strWhy;
    ASSERT_EQ(platform::d3dx::DecodeImageFile(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(),
                                              strName.c_str(), image, strWhy),
              1)
        << strWhy;
    ASSERT_FALSE(image.levels.empty());
    const platform::d3dx::CImageLevel& level = image.levels[0];
    std::vector<std::uint32_t> argb(static_cast<std::size_t>(level.nWidth) * level.nHeight);
    ASSERT_TRUE(platform::d3d::DecodeToArgb(image.format, level.data.data(), level.nPitch, level.nWidth,
                                            level.nHeight, argb.data()));
    ASSERT_GE(level.nWidth, 1024u);
    ASSERT_GE(level.nHeight, 768u);
    const std::uint32_t mark = JpegPixel(argb, level.nWidth, 1024 - 128, 768 - 64);
    const std::uint32_t beside = JpegPixel(argb, level.nWidth, 1024 - 300, 768 - 64);
    EXPECT_LE(ChannelDistance(mark, 0x606060u), 12) << std::hex << mark;
    EXPECT_GT(ChannelDistance(beside, 0x606060u), 24) << std::hex << beside;
    // The bitmap it came from is gone.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(strRoot, ec))
        EXPECT_NE(entry.path().extension(), ".bmp") << entry.path();
    EXPECT_TRUE(boxes.Entries().empty());
    ExpectNothingLeft();
}

}  // namespace
