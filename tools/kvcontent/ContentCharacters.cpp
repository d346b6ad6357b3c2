#include <kv/testing/ImageWriter.h>
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/SoldierBodyWriter.h"

#include <string>

namespace kvcontent {

namespace {

// A 4 x 4 A8R8G8B8 texture, light and dark checks of one colour, so a drawn body shows its faces.
std::string CheckedDds(std::uint32_t dwArgb) {
    CDdsLevel level;
    level.nWidth = 4;
    level.nHeight = 4;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t c = ((i + i / 4) & 1) ? dwArgb : ((dwArgb >> 1) & 0x7F7F7F) | 0xFF000000u;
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
                            bytes = bSoldier ? SoldierDds(texture.dwArgb) : CheckedDds(texture.dwArgb);
                            return !bytes.empty();
                        }});
    rows.push_back({"Texture", formats::kDemoHandToolTexture, "", EContentRole::Texture, [](std::string& bytes) {
                        bytes = HandToolDds();
                        return !bytes.empty();
                    }});
}

}  // namespace kvcontent
