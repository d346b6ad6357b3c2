// kvdump version and fetch: a version file read as the patch programs read it, and one fetched
// from a loopback HTTPS server.
#include <kv/testing/LoopbackHttpServer.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/wininet/HttpTestHooks.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/kvdump/DumpPatch.h"
#include "tools/kvdump/tests/DumpCapture.h"

namespace {

// Checks how a version file is reported when read from disk and when fetched over HTTPS from a
// loopback server. This text serves both ways: stored as a file in the first test, sent as the
// response body in the second. It is a complete record, with its fields in a section inside a
// comment and tabs around the equals signs.
const char kDumpVersionText[] =
    "<!--\r\n[PATCH INFOMATION]\r\n\tFormat\t=\t1\r\n\tLauncher\t=\t1\r\n\tUpdater\t=\t1\r\n"
    "\tClient\t=\t1\r\n\tSub\t=\t0\r\n\tOption\t=\t0\r\n[/PATCH INFOMATION]\r\n//-->\r\n";

TEST(KvDumpPatch, VersionPrintsTheRecordAndWhetherItIsComplete) {
    platform::testing::TempInstallTree tree;
    ASSERT_TRUE(tree.WriteFile("version.cfg", kDumpVersionText));
    // Bare lines without the section are read too. The four fields left out print as 0, and the
    // record counts as incomplete, which returns 1 although it was printed.
    ASSERT_TRUE(tree.WriteFile("short.cfg", "Format=3\nLauncher=4\n"));
    const std::string good = tree.NativePath("version.cfg");
    const std::string shortFile = tree.NativePath("short.cfg");
    const std::string missing = tree.NativePath("missing.cfg");
    int nResult = -1;
    EXPECT_EQ(
        kvdump_test::CaptureDump([&](FILE* p) { return kvdump::DumpVersion(good.c_str(), p); }, nResult),
        "version " + good + ": Format 1, Launcher 1, Updater 1, Client 1, Sub 0, Option 0 (complete)\n");
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(
        kvdump_test::CaptureDump([&](FILE* p) { return kvdump::DumpVersion(shortFile.c_str(), p); }, nResult),
        "version " + shortFile +
            ": Format 3, Launcher 4, Updater 0, Client 0, Sub 0, Option 0 (incomplete)\n");
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(
        kvdump_test::CaptureDump([&](FILE* p) { return kvdump::DumpVersion(missing.c_str(), p); }, nResult),
        "version " + missing + ": cannot open the file\n");
    EXPECT_EQ(nResult, 1);
}

TEST(KvDumpPatch, FetchStoresTheFileAndReadsItBack) {
    platform::testing::TempInstallTree tree;
    platform::testing::LoopbackHttpServer server(platform::testing::LoopbackHttpServer::Transport::Https);
    // Without a CA file the client could not verify the server's certificate, so the test stops
    // before the hook is set.
    ASSERT_FALSE(server.CaFile().empty());
    // This setting outlives the test object, so it is cleared at the end. The checks in between
    // are EXPECTs, which carry on after a failure; an ASSERT would return early and skip the
    // clearing.
    platform::SetHttpCaFileForTests(server.CaFile().c_str());
    server.Serve("/version.cfg", {200, "", kDumpVersionText});
    const std::string out = tree.NativePath("out.cfg");
    const std::string url = server.Url("/version.cfg");
    int nResult = -1;
    const std::string text = kvdump_test::CaptureDump(
        [&](FILE* p) { return kvdump::FetchPatchFile(url.c_str(), out.c_str(), p); }, nResult);
    EXPECT_EQ(nResult, 0);
    // The array's size includes the terminating zero, which is not part of the body sent, hence
    // the minus 1.
    const std::string size = std::to_string(sizeof kDumpVersionText - 1);
    EXPECT_EQ(text, "fetch " + url + " -> " + out + ": ok\nsize: announced " + size + ", received " + size +
                        "\nlast response: 200 HTTP/1.1 200 OK\nversion " + out +
                        ": Format 1, Launcher 1, Updater 1, Client 1, Sub 0, Option 0 (complete)\n");

    // This path was never given to Serve, so the server answers 404. The output path is the one
    // already filled by the first fetch.
    const std::string missingUrl = server.Url("/missing.cfg");
    const std::string failed = kvdump_test::CaptureDump(
        [&](FILE* p) { return kvdump::FetchPatchFile(missingUrl.c_str(), out.c_str(), p); }, nResult);
    EXPECT_EQ(nResult, 1);
    // Only the first line is compared whole; the response line is searched for separately.
    EXPECT_EQ(failed.substr(0, failed.find('\n')), "fetch " + missingUrl + " -> " + out + ": failed");
    EXPECT_NE(failed.find("last response: 404 "), std::string::npos) << failed;
    platform::SetHttpCaFileForTests(nullptr);
}

}  // namespace
