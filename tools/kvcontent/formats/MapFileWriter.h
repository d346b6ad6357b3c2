#pragma once
// A map description file (".dat" in a map's folder): one "Key value" line per entry, Windows line
// ends, comment lines beginning "rem".
#include <string>
#include <vector>

namespace formats {

struct MapFileLine {
    std::string key;  // empty: a comment line holding value
    std::string value;
};

// The file's text; a line with an empty key becomes "rem <value>".
[[nodiscard]] std::string WriteMapFile(const std::vector<MapFileLine>& lines);

}  // namespace formats
