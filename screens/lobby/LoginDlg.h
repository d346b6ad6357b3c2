#pragma once
// The login screen (g_pLoginDlg), as far as it exists yet: the two sources of the server list it
// fills itself when no authentication connection takes the login. Neither empties the list nor
// shows a screen: the caller resets the server list before and shows it after. Main thread only.
class CLoginDlg {
public:
    // Parses the text of the named file (a Windows path; a name without a folder is looked up in
    // the thread's current folder) and adds its servers to the server list screen in file order, as
    // ParseServerList reads them, with status 0. At most kMaxServerListBody bytes are read; a
    // longer file is read to the last whole word before that bound. -1 when the file cannot be
    // opened, else 1.
    static int LoadServerListFile(const char* szFileName);
    // Downloads the list (FetchServerList) from the host "Url" of section "KVWeb" of
    // "<System folder>Korvane.ini" names ("host" or "host:port"; empty by default, which downloads
    // nothing) and the path "FileName" names (default "/kv_patch/serverlist.txt"), and adds its
    // servers as LoadServerListFile does. Nothing is written to disk. A failed download adds
    // nothing. 1 in every case.
    static int DownloadServerList();
};
