#pragma once
// The login mode the command line gives the client.

// The login mode of a non-empty command line: its first field (up to a blank or a tab) trimmed of
// blanks, read as an optional sign and decimal digits. Anything else in front, an empty first
// field or a number outside the int range gives 0. A null text gives 0.
[[nodiscard]] int ParseLoginMode(const char* szCommandLine);
