// The login screen's sources of the server list: the local file and the download.
#include <kv/crt/Stdio.h>
#include <kv/fs/Profile.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "engine/file/DataFolders.h"
#include "screens/lobby/LoginDlg.h"
#include "screens/lobby/ServerListDlg.h"
#include "screens/lobby/ServerListDownload.h"
#include "screens/lobby/ServerListText.h"
#include "ui/console/Console.h"

namespace {

constexpr DWORD kServerListSettingBytes = 512;

// Shared end of both sources. Refused servers are reported even when there is no server list
// screen to fill.
void AddServerListText(std::span<const char> text) {
    const CServerListText parsed = ParseServerList(text);
    for (const int nIndex : parsed.refusedIndexes) {
        if (g_pConsole == nullptr) break;
        char szLine[128];
        // The longest line, with an 11-character number, is 82 characters and fits the buffer.
        std::snprintf(szLine, sizeof szLine, "Server list: server %d left out, its address is longer than 66 characters",
                      nIndex);
        (void)g_pConsole->AddLine(szLine, false);
    }
    if (g_pServerListDlg == nullptr) return;
    for (const CServerListRecord& r : parsed.records)
        g_pServerListDlg->AddServer(r.nIndex, r.szName, r.szAddress, r.nValue, r.nLoad, 0);
}

}  // namespace

int CLoginDlg::LoadServerListFile(const char* szFileName) {
    if (szFileName == nullptr) return -1;
    FILE* pFile = kv_fopen(szFileName, "rb");
    if (pFile == nullptr) return -1;
    std::vector<char> text(kMaxServerListBody);
    std::size_t nRead = std::fread(text.data(), 1, text.size(), pFile);
    // A full buffer alone does not mean the file was cut: one of exactly kMaxServerListBody bytes
    // ends here with EOF and is kept whole. fgetc is only reached when the buffer is full.
    const bool bMore = nRead == text.size() && std::fgetc(pFile) != EOF;
    std::fclose(pFile);
    // The bound may fall inside a word, and half an address or number would parse as a wrong one,
    // so the tail is dropped.
    if (bMore) nRead = WholeServerListWords(std::span<const char>(text.data(), nRead));
    AddServerListText(std::span<const char>(text.data(), nRead));
    return 1;
}

int CLoginDlg::DownloadServerList() {
    // The folder is named in full: the thread's current folder stays as it is.
    const std::string file = std::string(g_szSystemDir) + "Korvane.ini";
    char szUrl[kServerListSettingBytes] = {};
    char szPath[kServerListSettingBytes] = {};
    (void)GetPrivateProfileStringA("KVWeb", "Url", "", szUrl, sizeof szUrl, file.c_str());
    (void)GetPrivateProfileStringA("KVWeb", "FileName", "/kv_patch/serverlist.txt", szPath, sizeof szPath,
                                   file.c_str());
    std::string host;
    uint16_t nPort = 0;
    // Host and port are filled by the split; an address it does not accept ends the download
    // before any request.
    if (!SplitServerListHost(szUrl, host, nPort)) return 1;  // no web server set up
    std::vector<char> body;
    // Servers are added to what the screen already holds; LogIn calls ResetServers first, so that
    // a second attempt does not list them twice.
    if (FetchServerList(host.c_str(), nPort, szPath, body)) AddServerListText(body);
    return 1;
}
