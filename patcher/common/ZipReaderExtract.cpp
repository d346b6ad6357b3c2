// The output half of the reader: extracting an entry into a file and stamping that file.
#include "patcher/common/PatchMessages.h"
#include "patcher/common/PatchText.h"
#include "patcher/common/ZipEntryPath.h"
#include "patcher/common/ZipExtractPaths.h"
#include "patcher/common/ZipReader.h"

#include <kv/crt/SplitPath.h>
#include <kv/fs/FileOps.h>
#include <kv/fs/InsideOnDisk.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr uint32_t kZipExtractDefaultPiece = 65535;
// Whatever an entry carries, what lands in the installation is owner-writable at most: no group or
// world write, no setuid, setgid or sticky bit, and never a link.
constexpr unsigned int kZipFileMode = 0644;
constexpr unsigned int kZipProgramMode = 0755;
constexpr unsigned int kZipFolderMode = 0755;
constexpr unsigned int kZipNoWrite = ~0222u;

// The permission bits of a file extracted from entry: 0755 for a regular file made on Unix with an
// execute bit, else 0644; without write bits when the entry's attributes say read-only, or its Unix
// mode lacks the owner's write bit. A link entry (or any other kind of Unix file) is written as a
// plain file holding its bytes: 0644.
unsigned int ZipFileMode(const CZipEntryHeader& entry) {
    constexpr uint32_t kTypeMask = 0170000;
    constexpr uint32_t kRegularFile = 0100000;
    const bool bUnix = (entry.m_uVersionMadeBy >> 8) == 3;
    const uint32_t uUnixMode = bUnix ? entry.m_uExternalAttr >> 16 : 0;
    const uint32_t uType = uUnixMode & kTypeMask;
    const bool bProgram = (uType == kRegularFile || uType == 0) && (uUnixMode & 0111) != 0;
    const unsigned int nMode = bProgram ? kZipProgramMode : kZipFileMode;
    const bool bReadOnly = (entry.m_uExternalAttr & FILE_ATTRIBUTE_READONLY) != 0 ||
                           (uType == kRegularFile && (uUnixMode & 0200) == 0);
    return bReadOnly ? (nMode & kZipNoWrite) : nMode;
}

void PostExtractMessage(HWND hWnd, UINT uMsg, uint32_t uValue) {
    if (hWnd) PostMessageA(hWnd, uMsg, static_cast<WPARAM>(uValue), 0);
}

}  // namespace

void CZipReader::SetCurrentFileName(const char* szName) noexcept {
    patcher::CopyPatchTextWhole(m_szCurrentFile, szName);
}

int CZipReader::StampOutputFile(const char* lpszFilePath, const CZipEntryHeader& entry) {
    try {
        CFileStatus status;
        if (!CFile::GetStatus(lpszFilePath, status)) return 0;
        const std::time_t now = std::time(nullptr);
        const std::time_t written = entry.GetTime();
        status.m_ctime = now;
        status.m_atime = now;
        status.m_mtime = written == static_cast<std::time_t>(-1) ? 0 : written;
        CFile::SetStatus(lpszFilePath, status);
    } catch (CFileException* e) {
        e->Delete();
        return 0;
    }
    int iResult = 1;
    if (!SetFileAttributesA(lpszFilePath, entry.m_uExternalAttr)) iResult = -2;
    if (!platform::fs::SetUnixPermissions(lpszFilePath, ZipFileMode(entry))) iResult = -2;
    return iResult;
}

int CZipReader::CloseOutputFile(CFile& file) {
    const CString path = file.GetFilePath();
    file.Close();
    return CloseFile(path.GetString(), false);
}

bool CZipReader::ExtractFile(uint16_t uIndex, const char* lpszPath, HWND hWnd, bool bFullPath,
                             const char* lpszNewName, uint32_t nBufSize) {
    CZipEntryHeader header;
    (void)GetFileInfo(header, uIndex);  // out of range: an empty header, refused below
    const CString name = header.GetFileName();
    SetCurrentFileName(name.GetString());
    // A name that did not convert to the ANSI code page names no file: refused before the disk.
    if (header.m_bNameUnusable) return false;

    std::string target;
    if (!lpszPath || !FormZipExtractTarget(lpszPath, lpszNewName ? lpszNewName : name.GetString(), bFullPath,
                                           header.m_uExternalAttr, target))
        return false;
    if (!platform::fs::IsReachedInside(lpszPath, target.c_str())) return false;

    if (header.IsDirectory()) {
        (void)ForceDirectories(target.c_str());
        (void)SetFileAttributesA(target.c_str(), header.m_uExternalAttr);
        if (GetPathKind(target.c_str()) == -1)
            (void)platform::fs::SetUnixPermissions(target.c_str(), kZipFolderMode);
        return true;
    }

    if (header.m_uExternalAttr > 0x20 && GetPathKind(target.c_str()) != 0 && !DeleteFileA(target.c_str())) {
        CFileStatus status;
        if (CFile::GetStatus(target.c_str(), status)) {
            status.m_attribute = static_cast<BYTE>(FILE_ATTRIBUTE_ARCHIVE);
            status.m_ctime = status.m_mtime = status.m_atime = 0;  // times kept
            CFile::SetStatus(target.c_str(), status);
        }
        (void)DeleteFileA(target.c_str());
    }

    if (!OpenFile(uIndex)) return false;

    char szDrive[_MAX_DRIVE];
    char szDir[_MAX_DIR];
    _splitpath(target.c_str(), szDrive, szDir, nullptr, nullptr);
    (void)ForceDirectories((std::string(szDrive) + szDir).c_str());

    CFile file(target.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    const uint32_t nPiece = nBufSize == 0 ? kZipExtractDefaultPiece : nBufSize;
    const std::unique_ptr<char[]> buffer(new char[nPiece]);
    PostExtractMessage(hWnd, WM_EXTRACT_BEGIN, header.m_uUncomprSize);

    bool bAborted = m_bAbort.load();
    uint32_t nTotal = 0;
    while (!bAborted) {
        const uint32_t n = ReadFile(buffer.get(), nPiece);
        if (n > 0) {
            file.Write(buffer.get(), n);
            nTotal += n;
            PostExtractMessage(hWnd, WM_EXTRACT_PROGRESS, nTotal);
        }
        if (n < nPiece) {
            if (CloseOutputFile(file) != 1) return false;
            PostExtractMessage(hWnd, WM_EXTRACT_DONE, 0);
            return true;
        }
        bAborted = m_bAbort.load();
    }
    PostExtractMessage(hWnd, WM_EXTRACT_ABORT, 0);
    file.Close();
    return false;
}
