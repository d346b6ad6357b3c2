// The adapter's vendor and device ids come from the first card's sysfs files, read through the
// system probe, on either backend.
#include <kv/d3d8/D3D8.h>
#include <kv/testing/FakeSystemProbe.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(AdapterIdentifier, IdsComeFromTheCardsSysfsFiles) {
    struct Case {
        std::optional<std::string> vendor, device;
        DWORD vendorId, deviceId;
    };
    // The ids are read as hexadecimal text with a trailing newline allowed. A missing, empty or
    // unreadable file gives 0 for its own id and leaves the other alone, as in the second case.
    const Case cases[] = {
        {"0x10de\n", "0x0320\n", 0x10DE, 0x0320},
        {"0x8086\n", std::nullopt, 0x8086, 0},
        {"vendor?", "", 0, 0},
        {std::nullopt, std::nullopt, 0, 0},
    };
    platform::d3d::SetBackendForTests("record");
    IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(pD3D, nullptr);
    for (const Case& c : cases) {
        // A new probe for each case keeps one case's files out of the next. The same pD3D serves
        // them all, so the ids must follow the probe in place at the call, not at creation.
        platform::testing::FakeSystemProbe probe;
        if (c.vendor) probe.files["/sys/class/drm/card0/device/vendor"] = *c.vendor;
        if (c.device) probe.files["/sys/class/drm/card0/device/device"] = *c.device;
        D3DADAPTER_IDENTIFIER8 id{};
        ASSERT_EQ(pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
        EXPECT_EQ(id.VendorId, c.vendorId);
        EXPECT_EQ(id.DeviceId, c.deviceId);
        EXPECT_STREQ(id.Description, "Recording device");
    }
    pD3D->Release();
    platform::d3d::SetBackendForTests(nullptr);
}

}  // namespace
