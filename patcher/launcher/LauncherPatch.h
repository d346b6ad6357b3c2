#pragma once
// The launcher's patch procedure, which CPatchThread::DoPatch runs for the launcher's dialog, and
// the clean-up it does when the server announces a new data format.

class CLauncherDlg;

// The client's data folders a format change empties, in the order they are deleted.
inline constexpr const char* kOldClientFolders[] = {"Animation", "Data",       "Maps",    "Music",
                                                    "Sound",     "StaticMesh", "Texture", "System"};

// Reads the server's numbers; on a higher Format empties the client's data folders (unless the
// local Format is 0) and clears the other local numbers; on a higher Updater unpacks
// "updater.zip" into g_szExeDir; then writes "version.cfg". Works in g_szExeDir (the calling
// thread's current folder) on dlg's members. True when everything is done; false at the first
// failure, with its code in m_nErrorCode and its message queued; the version file is then left
// as it was. Worker only.
[[nodiscard]] bool RunLauncherProcedure(CLauncherDlg& dlg);

// Deletes szPath (a Windows path) with everything below it, for good, through the shell's file
// operation: only inside the installation, links removed as links. True when nothing of that
// name is left (also when there was none).
[[nodiscard]] bool DeleteFolder(const char* szPath);

// DeleteFolder on each of kOldClientFolders below szFolder, all eight whatever one gives. True when
// none is left; otherwise false, with *ppFirstLeft (when given) set to the first name that stayed.
[[nodiscard]] bool DeleteOldClientFolders(const char* szFolder, const char** ppFirstLeft = nullptr);

// Deletes the machine key the launcher's earlier releases left; failures are ignored.
void DeleteOldRegistryKey();
