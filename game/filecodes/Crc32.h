#pragma once
// The CRC-32 of the file code table: the IEEE 802.3 polynomial in its reflected form (0xEDB88320),
// started at 0xFFFFFFFF and complemented at the end, so "123456789" gives 0xCBF43926 and no bytes
// give 0. Our own code: the table's values must not depend on which library happens to be linked.
#include <cstddef>
#include <cstdint>

// The value that stands for a CRC that could not be computed: no name given, or a file that
// cannot be opened.
inline constexpr uint32_t kUnknownCrc = 23;

// Continues a CRC over more bytes: UpdateCrc32(UpdateCrc32(0, a), b) equals the CRC of a then b.
// Start with 0. A null pointer with nSize 0 leaves the value unchanged.
[[nodiscard]] uint32_t UpdateCrc32(uint32_t nCrc, const void* pBytes, std::size_t nSize) noexcept;

// The CRC of a name's bytes up to its NUL; kUnknownCrc for a null name.
[[nodiscard]] uint32_t NameCrc32(const char* szName) noexcept;

// The CRC of every byte of the file at szPath (a Windows path, resolved against the calling
// thread's folder), read in blocks of 4096 bytes; kUnknownCrc when the path is null or the file
// cannot be opened or read to its end.
[[nodiscard]] uint32_t FileCrc32(const char* szPath) noexcept;
// As FileCrc32, but tells a file that cannot be read apart from one whose CRC is 23: true with
// nCrc set, or false with nCrc untouched.
[[nodiscard]] bool TryFileCrc32(const char* szPath, uint32_t& nCrc) noexcept;
