#pragma once
// What the chat tests share: the English texts, a text as a request line carries it, and the
// request lines a loopback lobby server received from a session.
#include <kv/testing/LoopbackPeers.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/Script.h"
#include "net/keys/SessionKeys.h"
#include "net/session/ClientSession.h"
#include "tools/kvcontent/ContentTexts.h"
#include "ui/manager/WhisperNames.h"

namespace chat_test {

// A new script state holding the English rows of the generated text tables.
inline void LoadEnglishTexts() {
    ASSERT_TRUE(InitScript());
    for (const kvcontent::CTextRow& row : kvcontent::TextRows()) {
        const std::string chunk =
            std::string(row.szId) + " = [[" + reinterpret_cast<const char*>(row.szEnglish) + "]]";
        ASSERT_STREQ(RunScriptString(chunk.c_str()), "::PROCESS SUCCESS") << chunk;
    }
}

// Blanks and the characters 9 to 13 of a text field travel as 0x1D.
inline std::string Escaped(std::string text) {
    for (char& c : text)
        if (c == ' ' || (c >= 9 && c <= 13)) c = 0x1D;
    return text;
}

// The lines (unscrambled, each with its " \n") that reached the server from the session since
// the last call: the session sends a marker line of its own, and everything before it is taken.
inline std::vector<std::string> ReceivedLines(CClientSession& session,
                                              platform::testing::CTestStream& server) {
    constexpr int kMarker = -424242;
    EXPECT_TRUE(session.requests.SendQuit(kMarker));
    const std::string marker = "24576 " + std::to_string(kMarker) + " \n";
    std::string bytes;
    while (bytes.size() < marker.size() ||
           bytes.compare(bytes.size() - marker.size(), marker.size(), marker) != 0) {
        const std::string next = server.ReceiveBytes(1, 2000);
        if (next.empty()) {
            ADD_FAILURE() << "the marker line did not come";
            return {};
        }
        bytes += static_cast<char>(next[0] ^ static_cast<char>(kClientKey));
    }
    bytes.resize(bytes.size() - marker.size());
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(bytes.substr(start, end - start + 1));
    return lines;
}

}  // namespace chat_test
