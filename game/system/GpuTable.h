#pragma once
// The graphics chips the automatic set-up knows by their PCI device id, each with its name and
// its percent of the hardware score. Read-only data.
#include <array>
#include <cstdint>

struct GpuTableRow {
    uint16_t nDeviceId;
    const char* szName;  // some names end in a blank, as the chips' drivers print them
    int nPercent;        // -1: the chip is named, its percent stays as it was
};

constexpr std::size_t kGpuTableRows = 196;
extern const std::array<GpuTableRow, kGpuTableRows> g_GpuTable;

// The row of a device id, or null when the table lacks it.
[[nodiscard]] const GpuTableRow* FindGpuRow(uint32_t nDeviceId);
