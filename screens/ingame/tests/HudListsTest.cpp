// The battle display's lists ageing on the frame time: the oldest message line and kill entry
// drop together after 2 seconds without a message, the oldest chat line after 4 seconds.
#include <gtest/gtest.h>

#include "engine/services/GameGlobals.h"
#include "screens/ingame/HudWnd.h"

namespace {

TEST(HudListsAgeing, MessagesAndKillsAfterTwoSecondsChatAfterFour) {
    CHudWnd hud;
    (void)hud.AddKill("A", 1, "B", 0, 0, 1);
    (void)hud.AddMessageLine("first", 10, 20, 30);
    (void)hud.AddMessageLine("second", 10, 20, 30);
    (void)hud.PushChatHistory("Sender >> hello", 1, 2, 3);
    const float fSaved = g_fFrameTime;
    g_fFrameTime = 1.5f;
    hud.DrawKillAndChatLists(nullptr, 10.0f, 60.0f, 1.0f, 1.0f);
    EXPECT_STREQ(hud.m_szMessages[4], "second") << "1.5 s: nothing drops";
    hud.DrawKillAndChatLists(nullptr, 10.0f, 60.0f, 1.0f, 1.0f);
    EXPECT_STREQ(hud.m_szMessages[4], "") << "3 s: the lines moved up one";
    EXPECT_STREQ(hud.m_szMessages[3], "second");
    EXPECT_EQ(hud.m_MessageColors[4].r, 1);
    EXPECT_EQ(hud.m_KillKillers.back(), "") << "the kill entry dropped with the message";
    EXPECT_EQ(hud.m_KillKillers[3], "A");
    EXPECT_EQ(hud.m_fMessageAge, 0.0f);
    EXPECT_STREQ(hud.m_szChatSenders[9], "Sender >>") << "3 s: the chat line stays";
    hud.DrawKillAndChatLists(nullptr, 10.0f, 60.0f, 1.0f, 1.0f);
    EXPECT_STREQ(hud.m_szChatSenders[9], "") << "4.5 s: the chat line moved up";
    EXPECT_STREQ(hud.m_szChatSenders[8], "Sender >>");
    EXPECT_EQ(hud.m_ChatColors[9].g, 1);
    g_fFrameTime = fSaved;
}

}  // namespace
