// The server's line and frame codecs, and both against the client's own text packet, so the two
// sides agree on the wire without sharing code.
#include "net/packet/TextPacket.h"
#include "tools/kvserver/FrameCodec.h"
#include "tools/kvserver/LineCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kvserver;

// The wire text is fed one byte at a time, and after each byte the finished lines are drained with
// Next. The end of a line takes the "\r" away with the "\n" but keeps the space before it, so "100
// 1 \r\n" comes out as "100 1 ". The bare "\n" that follows ends an empty line, which is dropped
// rather than returned.
TEST(KvServerLines, SplitterCutsLinesAcrossReceives) {
    constexpr uint8_t kKey = 0x4B;
    CLineSplitter split(kKey);
    // The three pieces are scrambled apart and then joined, so the test holds only while Scramble
    // treats a byte the same wherever it stands in a piece. A scheme that depended on position
    // would break at the joins, such as the one inside "xy".
    const std::string wire =
        Scramble("100 1 \r\n\n200 x", kKey) + Scramble("y \r", kKey) + Scramble("\n300", kKey);
    std::vector<std::string> lines;
    std::string line;
    for (char c : wire) {  // one byte per receive: the hardest split
        ASSERT_TRUE(split.Add(&c, 1));
        while (split.Next(line)) lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"100 1 ", "200 xy "}));  // "300" waits for its end
}

TEST(KvServerLines, SplitterRefusesALineThatNeverEnds) {
    struct Case {
        std::size_t nLength;
        bool bWithEnd;
        bool bAccepted;
    } const cases[] = {
        {kMaxLineBytes - 1, false, true},
        {kMaxLineBytes, false, false},
        {kMaxLineBytes + 5, true, true},  // long, but ended: cut off only when the end never comes
    };
    for (const Case& c : cases) {
        // A new splitter for each case, since bytes left waiting by one case would count against
        // the next. With key 0 the plain bytes below need no scrambling.
        CLineSplitter split(0);
        std::string bytes(c.nLength, 'a');
        if (c.bWithEnd) bytes += '\n';
        EXPECT_EQ(split.Add(bytes.data(), bytes.size()), c.bAccepted) << c.nLength;
    }
}

// Whole lines that nobody takes count as well: a connection that is no longer read from keeps at
// most the bound, and taking the lines makes room again.
TEST(KvServerLines, SplitterBoundsTheBytesNotTaken) {
    CLineSplitter split(0);
    const std::string chunk = std::string(kReceiveBytes - 1, 'a') + '\n';
    std::size_t nKept = 0;
    // Add reports a refusal through its result, so the loop fills the splitter until the first
    // chunk that does not fit. Nothing calls Next here, which is what lets the lines pile up.
    while (split.Add(chunk.data(), chunk.size())) {
        nKept += chunk.size();
        // Checked inside the loop so that a splitter without a bound fails the test instead of
        // filling memory for ever.
        ASSERT_LE(nKept, kMaxPendingBytes);
    }
    // The refusal must not come early: the chunk just turned away has to be one that would have
    // passed the bound.
    EXPECT_GT(nKept + chunk.size(), kMaxPendingBytes);
    EXPECT_FALSE(split.Add("b\n", 2));  // refused whole, not cut
    std::string line;
    std::size_t nLines = 0;
    while (split.Next(line)) {
        EXPECT_EQ(line, chunk.substr(0, chunk.size() - 1));
        ++nLines;
    }
    // Each line stands for a whole chunk, its "\n" included, so equal totals show that nothing
    // accepted was lost and no part of a refused chunk was kept.
    EXPECT_EQ(nLines * chunk.size(), nKept);
    EXPECT_TRUE(split.Add(chunk.data(), chunk.size()));
}

TEST(KvServerLines, ReaderChecksEveryField) {
    // The flags are the results expected from Int, Text and AtEnd, called in that order. An Int
    // must fill its whole field ("1x" fails) and fit the type (99999999999 fails). Inside a text,
    // 0x1D stands for a space, because a real space ends the field: "3 abc extra" gives "abc" and
    // is not at its end. The literal with \x1D is split in two because the "b" would otherwise be
    // read as another hex digit.
    struct Case {
        const char* szLine;
        bool bInt, bText, bEnd;
        int nInt;
        std::string strText;
    } const cases[] = {
        {"12 abc", true, true, true, 12, "abc"},
        {"-5 a\x1D"
         "b",
         true, true, true, -5, "a b"},
        {"7 NULL", true, true, true, 7, ""},
        {"1x abc", false, false, false, 0, ""},
        {"99999999999 abc", false, false, false, 0, ""},
        {"3", true, false, true, 3, ""},
        {"3 abc extra", true, true, false, 3, "abc"},
    };
    for (const Case& c : cases) {
        CLineReader in(c.szLine);
        int n = 0;
        std::string text;
        ASSERT_EQ(in.Int(n), c.bInt) << c.szLine;
        // After a failed Int the remaining columns of the row mean nothing, so they are not
        // compared.
        if (!c.bInt) continue;
        EXPECT_EQ(n, c.nInt) << c.szLine;
        EXPECT_EQ(in.Text(text), c.bText) << c.szLine;
        // For "3" no text is left and Text fails, yet the reader is at its end; only the text
        // itself goes unchecked.
        if (c.bText) {
            EXPECT_EQ(text, c.strText) << c.szLine;
        }
        EXPECT_EQ(in.AtEnd(), c.bEnd) << c.szLine;
    }
    // Texts of 100 characters or more are refused, as the client refuses to send them.
    // The reader keeps a view of its line, so both lines outlive the readers.
    const std::string strLongest(99, 'x'), strTooLong(100, 'x');
    CLineReader ok(strLongest);
    CLineReader tooLong(strTooLong);
    std::string text;
    EXPECT_TRUE(ok.Text(text));
    EXPECT_FALSE(tooLong.Text(text));
}

TEST(KvServerLines, ClientReadsWhatTheServerWrites) {
    const std::string line = CLineWriter(1234, 0x7400)
                                 .Int(1)
                                 .Int(-7)
                                 .Text("two words")
                                 .Text("")
                                 .Int(int64_t{123456789012})
                                 .Float(2.5f)
                                 .UInt(4000000000u)
                                 .Finish();
    // The first number and the opcode are both written in decimal: 0x7400 is 29696.
    ASSERT_EQ(line.substr(0, 10), "1234 29696");
    ASSERT_EQ(line.substr(line.size() - 2), " \n");

    // The client's reader takes the text after the opcode, as its connection hands it over.
    char szText[kTextLineBytes] = {};
    // The offset 10 is four digits, a space and five digits, so the client's reader starts on the
    // space before the first field. It changes if either leading number gets another length.
    std::snprintf(szText, sizeof szText, "%s", line.c_str() + 10);
    CTextPacket packet(1);
    int nResult = 0, nInt = 0;
    int64_t n64 = 0;
    float f = 0;
    unsigned u = 0;
    char szA[64] = {}, szB[64] = {};
    // Each read returns the place where the next one starts, so the reads must follow the order
    // and types of the writer's calls above.
    const char* p = packet.ReadInt(szText, nResult);
    p = packet.ReadInt(p, nInt);
    p = packet.ReadString(p, szA);
    p = packet.ReadString(p, szB);
    p = packet.ReadInt64(p, n64);
    p = packet.ReadFloat(p, f);
    p = packet.ReadUnsigned(p, u);
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(nInt, -7);
    EXPECT_STREQ(szA, "two words");
    EXPECT_STREQ(szB, "NULL");  // an empty text travels as the placeholder
    // This value needs more than 32 bits, and the unsigned one below is above the largest int, so
    // a reader that narrowed either would be caught.
    EXPECT_EQ(n64, 123456789012);
    EXPECT_FLOAT_EQ(f, 2.5f);
    EXPECT_EQ(u, 4000000000u);
    EXPECT_TRUE(packet.IsEnd(p));
}

TEST(KvServerLines, ServerReadsWhatTheClientWrites) {
    CTextPacket packet(1);
    char szLine[kTextLineBytes] = {};
    char szText[] = "hello there";
    (void)packet.Begin(szLine, 0x7400);
    (void)packet.AppendInt(szLine, 6);
    (void)packet.AppendShort(szLine, -2);
    (void)packet.AppendText(szLine, szText);
    (void)packet.AppendString(szLine, "NULL");
    (void)packet.AppendFloat(szLine, 0.25f);
    (void)packet.AppendInt64(szLine, -9000000000LL);
    (void)packet.End(szLine);

    // The client's line starts with the opcode, without the extra number that CLineWriter puts
    // before it, so the opcode is the first field read here.
    CLineReader in(szLine);
    int nOpcode = 0, nKind = 0, nShort = 0;
    std::string text, placeholder;
    float f = 0;
    int64_t n64 = 0;
    // The && chain reads the fields from left to right and stops at the first that fails, which
    // keeps the reader in step with the order of the Append calls.
    ASSERT_TRUE(in.Int(nOpcode) && in.Int(nKind) && in.Int(nShort) && in.Text(text) && in.Text(placeholder) &&
                in.Float(f) && in.Int64(n64));
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(nOpcode, 0x7400);
    EXPECT_EQ(nKind, 6);
    EXPECT_EQ(nShort, -2);
    // The reader ends a text at a space, so this comes back whole only if the client replaced the
    // space inside it before sending.
    EXPECT_EQ(text, "hello there");
    EXPECT_EQ(placeholder, "");
    EXPECT_FLOAT_EQ(f, 0.25f);
    EXPECT_EQ(n64, -9000000000LL);
}

TEST(KvServerFrames, ParseRefusesWhatNoFrameIs) {
    // Builds a zeroed frame with the type in bytes 0 and 1 and, when there is room for the 28-byte
    // header, the length in bytes 16 and 17, high byte first: 28 gives 0 and 28. Shorter frames
    // carry no length field.
    auto frame = [](int nLength, uint16_t nType) {
        std::vector<uint8_t> b(static_cast<std::size_t>(nLength), 0);
        b[0] = static_cast<uint8_t>(nType >> 8);
        b[1] = static_cast<uint8_t>(nType);
        if (nLength >= 28) {
            b[16] = static_cast<uint8_t>(nLength >> 8);
            b[17] = static_cast<uint8_t>(nLength);
        }
        return b;
    };
    // Join and confirm frames are accepted at 14 bytes, and a join padded to 28 is refused. A data
    // frame needs at least its 28-byte header, which may stand without payload, and at most
    // kMaxFrameBytes.
    struct Case {
        int nLength;
        uint16_t nType;
        bool bOk;
    } const cases[] = {
        {13, kFrameJoin, false},
        {14, kFrameJoin, true},
        {14, kFrameConfirm, true},
        {14, 0x0FFF, false},
        {14, kFrameData, false},
        {15, kFrameData, false},
        {27, kFrameData, false},
        {28, kFrameData, true},
        {28, kFrameJoin, false},
        {kMaxFrameBytes, kFrameData, true},
        {kMaxFrameBytes + 1, kFrameData, false},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> b = frame(c.nLength, c.nType);
        FrameHeader h;
        EXPECT_EQ(ParseFrame(b.data(), c.nLength, h), c.bOk) << c.nLength << " " << std::hex << c.nType;
    }
    std::vector<uint8_t> lying = frame(40, kFrameData);
    // The frame helper wrote 40 here, so the field now claims one byte more than the 40 that are
    // passed in.
    lying[17] = 41;  // the length field must be the datagram's size
    FrameHeader h;
    EXPECT_FALSE(ParseFrame(lying.data(), 40, h));
}

TEST(KvServerFrames, DataFrameRoundTrip) {
    FrameHeader h;
    h.nType = kFrameData;
    // A negative id shows that the sign survives the trip through the frame's bytes.
    h.nSenderId = -2;
    h.nRoom = 7;
    h.nSenderIndex = 3;
    h.nValue = 0xA1B2C3D4u;
    h.nCommand = 0x3100;
    h.byRelayFlag = 1;
    h.byRelayMode = 1;
    h.nTargetId = 9;
    h.nTargetRoom = 7;
    h.nTargetIndex = 31;
    const std::vector<uint8_t> payload(72, 0x5A);
    const std::vector<uint8_t> b = BuildDataFrame(h, payload.data(), 72);
    // 28 bytes of header and 72 of payload; the same 100 must appear in the length field at bytes
    // 16 and 17.
    ASSERT_EQ(b.size(), 100u);
    EXPECT_EQ(b[16], 0);
    EXPECT_EQ(b[17], 100);
    EXPECT_EQ(b[10], 0xA1);  // big-endian
    FrameHeader back;
    ASSERT_TRUE(ParseFrame(b.data(), 100, back));
    EXPECT_EQ(back.nSenderId, -2);
    EXPECT_EQ(back.nRoom, 7);
    EXPECT_EQ(back.nSenderIndex, 3);
    EXPECT_EQ(back.nValue, 0xA1B2C3D4u);
    EXPECT_EQ(back.nCommand, 0x3100);
    EXPECT_EQ(back.byRelayFlag, 1);
    EXPECT_EQ(back.nTargetId, 9);
    EXPECT_EQ(back.nTargetIndex, 31);
    EXPECT_EQ(std::memcmp(b.data() + 28, payload.data(), 72), 0);
    // One byte more than fits beside the header gives an empty result. The vector holds only 72
    // bytes, fewer than the length claimed, so BuildDataFrame has to refuse before it reads the
    // payload.
    EXPECT_TRUE(BuildDataFrame(h, payload.data(), kMaxFrameBytes - 28 + 1).empty());
}

TEST(KvServerFrames, AddressBlockRoundTrip) {
    const AddressBlock a{0x0100007Fu, 0x5A14};
    // WriteAddressBlock is given no size, so the caller must provide the full 16 bytes.
    uint8_t block[16];
    WriteAddressBlock(a, block);
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[1], 0);
    AddressBlock back;
    ASSERT_TRUE(ReadAddressBlock(block, 16, back));
    EXPECT_EQ(back.nAddress, a.nAddress);
    EXPECT_EQ(back.nPort, a.nPort);
    // Only the first byte changes, while address and port stay valid, so the refusal rests on that
    // byte alone.
    block[0] = 23;
    EXPECT_FALSE(ReadAddressBlock(block, 16, back));
    EXPECT_FALSE(ReadAddressBlock(block, 15, back));
}
