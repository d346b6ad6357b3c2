// The header collector against the shared table of header blocks, fed line by line as libcurl
// hands them over, and the lookups the Internet calls make of a taken block.
#include <kv/testing/HttpHeaderBlocks.h>
#include <kv/wininet/HttpHeaderCollector.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using platform::CHttpHeaderCollector;

// Feeds text line by line (each with its "\n"); stops at the first refused line.
void FeedHeaderLines(CHttpHeaderCollector& collector, std::string_view text) {
    // Each turn takes the text up to and including the next newline, so "garbage\r\n" goes over as
    // one line of 9 bytes. Text after the last newline would be handed over as a final line
    // without an end.
    while (!text.empty()) {
        const size_t nEnd = text.find('\n');
        const size_t n = nEnd == std::string_view::npos ? text.size() : nEnd + 1;
        if (!collector.AddLine(text.data(), n)) return;
        text.remove_prefix(n);
    }
}

TEST(HttpHeaderCollectorTest, TakesGoodBlocksAndRefusesBadOnes) {
    CHttpHeaderCollector collector;
    for (const auto& block : platform::testing::HttpHeaderBlocks()) {
        SCOPED_TRACE(block.szName);
        // One collector serves the whole table. A refused block leaves it failed until Reset, so
        // without this call the first bad block would make the later good ones fail too.
        collector.Reset();
        FeedHeaderLines(collector, block.text);
        ASSERT_EQ(collector.IsComplete(), block.bComplete) << collector.FailureText();
        EXPECT_EQ(collector.HasFailed(), !block.bComplete);
        if (!block.bComplete) {
            EXPECT_STRNE(collector.FailureText(), "");
            // A refused block has no status or length worth comparing, so the table's numbers are
            // read for good blocks only.
            continue;
        }
        EXPECT_EQ(collector.Status(), block.nStatus);
        // A negative nLength in the table stands for a block without a Content-Length.
        EXPECT_EQ(collector.HasContentLength(), block.nLength >= 0);
        if (block.nLength >= 0) {
            EXPECT_EQ(collector.ContentLength(), block.nLength);
        }
    }
}

TEST(HttpHeaderCollectorTest, FindsHeadersByAnyCaseWithTheBlanksTrimmed) {
    CHttpHeaderCollector collector;
    FeedHeaderLines(collector,
                    "HTTP/1.1 302 Found\r\nlocation: \t https://127.0.0.1/a \r\nContent-Length: 0070\r\n"
                    "X-Empty:\r\n\r\n");
    ASSERT_TRUE(collector.IsComplete());
    EXPECT_EQ(collector.StatusLine(), "HTTP/1.1 302 Found");
    std::string_view value;
    ASSERT_TRUE(collector.Find("LOCATION", value));
    EXPECT_EQ(value, "https://127.0.0.1/a");
    ASSERT_TRUE(collector.Find("content-length", value));
    EXPECT_EQ(value, "0070") << "the text as sent, for HttpQueryInfoA";
    // The leading zeros do not turn the number octal: "0070" counts as 70, not 56.
    EXPECT_EQ(collector.ContentLength(), 70);
    ASSERT_TRUE(collector.Find("X-Empty", value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(collector.Find("X-Missing", value));
    EXPECT_FALSE(collector.Find("X-Emp", value)) << "a prefix of a name is another name";
}

TEST(HttpHeaderCollectorTest, TrailersAfterTheBlockAreNotKeptAndAFailureStays) {
    CHttpHeaderCollector collector;
    FeedHeaderLines(collector, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    ASSERT_TRUE(collector.IsComplete());
    const std::string trailer = "Content-Length: 99\r\n";
    // libcurl passes the trailers of a chunked body to the same header callback, so a line after
    // the blank one is taken without complaint but must change nothing.
    EXPECT_TRUE(collector.AddLine(trailer.data(), trailer.size()));
    EXPECT_TRUE(collector.IsComplete());
    EXPECT_FALSE(collector.HasContentLength()) << "a trailer is not a header of the answer";
    // The one header counted is Transfer-Encoding; the status line is not part of the count.
    EXPECT_EQ(collector.HeaderCount(), 1u);

    collector.Reset();
    FeedHeaderLines(collector, "garbage\r\n");
    ASSERT_TRUE(collector.HasFailed());
    const std::string good = "HTTP/1.1 200 OK\r\n";
    EXPECT_FALSE(collector.AddLine(good.data(), good.size())) << "only Reset starts again";
    collector.Reset();
    EXPECT_TRUE(collector.AddLine(good.data(), good.size()));
}

}  // namespace
