#include "models/mesh/RecordReader.h"

#include <climits>
#include <cstring>

CRecordReader::CRecordReader(FILE* pFile) : m_pFile(pFile), m_nLeft(LONG_MAX) {
    if (pFile == nullptr) {
        m_nLeft = 0;
        return;
    }
    const long nHere = std::ftell(pFile);
    if (nHere < 0 || std::fseek(pFile, 0, SEEK_END) != 0) return;
    const long nEnd = std::ftell(pFile);
    if (std::fseek(pFile, nHere, SEEK_SET) != 0) return;
    if (nEnd >= nHere) m_nLeft = nEnd - nHere;
}

bool CRecordReader::Bytes(void* pOut, std::size_t nSize) {
    if (m_pFile == nullptr) return false;
    if (nSize == 0) return true;
    if (std::fread(pOut, 1, nSize, m_pFile) != nSize) return false;
    if (m_nLeft != LONG_MAX) m_nLeft -= static_cast<long>(nSize);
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
    return m_nLeft == LONG_MAX || nBytes <= static_cast<unsigned long long>(m_nLeft);
}

bool CRecordReader::Count(std::int32_t& nOut, std::size_t nRecordSize, std::int32_t nMax) {
    if (!Value(nOut)) return false;
    if (nOut < 0 || nOut > nMax) return false;
    if (m_nLeft != LONG_MAX &&
        static_cast<unsigned long long>(nOut) * nRecordSize > static_cast<unsigned long long>(m_nLeft))
        return false;
    return true;
}
