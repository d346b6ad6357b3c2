/*
 * Checks the block format from both sides: what the writer lays down is read back, and each side
 * is given blocks it must refuse. Between them the refusal tests look at the return value, the
 * position going back to 0 and the bytes in and behind the target, which carry a known filler so
 * that a stray copy shows.
 */
#include "net/packet/PacketReader.h"
#include "net/packet/PacketWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The length is given apart from the bytes, so a case can claim more bytes than follow.
std::vector<BYTE> SizedBlock(int16_t nLength, std::vector<BYTE> bytes) {
    bytes.insert(bytes.begin(),
                 {static_cast<BYTE>(nLength & 0xFF), static_cast<BYTE>((nLength >> 8) & 0xFF)});
    return bytes;
}

}  // namespace

TEST(PacketStream, SoldierStateBlockRoundTrip) {
    auto writer = std::make_unique<CPacketWriter>();
    std::array<BYTE, 72> state;
    // The 72 values all differ, since steps of 7 do not repeat within 256 elements, so a shifted
    // or missing byte shows in the comparison.
    for (size_t i = 0; i < state.size(); ++i) state[i] = static_cast<BYTE>(i * 7 + 1);
    ASSERT_TRUE(writer->Begin());
    EXPECT_TRUE(writer->Write(state.data(), 72));
    writer->Finish();
    EXPECT_EQ(writer->m_nPosition, 74);
    EXPECT_EQ(writer->m_nSize, 74);
    EXPECT_EQ(writer->m_buffer[0], 72);
    EXPECT_EQ(writer->m_buffer[1], 0);

    auto reader = std::make_unique<CPacketReader>();
    ASSERT_TRUE(reader->Begin(writer->m_buffer, writer->m_nPosition));
    std::array<BYTE, 72> back{};
    int nRead = 0;
    ASSERT_TRUE(reader->ReadBytes(back.data(), static_cast<int>(back.size()), &nRead));
    EXPECT_EQ(nRead, 72);
    EXPECT_EQ(back, state);
    EXPECT_EQ(reader->m_nPosition, 74);
    // The position stands at the end, 74 of 74, so not even a length fits and the read rewinds.
    EXPECT_FALSE(reader->ReadBytes(back.data(), static_cast<int>(back.size())));
    EXPECT_EQ(reader->m_nPosition, 0);
}

TEST(PacketStream, ReaderRefusesBadBlocks) {
    struct Case {
        const char* szWhat;
        std::vector<BYTE> payload;
        int nCapacity;
        bool bOk;
    };
    // "past the end" claims 4 bytes where 3 follow, and 0x8000 reads as -32768, so it is refused
    // like the other lengths below 1. The 3 bytes accepted for a capacity of 3 show that
    // ReadBytes, unlike ReadString, keeps no room for a NUL.
    const Case cases[] = {
        {"good block", SizedBlock(3, {'a', 'b', 'c'}), 8, true},
        {"block exactly the capacity", SizedBlock(3, {'a', 'b', 'c'}), 3, true},
        {"length 0", SizedBlock(0, {}), 8, false},
        {"negative length", SizedBlock(-5, {'a', 'b', 'c', 'd', 'e'}), 8, false},
        {"length 0x8000", SizedBlock(static_cast<int16_t>(0x8000), {}), 8, false},
        {"past the end", SizedBlock(4, {'a', 'b', 'c'}), 8, false},
        {"larger than the record", SizedBlock(5, {'a', 'b', 'c', 'd', 'e'}), 4, false},
        {"one byte only", {5}, 8, false},
        {"empty payload", {}, 8, false},
    };
    for (const Case& c : cases) {
        CPacketReader reader;
        ASSERT_TRUE(reader.Begin(c.payload.data(), static_cast<int>(c.payload.size())));
        // 16 bytes are more than the largest capacity tried, 8, so the byte just behind the
        // capacity can be inspected.
        std::array<BYTE, 16> out;
        out.fill(0xEE);
        EXPECT_EQ(reader.ReadBytes(out.data(), c.nCapacity), c.bOk) << c.szWhat;
        if (!c.bOk) {
            EXPECT_EQ(reader.m_nPosition, 0) << c.szWhat;
            EXPECT_EQ(out[0], 0xEE) << c.szWhat << ": nothing copied";
        }
        EXPECT_EQ(out[static_cast<size_t>(c.nCapacity)], 0xEE) << c.szWhat << ": nothing past the capacity";
    }
}

TEST(PacketStream, StringsNeedRoomForTheirNul) {
    const std::vector<BYTE> payload = SizedBlock(4, {'n', 'a', 'm', 'e'});
    struct Case {
        int nCapacity;
        bool bOk;
    };
    // The text has 4 bytes: capacity 5 leaves room for 4 beside the NUL, capacity 4 only for 3.
    for (const Case c : {Case{5, true}, Case{4, false}}) {
        CPacketReader reader;
        ASSERT_TRUE(reader.Begin(payload.data(), static_cast<int>(payload.size())));
        char sz[8];
        std::memset(sz, 'X', sizeof sz);
        EXPECT_EQ(reader.ReadString(sz, c.nCapacity), c.bOk) << c.nCapacity;
        if (c.bOk) {
            EXPECT_STREQ(sz, "name");
        }
        EXPECT_EQ(sz[c.nCapacity], 'X') << "capacity " << c.nCapacity;
    }
}

TEST(PacketStream, Int32IsLittleEndianAndBounded) {
    const BYTE payload[] = {0x78, 0x56, 0x34, 0x12, 0xFF, 0xFF, 0xFF};
    CPacketReader reader;
    ASSERT_TRUE(reader.Begin(payload, sizeof payload));
    int n = 0;
    ASSERT_TRUE(reader.ReadInt32(n));
    EXPECT_EQ(n, 0x12345678);
    EXPECT_FALSE(reader.ReadInt32(n));  // three bytes left
    EXPECT_EQ(reader.m_nPosition, 0);
    // The output is assigned only after the bounds check, so the failed read leaves the earlier
    // value.
    EXPECT_EQ(n, 0x12345678);
}

TEST(PacketStream, WriterRefusesBlocksThatDoNotFit) {
    auto writer = std::make_unique<CPacketWriter>();
    std::vector<BYTE> big(40000, 0x11);
    struct Case {
        const char* szWhat;
        int nBefore;
        int nLength;
        bool bOk;
    };
    // 64980 - 2 - 100 = 64878 is the last position at which a block of 100 bytes still fits.
    const Case cases[] = {
        {"ends exactly at 64980", 64980 - 2 - 100, 100, true},
        {"ends one byte past 64980", 64980 - 2 - 100 + 1, 100, false},
        {"longer than 32767", 0, 32768, false},
        {"32767 fits", 0, 32767, true},
        {"negative length", 0, -1, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writer->Begin());
        // Begin keeps the high-water size of the case before, so it is cleared by hand; the
        // position is then set directly instead of filling the buffer with blocks.
        writer->m_nSize = 0;
        writer->m_nPosition = c.nBefore;
        std::memset(writer->m_buffer, 0, sizeof writer->m_buffer);
        EXPECT_EQ(writer->Write(big.data(), c.nLength), c.bOk) << c.szWhat;
        if (c.bOk) {
            EXPECT_EQ(writer->m_nPosition, c.nBefore + 2 + c.nLength) << c.szWhat;
        } else {
            EXPECT_EQ(writer->m_nPosition, 0) << c.szWhat;
            EXPECT_EQ(writer->m_nSize, 0) << c.szWhat;
            EXPECT_EQ(writer->m_buffer[c.nBefore], 0) << c.szWhat << ": nothing written";
        }
    }
}
