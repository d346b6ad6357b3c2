// Guild marks against a loopback picture server: a picture is stored under its own name in the
// guild-mark folder of the drive map and becomes the profile's texture; every bad address or
// answer leaves the profile as it was and no file behind.
#include "engine/texture/TextureManager.h"
#include "engine/texture/tests/RecordRenderer.h"
#include "game/options/tests/fakes/OptionSeamFakes.h"
#include "game/system/ClanMark.h"
#include "game/system/tests/SystemTestSeams.h"
#include "net/services/RoomServices.h"
#include "net/session/RoomRecords.h"

#include <kv/testing/ImageWriter.h>
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/wininet/UrlMon.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

using platform::testing::CHttpReply;
namespace fs = std::filesystem;

// A real picture of 4 x 4 = 16 pixels in one colour, small enough to serve whole, to cut short or
// to pad.
std::string SmallJpeg() {
    return kvcontent::WriteJpeg(4, 4, std::vector<uint32_t>(16, 0xFF3366CCu), 90);
}

// Joins a temporary install tree, a loopback server and a texture manager of its own. SetUp points
// the download code at them, and TearDown takes these links away before the members they refer to
// are destroyed.
class ClanMarkTest : public texture_test::RecordRendererTest {
protected:
    void SetUp() override {
        texture_test::RecordRendererTest::SetUp();
        ASSERT_TRUE(m_server.IsListening());
        m_driveC = fs::path(m_tree.NativeRoot()) / "drive_c";  // not made: the download makes it
        // Places the drive's root inside the temporary tree, so the mark folder of the program is
        // created there and not in a real installation.
        ASSERT_EQ(::setenv("KV_DRIVE_C", m_driveC.c_str(), 1), 0);
        m_folder = m_driveC / "Program Files" / "Qelvix" / "Korvane" / "Texture";
        options_fake::SetGameRenderer(&m_renderer);
        system_test::SetClanMarkTextureManager(&m_marks);
        // Shortens the limit for a whole download to 1.5 seconds, so the case with the stalled
        // server ends soon.
        platform::SetDownloadTotalLimitMsForTests(1500);
        // A value that no download here produces, as new marks get index 0 or 1. Finding 7
        // afterwards shows that the profile was not touched.
        m_profile.markTexture = 7;
    }
    void TearDown() override {
        platform::SetDownloadTotalLimitMsForTests(0);
        system_test::SetClanMarkTextureManager(nullptr);
        options_fake::SetGameRenderer(nullptr);
        // The mark textures are dropped before the base fixture, whose renderer they were made
        // with, is torn down.
        m_marks.Clear();
        ::unsetenv("KV_DRIVE_C");
        texture_test::RecordRendererTest::TearDown();
    }
    void SetUrl(const std::string& url) {
        std::snprintf(m_profile.markUrl, sizeof m_profile.markUrl, "%s", url.c_str());
    }
    // A missing folder counts as an empty one, so a refused download passes whether or not it got
    // as far as making the folder.
    std::set<std::string> FolderFiles() const {
        std::set<std::string> names;
        if (fs::exists(m_folder))
            for (const auto& e : fs::directory_iterator(m_folder)) names.insert(e.path().filename().string());
        return names;
    }

    platform::testing::TempInstallTree m_tree;
    platform::testing::LoopbackHttpServer m_server;
    CTextureManager m_marks;
    CPlayerProfile m_profile;
    fs::path m_driveC, m_folder;
};

TEST_F(ClanMarkTest, APictureIsStoredUnderItsNameAndBecomesTheProfilesTexture) {
    m_server.Serve("/GuildMark/12/3/77.jpg", {200, "", SmallJpeg()});
    SetUrl(m_server.Url("/GuildMark/12/3/77.jpg"));
    ASSERT_FALSE(fs::exists(m_driveC)) << "the drive's folder and the mark folder are made when missing";
    DownloadClanMark(&m_profile);
    EXPECT_EQ(FolderFiles(), std::set<std::string>{"77.jpg"});
    // Stops the test if no texture was added, since the checks below read index 0.
    ASSERT_EQ(m_marks.GetCount(), 1);
    EXPECT_EQ(m_profile.markTexture, 0);
    EXPECT_NE(m_marks.GetTexture(0), nullptr);

    m_server.Serve("/GuildMark/12/3/78.jpg", {200, "", SmallJpeg()});
    SetUrl(m_server.Url("/GuildMark/12/3/78.jpg"));
    DownloadClanMark(&m_profile);
    EXPECT_EQ(m_profile.markTexture, 1) << "the second mark gets the next index";
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"77.jpg", "78.jpg"}));
}

TEST_F(ClanMarkTest, BadAddressesAndAnswersLeaveTheProfileAndNoFile) {
    std::string big = SmallJpeg();
    // One byte over the limit. The data still begins as a valid picture, so it is the size that
    // has to cause the refusal.
    big.resize(platform::kMaxDownloadBytes + 1, '\0');
    // Sends the first 40 bytes of a picture and then stalls; the time limit from SetUp has to end
    // the transfer.
    CHttpReply stall{200, "", SmallJpeg().substr(0, 40)};
    stall.bStall = true;
    m_server.Serve("/m/big.jpg", {200, "", big});
    m_server.Serve("/m/page.jpg",
                   {200, "Content-Type: text/html\r\n", "<html><body>Server busy</body></html>"});
    m_server.Serve("/m/moved.jpg", {302, "Location: file:///etc/hostname\r\n", ""});
    m_server.Serve("/m/stall.jpg", stall);
    // This address and x.jpg answer with a good picture. The cases that use ".." or a query string
    // therefore cannot pass just because the server had nothing to send.
    m_server.Serve("/m/..", {200, "", SmallJpeg()});
    m_server.Serve("/m/x.jpg", {200, "", SmallJpeg()});
    struct Case {
        const char* label;
        std::string url;
    };
    // The padded address has 1023 characters, which with its terminator make 1024 bytes.
    const Case cases[] = {
        {"empty URL", ""},
        {"no slash", "77.jpg"},
        {"trailing slash", m_server.Url("/m/")},
        {"404", m_server.Url("/m/missing.jpg")},
        {"name ..", m_server.Url("/m/..")},
        {"backslashes", m_server.Url("/m/..\\..\\x.jpg")},
        {"escaped dots", m_server.Url("/m/%2e%2e")},
        {"query string", m_server.Url("/m/x.jpg?v=1")},
        {"1024 characters", m_server.Url("/m/") + std::string(1023 - m_server.Url("/m/").size(), 'x')},
        {"redirect to file:", m_server.Url("/m/moved.jpg")},
        {"body over 1 MiB", m_server.Url("/m/big.jpg")},
        {"HTML page with 200", m_server.Url("/m/page.jpg")},
        {"stalled server", m_server.Url("/m/stall.jpg")},
    };
    // The cases share one profile and one manager, so a change that slips through in one case also
    // shows in the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetUrl(c.url);
        const auto start = std::chrono::steady_clock::now();
        DownloadClanMark(&m_profile);
        // Far above the 1.5 second limit, so a slow test machine does not fail it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
            << "only a hang takes this long";
        EXPECT_EQ(m_profile.markTexture, 7);
        EXPECT_EQ(m_marks.GetCount(), 0);
        EXPECT_TRUE(FolderFiles().empty());
        // A name with ".." could climb out of the mark folder, so the tree's own Texture folder is
        // checked too. fs::is_empty throws on a missing path, so that folder has to exist.
        EXPECT_TRUE(fs::is_empty(m_tree.NativeRoot() + "/Texture"))
            << "nothing lands beside the folder either";
    }
    DownloadClanMark(nullptr);  // a null profile is ignored
}

TEST_F(ClanMarkTest, WithoutTheMarkTextureManagerTheFileIsNotKept) {
    // The picture itself is good and the server sends it, so the missing manager is the one reason
    // left for removing the file.
    system_test::SetClanMarkTextureManager(nullptr);
    m_server.Serve("/m/5.jpg", {200, "", SmallJpeg()});
    SetUrl(m_server.Url("/m/5.jpg"));
    DownloadClanMark(&m_profile);
    EXPECT_EQ(m_profile.markTexture, 7);
    EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(ClanMarkTest, TheWorkerOnlyDownloads) {
    // The body is no picture on purpose: finding it stored shows that the worker does not look at
    // the content.
    m_server.Serve("/m/9.jpg", {200, "", "not a picture"});
    SetUrl(m_server.Url("/m/9.jpg"));
    // The worker is called directly, so the test makes the folder that a full DownloadClanMark run
    // makes when it is missing.
    fs::create_directories(m_folder);
    EXPECT_EQ(ClanMarkDownloadThreadProc(&m_profile), 0u);
    EXPECT_EQ(FolderFiles(), std::set<std::string>{"9.jpg"}) << "stored as it came; the caller judges it";
    EXPECT_EQ(m_marks.GetCount(), 0);
    SetUrl(m_server.Url("/m/..\\9.jpg"));
    // The worker's result tells its caller how it went: 0 for a stored file, 0xFFFFFFFF for a
    // refused name or a null profile.
    EXPECT_EQ(ClanMarkDownloadThreadProc(&m_profile), 0xFFFFFFFFu);
    EXPECT_EQ(ClanMarkDownloadThreadProc(nullptr), 0xFFFFFFFFu);
}

}  // namespace
