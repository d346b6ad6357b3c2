// The debugger output: text reaches the installed handler unchanged, null text is ignored, and
// without a handler it goes to stderr as it stands.
#include <kv/win32/DebugOutput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_lines;
void Record(const char* szText) {
    g_lines.emplace_back(szText);
}

TEST(DebugOutput, HandlerReceivesTextAsItStands) {
    g_lines.clear();
    platform::SetDebugOutputHandler(&Record);
    OutputDebugStringA("VertexBuffer overflow!!!!\r\n");
    OutputDebugStringA(nullptr);
    OutputDebugStringA("");
    platform::SetDebugOutputHandler(nullptr);
    ASSERT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines[0], "VertexBuffer overflow!!!!\r\n");
    EXPECT_EQ(g_lines[1], "");
}

TEST(DebugOutput, WithoutHandlerWritesStderr) {
    g_lines.clear();
    testing::internal::CaptureStderr();
    OutputDebugStringA("IndexBuffer overflow!!!\r\n");
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "IndexBuffer overflow!!!\r\n");
    EXPECT_TRUE(g_lines.empty());
}

}  // namespace
