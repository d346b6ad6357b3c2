// The loading screen's call as the program links it: the charge page's browser goes out of sight
// before a level loads, and stays made. Apart from the other link tests: the browser layer's COM
// names do not share a translation unit with the device layer's.
#include <kv/webbrowser/WebBrowser.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/loading/LoadingOwners.h"
#include "screens/lobby/WebBrowserWnd.h"

TEST(ClientBrowserLink, TheLoadingScreenHidesTheChargePagesBrowser) {
    Owners::HideWebBrowser();  // no browser: nothing to hide
    EXPECT_FALSE(g_WebBrowserWnd.IsCreated());

    std::vector<std::string> opened;
    platform::webbrowser::CBrowserSettings settings;
    settings.bExternal = true;
    settings.strChargeHost = "charge.example";
    settings.pOpened = &opened;
    platform::webbrowser::SetBrowserSettingsForTests(&settings);
    g_WebBrowserWnd.Create(nullptr, u"https://charge.example/page", 0, 0, 550, 511);
    g_WebBrowserWnd.Show();
    ASSERT_TRUE(g_WebBrowserWnd.IsVisible());
    Owners::HideWebBrowser();
    EXPECT_FALSE(g_WebBrowserWnd.IsVisible());
    EXPECT_TRUE(g_WebBrowserWnd.IsCreated()) << "hidden, not closed";
    EXPECT_EQ(opened.size(), 1u);
    g_WebBrowserWnd.Close();
    platform::webbrowser::SetBrowserSettingsForTests(nullptr);
}
