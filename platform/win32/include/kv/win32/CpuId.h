#pragma once
// The processor's own identification and cycle counter, read through the system probe
// (kv/win32/SystemProbe.h) so tests can give an exact processor. Thread-safe.
#include <kv/win32/SystemProbe.h>

#include <cstdint>

namespace platform {

// CPUID with nLeaf in EAX. False when the processor has no CPUID instruction; a leaf above the
// processor's highest gives zeros.
[[nodiscard]] bool CpuId(uint32_t nLeaf, CpuIdRegisters& out);

// The time-stamp counter (cycles since reset).
[[nodiscard]] uint64_t ReadTimeStampCounter();

}  // namespace platform
