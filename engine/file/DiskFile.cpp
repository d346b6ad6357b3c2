/*
 * Serves reads from a binary C stream. open attaches to the manager first, then opens the stream,
 * and sets the name and m_bIsOpen last, so readablePath is empty until an open has succeeded and
 * again after finalize. Without a stream, seek and tell give -1 and read gives 0.
 */
#include "engine/file/DiskFile.h"

#include <kv/crt/Stdio.h>

#include <cstring>

CDiskFile::~CDiskFile() {
    closeStream();
    m_bIsOpen = false;
}

CError CDiskFile::open(CDataManager* pManager, const char* szPath) {
    CError result = attach(pManager);
    if (result != CError::Success()) return result;
    m_pStream = szPath ? kv_fopen(szPath, "rb") : nullptr;
    if (!m_pStream) return CError(1, 0, "Couldn't open file");
    const std::size_t n = strnlen(szPath, kNameSize - 1);
    std::memcpy(m_szName, szPath, n);
    m_szName[n] = '\0';
    m_bIsOpen = true;
    return result;
}

CError CDiskFile::finalize() {
    // A failed base finalize does not stop the cleanup: its result is kept and returned after the
    // stream is closed.
    const CError result = CDataFile::finalize();
    if (m_bIsOpen) closeStream();
    m_bIsOpen = false;
    return result;
}

int CDiskFile::seek(int nOffset, int nOrigin) {
    return m_pStream ? std::fseek(m_pStream, nOffset, nOrigin) : -1;
}

int CDiskFile::tell() {
    return m_pStream ? static_cast<int>(std::ftell(m_pStream)) : -1;
}

int CDiskFile::read(int nCount, void* pBuffer) {
    if (!m_pStream || !pBuffer || nCount <= 0) return 0;
    return static_cast<int>(std::fread(pBuffer, 1, static_cast<std::size_t>(nCount), m_pStream));
}

int CDiskFile::isEof() {
    return streamIsEof();
}

char* CDiskFile::readLine(char* szBuffer, int nSize) {
    return streamReadLine(szBuffer, nSize);
}

std::string CDiskFile::readablePath() const {
    return m_bIsOpen ? std::string(m_szName) : std::string();
}
