#pragma once
// Time-stamped lines into an open file stream. The login line carries the password, so nothing
// of the network layer passes line contents here.
#include <cstdarg>
#include <cstdio>

// Writes "[year/month/day::hh/mm/ss/ms]  " cut or padded to 26 characters, "-> ", the
// formatted text (or the SYSERR text for a null format) and a line feed, then flushes. Does
// nothing for a null file, or while another line is being written (a re-entry flag, not a lock).
void WriteLog(FILE* pFile, const char* szFormat, va_list args);
void WriteLogF(FILE* pFile, const char* szFormat, ...) __attribute__((format(printf, 2, 3)));
