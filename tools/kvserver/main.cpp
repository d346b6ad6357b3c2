// kvserver: the local authentication, lobby and room host servers on 127.0.0.1, for tests and
// for trying the client on one machine. Prints "kvserver auth=<port> lobby=<port> peer=<port>"
// once it listens, then serves until SIGINT or SIGTERM.
//
//   kvserver [--auth-port N] [--lobby-port N] [--peer-port N] [--hello-limit-ms N] [--kill-limit N]
//            [--items FILE] [--demo]
//
// Ports default to 0 (the system picks). --hello-limit-ms sets how long a connection may stay
// without its hello (default 5000, 100 to 600000; tests shorten it). A running game ends once a
// member's kills reach the room's kill limit (the one its settings show); --kill-limit replaces it
// (1 to 1000), so a round played by hand or by a test can end at a few kills. --items reads the item
// table the client's installation has (its Data/items.bin) with the client's own reader: the shop
// sells its weapons at the prices the client shows. --demo adds the accounts
// "demo1" and "demo2" with passwords made up at start and prints each once, and "demo3", which has
// no nickname yet and is asked to choose one at its first login; no password is built in. It also
// opens the standing room "Demo room" (channel 2, 16 players, the first map), held by a member the
// server plays itself, and prints it after the logins. Without --items, --demo sells from the demo
// installation beside the program's folder (bin/../demo/Data/items.bin, which `make run` writes).
// The last line at start says what the shop sells: "shop: N weapons from FILE", or why it sells
// none.
#include "game/datakey/DataTableKey.h"
#include "game/tables/DataScriptLine.h"
#include "game/tables/ItemTable.h"
#include "tools/kvserver/Accounts.h"
#include "tools/kvserver/DemoRoom.h"
#include "tools/kvserver/LocalServer.h"
#include "tools/kvserver/Rentals.h"

#include <kv/crt/Stdio.h>
#include <kv/fs/Path.h>
#include <kv/win32/Time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace {

volatile std::sig_atomic_t s_bStop = 0;

void OnSignal(int) {
    s_bStop = 1;
}

// A decimal number from nMin to nMax and nothing else.
bool ReadNumber(const char* sz, long nMin, long nMax, long& nOut) {
    char* pEnd = nullptr;
    const long n = std::strtol(sz, &pEnd, 10);
    if (pEnd == sz || *pEnd != '\0' || n < nMin || n > nMax) return false;
    nOut = n;
    return true;
}

// The demo account without a nickname: its logins are refused with "no nickname yet" until the
// client sends one. Prints its login like the others'.
bool AddNicknameDemo(kvserver::CLocalServer& server) {
    const std::string strPassword = kvserver::RandomPassword();
    kvserver::Account account = kvserver::MakeAccount("demo3", strPassword, "", 3);
    account.bChoosesNickname = true;
    if (!server.Core().AddAccount(std::move(account))) return false;
    std::printf("demo login: demo3 %s\n", strPassword.c_str());
    return true;
}

// The installation's item table into g_ItemTable, read as the client reads it. False when the
// file cannot be opened, does not begin as a data script or lists no weapon.
bool LoadItemTable(const char* szPath) {
    // A path as the shell gives it: made absolute, then named as the file layer names it.
    std::error_code ec;
    const std::filesystem::path native = std::filesystem::absolute(szPath, ec);
    if (ec) return false;
    FILE* pFile = kv_fopen(platform::fs::NativeToWindows(native.string()).c_str(), "rb");
    if (pFile == nullptr) return false;
    struct CLine {
        char sz[kDataLineBytes];
    };
    const auto pLine = std::make_unique<CLine>();
    const bool bScript = ReadDataScriptLine(pFile, pLine->sz, kDataTableKey) != EDataLine::End &&
                         IsDataScriptHeader(pLine->sz);
    if (bScript) {
        g_ItemTable.Clear();
        g_ItemTable.ReadColumns(pFile, kDataTableKey);
        g_ItemTable.ReadRows(pFile, kDataTableKey);
    }
    std::fclose(pFile);
    return bScript && g_ItemTable.GetItemCount(3) > 0;
}

// The demo installation's item table: demo/Data/items.bin beside the program's own folder (the
// build tree's bin/). Empty when the program's path cannot be read.
std::string DemoItemTablePath() {
    std::error_code ec;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return (program.parent_path().parent_path() / "demo" / "Data" / "items.bin").string();
}

// The weapons the shop offers: listed in the shop with at least one price.
int ShopWeaponCount() {
    int nCount = 0;
    for (int i = 0; i < g_ItemTable.GetItemCount(3); ++i) {
        const ItemData* pItem = g_ItemTable.GetItem(i, 3);
        if (pItem == nullptr || !pItem->ShopListed) continue;
        for (int p = 0; p < kItemPrices; ++p) {
            if (pItem->Prices[p] > 0) {
                ++nCount;
                break;
            }
        }
    }
    return nCount;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: kvserver [--auth-port N] [--lobby-port N] [--peer-port N] [--hello-limit-ms N] "
                 "[--kill-limit N] [--items FILE] [--demo]\n");
    return 2;
}

// The standing room of --demo, printed once it stands.
bool OpenDemoRoom(kvserver::CLocalServer& server) {
    if (kvserver::OpenDemoRoom(server.Core()) < 0) return false;
    std::printf("demo room: %s (channel %d, %d players, map %d)\n", kvserver::kDemoRoomTitle,
                kvserver::kDemoRoomChannel, kvserver::kDemoRoomLimit, kvserver::kDemoRoomMap);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kvserver::ServerPorts ports;
    kvserver::ServerSettings settings;
    bool bDemo = false;
    std::string strItems;  // the item table the shop sells from
    for (int i = 1; i < argc; ++i) {
        const char* sz = argv[i];
        uint16_t* pPort = std::strcmp(sz, "--auth-port") == 0    ? &ports.nAuth
                          : std::strcmp(sz, "--lobby-port") == 0 ? &ports.nLobby
                          : std::strcmp(sz, "--peer-port") == 0  ? &ports.nPeer
                                                                 : nullptr;
        long n = 0;
        if (pPort != nullptr) {
            if (i + 1 >= argc || !ReadNumber(argv[i + 1], 0, 65535, n)) return Usage();
            *pPort = static_cast<uint16_t>(n);
            ++i;
        } else if (std::strcmp(sz, "--hello-limit-ms") == 0) {
            if (i + 1 >= argc || !ReadNumber(argv[i + 1], 100, 600000, n)) return Usage();
            settings.dwHelloLimitMs = static_cast<DWORD>(n);
            ++i;
        } else if (std::strcmp(sz, "--kill-limit") == 0) {
            if (i + 1 >= argc || !ReadNumber(argv[i + 1], 1, 1000, n)) return Usage();
            settings.nKillLimit = static_cast<int>(n);
            ++i;
        } else if (std::strcmp(sz, "--items") == 0) {
            if (i + 1 >= argc) return Usage();
            strItems = argv[++i];
        } else if (std::strcmp(sz, "--demo") == 0) {
            bDemo = true;
        } else {
            return Usage();
        }
    }
    // A demo server sells the demo installation's weapons unless told otherwise; a table named on
    // the command line must be one.
    const bool bNamedTable = !strItems.empty();
    if (!bNamedTable && bDemo) strItems = DemoItemTablePath();
    const bool bTableThere = !strItems.empty() && std::filesystem::is_regular_file(strItems);
    if (bNamedTable || bTableThere) {
        if (!LoadItemTable(strItems.c_str())) {
            std::fprintf(stderr, "kvserver: no item table in %s\n", strItems.c_str());
            return 1;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    kvserver::CLocalServer server(settings);
    int nError = 0;
    if (!server.Start("127.0.0.1", ports, &nError)) {
        std::fprintf(stderr, "kvserver: cannot listen (WinSock error %d)\n", nError);
        return 1;
    }
    const kvserver::ServerPorts used = server.Ports();
    std::printf("kvserver auth=%u lobby=%u peer=%u\n", used.nAuth, used.nLobby, used.nPeer);
    if (bDemo) {
        for (int i = 1; i <= 2; ++i) {
            const std::string strName = "demo" + std::to_string(i);
            const std::string strPassword = kvserver::RandomPassword();
            kvserver::Account account =
                kvserver::MakeAccount(strName, strPassword, "Demo" + std::to_string(i), i);
            // Behind the lasting items, so their positions stay: one that runs out soon.
            SYSTEMTIME now{};
            GetLocalTime(&now);
            account.strInventory = kvserver::DemoInventory() + "," + kvserver::DemoShortRental(now);
            if (!server.Core().AddAccount(std::move(account))) return 1;
            std::printf("demo login: %s %s\n", strName.c_str(), strPassword.c_str());
        }
        if (!AddNicknameDemo(server)) return 1;
        if (!OpenDemoRoom(server)) return 1;
        // The demo map's bomb sites, where its bomb rounds (channel 1) plant.
        kvserver::SetDemoBombSites(server.Core().Settings());
    }
    if (bNamedTable || bTableThere)
        std::printf("shop: %d weapons from %s\n", ShopWeaponCount(), strItems.c_str());
    else if (bDemo)
        std::printf(
            "shop: no weapon sold: no demo installation at %s (make run writes it; --items FILE "
            "names a table)\n",
            strItems.c_str());
    else
        std::printf("shop: no weapon sold (--items FILE names a table)\n");
    std::fflush(stdout);
    while (!s_bStop) server.Step(100);
    std::printf("kvserver stopped\n");
    return 0;
}
