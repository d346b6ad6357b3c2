/*
 * Walks a zip archive entry by entry, reading each one to its end and throwing the data away, so
 * that the reader's own checks decide the result printed on the entry's line. One CZipReader and
 * one buffer serve the whole archive, and an entry must be closed before the next is opened. A
 * refused or incomplete entry is counted and the walk goes on, while an exception ends it. The
 * fault count becomes the return value.
 */
#include "tools/kvdump/DumpZip.h"

#include "patcher/common/ZipException.h"
#include "patcher/common/ZipReader.h"

#include <kv/fs/Path.h>

#include <string>
#include <vector>

namespace kvdump {

namespace {

const char* ZipCauseText(int iCause) {
    switch (iCause) {
        case CZipException::dataError:
            return "corrupt deflate data";
        case CZipException::bufError:
            return "deflate data ends too soon";
        case CZipException::badZipFile:
            return "damaged archive";
        case CZipException::badCrc:
            return "CRC differs";
        case CZipException::noCallback:
            return "split archive on a removable drive";
        case CZipException::cdirNotFound:
            return "no end of central directory record";
        // These four causes share one text; the cause number that DumpZip prints beside it still
        // tells them apart.
        case CZipException::streamError:
        case CZipException::memError:
        case CZipException::versionError:
        case CZipException::errNo:
            return "zlib error";
        default:
            return "other";
    }
}

std::string PrintableZipName(const CString& name) {
    std::string out;
    for (int i = 0; i < name.GetLength(); ++i) {
        // Where char is signed, a byte such as 0xE9 would be negative and pass the test below as a
        // control character. The cast keeps it at 233, so it is copied unchanged.
        const auto c = static_cast<unsigned char>(name.GetString()[i]);
        if (c < 0x20) {
            // A tab (0x09) becomes the four characters \x09, which fit here with their terminator.
            char szHex[8];
            std::snprintf(szHex, sizeof szHex, "\\x%02X", c);
            out += szHex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

int DumpZip(const char* szPath, FILE* pOut) {
    const std::string path = szPath[0] == '/' ? platform::fs::NativeToWindows(szPath) : std::string(szPath);
    CZipReader reader;
    // Updated ahead of the open, read and close calls, because the catch blocks cannot otherwise
    // tell which one threw.
    const char* szStep = "Open";
    int nFaults = 0;
    bool bEntryLine = false;  // an entry's line waits for its result
    std::vector<char> buffer(65536);
    try {
        (void)reader.Open(path.c_str(), 0, 0);
        CZipEntryHeader info;
        std::fprintf(pOut, "archive %s: %d entries\n", szPath, reader.GetCount());
        for (int i = 0; i < reader.GetCount(); ++i) {
            if (!reader.GetFileInfo(info, static_cast<uint16_t>(i))) break;
            std::fprintf(pOut, "#%d %s method %u compressed %u size %u crc %08X attributes %08X: ", i,
                         PrintableZipName(info.GetFileName()).c_str(), info.m_uMethod, info.m_uComprSize,
                         info.m_uUncomprSize, info.m_uCrc32, info.m_uExternalAttr);
            // Pushes the unfinished line out before the entry is read, so it is already visible
            // during a long read.
            std::fflush(pOut);
            bEntryLine = true;
            szStep = "OpenFile";
            if (!reader.OpenFile(static_cast<uint16_t>(i))) {
                std::fprintf(pOut, "%s\n", info.IsEncrypted() ? "encrypted, not read" : "cannot be opened");
                ++nFaults;
                bEntryLine = false;
                continue;
            }
            szStep = "ReadFile";
            // A full buffer means more may follow; a shorter piece ends the entry. 150000 bytes
            // arrive as 65536, 65536 and 18928, and an entry of exactly 65536 needs a second call
            // that returns 0.
            while (reader.ReadFile(buffer.data(), static_cast<uint32_t>(buffer.size())) == buffer.size()) {
            }
            szStep = "CloseFile";
            const int iClosed = reader.CloseFile();
            std::fprintf(pOut, "%s\n", iClosed == 1 ? "ok" : "not all data read");
            if (iClosed != 1) ++nFaults;
            bEntryLine = false;
        }
    } catch (CZipException* e) {
        std::fprintf(pOut, "%s%s threw CZipException: code %d cause %d (%s)\n", bEntryLine ? "\n" : "",
                     szStep, ZipErrorCodeOfCause(e->m_iCause), e->m_iCause, ZipCauseText(e->m_iCause));
        // MFC exceptions are caught by pointer and must be released with Delete, after their
        // fields have been printed.
        e->Delete();
        ++nFaults;
    } catch (CFileException* e) {
        char szText[512];
        e->GetErrorMessage(szText, sizeof szText);
        std::fprintf(pOut, "%s%s threw CFileException: cause %d, error %d (%s)\n", bEntryLine ? "\n" : "",
                     szStep, e->m_cause, static_cast<int>(e->m_lOsError), szText);
        e->Delete();
        ++nFaults;
    }
    reader.Close();
    return nFaults == 0 ? 0 : 1;
}

}  // namespace kvdump
