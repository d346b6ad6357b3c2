/*
 * Holds one error number per thread and maps some numbers to fixed log texts. Reading does not
 * clear the number, so it stays until the same thread calls SetLastError again. LastErrorText
 * works only on its argument and leaves the stored number alone.
 */
#include <kv/base/LastError.h>

namespace {
thread_local DWORD t_dwLastError = ERROR_SUCCESS;
}

DWORD GetLastError() {
    return t_dwLastError;
}
void SetLastError(DWORD dwErrCode) {
    t_dwLastError = dwErrCode;
}

const char* platform::LastErrorText(DWORD dwError) noexcept {
    switch (dwError) {
        case ERROR_SUCCESS:
            return "no error";
        case ERROR_FILE_NOT_FOUND:
            return "file not found";
        case ERROR_PATH_NOT_FOUND:
            return "path not found";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "too many open files";
        case ERROR_ACCESS_DENIED:
            return "access denied";
        // Both out-of-memory numbers, 8 and 14, share one text, so a log line does not tell them
        // apart.
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return "not enough memory";
        case ERROR_WRITE_FAULT:
            return "write fault";
        case ERROR_READ_FAULT:
            return "read fault";
        case ERROR_SHARING_VIOLATION:
            return "in use";
        case ERROR_DISK_FULL:
            return "disk full";
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            return "invalid name";
        case ERROR_FILENAME_EXCED_RANGE:
            return "name too long";
        case ERROR_INVALID_PARAMETER:
            return "invalid parameter";
        // Also reached by numbers the header names but this switch does not, such as
        // ERROR_INVALID_HANDLE; the result is never null.
        default:
            return "an error without a description here";
    }
}
