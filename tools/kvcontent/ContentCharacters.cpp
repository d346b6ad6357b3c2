#include <kv/testing/ImageWriter.h>
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/SoldierBodyWriter.h"

#include <string>

namespace kvcontent {

namespace {

// An 8 x 8 A8R8G8B8 sleeve of one colour woven in a faint diagonal twill: the forearms read as
// cloth at any distance and mip level, and the pale lines the display draws low in the middle of
// the screen (the lock-on warning's) stay legible over them, as they would not over a bold check.
std::string SleeveDds(std::uint32_t dwArgb) {
    CDdsLevel level;
    level.nWidth = 8;
    level.nHeight = 8;
    for (std::uint32_t y = 0; y < level.nHeight; ++y)
        for (std::uint32_t x = 0; x < level.nWidth; ++x) {
            // Two threads of every four a twelfth darker, each row one step along.
            const std::uint32_t nShade = ((x + y) & 3u) < 2u ? 12u : 11u;
            std::uint32_t c = 0xFF000000u;
            for (int k = 0; k < 3; ++k)
                c |= ((((dwArgb >> (8 * k)) & 0xFFu) * nShade / 12u) & 0xFFu) << (8 * k);
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return WriteDds(21, {level});
}

// The soldier's team atlas (uniform, skin, boots and weapons, helmet; see SoldierBodyWriter.h).
std::string SoldierDds(std::uint32_t dwTeamColour) {
    CDdsLevel level;
    level.nWidth = level.nHeight = formats::kDemoSoldierTextureSide;
    for (std::uint32_t y = 0; y < level.nHeight; ++y)
        for (std::uint32_t x = 0; x < level.nWidth; ++x) {
            const std::uint32_t c = formats::DemoSoldierTexel(dwTeamColour, x, y);
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return WriteDds(21, {level});
}

// The hand tools' atlas (see SoldierBodyWriter.h).
std::string HandToolDds() {
    CDdsLevel level;
    level.nWidth = level.nHeight = formats::kDemoSoldierTextureSide;
    for (std::uint32_t y = 0; y < level.nHeight; ++y)
        for (std::uint32_t x = 0; x < level.nWidth; ++x) {
            const std::uint32_t c = formats::DemoHandToolTexel(x, y);
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return WriteDds(21, {level});
}

}  // namespace

void AddCharacterRows(std::vector<CContentRow>& rows) {
    // Loose in Animation: the character loader opens them as plain files.
    rows.push_back({"Animation", "3rd_motion.chf", "", EContentRole::CharacterMesh, [](std::string& bytes) {
                        bytes = ToString(formats::CharMeshBytes(formats::MakeThirdPersonSoldier()));
                        return true;
                    }});
    rows.push_back({"Animation", "1st_motion01.chf", "", EContentRole::CharacterMesh, [](std::string& bytes) {
                        bytes = ToString(formats::CharMeshBytes(formats::MakeFirstPersonSoldier()));
                        return true;
                    }});
    rows.push_back({"Animation", "3rd_motion.cvf", "", EContentRole::CharacterMesh, [](std::string& bytes) {
                        bytes = ToString(formats::HitVolumeBytes(
                            formats::MakeThirdPersonHitVolumes(formats::kDemoSoldierSize)));
                        return true;
                    }});
    // The team variants carry the letter the team rules swap: blue, green and purple soldiers,
    // yellow, green and dark arms.
    const struct {
        const char* szName;
        std::uint32_t dwArgb;
    } textures[] = {{"kv_soldier_b.dds", 0xFF3050C0u}, {"kv_soldier_g.dds", 0xFF30A040u},
                    {"kv_soldier_p.dds", 0xFF9040B0u}, {"kv_arms_Y.dds", 0xFFD0C040u},
                    {"kv_arms_G.dds", 0xFF50A050u},    {"kv_arms_D.dds", 0xFF505050u}};
    for (const auto& texture : textures)
        rows.push_back({"Texture", texture.szName, "", EContentRole::Texture, [texture](std::string& bytes) {
                            const bool bSoldier = std::string(texture.szName).rfind("kv_soldier_", 0) == 0;
                            bytes = bSoldier ? SoldierDds(texture.dwArgb) : SleeveDds(texture.dwArgb);
                            return !bytes.empty();
                        }});
    rows.push_back(
        {"Texture", formats::kDemoHandToolTexture, "", EContentRole::Texture, [](std::string& bytes) {
             bytes = HandToolDds();
             return !bytes.empty();
         }});
}

}  // namespace kvcontent
