/*
 * Passes both processor reads to the probe in use, real or test.
 */
#include <kv/win32/CpuId.h>

bool platform::CpuId(uint32_t nLeaf, CpuIdRegisters& out) {
    return GetSystemProbe().CpuId(nLeaf, out);
}

uint64_t platform::ReadTimeStampCounter() {
    return GetSystemProbe().ReadTimeStampCounter();
}
