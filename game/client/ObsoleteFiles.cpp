/*
 * Ends running processes of a given name and deletes leftover files and folders of the game.
 * KillUpdaterProcess walks a process snapshot through IProcessCalls, so the same loop runs on the
 * Win32 calls or on another implementation. DeleteObsoleteFiles uses relative names, so each group
 * of deletions depends on the SetCurrentDataFolder call just before it. The results of the
 * deletions are ignored, so an entry that is already gone changes nothing.
 */
#include "game/client/ClientEntry.h"

#include "engine/file/DataFolders.h"
#include "engine/script/Script.h"
#include "engine/services/GameGlobals.h"
#include "engine/services/GameMessages.h"
#include "game/client/PostMan.h"

#include <kv/base/LastError.h>
#include <kv/fs/FileOps.h>
#include <kv/win32/Handle.h>
#include <kv/win32/Message.h>
#include <kv/win32/Shell.h>

#include <cstring>
#include <string>

namespace {

constexpr int kSystemFolder = 1, kTextureFolder = 2, kDataFolder = 7;

// Changes only a to z: other bytes of a code page name stay as they are and must match exactly.
void UpperAsciiLetters(char* sz) {
    for (; *sz; ++sz)
        if (*sz >= 'a' && *sz <= 'z') *sz = static_cast<char>(*sz - 'a' + 'A');
}

class CSystemProcessCalls final : public IProcessCalls {
public:
    HANDLE Snapshot() override { return CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0); }
    BOOL First(HANDLE h, PROCESSENTRY32* p) override { return Process32First(h, p); }
    BOOL Next(HANDLE h, PROCESSENTRY32* p) override { return Process32Next(h, p); }
    HANDLE Open(DWORD dwId) override { return OpenProcess(PROCESS_ALL_ACCESS, FALSE, dwId); }
    BOOL Terminate(HANDLE h, UINT nCode) override { return TerminateProcess(h, nCode); }
    BOOL GetExitCode(HANDLE h, DWORD* p) override { return GetExitCodeProcess(h, p); }
    void Close(HANDLE h) override { (void)CloseHandle(h); }
    DWORD LastError() override { return GetLastError(); }
};

}  // namespace

int KillUpdaterProcess(const char* szName) {
    CSystemProcessCalls calls;
    return KillUpdaterProcess(szName, calls);
}

// The loop goes on after a match, so one call can end several processes of the same name. The
// result is 0 when no process matched or the matching ones were ended, else a Win32 error code. If
// one match is refused and a later one is ended, the result is still ERROR_ACCESS_DENIED (5).
int KillUpdaterProcess(const char* szName, IProcessCalls& calls) {
    if (szName == nullptr) return 0;
    char szWanted[sizeof(PROCESSENTRY32::szExeFile)] = {};
    std::strncpy(szWanted, szName, sizeof szWanted - 1);
    UpperAsciiLetters(szWanted);
    HANDLE hSnapshot = calls.Snapshot();
    if (hSnapshot == INVALID_HANDLE_VALUE || hSnapshot == nullptr) return 0;
    int nResult = 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize holds the size of the structure.
    entry.dwSize = sizeof entry;
    for (BOOL bMore = calls.First(hSnapshot, &entry); bMore; bMore = calls.Next(hSnapshot, &entry)) {
        // The copy leaves the last byte zero, so the comparison ends even if the entry fills its
        // whole array.
        char szExe[sizeof entry.szExeFile] = {};
        std::memcpy(szExe, entry.szExeFile, sizeof szExe - 1);
        UpperAsciiLetters(szExe);
        if (std::strcmp(szExe, szWanted) != 0) continue;
        // Only a process that is the one looked for is opened at all.
        HANDLE hProcess = calls.Open(entry.th32ProcessID);
        if (hProcess == nullptr) {
            const DWORD dwError = calls.LastError();
            // The system lets this client open only the processes of its own installation: a
            // program of the same name elsewhere (another installation's updater) is not ours to
            // end, and must not keep ours running because it was listed first. It is reported all
            // the same.
            if (dwError == ERROR_ACCESS_DENIED) {
                if (nResult == 0) nResult = static_cast<int>(dwError);
                continue;
            }
            nResult = static_cast<int>(dwError);
            // Leaves only the loop, so the snapshot is still closed below.
            break;
        }
        if (!calls.Terminate(hProcess, 0)) {
            nResult = static_cast<int>(calls.LastError());
            calls.Close(hProcess);
            break;
        }
        DWORD dwExitCode = 0;
        (void)calls.GetExitCode(hProcess, &dwExitCode);
        calls.Close(hProcess);
    }
    calls.Close(hSnapshot);
    return nResult;
}

// A name such as "Decal" passes; an empty name, "..", and names with a separator or colon such as
// "C:" do not.
bool IsPlainFolderName(const char* szName) {
    if (szName == nullptr || szName[0] == '\0') return false;
    if (std::strcmp(szName, ".") == 0 || std::strcmp(szName, "..") == 0) return false;
    return std::strpbrk(szName, "\\/:") == nullptr;
}

bool DeleteFolder(const char* szName) {
    std::string from = szName ? szName : "";
    from.push_back('\0');  // the list's second NUL; the string adds the first
    SHFILEOPSTRUCTA op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No dialog may stop the client here. Without FOF_ALLOWUNDO the folder does not go to the
    // recycle bin.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    (void)SHFileOperationA(&op);
    return true;
}

void DeleteObsoleteFiles() {
    SetCurrentDataFolder(kSystemFolder);
    (void)DeleteFileA("mssmp3.asi");

    SetCurrentDataFolder(kTextureFolder);
    const std::string strOld = GetScriptString("m410");
    // The name comes from script data and the delete takes the whole tree, so a path or the
    // current or parent folder is turned away first.
    if (IsPlainFolderName(strOld.c_str())) {
        (void)DeleteFolder(strOld.c_str());
    } else {
        ClientLog("old texture folder not deleted: its name is no plain folder name");
    }
    for (const char* szFolder : {"Sprite", "InGame", "Decal"}) (void)DeleteFolder(szFolder);

    SetCurrentDataFolder(kDataFolder);
    for (const char* szFile : {"items.scp", "branch.scp", "gg.fpk"}) (void)DeleteFileA(szFile);
}
