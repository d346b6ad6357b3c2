#pragma once
// How every loader reads content: make a data folder the calling thread's folder
// (SetCurrentDataFolder), open a name relative to it, read, close. A loose file on disk wins; a
// name found only in a pack is extracted beside the caller while it is open, so code that opens
// files by name itself finds the same content by the same relative name. In an installation the
// user cannot write to, the copy is made in the user's cache instead, and such code opens the path
// the data file gives (CDataFile::readablePath). Each thread has its own folder, so the loading
// thread and the main thread can do this at the same time.
#include "engine/file/DataFile.h"
#include "engine/file/DataManager.h"

// The one data manager, constructed before main and never unmounted. Mounted by SetupDataFolders.
extern CDataManager g_DataManager;

// g_DataManager.openFile(szName): the loose file szName in the calling thread's folder, else the
// first mounted pack's entry of that name (ignoring case), extracted (CDataManager::openFile). The
// caller owns the file until CloseDataFile. Null when the name is found nowhere, or when its
// extraction failed.
[[nodiscard]] CDataFile* OpenDataFile(const char* szName);

// Closes and deletes pFile (an extracted copy goes once no other open file shares it). Null is
// ignored.
void CloseDataFile(CDataFile* pFile);

// The next line of pFile into szBuffer, newline kept, at most nSize - 1 characters, as fgets.
// Returns szBuffer, or null at the end of the file (and for a null file or buffer).
char* ReadDataFileLine(char* szBuffer, int nSize, CDataFile* pFile);

// Non-zero once a read of pFile has hit its end; non-zero for a null file.
int IsDataFileEnd(CDataFile* pFile);
