#pragma once
// The screen sheet: one picture of each screen a player meets on the played roads, at the size it
// was drawn, under test-output/screens/ with a number that puts the sheet in the order a new user
// meets the screens. Each road names the steps whose frames go on the sheet; a step is named as
// the road writes it without its leading number ("8-lists" and "08-lists" are both "lists").
#include <cstddef>
#include <span>
#include <string_view>

namespace client_test {

struct CSheetPicture {
    const char* szStep;   // the road's step
    const char* szSheet;  // the picture's name on the sheet
};

// The sheet's name of a written step, null when the step is not on the sheet (a road's last frame
// before it broke, "failed-<step>", never is).
inline const char* SheetPictureFor(std::span<const CSheetPicture> pictures, std::string_view writtenStep) {
    if (writtenStep.rfind("failed-", 0) == 0) return nullptr;
    const std::size_t nDash = writtenStep.find('-');
    if (nDash == std::string_view::npos) return nullptr;
    const std::string_view step = writtenStep.substr(nDash + 1);
    for (const CSheetPicture& picture : pictures)
        if (step == picture.szStep) return picture.szSheet;
    return nullptr;
}

constexpr const char* kSheetFolder = "screens";

}  // namespace client_test
