#pragma once
// The local file name of a guild-mark picture: the last '/' piece of its URL, accepted only as a
// plain name, since the URL comes from server records and the name becomes a path.
#include <cstddef>

constexpr std::size_t kClanMarkNameMax = 64;

// Copies the text after the last '/' of szUrl into szName when it is 1 to 64 characters of
// A-Z, a-z, 0-9, '.', '_' and '-' and neither "." nor ".."; true then. False, with szName empty,
// for a null or empty URL, a URL without '/', or any other last piece (a query, a backslash, an
// escape, a trailing '/').
[[nodiscard]] bool ClanMarkFileName(const char* szUrl, char (&szName)[kClanMarkNameMax + 1]);
