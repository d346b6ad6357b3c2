#pragma once
// The text lines of the authentication and lobby protocols, from the server's side. A client line
// is "opcode field field ... \n" scrambled with the client's key; a server line is "stamp opcode
// result field ... \n" scrambled with the server's key. Blanks and control characters inside a
// text travel as 0x1D; an empty text travels as "NULL". Written apart from the client's own
// reader and builder, so a fault on one side is not mirrored on the other.
#include <cstdint>
#include <string>
#include <string_view>

namespace kvserver {

// A line (without its end) longer than this closes the connection.
constexpr std::size_t kMaxLineBytes = 12288;
// Received bytes not yet taken as lines; more close the connection. The server takes every
// complete line after each read of at most kReceiveBytes, so only input that is no longer taken
// reaches it.
constexpr std::size_t kReceiveBytes = 4096;
constexpr std::size_t kMaxPendingBytes = kMaxLineBytes + kReceiveBytes;
// Texts of this many characters or more are refused, as the client refuses to send them.
constexpr std::size_t kMaxTextChars = 100;

// XORs every byte with the key.
[[nodiscard]] std::string Scramble(std::string_view bytes, uint8_t byKey);

// Collects one connection's received bytes and cuts them into lines at CR and LF.
class CLineSplitter {
public:
    explicit CLineSplitter(uint8_t byKey) : m_byKey(byKey) {}

    // Takes received bytes (still scrambled); false once the text without a line end has reached
    // kMaxLineBytes, or when the bytes not yet taken would pass kMaxPendingBytes (then nothing is
    // kept of them); either way the connection is to be closed.
    [[nodiscard]] bool Add(const char* pBytes, std::size_t nLength);
    // The next complete, non-empty line without its end; false when none is complete.
    [[nodiscard]] bool Next(std::string& line);

private:
    std::string m_pending;
    std::size_t m_nRead = 0;
    uint8_t m_byKey;
};

// Reads a client line token by token. Every read fails (false) on a missing field or one of the
// wrong form, so a request is taken only when all its fields are sound.
class CLineReader {
public:
    explicit CLineReader(std::string_view line) : m_line(line) {}

    // A decimal integer in range: an optional '-', then digits only.
    [[nodiscard]] bool Int(int& nOut);
    [[nodiscard]] bool Int64(int64_t& nOut);
    // A decimal number of the client's float form ("0" or "%0.4f").
    [[nodiscard]] bool Float(float& fOut);
    // A text field: 0x1D back to blanks, "NULL" to empty; refused at kMaxTextChars or more.
    [[nodiscard]] bool Text(std::string& out);
    // True when no token is left.
    [[nodiscard]] bool AtEnd() const;

private:
    [[nodiscard]] bool Token(std::string_view& token);
    std::string_view m_line;
    std::size_t m_nPos = 0;
};

// Builds one server line; Finish gives it with its line end, not yet scrambled.
class CLineWriter {
public:
    CLineWriter(uint32_t nStamp, int nOpcode);
    CLineWriter& Int(int64_t n);
    CLineWriter& UInt(uint32_t n);
    CLineWriter& Float(float f);
    // Blanks and control characters become 0x1D; an empty text is written "NULL".
    CLineWriter& Text(std::string_view text);
    [[nodiscard]] std::string Finish() const { return m_line + " \n"; }

private:
    std::string m_line;
};

}  // namespace kvserver
