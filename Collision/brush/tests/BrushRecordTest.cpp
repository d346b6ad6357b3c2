/*
 * Feeds brush records to the loader whole, cut short, with wrong plane counts, back to back and
 * with odd float values, and checks what the brush holds afterwards. Refusals are tried on a new
 * brush and on one that already holds a built hull, so that leftovers would show. Records that
 * load despite odd numbers also run through the placement steps, where the check is mainly that
 * every step finishes. The record builders and the file helper come from the shared test headers.
 */
#include <gtest/gtest.h>
#include <kv/testing/MessageBoxRecorder.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Collision/brush/BspBrush.h"
#include "Collision/brush/tests/BrushTestFiles.h"

namespace {

using formats::BrushRecord;

// The steps every placed object runs on a loaded brush.
void PlaceInWorld(const CBspBrush& mesh) {
    CMatrix4 world;
    world.SetRotationAxis(CVector3(0.2f, 1, 0.3f), 0.7f);
    // Row 3 of the matrix holds the translation, here 50 along x and -20 along z, on top of a turn
    // about a slanted axis that leaves no face axial by design of the numbers.
    world.m[3][0] = 50;
    world.m[3][2] = -20;
    CBspBrush placed;
    // A failed ASSERT ends only this helper; the calling test goes on with its next case.
    ASSERT_TRUE(placed.Copy(mesh));
    placed.BuildFromMesh(world);
    (void)placed.Build();
    // The result of Build is dropped because an odd hull may have open edges, and such a brush
    // must still get its polygons.
    placed.BuildNodes();
    placed.SnapNormals();
    // Holds even for faces clipped away, since BuildNodes adds a polygon for each face, with or
    // without points.
    EXPECT_EQ(placed.m_Polygons.size(), static_cast<std::size_t>(placed.m_Faces.Count()));
}

void PatchFloat(std::vector<std::uint8_t>& bytes, std::size_t nOffset, float f) {
    std::memcpy(&bytes[nOffset], &f, sizeof f);  // little-endian host, as the writer
}

// A refused load leaves the brush empty as constructed, whether it was new or held an earlier
// record with faces, edges and polygons (a brush reused by the mesh reader).
void ExpectEmpty(const CBspBrush& brush, const std::string& what) {
    EXPECT_EQ(brush.m_Planes.Count(), 0) << what;
    EXPECT_EQ(brush.m_Faces.Count(), 0) << what;
    EXPECT_TRUE(brush.m_Edges.empty()) << what;
    EXPECT_TRUE(brush.m_Polygons.empty()) << what;
    EXPECT_EQ(brush.m_nKind, CBspBrush::kKindHull) << what;
    EXPECT_EQ(brush.m_vMin.x, 0.0f) << what;
    EXPECT_EQ(brush.m_vMax.y, 0.0f) << what;
}

// A fresh brush, or one that has loaded and built a volume box first.
void StartBrush(CBrushFiles& files, CBspBrush& brush, bool bReused) {
    if (!bReused) return;
    formats::BrushRecord earlier = formats::MakeBoxBrush({1, 1, 1}, {5, 5, 5}, {}, {});
    // A kind other than the default lets ExpectEmpty see whether a refusal really resets it.
    earlier.nKind = CBspBrush::kKindVolume0;
    ASSERT_TRUE(files.Load(RecordBytes(earlier), brush));
    // A box is closed, so each edge finds its second face and Build succeeds.
    ASSERT_TRUE(brush.Build());
    brush.BuildNodes();
    ASSERT_FALSE(brush.m_Polygons.empty());
    ASSERT_FALSE(brush.m_Edges.empty());
}

}  // namespace

TEST(BrushRecord, CutAtEveryByteIsRefused) {
    const std::vector<std::uint8_t> full = RecordBytes(formats::MakeWedgeBrush(4, 3));
    CBrushFiles files;
    for (bool bReused : {false, true})
        for (std::size_t n = 0; n < full.size(); ++n) {
            const std::string what = std::to_string(n) + (bReused ? " bytes into a reused brush" : " bytes");
            CBspBrush brush;
            StartBrush(files, brush, bReused);
            // The wedge has 5 planes, so its record is 32 + 5 * 32 = 192 bytes. Cuts below 32
            // bytes end inside the header; a cut at 191 leaves 159 bytes of planes, room for 4 of
            // the 5.
            const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(files.Load(cut, brush)) << what;
            ExpectEmpty(brush, what);
        }
    CBspBrush brush;
    long nLeft = -1;
    EXPECT_TRUE(files.Load(full, brush, true, &nLeft));
    EXPECT_EQ(nLeft, 0);
}

TEST(BrushRecord, BadPlaneCountsAreRefused) {
    const BrushRecord wedge = formats::MakeWedgeBrush(4, 3);
    CBrushFiles files;
    for (bool bReused : {false, true})
        for (std::int32_t nCount :
             {-1, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
              static_cast<std::int32_t>(wedge.planes.size() + 1)}) {
            const std::string what =
                std::to_string(nCount) + (bReused ? " planes into a reused brush" : " planes");
            std::vector<std::uint8_t> bytes;
            // The count is overwritten while the plane data stays that of the wedge. One plane too
            // many claims 6 where the bytes left hold 5; the negative values fail before any size
            // is compared.
            formats::AppendBrushRecord(bytes, wedge, nCount);
            CBspBrush brush;
            StartBrush(files, brush, bReused);
            EXPECT_FALSE(files.Load(bytes, brush)) << what;
            ExpectEmpty(brush, what);
        }
    // Fewer planes than the record holds: the rest is left for the next reader.
    std::vector<std::uint8_t> bytes;
    formats::AppendBrushRecord(bytes, wedge, 0);
    CBspBrush brush;
    long nLeft = 0;
    EXPECT_TRUE(files.Load(bytes, brush, true, &nLeft));
    // The reader must stop right after the header, leaving the 5 plane records, 160 bytes, unread.
    EXPECT_EQ(nLeft, static_cast<long>(wedge.planes.size() * formats::kBrushPlaneBytes));
    EXPECT_EQ(brush.m_Planes.Count(), 0);
    EXPECT_TRUE(brush.m_vMin.x > brush.m_vMax.x) << "no windings: the start box, inverted";
}

TEST(BrushRecord, RecordsFollowEachOther) {
    std::vector<std::uint8_t> bytes;
    formats::AppendBrushRecord(bytes, formats::MakeWedgeBrush(4, 3));
    formats::AppendBrushRecord(bytes, formats::MakeBoxBrush({0, 0, 0}, {1, 1, 1}, {}, {}));
    bytes.push_back(0x42);  // a stray byte: the third load is refused
    CBrushFiles files;
    std::vector<CBspBrush> brushes(3);
    // Each load has to end exactly where the next record begins, or the second brush would read
    // its header from the wrong place. The single stray byte cannot fill even the kind field.
    EXPECT_EQ(files.LoadAll(bytes, brushes), 2);
    EXPECT_EQ(brushes[0].m_Planes.Count(), 5);
    EXPECT_EQ(brushes[1].m_Planes.Count(), 6);
    EXPECT_EQ(brushes[2].m_Planes.Count(), 0);
}

TEST(BrushRecord, OddNumbersLoadAndPlaceWithoutHarm) {
    const float kNan = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    // Offsets inside a plane record follow CBrushPlane::Read: distance at 4, normal from 8, point
    // from 20. Offset 4 of the whole record is the x of the box minimum.
    const std::size_t kPlane2 = formats::kBrushHeaderBytes + 2 * formats::kBrushPlaneBytes;
    struct Case {
        const char* szWhat;
        std::size_t nOffset;  // a float field to overwrite
        float fValue;
    };
    const Case cases[] = {
        {"NaN distance", kPlane2 + 4, kNan}, {"infinite distance", kPlane2 + 4, kInf},
        {"NaN normal", kPlane2 + 8, kNan},   {"infinite normal", kPlane2 + 12, -kInf},
        {"huge point", kPlane2 + 20, 3e38f}, {"NaN box", 4, kNan},
    };
    platform::testing::MessageBoxRecorder boxes;
    CBrushFiles files;
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = RecordBytes(formats::MakeWedgeBrush(4, 3));
        PatchFloat(bytes, c.nOffset, c.fValue);
        CBspBrush brush;
        // Load checks the count and the length but not the float values, so these records are
        // accepted.
        ASSERT_TRUE(files.Load(bytes, brush)) << c.szWhat;
        EXPECT_EQ(brush.m_Planes.Count(), 5) << c.szWhat;
        PlaceInWorld(brush);
    }
    // A zero normal, and planes given twice.
    BrushRecord zero = formats::MakeWedgeBrush(4, 3);
    // With a zero normal and distance every point lies at distance 0 from this plane, so as a
    // clipper it counts all points as on it and leaves the other windings unchanged.
    zero.planes[2].normal = {0, 0, 0};
    zero.planes[2].fDistance = 0;
    BrushRecord twice = formats::MakeBoxBrush({-1, -1, -1}, {1, 1, 1}, {}, {});
    twice.planes.push_back(twice.planes[0]);
    twice.planes.push_back(twice.planes[3]);
    for (const BrushRecord* pRecord : {&zero, &twice}) {
        CBspBrush brush;
        ASSERT_TRUE(files.Load(RecordBytes(*pRecord), brush));
        // The doubled box must keep all 8 planes, because the plane list rejects a repeated
        // object, not a repeated value.
        EXPECT_EQ(brush.m_Planes.Count(), static_cast<int>(pRecord->planes.size()));
        PlaceInWorld(brush);
    }
}
