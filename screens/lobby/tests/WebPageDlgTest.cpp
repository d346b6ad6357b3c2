// The charge page over the platform's browser, with the browser layer recording the addresses it
// would open: made once and shown, hidden, closed and made anew; the address built from the
// account's user id; the pointer outside the page swallowed; and the other screens' calls (the
// message box shows the browser again, the server list hides and closes it).
#include <kv/webbrowser/WebBrowser.h>
#include <kv/win32/Input.h>
#include <kv/win32/Message.h>

#include <cstring>
#include <string>
#include <vector>

#include "net/session/ClientSession.h"
#include "screens/lobby/MessageBox.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/WebBrowserWnd.h"
#include "screens/lobby/WebPageDlg.h"
#include "screens/lobby/tests/LobbyTestSupport.h"

namespace {

constexpr const char* kHost = "charge.example";

// Fixture whose page starts hidden at (55, 55) with size 550 x 600 over a live session. The
// browser g_WebBrowserWnd is a global shared by all tests, so whatever a test leaves open has to
// be closed in TearDown.
class WebPageDlgTest : public lobby_test::LobbyBoxFixture {
protected:
    void SetUp() override {
        LobbyBoxFixture::SetUp();
        m_settings.bExternal = true;
        m_settings.strChargeHost = kHost;
        // Opened addresses are appended here, so the vector's size counts navigations and not
        // merely shows.
        m_settings.pOpened = &m_opened;
        platform::webbrowser::SetBrowserSettingsForTests(&m_settings);
        g_pClientSession = new CClientSession();
        // The ampersand and the space would both break a raw query string, so the expected address
        // shows whether the id was encoded.
        std::strcpy(g_pClientSession->ownSlot.profile.account, "a&b c");
        ASSERT_EQ(m_page.Create(nullptr), 1);
        (void)m_page.MoveWindow(55, 55, 550, 600);
        m_page.SetStateImmediate(CGUIWindow::kStateHidden);
    }
    void TearDown() override {
        g_WebBrowserWnd.Close();
        delete g_pClientSession;
        g_pClientSession = nullptr;
        // The settings and the vector they point to die with the fixture, so the browser layer
        // must let go of them first.
        platform::webbrowser::SetBrowserSettingsForTests(nullptr);
        LobbyBoxFixture::TearDown();
    }

    platform::webbrowser::CBrowserSettings m_settings;
    std::vector<std::string> m_opened;
    CWebPageDlg m_page;
};

// The count of opened addresses tells a reused browser from a new one: it stays 1 through two
// shows, a hide and another show, and becomes 2 only after the close command.
TEST_F(WebPageDlgTest, ShowingTwiceMakesTheBrowserOnceAndACloseMakesItAnew) {
    (void)m_page.SetState(CGUIWindow::kStateShown);
    (void)m_page.SetState(CGUIWindow::kStateShown);
    // Fatal on failure, because the next line indexes the first entry.
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], "https://charge.example/ZqChargeCash/ZqCash.asp?ZQID=a%26b%20c&CHID=KORV");
    EXPECT_TRUE(g_WebBrowserWnd.IsCreated());
    EXPECT_TRUE(g_WebBrowserWnd.IsVisible());

    (void)m_page.SetState(CGUIWindow::kStateHidden);
    EXPECT_TRUE(g_WebBrowserWnd.IsCreated()) << "hiding only hides";
    EXPECT_FALSE(g_WebBrowserWnd.IsVisible());
    (void)m_page.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_opened.size(), 1u);
    EXPECT_TRUE(g_WebBrowserWnd.IsVisible());

    EXPECT_EQ(m_page.OnCommand(CGUIWindow::kCommandClicked, CBaseDlg::kCloseButtonId, 0, 0), 0);
    EXPECT_FALSE(g_WebBrowserWnd.IsCreated());
    EXPECT_FALSE(g_WebBrowserWnd.IsVisible());
    (void)m_page.SetState(CGUIWindow::kStateShown);
    EXPECT_EQ(m_opened.size(), 2u) << "a new browser navigates anew";
}

TEST_F(WebPageDlgTest, EachFrameSizesTheBrowserToThePage) {
    (void)m_page.SetState(CGUIWindow::kStateShown);
    m_page.SetStateImmediate(CGUIWindow::kStateShown);
    EXPECT_EQ(g_WebBrowserWnd.GetHeight(), 0) << "made taller, not sized yet";
    (void)m_page.Render(&m_renderer);
    EXPECT_EQ(g_WebBrowserWnd.GetWidth(), CWebPageDlg::kBrowserWidth);
    EXPECT_EQ(g_WebBrowserWnd.GetHeight(), CWebPageDlg::kBrowserHeight);
    EXPECT_EQ(g_WebBrowserWnd.GetParentWindow(), g_hMainWnd);
}

// Each row spoils one condition and keeps the others good, so a browser that appears names the
// check that let it through. The page itself must still be shown.
TEST_F(WebPageDlgTest, NoBrowserWithoutAHostASessionOrAUsableId) {
    struct Case {
        const char* szWhat;
        const char* szHost;
        bool bSession;
        const char* szAccount;
    };
    const Case cases[] = {{"no charge host", "", true, "abc"},
                          {"a host with a scheme", "http://x", true, "abc"},
                          {"no session", kHost, false, "abc"},
                          {"a lone lead byte", kHost, true, "ab\xB0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        m_settings.strChargeHost = c.szHost;
        platform::webbrowser::SetBrowserSettingsForTests(&m_settings);
        // Writes through the session pointer, so it has to come before the row that sets that
        // pointer to null.
        std::strcpy(g_pClientSession->ownSlot.profile.account, c.szAccount);
        CClientSession* pSession = g_pClientSession;
        if (!c.bSession) g_pClientSession = nullptr;
        (void)m_page.SetState(CGUIWindow::kStateShown);
        // Put back at once: the next row writes the account through it, and TearDown deletes it.
        g_pClientSession = pSession;
        EXPECT_FALSE(g_WebBrowserWnd.IsCreated()) << "the box stays empty";
        // The vector is not emptied between rows, so an address opened by one row also fails the
        // rows after it.
        EXPECT_TRUE(m_opened.empty());
        EXPECT_EQ(m_page.IsVisible(), 1);
        // Hidden again so that the next row's show is a real change of state.
        m_page.SetStateImmediate(CGUIWindow::kStateHidden);
    }
    // Any other state asks for the cash state; without a session it sends nothing and fails in nothing.
    CClientSession* pSession = g_pClientSession;
    g_pClientSession = nullptr;
    (void)m_page.SetState(3);
    g_pClientSession = pSession;  // the fixture deletes it
    EXPECT_FALSE(g_WebBrowserWnd.IsCreated());
}

// A refused host or id must give false and leave the output string as it was; an accepted one
// gives the whole address.
TEST_F(WebPageDlgTest, TheChargeAddressCarriesTheIdPercentEncoded) {
    struct Case {
        const char* szHost;
        const char* szId;
        const char* szQuery;  // null: no address
    };
    // Letters, digits and "-._~" pass unchanged, and other bytes become % and two hex digits: '&'
    // is 0x26, hence %26. Text beyond ASCII goes through UTF-8 first, so the bytes B0 A1 become
    // U+AC00 and then EA B0 80. A port in the host is accepted; a scheme, a path or a control
    // character is not.
    const Case cases[] = {
        {kHost, "a&b c", "a%26b%20c"},
        {kHost, "100%#=", "100%25%23%3D"},
        {kHost, "Az09-._~", "Az09-._~"},
        {kHost, "\xB0\xA1", "%EA%B0%80"},  // one Hangul syllable of code page 949
        {kHost, "ab\xB0", nullptr},
        {"charge.example:8443", "x", "x"},
        {"https://x/../y", "x", nullptr},
        {"x\n", "x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.szHost) + " / " + c.szId);
        // A marker value, so that a failing call which clears or half fills the string is noticed.
        std::u16string address = u"untouched";
        EXPECT_EQ(CWebPageDlg::BuildChargeAddress(c.szHost, c.szId, address), c.szQuery != nullptr);
        if (c.szQuery == nullptr) {
            EXPECT_EQ(address, u"untouched");
            continue;
        }
        const std::string expected =
            std::string("https://") + c.szHost + "/ZqChargeCash/ZqCash.asp?ZQID=" + c.szQuery + "&CHID=KORV";
        // Widening byte by byte is right only because the encoded address is pure ASCII.
        EXPECT_EQ(address, std::u16string(expected.begin(), expected.end()));
    }
}

TEST_F(WebPageDlgTest, APressOutsideThePageIsSwallowedAReleaseIsNot) {
    m_page.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_page.Render(&m_renderer);
    // Left of and above the page's corner at (55, 55), while (300, 300) further down lies within
    // it.
    const LPARAM outside = toolkit_test::MouseAt(20, 20);
    EXPECT_EQ(m_page.MsgProc(WM_LBUTTONDOWN, 0, outside), 2);
    EXPECT_EQ(m_page.MsgProc(WM_MOUSEMOVE, 0, outside), 2);
    EXPECT_NE(m_page.MsgProc(WM_LBUTTONUP, 0, outside), 2);
    EXPECT_EQ(m_page.MsgProc(WM_LBUTTONDOWN, 0, toolkit_test::MouseAt(300, 300)), 2)
        << "inside: the page's own";
    m_page.SetStateImmediate(CGUIWindow::kStateHidden);
    EXPECT_EQ(m_page.MsgProc(WM_LBUTTONDOWN, 0, outside), 1) << "a hidden page takes nothing";
}

// Enter takes the hide path and not the close path, so the browser survives and a later show need
// not navigate again.
TEST_F(WebPageDlgTest, EnterHidesThePageAndItsBrowser) {
    (void)m_page.SetState(CGUIWindow::kStateShown);
    ASSERT_TRUE(g_WebBrowserWnd.IsVisible());
    (void)m_page.MsgProc(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(g_WebBrowserWnd.IsVisible());
    EXPECT_TRUE(g_WebBrowserWnd.IsCreated());
}

// The server list and the message box have no link to this page; they act on the same global
// browser, which the page has to create first.
TEST_F(WebPageDlgTest, TheOtherScreensHideShowAndCloseTheBrowser) {
    CMessageBox box;
    ASSERT_EQ(box.Create(nullptr), 1);
    CServerListDlg list;
    ASSERT_EQ(list.Create(nullptr), 1);
    list.SetStateImmediate(CGUIWindow::kStateShown);
    (void)m_page.SetState(CGUIWindow::kStateShown);

    // A server picked hides it; a message box's button shows it again.
    list.AddServer(1, "One", "127.0.0.1", 0, 0, 0);
    (void)list.OnCommand(CGUIWindow::kCommandClicked, CServerListDlg::kFirstServerId, 0, 0);
    EXPECT_FALSE(g_WebBrowserWnd.IsVisible());
    for (int nId : {CBaseDlg::kOkId, CBaseDlg::kCancelId, CBaseDlg::kCloseButtonId}) {
        SCOPED_TRACE(nId);
        // Hidden before each button, so that every id has to bring the browser back by itself.
        g_WebBrowserWnd.Hide();
        (void)box.OnCommand(CGUIWindow::kCommandClicked, nId, 0, 0);
        EXPECT_TRUE(g_WebBrowserWnd.IsVisible());
    }
    // Hiding the server list closes it.
    (void)list.SetState(CGUIWindow::kStateHidden);
    // Checked last, since closing destroys the browser that the button loop needs.
    EXPECT_FALSE(g_WebBrowserWnd.IsCreated());
}

}  // namespace
