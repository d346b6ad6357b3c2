#pragma once
// The file the zip reader opens archives and their volumes through: a CFile with its own run-time
// class name that stores the path it is given and closes a file still open when it goes.
#include <kv/mfc/File.h>

class CZipBigFile : public CFile {
public:
    CZipBigFile() noexcept;
    ~CZipBigFile() override;
    [[nodiscard]] const CRuntimeClass* GetRuntimeClass() const override;
    void SetFilePath(const char* lpszNewName) override;
};
