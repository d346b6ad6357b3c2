#include <kv/testing/ImageWriter.h>
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/CharMeshWriter.h"
#include "tools/kvcontent/formats/SoldierBodyWriter.h"

#include <string>

namespace kvcontent {

namespace {

// A square A8R8G8B8 atlas of the side from its texel function.
template <typename Texel>
std::string AtlasDds(std::uint32_t nSide, Texel texel) {
    CDdsLevel level;
    level.nWidth = level.nHeight = nSide;
    for (std::uint32_t y = 0; y < level.nHeight; ++y)
        for (std::uint32_t x = 0; x < level.nWidth; ++x) {
            const std::uint32_t c = texel(x, y);
            for (int k = 0; k < 4; ++k) level.bytes.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
        }
    return WriteDds(21, {level});
}

// The first-person arms of a team (see SoldierBodyWriter.h): sleeves in the colour of the team's
// soldiers, skin and cuffs.
std::string ArmsDds(std::uint32_t dwTeamColour) {
    return AtlasDds(formats::kDemoArmsTextureSide, [dwTeamColour](std::uint32_t x, std::uint32_t y) {
        return formats::DemoArmsTexel(dwTeamColour, x, y);
    });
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
    level.nWidth = level.nHeight = formats::kDemoHandToolTextureSide;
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
    // and the arms each team sees its own soldier's sleeves in, of the same colours (the letters
    // name the arms' variants, not their colours: team A's "Y", team B's "G", the demolition
    // skins' "D").
    const struct {
        const char* szName;
        std::uint32_t dwArgb;
    } textures[] = {{"kv_soldier_b.dds", 0xFF3050C0u}, {"kv_soldier_g.dds", 0xFF30A040u},
                    {"kv_soldier_p.dds", 0xFF9040B0u}, {"kv_arms_Y.dds", 0xFF3050C0u},
                    {"kv_arms_G.dds", 0xFF30A040u},    {"kv_arms_D.dds", 0xFF9040B0u}};
    for (const auto& texture : textures)
        rows.push_back({"Texture", texture.szName, "", EContentRole::Texture, [texture](std::string& bytes) {
                            const bool bSoldier = std::string(texture.szName).rfind("kv_soldier_", 0) == 0;
                            bytes = bSoldier ? SoldierDds(texture.dwArgb) : ArmsDds(texture.dwArgb);
                            return !bytes.empty();
                        }});
    rows.push_back({"Texture", formats::kDemoGunTexture, "", EContentRole::Texture, [](std::string& bytes) {
                        bytes = AtlasDds(formats::kDemoArmsTextureSide, formats::DemoGunTexel);
                        return !bytes.empty();
                    }});
    rows.push_back(
        {"Texture", formats::kDemoHandToolTexture, "", EContentRole::Texture, [](std::string& bytes) {
             bytes = HandToolDds();
             return !bytes.empty();
         }});
}

}  // namespace kvcontent
