// "version.cfg" at the installation's root: the version numbers the patch programs start from.
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/VersionFileWriter.h"

namespace kvcontent {

void AddVersionRows(std::vector<CContentRow>& rows) {
    rows.push_back({"", "version.cfg", "", EContentRole::VersionFile, [](std::string& bytes) {
                        bytes = formats::WriteVersionText(formats::DemoVersionNumbers());
                        return true;
                    }});
}

}  // namespace kvcontent
