#pragma once
// Shared by the zip reader's tests: an archive's bytes on disk, and a run of the reader over it in
// the calling order of the patch procedures, recording what each step gave or threw.
#include "patcher/common/ZipException.h"
#include "patcher/common/ZipReader.h"

#include <kv/testing/FileBytes.h>
#include <kv/testing/TempInstallTree.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace patcher_zip_test {

struct ZipRun {
    std::string strThrownIn;  // "Open", "OpenFile", "ReadFile", "CloseFile" or "" (nothing thrown)
    int iCode = 0;            // the code behind a CZipException's cause
    int iCause = 0;
    int iFileCause = -1;        // a CFileException's cause, -1 for none
    std::string strPathThrown;  // the path the exception carried
    int iCount = -1;            // GetCount after Open
    std::vector<bool> opened;   // OpenFile of each entry
    std::vector<std::string> data;
    std::vector<int> closed;     // CloseFile of each entry
    std::size_t nZeroReads = 0;  // ReadFile calls past the end that returned 0 (one per entry read)
};

// Reads every entry of the archive at winPath with buffers of nBuffer bytes, then calls Close.
inline ZipRun RunZipReader(CZipReader& reader, const std::string& winPath, uint32_t nBuffer = 4096) {
    ZipRun run;
    const char* szStep = "Open";
    std::vector<char> buffer(nBuffer);
    try {
        EXPECT_TRUE(reader.Open(winPath.c_str(), 0, 0));
        run.iCount = reader.GetCount();
        for (int i = 0; i < run.iCount; ++i) {
            szStep = "OpenFile";
            const bool bOpened = reader.OpenFile(static_cast<uint16_t>(i));
            run.opened.push_back(bOpened);
            if (!bOpened) continue;
            szStep = "ReadFile";
            std::string bytes;
            uint32_t n = 0;
            do {
                n = reader.ReadFile(buffer.data(), nBuffer);
                bytes.append(buffer.data(), n);
            } while (n == nBuffer);
            if (reader.ReadFile(buffer.data(), nBuffer) == 0) ++run.nZeroReads;
            run.data.push_back(bytes);
            szStep = "CloseFile";
            run.closed.push_back(reader.CloseFile());
        }
    } catch (CZipException* e) {
        run.strThrownIn = szStep;
        run.iCause = e->m_iCause;
        run.iCode = ZipErrorCodeOfCause(e->m_iCause);
        run.strPathThrown = e->m_szFileName;
        e->Delete();
    } catch (CFileException* e) {
        run.strThrownIn = szStep;
        run.iFileCause = e->m_cause;
        run.strPathThrown = e->m_strFileName;
        e->Delete();
    }
    reader.Close();
    return run;
}

// A folder for the archives of one test.
class ZipFiles {
public:
    std::string Put(const std::string& name, const std::string& bytes) {
        const std::string path = m_tree.WindowsRoot() + "\\Data\\" + name;
        EXPECT_TRUE(platform::testing::WriteBytes(path, bytes)) << name;
        return path;
    }
    const std::string& Root() const { return m_tree.WindowsRoot(); }

private:
    platform::testing::TempInstallTree m_tree;
};

}  // namespace patcher_zip_test
