/*
 * Gives the file classes their common ground: binding to a manager, and guarded stdio access to
 * m_pStream in which a missing stream reads as already ended.
 */
#include "engine/file/DataFile.h"

CDataFile::~CDataFile() = default;

CError CDataFile::finalize() {
    return CInitObject::finalize();
}

CError CDataFile::attach(CDataManager* pManager) {
    m_pManager = pManager;
    return CInitObject::initialize();
}

int CDataFile::streamIsEof() const {
    return m_pStream ? std::feof(m_pStream) : 1;
}

char* CDataFile::streamReadLine(char* szBuffer, int nSize) {
    if (!m_pStream || !szBuffer || nSize <= 0) return nullptr;
    return std::fgets(szBuffer, nSize, m_pStream);
}

void CDataFile::closeStream() {
    if (m_pStream) {
        std::fclose(m_pStream);
        // Cleared so that a repeated call cannot close the stream twice.
        m_pStream = nullptr;
    }
}
