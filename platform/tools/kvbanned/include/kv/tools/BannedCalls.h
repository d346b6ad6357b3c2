#pragma once
// The check that keeps raw file, random-number and socket calls inside platform/.
// Files are opened through kv_fopen and its companions, random numbers come from kv_rand, and
// sockets are reached only through the winsock layer; everything else must go through them.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform::tools {

enum class BannedRule { kRawFile, kCRandom, kPosixSocket };

struct BannedCall {
    std::string file;  // as given to the scanner (relative to the tree's root for ScanTree)
    int nLine = 0;     // 1-based
    BannedRule rule = BannedRule::kRawFile;
    std::string what;  // the name or header that broke the rule
};

// Human-readable explanation of a rule, used in the report.
const char* DescribeRule(BannedRule rule);

// Scans one source text. Comments and string or character literals are ignored; member calls
// (x.send, p->send) and calls qualified by a namespace other than std (winsock::connect) pass.
std::vector<BannedCall> FindBannedCalls(std::string_view file, std::string_view text);

// True for C and C++ sources and headers that the check reads.
bool IsCheckedSource(const std::filesystem::path& path);

// Scans every checked source below root, except platform/, build trees and hidden folders.
// Results are sorted by file and line.
std::vector<BannedCall> ScanTree(const std::filesystem::path& root, std::size_t* pFilesScanned = nullptr);

}  // namespace platform::tools
