// Texture\sprite.fpk: the pictures of the particle effects, one row each, every one drawn by the
// sprite-picture writer in its own tint. Each effect adds its pictures here.
#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/SpritePictureWriter.h"

namespace kvcontent {

void AddPackedPicture(std::vector<CContentRow>& rows, const char* szName, const char* szPack,
                      std::function<std::string()> make) {
    rows.push_back({"Texture", szName, szPack, EContentRole::Texture, [make](std::string& bytes) {
                        bytes = make();
                        return !bytes.empty();
                    }});
}

void AddSpriteRows(std::vector<CContentRow>& rows) {
    // The single smoke effect's puff: a soft grey disc.
    AddPackedPicture(rows, "Sprite\\smk.dds", kSpritePack,
                     [] { return formats::WriteSpritePicture(formats::SpriteShape::SoftDisc, 0xB0B0B0u); });
    AddGunSpriteRows(rows);
}

}  // namespace kvcontent
