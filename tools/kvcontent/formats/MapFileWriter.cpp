/*
 * Joins each key and value with one space, or writes the key alone when the value is empty.
 */
#include "tools/kvcontent/formats/MapFileWriter.h"

namespace formats {

std::string WriteMapFile(const std::vector<MapFileLine>& lines) {
    std::string text;
    for (const MapFileLine& line : lines) {
        text += line.key.empty() ? "rem" : line.key;
        if (!line.value.empty()) text += " " + line.value;
        text += "\r\n";
    }
    return text;
}

}  // namespace formats
