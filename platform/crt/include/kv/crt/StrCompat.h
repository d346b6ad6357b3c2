#pragma once
// String helpers of the Windows C runtime, with its results. Case folding is ASCII only in every
// call here, so CP949 double-byte text is never altered and the machine's locale never matters.
#include <cstddef>
#include <cstdint>

// <0, 0, >0 like strcmp, comparing ASCII letters as lower case.
int _stricmp(const char* a, const char* b);
int strcmpi(const char* a, const char* b);
// As _stricmp over at most count characters.
int _strnicmp(const char* a, const char* b, size_t count);
// Upper-cases 'a'...'z' in place (no other byte changes) and returns str.
char* _strupr(char* str);

// Formats into buf of count bytes. Returns the number of characters written when everything fit
// with its terminating zero, and -1 when the text was cut. Unlike the Windows runtime it ALWAYS
// terminates (when count > 0), so a cut result can never be read past the buffer.
int _snprintf(char* buf, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Decimal text to a 64-bit integer: leading blanks, an optional sign, then digits; 0 when none.
// Out-of-range values saturate at INT64_MIN / INT64_MAX.
int64_t _atoi64(const char* str);
