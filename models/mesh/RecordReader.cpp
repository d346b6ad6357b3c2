/*
 * Reads fixed-size fields from an open file and keeps count of the bytes left, measured once on
 * construction, so that a damaged count can be refused before a caller allocates for it. Moving
 * the file position outside the reader makes that count stale.
 */
#include "models/mesh/RecordReader.h"

#include <cstring>

CRecordReader::CRecordReader(FILE* pFile) : m_pFile(pFile) {
    if (pFile == nullptr) {
        m_bSized = true;  // nothing can be read
        return;
    }
    const long nHere = std::ftell(pFile);
    if (nHere < 0 || std::fseek(pFile, 0, SEEK_END) != 0) return;
    const long nEnd = std::ftell(pFile);
    if (std::fseek(pFile, nHere, SEEK_SET) != 0 || nEnd < nHere) return;
    m_bSized = true;
    m_nLeft = static_cast<unsigned long long>(nEnd - nHere);
}

bool CRecordReader::Bytes(void* pOut, std::size_t nSize) {
    if (m_pFile == nullptr) return false;
    if (nSize == 0) return true;
    if (std::fread(pOut, 1, nSize, m_pFile) != nSize) return false;
    // Stays at 0 if the file grew after it was measured, or was never sized; plain subtraction
    // would wrap.
    m_nLeft = nSize < m_nLeft ? m_nLeft - nSize : 0;
    return true;
}

bool CRecordReader::Name(char* szOut, std::size_t nSize) {
    if (!Bytes(szOut, nSize)) return false;
    return std::memchr(szOut, '\0', nSize) != nullptr;
}

bool CRecordReader::CutName(char* szOut, std::size_t nSize) {
    if (nSize == 0 || !Bytes(szOut, nSize)) return false;
    szOut[nSize - 1] = '\0';
    return true;
}

bool CRecordReader::Holds(unsigned long long nBytes) const {
    return nBytes <= (m_bSized ? m_nLeft : kUnsizedStreamBytes);
}

bool CRecordReader::Count(std::int32_t& nOut, std::size_t nRecordSize, std::int32_t nMax) {
    if (!Value(nOut)) return false;
    if (nOut < 0 || nOut > nMax) return false;
    // For 28-byte records, a count of 10 needs 280 bytes left.
    return Holds(static_cast<unsigned long long>(nOut) * nRecordSize);
}
