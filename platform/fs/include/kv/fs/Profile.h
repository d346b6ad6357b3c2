#pragma once
// INI files with the Windows rules. Section and key names match ignoring case and the first
// match wins (later duplicates are ignored); lines without '=' and other junk are skipped. A value
// is trimmed of blanks and of one pair of enclosing quotes ("..." or '...'). A section header
// missing its ']' names the section up to the end of its line. The file is read afresh on every
// call, under one lock shared by all INI calls, so threads and writers never see half a file.
// File names are Windows paths relative to the calling thread's directory.
#include <kv/base/Win32Types.h>

// Copies the value of lpKeyName in section lpAppName into lpReturnedString, or lpDefault (blanks
// trimmed; nullptr means "") when the file, section or key is missing. The copy is cut at
// nSize - 1 and terminated; returns the number of characters copied.
// lpAppName nullptr: every section name instead; lpKeyName nullptr: every key of the section;
// each name ends with a zero and the list with a second one. Such a list cut short returns nSize - 2.
DWORD GetPrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                               char* lpReturnedString, DWORD nSize, const char* lpFileName);

// The value as a decimal number (leading blanks and a sign allowed, parsing stops at the first
// non-digit; 0 when there is none), or nDefault when the key is missing.
UINT GetPrivateProfileIntA(const char* lpAppName, const char* lpKeyName, INT nDefault,
                           const char* lpFileName);

// Sets key=value in the section: replaces the first matching line in place (keeping that line's
// own line end), or appends the key after the section's last entry, or appends the section at
// the end; new lines end with CR LF and every other line stays byte for byte. Creates the file.
// lpString nullptr deletes the key; lpKeyName nullptr deletes the whole section.
// The file is read whole first: one that exists but cannot be opened or read to its end makes
// the call fail and stays untouched (only a missing file counts as empty). The rewrite keeps the
// file's mode and owner (a new file gets 0644 less the umask); through a symbolic link the link's
// target is rewritten and the link stays.
// FALSE with the last error when the file cannot be read or written.
BOOL WritePrivateProfileStringA(const char* lpAppName, const char* lpKeyName, const char* lpString,
                                const char* lpFileName);
