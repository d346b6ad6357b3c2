// The version query reports the Direct3D 8 interface the layer emulates and takes null pointers.
#include <kv/dxsetup/DxSetup.h>

#include <gtest/gtest.h>

TEST(DxSetup, ReportsDirectX8AndAcceptsNullPointers) {
    DWORD version = 1, revision = 1;
    EXPECT_TRUE(DirectXSetupGetVersion(&version, &revision));
    EXPECT_EQ(version, 0x00040008u);
    EXPECT_EQ(revision, 0u);
    version = 0;
    EXPECT_TRUE(DirectXSetupGetVersion(&version, nullptr));
    EXPECT_EQ(version, 0x00040008u);
    EXPECT_TRUE(DirectXSetupGetVersion(nullptr, nullptr));
}
