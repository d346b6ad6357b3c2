/*
 * Forwards the loaders' plain calls to the one manager or to the file object itself, turning null
 * files and unusable buffers away before any member is called.
 */
#include "engine/file/DataAccess.h"

CDataManager g_DataManager;

CDataFile* OpenDataFile(const char* szName) {
    return g_DataManager.openFile(szName);
}

void CloseDataFile(CDataFile* pFile) {
    if (pFile == nullptr) return;
    (void)g_DataManager.closeFile(pFile);
}

char* ReadDataFileLine(char* szBuffer, int nSize, CDataFile* pFile) {
    if (pFile == nullptr || szBuffer == nullptr || nSize <= 0) return nullptr;
    return pFile->readLine(szBuffer, nSize);
}

int IsDataFileEnd(CDataFile* pFile) {
    if (pFile == nullptr) return 1;
    return pFile->isEof();
}
