/*
 * Reads an archive's bytes through one open file at a time, swapping that file when a split
 * archive goes on in another volume. Open starts at disk 0 with the split mode numbered or
 * undecided; SetSplitMode then settles the mode and the last disk number, on which Read,
 * ChangeVolume and GetVolumeName rely. Opening a file that fails throws MFC's file exception,
 * while missing bytes and impossible volume numbers go through ThrowError.
 */
#include "patcher/common/ZipVolumeFile.h"

#include "patcher/common/RemovableDrive.h"
#include "patcher/common/ZipException.h"

#include <kv/crt/SplitPath.h>

#include <cstdio>

CZipVolumeFile::CZipVolumeFile() noexcept = default;

CZipVolumeFile::~CZipVolumeFile() {
    Close();
}

void CZipVolumeFile::OpenVolumeFile(const char* lpszPath) {
    CFileException error;
    if (!m_file.Open(lpszPath, CFile::modeRead | CFile::shareDenyWrite, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

void CZipVolumeFile::Open(const char* lpszPath, int /*iMode*/, uint32_t nVolumeSize) {
    Close();
    OpenVolumeFile(lpszPath);
    m_strArchivePath = m_file.GetFilePath();
    // The last disk stays 0 until SetSplitMode runs, so a read that runs dry before then throws
    // instead of moving on.
    m_iSplitMode = nVolumeSize ? splitAsNumberedFiles : splitUndecided;
    m_iCurrentDisk = 0;
    m_iLastDisk = 0;
}

void CZipVolumeFile::Close() noexcept {
    m_file.Close();
    m_iCurrentDisk = -1;
    m_iSplitMode = noSplit;
    m_iLastDisk = 0;
}

void CZipVolumeFile::ThrowError(int iErr) const {
    ThrowZipError(iErr, m_strArchivePath);
}

uint32_t CZipVolumeFile::Read(void* pBuf, uint32_t nLength, bool bAtOnce) {
    if (nLength == 0) return 0;
    auto* p = static_cast<char*>(pBuf);
    uint32_t nRead = m_file.Read(p, nLength);
    // Volumes that yield nothing are passed over; the disk number rises on each turn, so the loop
    // ends at m_iLastDisk at the latest.
    while (nRead == 0) {
        if (!IsSplit() || m_iCurrentDisk >= m_iLastDisk) ThrowError(kZipErrorBadZipFile);
        ChangeVolume(m_iCurrentDisk + 1);
        nRead = m_file.Read(p, nLength);
    }
    if (nRead == nLength) return nRead;
    if (bAtOnce || !IsSplit()) ThrowError(kZipErrorBadZipFile);
    while (nRead < nLength) {
        if (m_iCurrentDisk >= m_iLastDisk) ThrowError(kZipErrorBadZipFile);
        ChangeVolume(m_iCurrentDisk + 1);
        const uint32_t nMore = m_file.Read(p + nRead, nLength - nRead);
        if (nMore == 0) ThrowError(kZipErrorBadZipFile);
        nRead += nMore;
    }
    return nRead;
}

void CZipVolumeFile::SetSplitMode(int iDiskNumber) {
    if (iDiskNumber == 0) {
        m_iSplitMode = noSplit;
        m_iCurrentDisk = 0;
        return;
    }
    // Only the number changes here, no file is reopened: the file already open counts as the last
    // volume.
    m_iCurrentDisk = iDiskNumber;
    if (m_iSplitMode == splitUndecided)
        m_iSplitMode = IsRemovableDrive(m_strArchivePath) ? splitOnRemovableDisks : splitAsNumberedFiles;
    if (m_iSplitMode == splitOnRemovableDisks && !m_pChangeDiskFunc) ThrowError(kZipErrorNoCallback);
    m_iLastDisk = iDiskNumber;
}

void CZipVolumeFile::ChangeVolume(int iNumber) {
    if (iNumber == m_iCurrentDisk) return;
    // A volume number the archive cannot have is damage, not a file name to try.
    if (!IsSplit() || iNumber < 0 || iNumber > m_iLastDisk) ThrowError(kZipErrorBadZipFile);
    m_iCurrentDisk = iNumber;
    const CString name = GetVolumeName(iNumber);
    m_file.Close();
    OpenVolumeFile(name);
}

CString CZipVolumeFile::GetVolumeName(int iNumber) const {
    char szDrive[_MAX_DRIVE], szDir[_MAX_DIR], szTitle[_MAX_FNAME];
    _splitpath(m_strArchivePath, szDrive, szDir, szTitle, nullptr);
    char szExt[16];
    // With m_iLastDisk 2, volume 1 is title.001 and volume 2 is title.zip.
    if (iNumber == m_iLastDisk)
        std::snprintf(szExt, sizeof szExt, "zip");
    else
        std::snprintf(szExt, sizeof szExt, "%.3d", iNumber);
    char szPath[_MAX_PATH];
    _makepath(szPath, szDrive, szDir, szTitle, szExt);
    return CString(szPath);
}

void CZipVolumeFile::Seek(uint64_t nPosition) {
    (void)m_file.Seek(static_cast<LONGLONG>(nPosition), CFile::begin);
}

void CZipVolumeFile::SeekRelative(int64_t nOffset) {
    (void)m_file.Seek(nOffset, CFile::current);
}

uint64_t CZipVolumeFile::GetLength() const {
    return m_file.GetLength();
}
