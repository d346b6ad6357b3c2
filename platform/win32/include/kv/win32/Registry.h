#pragma once
// The registry as the client reads it: one read-only key made from the machine's processor
// description, "HKEY_LOCAL_MACHINE\Hardware\Description\System\CentralProcessor\0", with
// "ProcessorNameString" (REG_SZ, the "model name" of /proc/cpuinfo) and "~MHz" (REG_DWORD, the
// highest clock cpufreq reports for processor 0, else the "cpu MHz" of /proc/cpuinfo). Every
// other key is absent. Key and value names ignore case. Every call is thread-safe.
#include <kv/base/Win32Types.h>

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_DWORD = 4;

// Opens the key below hKey; any access is granted, since nothing can be written. ERROR_SUCCESS
// (0) with *phkResult set; ERROR_FILE_NOT_FOUND (2) for any other key, or for the processor key
// when /proc/cpuinfo cannot be read; ERROR_INVALID_PARAMETER (87) for a null name or result.
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);

// A value of an open key, as Windows gives it: with lpData null only its type and size; with
// *lpcbData too small ERROR_MORE_DATA (234) and the size needed in *lpcbData; a REG_SZ size
// counts its terminator. ERROR_FILE_NOT_FOUND for a value the machine does not describe,
// ERROR_INVALID_HANDLE (6) for a key that is not open.
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData);

// ERROR_SUCCESS, or ERROR_INVALID_HANDLE for a key that is not open.
LSTATUS RegCloseKey(HKEY hKey);

// Nothing can be deleted: ERROR_ACCESS_DENIED (5) for the processor key (below
// HKEY_LOCAL_MACHINE, or below an open handle of it with an empty name), ERROR_FILE_NOT_FOUND for
// any other key, ERROR_INVALID_PARAMETER for a null name. Nothing is stored or changed.
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
