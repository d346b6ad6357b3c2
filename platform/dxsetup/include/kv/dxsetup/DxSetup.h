#pragma once
// The installed DirectX version as the setup library reports it. The layer provides the
// Direct3D 8 interface, so it reports version 4.8 (0x00040008) with revision 0.
#include <kv/base/Win32Types.h>

// Writes the version (major << 16 | minor) and the revision into the non-null pointers. Always
// TRUE.
INT DirectXSetupGetVersion(DWORD* pdwVersion, DWORD* pdwRevision);
