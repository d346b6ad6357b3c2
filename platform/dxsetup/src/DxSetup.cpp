/*
 * Answers with fixed values, without looking at the system underneath.
 */
#include <kv/dxsetup/DxSetup.h>

INT DirectXSetupGetVersion(DWORD* pdwVersion, DWORD* pdwRevision) {
    if (pdwVersion) *pdwVersion = 0x00040008u;
    if (pdwRevision) *pdwRevision = 0;
    return TRUE;
}
