#pragma once
// The client's entry: start-up, the run of the main loop and the shut-down, and the clean-up of
// earlier versions' files and of a still running updater. Main thread only.
#include <kv/base/Win32Types.h>
#include <kv/win32/Process.h>

#include "engine/renderer/DisplaySettings.h"
#include "engine/renderer/Renderer.h"

// The instance handle start-up remembers (always null here).
extern HINSTANCE g_hInstance;

// Ends every running process whose executable name equals szName, both upper-cased in the letters
// a-z only. 0, or the system error code of the first process that could not be ended (the rest are
// then left alone). Only processes of this user inside this installation can be ended.
int KillUpdaterProcess(const char* szName);

// The process calls KillUpdaterProcess makes, so tests can hand in a list of their own.
class IProcessCalls {
public:
    virtual ~IProcessCalls() = default;
    [[nodiscard]] virtual HANDLE Snapshot() = 0;
    virtual BOOL First(HANDLE hSnapshot, PROCESSENTRY32* pEntry) = 0;
    virtual BOOL Next(HANDLE hSnapshot, PROCESSENTRY32* pEntry) = 0;
    [[nodiscard]] virtual HANDLE Open(DWORD dwProcessId) = 0;
    virtual BOOL Terminate(HANDLE hProcess, UINT nExitCode) = 0;
    virtual BOOL GetExitCode(HANDLE hProcess, DWORD* pExitCode) = 0;
    virtual void Close(HANDLE hHandle) = 0;
    [[nodiscard]] virtual DWORD LastError() = 0;
};
int KillUpdaterProcess(const char* szName, IProcessCalls& calls);

// Removes the files and folders of earlier versions: "mssmp3.asi" in System; in Texture the
// folder named by the text of "m410" (only a plain folder name: not empty, no '\', '/' or ':', not
// "." or ".."; anything else is skipped with a log line), then "Sprite", "InGame" and "Decal"; in
// Data "items.scp", "branch.scp" and "gg.fpk". Missing ones are no error. The Data folder is the
// calling thread's folder afterwards.
void DeleteObsoleteFiles();
// Deletes the file or folder tree of that name, relative to the calling thread's folder, inside
// the installation only. Always true.
bool DeleteFolder(const char* szName);
// True for a plain folder name as DeleteObsoleteFiles requires it.
[[nodiscard]] bool IsPlainFolderName(const char* szName);

// Where the application object gets its Direct3D object; tests hand in a failing one. nullptr: the
// system's.
void SetClientDirect3DFactoryForTests(CRenderer::Direct3DFactory factory);
