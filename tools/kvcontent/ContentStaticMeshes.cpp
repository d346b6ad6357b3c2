/*
 * Adds the content rows for the demo's static meshes, its pine tree, the sky boxes and their
 * textures, all generated in code. A row holds a callback that makes the bytes when it is run and
 * returns false if they come out empty. The mesh rows take their names from DemoStandardMeshNames
 * and reach a builder through WriteDemoStandardMesh, so both must know the same models. The
 * textures are small square pictures, given as a function from texel position to ARGB colour that
 * Dds or Tga samples into a file.
 */
#include <kv/testing/ImageWriter.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/kvcontent/ContentRows.h"
#include "tools/kvcontent/formats/StaticMeshWriter.h"

namespace kvcontent {
namespace {

using Pixel = std::function<std::uint32_t(int x, int y)>;

// Samples the function row by row with x fastest, so texel (x, y) lands at index y * nSide + x.
// Dds and Tga both pass this order on to their writers.
std::vector<std::uint32_t> Pixels(int nSide, const Pixel& pixel) {
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < nSide; ++y)
        for (int x = 0; x < nSide; ++x) argb.push_back(pixel(x, y));
    return argb;
}

// Splits each colour into four bytes, lowest first: 0xFF6B4A22 is stored as 22 4A 6B FF, which is
// blue, green, red, alpha.
std::string Dds(int nSide, const Pixel& pixel) {
    std::string texels;
    for (std::uint32_t argb : Pixels(nSide, pixel))
        for (int k = 0; k < 4; ++k) texels.push_back(static_cast<char>((argb >> (8 * k)) & 0xFF));
    return WriteDds(21, {{static_cast<std::uint32_t>(nSide), static_cast<std::uint32_t>(nSide), texels}});
}

// Hands the 32-bit colours over whole, with the alpha in the top byte. The pane and the pine leaf,
// whose texels are not all opaque, go this way.
std::string Tga(int nSide, const Pixel& pixel) {
    return WriteTga(static_cast<std::uint32_t>(nSide), static_cast<std::uint32_t>(nSide),
                    Pixels(nSide, pixel), 32, true, false);
}

// The empty pack name makes this a loose file. The generator is copied into the row's callback,
// since the callback outlives this call.
void AddTexture(std::vector<CContentRow>& rows, const char* szName, std::function<std::string()> make) {
    rows.push_back({"Texture", szName, "", EContentRole::Texture, [make](std::string& bytes) {
                        bytes = make();
                        return !bytes.empty();
                    }});
}

// A supply point: a low slab a vehicle drives onto, named as the supply check looks for it
// ("ammo_base", "repair_base"); the slab's own hull lets soldiers walk over it.
formats::SmfDesc SupplyPadSmf(const std::string& name, const std::string& texture) {
    // 48 by 48 units and half a unit high, centred on the origin with its underside at y = 0. The
    // drawn box, the hull and the bounds all use these two corners, so a change of size here keeps
    // them in step.
    const formats::Vec3 lo{-24, 0, -24}, hi{24, 0.5f, 24};
    formats::SmfDesc smf;
    smf.lods.push_back(formats::MakeTexturedNode(name, formats::TexturedBox(lo, hi),
                                                 formats::TextureMaterial(name, texture)));
    smf.tail.kind = 0;
    smf.tail.name = name;
    smf.tail.hulls = {formats::MakeBoxBrush(lo, hi, lo, hi)};
    smf.tail.boxMin = lo;
    smf.tail.boxMax = hi;
    return smf;
}

}  // namespace

// Names are compared exactly, case included. An unknown name gives an empty string, which the
// row's callback reports as a failure. szModel must not be null, because a std::string is built
// from it.
std::string WriteDemoStandardMesh(const char* szModel) {
    const std::string model = szModel;
    if (model == "kv_crate") return formats::WriteSmf(formats::MakeDemoCrateSmf());
    if (model == "kv_pane") return formats::WriteSmf(formats::MakeDemoPaneSmf());
    if (model == "kv_ladder") return formats::WriteSmf(formats::MakeDemoLadderSmf());
    if (model == "kv_bomb") return formats::WriteSmf(formats::MakeDemoBombSmf());
    if (model == "flag_pole") return formats::WriteSmf(formats::MakeDemoFlagPoleSmf());
    if (model == "kv_pole") return formats::WriteSmf(formats::MakeDemoCablePoleSmf());
    if (model == "kv_wall") return formats::WriteSmf(formats::MakeDemoWallSmf());
    if (model == "kv_step10") return formats::WriteSmf(formats::MakeDemoStepSmf());
    if (model == "kv_ramp45") return formats::WriteSmf(formats::MakeDemoRampSmf("kv_ramp45", 45));
    if (model == "kv_ramp55") return formats::WriteSmf(formats::MakeDemoRampSmf("kv_ramp55", 55));
    if (model == "armobox" || model == "medibox")
        return formats::WriteSmf(formats::MakeDemoSupplyBoxSmf(model));
    if (model == "ammo_base") return formats::WriteSmf(SupplyPadSmf(model, "kv_ammo_base.dds"));
    if (model == "repair_base") return formats::WriteSmf(SupplyPadSmf(model, "kv_repair_base.dds"));
    return {};
}

// Each name here needs a branch in WriteDemoStandardMesh; without one its row is still added, but
// making its bytes fails.
std::vector<std::string> DemoStandardMeshNames() {
    return {"kv_crate",  "kv_pane",   "kv_ladder", "kv_bomb",     "flag_pole", "kv_wall", "kv_step10",
            "kv_ramp45", "kv_ramp55", "ammo_base", "repair_base", "armobox",   "medibox", "kv_pole"};
}

void AddStaticMeshRows(std::vector<CContentRow>& rows) {
    for (const std::string& model : DemoStandardMeshNames()) {
        // The crate lies in a pack of its own, the others loose, so both roads are taken.
        const bool bPacked = model == "kv_crate";
        // The name is captured by value: the list it comes from is a temporary that is gone once
        // the loop ends, while the callback lives on in the row.
        rows.push_back({"StaticMesh", "StandardMesh\\" + model + ".smf", bPacked ? "kv_crate.fpk" : "",
                        EContentRole::StandardMesh, [model](std::string& bytes) {
                            bytes = WriteDemoStandardMesh(model.c_str());
                            return !bytes.empty();
                        }});
    }
    rows.push_back(
        {"StaticMesh", "TreeMesh\\kv_pine.tmf", "", EContentRole::TreeMesh, [](std::string& bytes) {
             bytes = formats::WriteTmf(formats::MakeDemoPineTmf());
             return !bytes.empty();
         }});
    // The terrain step finds a map's sky box by the map's name.
    for (const std::string& map : DemoMapNames())
        rows.push_back(
            {"StaticMesh", "SkyBox\\" + map + ".ase", "", EContentRole::AseExport, [](std::string& bytes) {
                 // Every map gets the same sky; only the file name differs, so the callback
                 // captures nothing.
                 bytes = formats::WriteAse(formats::MakeDemoSkyAse());
                 return !bytes.empty();
             }});
    AddTexture(rows, "kv_crate.dds", [] {
        // Planks: light wood with darker seams every fourth row and a frame.
        return Dds(16, [](int x, int y) {
            // Dark on rows 0, 4, 8, 12 and 15 and on the first and last column. The limits 0 and
            // 15 belong to the side of 16 above.
            const bool bSeam = y % 4 == 0 || x == 0 || x == 15 || y == 15;
            return bSeam ? 0xFF6B4A22u : 0xFFC08A4Au;
        });
    });
    AddTexture(rows, "kv_pane.tga", [] {
        // Half-transparent blue glass with an opaque frame.
        return Tga(8, [](int x, int y) {
            const bool bFrame = x == 0 || y == 0 || x == 7 || y == 7;
            // The glass has alpha 0x80, about half of 255; the frame has 0xFF.
            return bFrame ? 0xFF404850u : 0x8060A0E0u;
        });
    });
    AddTexture(rows, "kv_pine_leaf.tga", [] {
        // A green triangle of needles on a transparent ground, point up.
        return Tga(16, [](int x, int y) {
            // The triangle widens by two texels every second row: rows 0 and 1 are empty, row 2
            // covers x = 7 to 8, and row 15, with nHalf = 7, covers x = 1 to 14.
            const int nHalf = y / 2;
            const bool bNeedles = x >= 8 - nHalf && x <= 7 + nHalf;
            return bNeedles ? ((x + y) % 3 == 0 ? 0xFF1E5A28u : 0xFF2E7A38u) : 0x00000000u;
        });
    });
    AddTexture(rows, "kv_pine_bark.tga", [] {
        return Tga(8, [](int x, int /*y*/) { return x % 3 == 0 ? 0xFF3A2614u : 0xFF5C3F22u; });
    });
    // The sky box's gradient and its cloud band (see formats::MakeDemoSkyAse).
    AddTexture(rows, "kv_sky.dds", [] { return Dds(formats::kDemoSkyTextureSide, formats::DemoSkyTexel); });
    AddTexture(rows, "kv_ladder.dds", [] {
        return Dds(8,
                   [](int x, int y) { return (x == 0 || x == 7 || y % 2 == 0) ? 0xFF8A8A8Au : 0xFF303030u; });
    });
    AddTexture(rows, "kv_bomb.dds", [] {
        // Diagonal stripes two texels wide: x + y of 0 or 1 is yellow, 2 or 3 dark, 4 yellow
        // again. The pattern repeats every four texels, so it meets itself at the edges of the
        // 8-texel picture.
        return Dds(8, [](int x, int y) { return ((x + y) / 2) % 2 == 0 ? 0xFFE0C020u : 0xFF202020u; });
    });
    AddTexture(rows, "kv_flag_pole.dds", [] {
        return Dds(8, [](int /*x*/, int y) { return y % 4 == 0 ? 0xFFD0D0D0u : 0xFFA0A0A8u; });
    });
    // The cable's posts: brown wood with darker grain along them.
    AddTexture(rows, "kv_pole.dds", [] {
        return Dds(8, [](int x, int /*y*/) { return x % 3 == 0 ? 0xFF5A3A20u : 0xFF7A5230u; });
    });
    // The supply points: olive with yellow edge stripes for ammunition, grey with a red cross for
    // repairs.
    AddTexture(rows, "kv_ammo_base.dds", [] {
        return Dds(8, [](int x, int y) {
            // Only border texels with an even x + y turn yellow, so the corner (0, 0) is yellow
            // and (7, 0) stays olive.
            const bool bEdge = x == 0 || y == 0 || x == 7 || y == 7;
            return bEdge && (x + y) % 2 == 0 ? 0xFFE0C020u : 0xFF505A28u;
        });
    });
    // Columns and rows 3 and 4 are the middle two of eight, which centres the cross.
    AddTexture(rows, "kv_repair_base.dds", [] {
        return Dds(
            8, [](int x, int y) { return x == 3 || x == 4 || y == 3 || y == 4 ? 0xFFC02020u : 0xFF909090u; });
    });
}

}  // namespace kvcontent
