#pragma once
// The Windows command line and the argument list: joining arguments into a line as a program
// receives it, and splitting a line back by the system's rules (CreateProcessA starts programs
// with what the splitting gives).
#include <string>
#include <string_view>
#include <vector>

namespace platform::app {

// Joins the arguments with one blank each. An argument that is empty or holds a blank, a tab or
// a double quote is quoted, with the backslashes before a quote doubled and the quote escaped,
// so that the system's argument splitting gives back the same arguments.
[[nodiscard]] std::string BuildCommandLine(int argc, const char* const* argv);

// Splits a command line into arguments by the system's rules: blanks and tabs separate outside
// double quotes; a quote toggles quoting; 2n backslashes before a quote give n and the quote
// toggles, 2n+1 give n and a literal quote; other backslashes are literal. The program name is
// split by the same rules.
[[nodiscard]] std::vector<std::string> SplitCommandLine(std::string_view line);

}  // namespace platform::app
