// The web browser layer: the none backend refuses the browser class and starts nothing; the
// external one starts the browser program once per navigation, with the address as one argument,
// and only for https addresses on the charge host. A stand-in program records its arguments.
#include <kv/fs/Path.h>
#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>
#include <kv/webbrowser/WebBrowser.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

using platform::webbrowser::CBrowserSettings;

// The wide form of an ASCII address.
std::u16string Wide(const std::string& s) {
    // Each byte becomes one UTF-16 unit, which is right for ASCII only.
    return std::u16string(s.begin(), s.end());
}

// Gives each test a temporary tree with a recording shell script as the browser program, and
// settings that select the external backend. Tests that change m_settings must pass it to
// SetBrowserSettingsForTests again, since the layer works on a copy.
class WebBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each argument on a line of its own, appended, so a second start shows.
        ASSERT_TRUE(m_tree.WriteFile("stand-in.sh",
                                     "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.log\"; "
                                     "done\nprintf -- '--\\n' >> \"$0.log\"\n"));
        // The script is executed directly, so it needs the execute permission.
        ASSERT_EQ(::chmod(m_tree.NativePath("stand-in.sh").c_str(), 0755), 0);
        m_settings.bExternal = true;
        m_settings.strChargeHost = "charge.example";
        m_settings.strProgram = m_tree.NativePath("stand-in.sh");
        platform::webbrowser::SetBrowserSettingsForTests(&m_settings);
    }
    void TearDown() override {
        // A script may still be writing its log into the tree, which is destroyed after TearDown;
        // waiting first avoids that race.
        platform::webbrowser::WaitForStartedPrograms();
        platform::webbrowser::SetBrowserSettingsForTests(nullptr);
    }
    // What the stand-in recorded: its arguments, "--" after each start.
    std::string Recorded() {
        // Navigate returns before the script has run, so the log is complete only after this wait.
        // With no log file the result is the empty text, which the tests read as "nothing was
        // started".
        platform::webbrowser::WaitForStartedPrograms();
        std::string bytes;
        (void)platform::testing::ReadBytes(
            platform::fs::NativeToWindows(m_tree.NativePath("stand-in.sh.log")), bytes);
        return bytes;
    }
    // The caller owns the returned reference and must Release() it. A failed creation is only
    // noted here and gives null, so callers assert on the pointer before using it.
    IWebBrowser2* Make() {
        void* pv = nullptr;
        EXPECT_EQ(
            CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2, &pv),
            S_OK);
        return static_cast<IWebBrowser2*>(pv);
    }
    HRESULT Navigate(IWebBrowser2* pBrowser, const std::string& url) {
        const std::u16string wide = Wide(url);
        BSTR s = SysAllocString(wide.c_str());
        VARIANT empty;
        VariantInit(&empty);
        const HRESULT hr = pBrowser->Navigate(s, &empty, &empty, &empty, &empty);
        // Navigate converts the address into its own string before it returns, so the text can be
        // freed at once.
        SysFreeString(s);
        return hr;
    }

    platform::testing::TempInstallTree m_tree;
    CBrowserSettings m_settings;
};

TEST_F(WebBrowserTest, TheNoneBackendHasNoBrowserAndStartsNothing) {
    m_settings.bExternal = false;
    platform::webbrowser::SetBrowserSettingsForTests(&m_settings);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // Starts non-null so that the null check below proves the failing call cleared it.
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2, &pv),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(Recorded(), "");
}

TEST_F(WebBrowserTest, TheExternalBackendRefusesOtherClassesAndInterfaces) {
    // Serves first as an unknown class and then as an unknown interface, so each refusal is
    // reached with the other argument valid.
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void* pv = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2, &pv),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, other, &pv),
              E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(
        CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_LOCAL_SERVER, IID_IWebBrowser2, nullptr),
        E_POINTER);
}

TEST_F(WebBrowserTest, EachNavigationStartsTheBrowserOnceWithTheAddressAsOneArgument) {
    IWebBrowser2* pBrowser = Make();
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(pBrowser->put_Width(467), S_OK);
    EXPECT_EQ(pBrowser->put_Visible(VARIANT_FALSE), S_OK);
    SHANDLE_PTR hwnd = 0;
    EXPECT_EQ(pBrowser->get_HWND(&hwnd), S_OK);
    EXPECT_NE(hwnd, 0);
    // The '&' would split the command if a shell read the address, and "%26" and "%20" would
    // change if something decoded them; the log must show the text unaltered.
    const std::string url = "https://charge.example/ZqChargeCash/ZqCash.asp?ZQID=a%26b%20c&CHID=KORV";
    EXPECT_EQ(Navigate(pBrowser, url), S_OK);
    // The script writes one line per argument and then "--", so exactly one line before the mark
    // proves a single argument.
    EXPECT_EQ(Recorded(), url + "\n--\n");
    EXPECT_EQ(Navigate(pBrowser, url), S_OK);
    EXPECT_EQ(Recorded(), url + "\n--\n" + url + "\n--\n") << "once per navigation";
    EXPECT_EQ(pBrowser->Quit(), S_OK);
    // The same address worked twice above, so the failure comes from Quit alone.
    EXPECT_EQ(Navigate(pBrowser, url), E_FAIL) << "the application has ended";
    EXPECT_EQ(pBrowser->put_Visible(VARIANT_TRUE), E_FAIL);
    // 0 shows that the test held the only reference; neither Navigate nor Quit kept one.
    EXPECT_EQ(pBrowser->Release(), 0u);
    // Still two records: the navigation refused after Quit started nothing.
    EXPECT_EQ(Recorded(), url + "\n--\n" + url + "\n--\n");
}

TEST_F(WebBrowserTest, OnlyHttpsAddressesOnTheChargeHostAreOpened) {
    struct Case {
        const char* szHost;
        const char* szUrl;
        bool bOpened;
    };
    // The opened rows cover letter case, a port, a bare host and dots inside a query. The refused
    // ones cover the scheme, a different host, dot segments, forbidden characters and, in the last
    // five, a host setting that is itself invalid even where the address seems to fit it.
    const Case cases[] = {
        {"charge.example", "https://charge.example/pay?id=1", true},
        {"charge.example", "https://CHARGE.example/pay", true},
        {"charge.example:8443", "https://charge.example:8443/pay", true},
        {"charge.example", "https://charge.example", true},
        {"charge.example", "https://charge.example/a?b=../c", true},
        {"charge.example", "http://charge.example/pay", false},
        {"charge.example", "https://other.example/pay", false},
        {"charge.example", "https://charge.example.evil/pay", false},
        {"charge.example", "https://charge.example@evil/pay", false},
        {"charge.example", "https://charge.example/../pay", false},
        {"charge.example", "https://charge.example/a/..", false},
        {"charge.example", "https://charge.example/pay x", false},
        {"charge.example", "https://charge.example/pay\nx", false},
        {"charge.example", "https://charge.example\\pay", false},
        {"charge.example", "file:///etc/passwd", false},
        {"charge.example", "--help", false},
        {"", "https://charge.example/pay", false},
        {"http://x", "https://x/pay", false},
        {"https://x/../y", "https://x/pay", false},
        {"x\n", "https://x\n/pay", false},
        {"charge.example:", "https://charge.example:/pay", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szHost) + " " + c.szUrl);
        // Each row is checked twice, by the bare function and through a browser object, so the two
        // cannot drift apart.
        EXPECT_EQ(platform::webbrowser::IsChargeAddress(c.szUrl, c.szHost), c.bOpened);
        m_settings.strChargeHost = c.szHost;
        platform::webbrowser::SetBrowserSettingsForTests(&m_settings);
        // Created after the settings are replaced, because the object takes its charge host at
        // creation.
        IWebBrowser2* pBrowser = Make();
        ASSERT_NE(pBrowser, nullptr);
        EXPECT_EQ(Navigate(pBrowser, c.szUrl), c.bOpened ? S_OK : E_INVALIDARG);
        (void)pBrowser->Release();
        // Only whether something was recorded is compared. The log is emptied after each row, or
        // an opened address would count for the rows after it.
        EXPECT_EQ(Recorded().empty(), !c.bOpened);
        (void)m_tree.WriteFile("stand-in.sh.log", "");
    }
}

TEST_F(WebBrowserTest, AProgramThatCannotStartIsAFailure) {
    // This file is never written, so the address passes its check and the spawn itself fails:
    // E_FAIL, not the E_INVALIDARG of a refused address.
    m_settings.strProgram = m_tree.NativePath("no-such-program");
    platform::webbrowser::SetBrowserSettingsForTests(&m_settings);
    IWebBrowser2* pBrowser = Make();
    ASSERT_NE(pBrowser, nullptr);
    EXPECT_EQ(Navigate(pBrowser, "https://charge.example/pay"), E_FAIL);
    (void)pBrowser->Release();
}

TEST_F(WebBrowserTest, SysAllocStringCopies) {
    // The last character needs a full 16-bit unit, so a copy that counted or moved single bytes
    // would lose part of it.
    const std::u16string text = u"ab\uD55C";
    BSTR s = SysAllocString(text.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::u16string(s), text);
    // Equal text at a different address shows a real copy, not the caller's pointer handed back.
    EXPECT_NE(static_cast<const void*>(s), static_cast<const void*>(text.c_str()));
    SysFreeString(s);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
}

}  // namespace
