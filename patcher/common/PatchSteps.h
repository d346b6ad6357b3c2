#pragma once
// The steps both patch procedures are made of: fetching a file of the patch server into the
// installation, reading the server's version file, unpacking an archive below g_szExeDir and
// writing the local version file. Each failure queues its message and leaves its code.
#include <kv/base/Win32Types.h>

#include <atomic>

class CHttpDownloader;
class CPatchVersion;
class CStatusQueue;
class CZipReader;

// How an archive step treats its entries.
struct CArchiveRules {
    bool bQueueNames;            // queue the name of every extracted entry (but font files)
    const char* szThrowMessage;  // queued when extracting an entry throws
};

// Reads "version.cfg" in g_szExeDir into local; a missing or incomplete file leaves every number 0.
// Does not change the calling thread's folder.
void LoadLocalVersionFile(CPatchVersion& local);

// Removes a working file of the procedure from the current folder (the installation). An archive
// may have made the name a folder; an empty one goes too.
void DeleteWorkingFile(const char* szName);

// What a procedure works on: its dialog's members, and the window its messages go to (none: no
// messages). Worker thread only; the dialog may raise the abort flags meanwhile.
class CPatchSteps {
public:
    CPatchSteps(CHttpDownloader& downloader, CZipReader& zip, CStatusQueue& queue, std::atomic<int>& nErrorCode,
                HWND hNotify)
        : m_downloader(downloader), m_zip(zip), m_queue(queue), m_nErrorCode(nErrorCode), m_hNotify(hNotify) {}

    // Queues the message (szName in place of %s), leaves the code, and gives false for the caller.
    bool Fail(int nCode, const char* szFormat, const char* szName);
    // Downloads the server's file into the same name here; 5100 on failure (no file is left).
    bool Fetch(const char* szFile);
    // "vs.zip" fetched, read into server and deleted: 5100, 5300 or 5400 on failure.
    bool ReadServerVersion(CPatchVersion& server);
    // Writes "version.cfg" here; 5500 on failure.
    bool WriteLocalVersion(const CPatchVersion& local);
    // Fetches the archive, unpacks every entry below g_szExeDir with its stored path, then deletes
    // it. A failure closes the archive, queues its message, leaves 5200 (5100 for the download) and
    // deletes the archive. An entry that is not written whole fails the step too.
    bool ApplyArchive(const char* szArchive, const CArchiveRules& rules);

private:
    CHttpDownloader& m_downloader;
    CZipReader& m_zip;
    CStatusQueue& m_queue;
    std::atomic<int>& m_nErrorCode;
    HWND m_hNotify;
};
