#pragma once
// CDataFile: one open data file, a loose file (CDiskFile) or a pack entry (CCompressFile).
// The caller owns it from OpenDataFile until CloseDataFile. Not shared between threads.
#include "engine/file/InitObject.h"

#include <cstdio>
#include <string>

class CDataManager;

class CDataFile : public CInitObject {
public:
    static constexpr int kNameSize = 512;

    CDataFile() = default;
    ~CDataFile() override;

    // CInitObject::finalize; overrides also release their streams first.
    [[nodiscard]] CError finalize() override;
    // Stores the manager, then CInitObject::initialize (fails when already attached).
    [[nodiscard]] virtual CError attach(CDataManager* pManager);
    // origin 0 = from the start, 1 = from the position, 2 = from the end; 0 on success.
    virtual int seek(int nOffset, int nOrigin) = 0;
    virtual int tell() = 0;
    // Copies up to nCount bytes into pBuffer; returns the number copied, 0 at or past the end or
    // for nCount <= 0, -1 when the content cannot be read.
    virtual int read(int nCount, void* pBuffer) = 0;
    // Non-zero once a read of the stream has hit its end (or when no stream is open).
    virtual int isEof() = 0;
    // fgets on the stream: at most nSize - 1 characters, the newline kept; null at the end.
    virtual char* readLine(char* szBuffer, int nSize) = 0;
    // A Windows path that code which opens files by name can open for the same bytes while this
    // file is open: the loose file, or the extracted copy of a pack entry (beside the caller, or
    // in the user cache when the caller's folder cannot be written). Empty when there is none.
    [[nodiscard]] virtual std::string readablePath() const = 0;

    // For a CDiskFile the path it opened; for a CCompressFile the entry name.
    char m_szName[kNameSize] = {};
    // The readable plain file (the loose file, or the extracted copy of a pack entry). Public on
    // purpose: binary readers fread on it directly. Owned by this object; finalize closes it.
    FILE* m_pStream = nullptr;
    CDataManager* m_pManager = nullptr;

protected:
    // The shared isEof/readLine on m_pStream.
    int streamIsEof() const;
    char* streamReadLine(char* szBuffer, int nSize);
    // Closes m_pStream when open.
    void closeStream();
};
