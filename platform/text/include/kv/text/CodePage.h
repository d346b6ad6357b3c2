#pragma once
// Conversions between code-page bytes and UTF-16, with the Windows code-page numbers and results.
// Supported: 949, 932, 936, 950, 874, 1250-1258 and 65001 (UTF-8); CP_ACP and CP_OEMCP mean the
// ANSI code page of the KV_ACP setting (default 949). Every call is thread-safe.
//
// Results, as on Windows:
// - a length of -1 means "up to and including the terminating zero", which is then converted too;
// - an output size of 0 asks for the needed size and writes nothing;
// - a too-small output gives 0 with ERROR_INSUFFICIENT_BUFFER (122), and nothing past the given
//   size is ever written;
// - invalid input (a bad sequence, a lead byte at the end, a lone surrogate) gives 0 with
//   ERROR_NO_UNICODE_TRANSLATION (1113) under MB_ERR_INVALID_CHARS / WC_ERR_INVALID_CHARS;
//   without the flag each bad byte or unit becomes the default character (U+FFFD from UTF-8,
//   '?' from the other code pages; lpDefaultChar or '?' towards a code page, U+FFFD towards UTF-8);
// - a null pointer, a length of 0 or below -1, or an unknown code page gives 0 with
//   ERROR_INVALID_PARAMETER (87); unknown flags give ERROR_INVALID_FLAGS (1004).
#include <kv/base/Win32Types.h>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Returns the number of WCHARs written (or needed when cchWideChar is 0), or 0 on failure.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, const char* lpMultiByteStr, int cbMultiByte,
                        WCHAR* lpWideCharStr, int cchWideChar);

// Returns the number of bytes written (or needed when cbMultiByte is 0), or 0 on failure.
// lpDefaultChar (one byte, or null for '?') replaces characters the code page lacks, and
// *lpUsedDefaultChar tells whether that happened; both must be null for CP_UTF8.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const WCHAR* lpWideCharStr, int cchWideChar,
                        char* lpMultiByteStr, int cbMultiByte, const char* lpDefaultChar,
                        BOOL* lpUsedDefaultChar);

// TRUE when TestChar starts a two-byte character in the code page (949, 932, 936, 950; CP_ACP
// allowed). Always FALSE for the single-byte code pages and UTF-8.
BOOL IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);
// IsDBCSLeadByteEx for the ANSI code page.
BOOL IsDBCSLeadByte(BYTE TestChar);

// The ANSI code page the KV_ACP setting chose (949 unless set), read once.
UINT GetACP();

// Converts cchDstLength bytes from the OEM code page to the ANSI code page; lpszSrc and lpszDst may be
// the same buffer. CP_OEMCP already means the ANSI code page of KV_ACP here, so the bytes are copied
// as they are (embedded NUL bytes included) and the length never changes. FALSE for a null pointer
// with a non-zero length, TRUE otherwise.
BOOL OemToCharBuffA(const char* lpszSrc, char* lpszDst, DWORD cchDstLength);

// Length in bytes of a zero-terminated string; 0 for a null pointer, as on Windows.
int lstrlenA(const char* lpString);
