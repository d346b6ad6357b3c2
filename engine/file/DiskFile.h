#pragma once
// CDiskFile: a loose file on disk, read straight from its stream.
#include "engine/file/DataFile.h"

class CDiskFile : public CDataFile {
public:
    CDiskFile() = default;
    ~CDiskFile() override;  // closes a stream that finalize did not

    // attach, then open szPath (a Windows path, relative to the calling thread's directory) for
    // binary reading. Fails with "Couldn't open file" when it cannot be opened.
    [[nodiscard]] virtual CError open(CDataManager* pManager, const char* szPath);
    [[nodiscard]] CError finalize() override;

    int seek(int nOffset, int nOrigin) override;  // fseek's result
    int tell() override;                          // ftell's result, -1 without a stream
    int read(int nCount, void* pBuffer) override;
    int isEof() override;
    char* readLine(char* szBuffer, int nSize) override;
    [[nodiscard]] std::string readablePath() const override;  // the path it opened

    bool m_bIsOpen = false;
};
