#pragma once
// The lobby's play stories: WinMain in-process on a generated installation against the local test
// servers on a thread of their own, which hold the demo account; the story's steps (StepStory.h)
// drive the client through input only. The fixture starts the servers and a fresh story, reads the
// installation's fonts, and gives the road from the start-up picture to a channel's lists that
// the stories share.
#include "game/client/tests/ClientRunFixture.h"
#include "game/client/tests/FrameText.h"
#include "game/client/tests/ScreenSheet.h"
#include "game/client/tests/StepStory.h"
#include "game/client/tests/StoryServers.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace client_test {

// What the servers hold of the demo account, copied on their thread.
struct CDemoAccount {
    std::int64_t nRidoz = -1;
    std::string strInventory;
    std::string equipment[5];
    int nLobbyChannel = -1;  // -1 while not logged in to the lobby
    int nRoom = -1;
    int nRoomState = -1;
    int nAuthLogins = 0;  // authentication logins received
};

// The local test servers on loopback with the demo account ("demo1", a password of its own, the
// demo inventory); what the story reads of them is copied on their thread between two steps.
class CDemoAccountServers : public CStoryServerThread {
public:
    [[nodiscard]] bool Start();
    [[nodiscard]] const std::string& Password() const { return m_strPassword; }
    // The account as the servers hold it now.
    CDemoAccount Account();
    // The lines of this opcode the servers received; those whose fields start with szFields when
    // it is given.
    int CountLines(int nOpcode, const char* szFields = "");

private:
    std::string m_strPassword;
};

class CLobbyStoryTest : public ClientInstallTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The servers' view, read at most every few frames (each read waits for their thread).
    const CDemoAccount& Server();

    // The start-up picture closed with Escape, then the menu bar's row at (nMenuX, nMenuY) clicked.
    void AddStepsToTheMenu(int nMenuX, int nMenuY);
    // From the login box the menu bar opened to the channel's room and user lists: the ID, Tab,
    // the password and Return typed; the server (its name read on its button when bServerNameRead)
    // picked, channel 2 picked and connected; the lists up with the lobby server holding the player
    // in channel 2, where the player does listsAct.
    void AddStepsToTheLists(bool bServerNameRead, std::function<void()> listsAct);

    // Runs the client with the story's poller on the login mode's command line, bounded by
    // driverLimit; writes every whole frame the story kept to test-output/<szFolder> and those the
    // sheet names to the screen sheet too. Returns what the client wrote to stderr; *pnResult is
    // WinMain's result.
    std::string PlayStory(const char* szFolder, std::chrono::seconds driverLimit, int* pnResult,
                          std::span<const CSheetPicture> sheet = {});

    CDemoAccountServers m_servers;
    CDemoAccount m_server;
    int m_nServerReads = 0;
    std::unique_ptr<CFrameTextReader> m_pText;
};

}  // namespace client_test
