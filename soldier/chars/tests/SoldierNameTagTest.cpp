// The name tags on the recording device: who gets one, what it shows (name, class icon cut from
// the atlas, clan mark, blinking marker) and with which states, the observer's slot numbers, the
// values from the room slot record that lie outside their range, the cut of an over-long name, and
// one tag and one marker step per frame however many targets draw the soldier.
#include <kv/d3d8/CallLog.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/renderer/Resources.h"
#include "render/effects/ScreenVertex.h"
#include "soldier/chars/tests/SoldierDrawTestSupport.h"

namespace {

using soldier_test::SoldierDrawFixture;

// The tagged soldier must not sit in the player's own slot: IsLocalChar compares a slot with
// nOwnSlot, so slot 5 against own slot 2 makes him somebody else.
constexpr int kTagOwnSlot = 2;
constexpr int kTaggedSlot = 5;

// Drives CChar::RenderNameTag against the services fakes and reads the result back from two
// places. Names arrive as headlines in the name tag fake, while icons, marks, markers and slot
// numbers arrive as draws in the device log, where they are told apart by vertex format and bound
// texture. SetUp describes a room in which slot 5 is due a tag; a test then changes one part of
// that and calls Tag.
class SoldierNameTag : public SoldierDrawFixture {
protected:
    void SetUp() override {
        SoldierDrawFixture::SetUp();
        // The side lengths matter: the tests expect texture coordinates as texels divided by 512
        // for the atlas and by 256 for the slot numbers.
        MakeTexture(m_atlas, 512);
        MakeTexture(m_numbers, 256);
        MakeTexture(m_mark, 32);
        nametag_fake::State& t = nametag_fake::Get();
        t.pAtlas = &m_atlas;
        t.pSlotNumbers = &m_numbers;
        // Mark index 0 stands for an entry without a texture and index 1 for a usable one; an
        // index of 2 or more lies past the list.
        t.clanMarks = {nullptr, &m_mark};
        t.nicknames[kTaggedSlot] = "rookie";
        t.tags[kTaggedSlot].nClass = 1;
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = kTagOwnSlot;
    }
    void MakeTexture(CTexture& texture, UINT nSide) {
        IDirect3DTexture8* p = nullptr;
        ASSERT_EQ(Dev()->CreateTexture(nSide, nSide, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &p), D3D_OK);
        texture.Attach(p);
    }
    // The soldier of slot kTaggedSlot, 300 units in front of the camera.
    CChar& Tagged() { return Place(CVector3(0.0f, 0.0f, 0.0f)); }
    // Starts a new frame first because a soldier gets one tag per frame, so a second call within
    // the same frame would return 0. Clearing the log and the headlines leaves just this call's
    // output to count; nFlushes is not cleared and adds up over several calls.
    std::int16_t Tag(CChar& s, int nSlot = kTaggedSlot) {
        NextFrame();
        m_pLog->Clear();
        nametag_fake::Get().headlines.clear();
        return s.RenderNameTag(&m_renderer, nSlot);
    }
    // The vertices of draw k.
    std::vector<ScreenVertex> Quad(size_t k) const {
        const platform::d3d::CDrawRecord& d = m_pLog->Draw(k);
        // upVertices holds raw bytes, so the count is its size divided by the vertex size. This
        // holds for screen quads; a draw in another vertex format would be misread.
        std::vector<ScreenVertex> v(d.upVertices.size() / sizeof(ScreenVertex));
        std::memcpy(v.data(), d.upVertices.data(), v.size() * sizeof(ScreenVertex));
        return v;
    }
    // Screen quads drawn with the texture (the soldier's own draws keep whatever texture is bound).
    bool IsQuadWith(size_t k, const CTexture& texture) const {
        // The texture is compared by its device pointer at stage 0, which is why each of the three
        // textures has to be a separate object.
        return m_pLog->StateAtDraw(k).state.fvf == kScreenVertexFvf &&
               m_pLog->TexturesAtDraw(k)[0] == texture.m_pTexture;
    }
    size_t DrawsWith(const CTexture& texture) const {
        size_t n = 0;
        for (size_t k = 0; k < m_pLog->DrawCount(); ++k) n += IsQuadWith(k, texture);
        return n;
    }
    // The first draw with the texture; fails the test when there is none.
    size_t FirstDrawWith(const CTexture& texture) const {
        for (size_t k = 0; k < m_pLog->DrawCount(); ++k)
            if (IsQuadWith(k, texture)) return k;
        // Fatal assertions need a void function, so this records a failure and returns 0. Callers
        // check DrawsWith first, since with an empty log there is no draw 0 to read.
        ADD_FAILURE() << "no draw with the texture";
        return 0;
    }

    // The name tag fake holds the addresses of these three, so they have to outlive every
    // RenderNameTag call of the test.
    CTexture m_atlas;
    CTexture m_numbers;
    CTexture m_mark;
};

TEST_F(SoldierNameTag, ATeamMateGetsNameAndClassIconWithTheTagStates) {
    // Fixed font metrics make the layout computable: the six letters of "rookie" are 48 wide and
    // 16 high at scale 1.
    nametag_fake::Get().fCharWidth = 8.0f;
    nametag_fake::Get().fFontHeight = 16.0f;
    CChar& s = Tagged();
    ASSERT_EQ(Tag(s), 1);
    const nametag_fake::State& t = nametag_fake::Get();
    ASSERT_EQ(t.headlines.size(), 1u);
    EXPECT_EQ(t.headlines[0].strText, "rookie");
    // White with alpha 0xBF, which is 191 of 255 or about three quarters opaque; the class icon
    // below carries the same colour.
    EXPECT_EQ(t.headlines[0].nColour, 0xBFFFFFFFu);
    EXPECT_EQ(t.headlines[0].nFlags, 0x208u);
    EXPECT_GE(t.headlines[0].fScale, 0.25f);
    EXPECT_LE(t.headlines[0].fScale, 1.0f);
    EXPECT_EQ(t.nFlushes, 1);
    // Anchored 20 above the feet: on the screen's middle column, above the feet's projection; the
    // name (laid out from its top left corner) is centred on the anchor both ways.
    const float fWidth = 6.0f * 8.0f * t.headlines[0].fScale, fHeight = 16.0f * t.headlines[0].fScale;
    // At scale 1 the name is 48 wide and has to start at x = 376; at scale 0.5 it is 24 wide and
    // starts at 388. Both put its middle on column 400.
    EXPECT_NEAR(t.headlines[0].x + fWidth * 0.5f, 400.0f, 1.0f);

    ASSERT_EQ(DrawsWith(m_atlas), 1u) << "the class icon; no marker is due";
    const size_t k = FirstDrawWith(m_atlas);
    const platform::d3d::CDeviceState& at = m_pLog->StateAtDraw(k).state;
    // These states come from the snapshot taken at the draw, because the tag puts the device's
    // states back before it returns.
    EXPECT_EQ(at.rs[D3DRS_ZBIAS], 5u);
    EXPECT_EQ(at.rs[D3DRS_FOGENABLE], static_cast<DWORD>(FALSE));
    EXPECT_EQ(at.rs[D3DRS_LIGHTING], static_cast<DWORD>(FALSE));
    EXPECT_EQ(at.rs[D3DRS_ALPHABLENDENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(at.rs[D3DRS_ALPHATESTENABLE], static_cast<DWORD>(TRUE));
    EXPECT_EQ(at.rs[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
    EXPECT_EQ(at.fvf, kScreenVertexFvf);
    const std::vector<ScreenVertex> q = Quad(k);
    ASSERT_EQ(q.size(), 4u);
    // Corner 0 is the top left and corner 3 the bottom right, so the icon's cell runs from texel
    // 464 to 486 and from 185 to 207, 22 texels each way. The width check further down expects 11
    // pixels at scale 1, half the cell's size.
    EXPECT_FLOAT_EQ(q[0].u, 464.0f / 512.0f);
    EXPECT_FLOAT_EQ(q[0].v, 185.0f / 512.0f) << "class 1's row";
    EXPECT_FLOAT_EQ(q[3].u, 486.0f / 512.0f);
    EXPECT_FLOAT_EQ(q[3].v, 207.0f / 512.0f);
    EXPECT_EQ(q[0].color, 0xBFFFFFFFu);
    EXPECT_LT(q[3].x, t.headlines[0].x) << "left of the name";
    // Level with it: the icon's middle (pixel centres at .5) is the name's middle.
    EXPECT_NEAR((q[0].y + q[3].y) * 0.5f + 0.5f, t.headlines[0].y + fHeight * 0.5f, 1e-3f);
    // Pixel centres: a whole-pixel anchor gives corners on .5.
    EXPECT_NEAR(q[3].x - q[0].x, 11.0f * t.headlines[0].fScale, 1e-4f);

    // Read from the device after the call: the depth bias and fog must be back, or whatever is
    // drawn after the tag would inherit them.
    EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
    EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
}

TEST_F(SoldierNameTag, WhoGetsNoTag) {
    // Each case spoils one condition of an otherwise valid tag, so a failure points at that
    // condition. The lambdas capture nothing, which lets them convert to plain function pointers.
    struct Case {
        const char* szWhat;
        void (*arrange)(CChar& s, CCamera& camera);
    };
    const Case cases[] = {
        {"the other side", [](CChar&, CCamera&) { soldier_fake::Get().slots[kTaggedSlot].nSide = 1; }},
        {"no session", [](CChar&, CCamera&) { soldier_fake::Get().bSession = false; }},
        {"first-person view", [](CChar& s, CCamera&) { s.m_nView = CChar::kViewFirstPerson; }},
        {"dead", [](CChar& s, CCamera&) { s.m_nMove = CChar::kMoveDead; }},
        {"HUD hidden", [](CChar&, CCamera&) { g_bShowHud = 0; }},
        {"a reflection target", [](CChar&, CCamera&) { g_bMainScenePass = 0; }},
        {"behind the camera",
         [](CChar& s, CCamera&) {
             // Writes the z translation of the world matrix directly. The eye is at z = -300
             // looking towards the origin, so -600 lies as far behind it as the soldier normally
             // stands in front.
             s.m_pModel->m_WorldMatrix.m[3][2] = -600.0f;  // 300 behind the eye
         }},
        {"a slot outside the room", [](CChar&, CCamera&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        // Earlier cases changed the session fake and the two globals, so all of them are set again
        // before the soldier is placed; otherwise one case's obstacle would hide the next one's
        // result.
        soldier_fake::Reset();
        soldier_fake::Get().bSession = true;
        soldier_fake::Get().nOwnSlot = kTagOwnSlot;
        g_bShowHud = 1;
        g_bMainScenePass = 1;
        CChar& s = Tagged();
        c.arrange(s, m_camera);
        // The last case arranges nothing and is recognised by its text, which is then given slot
        // 32. Its text here and in the table must be changed together, or the case would run with
        // the ordinary slot.
        const int nSlot = std::strcmp(c.szWhat, "a slot outside the room") == 0 ? 32 : kTaggedSlot;
        EXPECT_EQ(Tag(s, nSlot), 0);
        EXPECT_EQ(m_pLog->DrawCount(), 0u);
        EXPECT_TRUE(nametag_fake::Get().headlines.empty());
    }
}

TEST_F(SoldierNameTag, AWatchingObserverTakesTheWatchedSoldiersSide) {
    CChar& s = Tagged();
    CChar watched;
    g_pLocalChar = &watched;
    soldier_fake::Get().bObserver = true;
    soldier_fake::Get().slots[kTaggedSlot].nSide = 1;
    // Slot 9 is neither the own slot nor the tagged one, so a match on side 1 can come from the
    // watched soldier alone. Moving slot 9 to side 0 then takes the tag away while the tagged
    // soldier stays on side 1.
    g_nLocalCharIndex = 9;
    soldier_fake::Get().slots[9].nSide = 1;
    EXPECT_EQ(Tag(s), 1) << "the watched soldier's side";
    soldier_fake::Get().slots[9].nSide = 0;
    EXPECT_EQ(Tag(s), 0);
    g_nLocalCharIndex = -1;
}

TEST_F(SoldierNameTag, AnObserverWithoutAWatchedSoldierSeesSlotNumbersWhileHoldingTheRightButton) {
    CChar& s = Tagged();
    soldier_fake::Get().bObserver = true;
    nametag_fake::Get().nRoomSlots = 16;  // slots 8..15 are the second half
    EXPECT_EQ(Tag(s), 0) << "the button is not held";
    EXPECT_EQ(m_pLog->DrawCount(), 0u);

    nametag_fake::Get().bRightButton = true;
    struct Case {
        int nSlot;
        float fColumn, fRow;
    };
    // Cells are 16 texels wide, and the second half of the room uses the row at 64. With 16 slots,
    // slot 5 is column 5 x 16 = 80 in row 0, and slot 15 is column (15 - 8) x 16 = 112 in row 64.
    const Case cases[] = {{8, 0.0f, 64.0f}, {5, 80.0f, 0.0f}, {15, 112.0f, 64.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nSlot);
        ASSERT_EQ(Tag(s, c.nSlot), 1);
        ASSERT_EQ(DrawsWith(m_numbers), 1u);
        EXPECT_TRUE(nametag_fake::Get().headlines.empty()) << "no name";
        const size_t k = FirstDrawWith(m_numbers);
        const std::vector<ScreenVertex> q = Quad(k);
        ASSERT_EQ(q.size(), 4u);
        EXPECT_FLOAT_EQ(q[0].u, c.fColumn / 256.0f);
        EXPECT_FLOAT_EQ(q[0].v, c.fRow / 256.0f);
        EXPECT_FLOAT_EQ(q[3].u, (c.fColumn + 16.0f) / 256.0f);
        // The number is drawn one texel to one pixel, without the distance scale that the name and
        // class icon get.
        EXPECT_FLOAT_EQ(q[3].x - q[0].x, 16.0f);
        const platform::d3d::CDeviceState& at = m_pLog->StateAtDraw(k).state;
        // With the depth test off the number shows through anything standing in front of the
        // soldier. The test has to be on again after the call, as checked below.
        EXPECT_EQ(at.rs[D3DRS_ZENABLE], static_cast<DWORD>(D3DZB_FALSE));
        EXPECT_EQ(at.rs[D3DRS_ZBIAS], 5u);
        EXPECT_EQ(at.rs[D3DRS_FOGENABLE], static_cast<DWORD>(FALSE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_TRUE));
        EXPECT_EQ(DeviceRenderState(D3DRS_ZBIAS), 0u);
        EXPECT_EQ(DeviceRenderState(D3DRS_FOGENABLE), static_cast<DWORD>(TRUE));
    }
    s.m_pModel->m_WorldMatrix.m[3][2] = -600.0f;
    EXPECT_EQ(Tag(s, 8), 0) << "behind the camera";
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

TEST_F(SoldierNameTag, ChannelOneWithTheModeFlagShowsOnlyTheClanMarkWhileTheMarkerTimerRuns) {
    CChar& s = Tagged();
    nametag_fake::State& t = nametag_fake::Get();
    // The slot is given a clan mark and a marker within range, so whatever is absent from the
    // first tag is held back by the channel and the mode flag, not by missing data.
    t.tags[kTaggedSlot].bClan = true;
    t.tags[kTaggedSlot].nMarkIndex = 1;
    t.tags[kTaggedSlot].nMarker = 7;
    t.nChannelType = 1;
    t.nModeFlag = 1;
    ASSERT_EQ(Tag(s), 1);
    EXPECT_TRUE(t.headlines.empty()) << "no name";
    EXPECT_EQ(DrawsWith(m_atlas), 0u) << "no class icon and no marker square";
    EXPECT_EQ(DrawsWith(m_mark), 1u);
    // One call has been made, so the timer stands at exactly one frame time although no marker was
    // drawn.
    EXPECT_FLOAT_EQ(g_NameTagTimers.fSeconds[kTaggedSlot], g_fFrameTime) << "the marker's timer still runs";

    // Another channel: name, icon, clan mark and (mode flag clear) the marker.
    t.nChannelType = 0;
    t.nModeFlag = 0;
    ASSERT_EQ(Tag(s), 1);
    EXPECT_EQ(t.headlines.size(), 1u);
    // One draw is the class icon, the other the marker square; both are cut from the atlas.
    EXPECT_EQ(DrawsWith(m_atlas), 2u);
    EXPECT_EQ(DrawsWith(m_mark), 1u);
}

TEST_F(SoldierNameTag, ValuesOutsideTheirRangeDrawNothingOfThatElement) {
    struct Case {
        const char* szWhat;
        int nClass;
        int nMarkIndex;
        int nMarker;
        size_t nAtlasDraws;
        size_t nMarkDraws;
    };
    // Icons exist for classes 0 to 4 and markers for values 1 to 299, and each adds one atlas
    // draw. Class 5 with marker 1 therefore leaves one draw, the marker, while class 0 with marker
    // 300 leaves one, the icon. A bad mark index removes the clan mark and nothing else.
    const Case cases[] = {
        {"all in range", 4, 1, 299, 2, 1},
        {"class 5", 5, 1, 1, 1, 1},
        {"class -1", -1, 1, 1, 1, 1},
        {"marker 300", 0, 1, 300, 1, 1},
        {"marker 0", 0, 1, 0, 1, 1},
        {"a mark index without texture", 0, 0, 0, 1, 0},
        {"a mark index past the textures", 0, 7, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        CChar& s = Tagged();
        SoldierSession::TagSlotView& tag = nametag_fake::Get().tags[kTaggedSlot];
        tag = {c.nClass, true, c.nMarkIndex, c.nMarker};
        ASSERT_EQ(Tag(s), 1);
        EXPECT_EQ(DrawsWith(m_atlas), c.nAtlasDraws);
        EXPECT_EQ(DrawsWith(m_mark), c.nMarkDraws);
        for (size_t k = 0; k < m_pLog->DrawCount(); ++k) {
            // A rejected value must not turn into a quad without a texture or one that reads past
            // the edge of its sheet, so every draw of the tag is checked.
            EXPECT_NE(m_pLog->TexturesAtDraw(k)[0], nullptr) << "draw " << k;
            for (const ScreenVertex& v : Quad(k)) {
                EXPECT_LE(v.u, 1.0f);
                EXPECT_LE(v.v, 1.0f);
            }
        }
        if (c.nClass == 4) {
            EXPECT_FLOAT_EQ(Quad(FirstDrawWith(m_atlas))[0].v, 273.0f / 512.0f);
        }
    }
    // Without the atlas nothing is cut from it.
    nametag_fake::Get().pAtlas = nullptr;
    CChar& s = Tagged();
    // Class 2 and marker 5 would each cut a square if there were an atlas, and the clan mark is
    // switched off. The call still returns 1 with no draws at all, because the missing atlas does
    // not cancel the tag.
    nametag_fake::Get().tags[kTaggedSlot] = {2, false, -1, 5};
    ASSERT_EQ(Tag(s), 1);
    EXPECT_EQ(m_pLog->DrawCount(), 0u);
}

TEST_F(SoldierNameTag, AnOverLongNameIsCutAtTheRecordSizeNeverAfterALeadByte) {
    struct Case {
        const char* szWhat;
        std::string strName;
        size_t nKept;
    };
    const std::string hangul = "\xB0\xA1";  // one two-byte character
    // At most 511 bytes are kept, and positions in the texts count from 1. After 509 letters the
    // pair fills bytes 510 and 511 and stays whole; after 510 letters its trail would be byte 512,
    // so the lead goes too and 510 remain. The last case shows that a short name also loses a lone
    // lead byte at its end.
    const Case cases[] = {
        {"511 plain bytes kept", std::string(600, 'a'), 511},
        {"a lead byte at 510 goes with its trail", std::string(509, 'a') + hangul + "zz", 511},
        {"a lead byte at 511 is dropped", std::string(510, 'a') + hangul, 510},
        {"a lead byte without its trail is dropped", "ab\xB0", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        nametag_fake::Get().nicknames[kTaggedSlot] = c.strName;
        CChar& s = Tagged();
        ASSERT_EQ(Tag(s), 1);
        ASSERT_EQ(nametag_fake::Get().headlines.size(), 1u);
        const std::string& drawn = nametag_fake::Get().headlines[0].strText;
        EXPECT_EQ(drawn.size(), c.nKept);
        EXPECT_EQ(drawn, c.strName.substr(0, c.nKept));
    }
}

TEST_F(SoldierNameTag, OneTagAndOneMarkerStepPerFrameWhateverDrawsTheSoldier) {
    CChar& s = Tagged();
    nametag_fake::Get().tags[kTaggedSlot].nMarker = 3;
    s.m_fSpawnProtect = 7.0f;
    // The steps come to 10.2, 20.4 and 30.6, which truncate to 10, 20 and 30. A marker advanced by
    // every pass instead of once per frame would climb faster.
    const std::uint32_t alphas[] = {0x0Au, 0x14u, 0x1Eu};  // 2 x 0.02 s per frame x 255, truncated
    for (std::uint32_t nAlpha : alphas) {
        // Done by hand instead of through Tag, which would start a new frame for each of the three
        // passes and so defeat the check.
        NextFrame();
        m_pLog->Clear();
        nametag_fake::Get().headlines.clear();
        int nTags = 0;
        // The main scene, the water reflection target, the screenshot.
        for (std::int16_t bMain : {1, 0, 1}) {
            g_bMainScenePass = bMain;
            (void)s.Render(&m_renderer, &kTaggedSlot);
            // The first pass draws the tag, the second is refused as it is not the main scene, and
            // the third is refused because this frame already has its tag; the sum is 1.
            nTags += s.RenderNameTag(&m_renderer, kTaggedSlot);
        }
        g_bMainScenePass = 1;
        EXPECT_EQ(nTags, 1);
        EXPECT_EQ(nametag_fake::Get().headlines.size(), 1u);
        // Spawn protection also falls by one 0.02 step per frame despite three Render calls: at
        // frame number 2 it is 6.98.
        EXPECT_FLOAT_EQ(s.m_fSpawnProtect, 7.0f - 0.02f * static_cast<float>(m_renderer.m_nFrameNumber - 1));
        // The marker is the second atlas draw; its alpha is one step further each frame.
        ASSERT_EQ(DrawsWith(m_atlas), 2u);
        size_t nLast = 0;
        for (size_t k = 0; k < m_pLog->DrawCount(); ++k)
            if (IsQuadWith(k, m_atlas)) nLast = k;
        const std::vector<ScreenVertex> q = Quad(nLast);
        // The top byte of the colour is alpha. The cell at 489, 229 differs from the class icon's
        // column at 464, which confirms that the last atlas quad is the marker.
        EXPECT_EQ(q[0].color >> 24, nAlpha);
        EXPECT_FLOAT_EQ(q[0].u, 489.0f / 512.0f);
        EXPECT_FLOAT_EQ(q[0].v, 229.0f / 512.0f);
    }
}

}  // namespace
