// Shader objects on the recording backend: handles and their kinds, invalid bindings that refuse
// draws, constants as each draw saw them, creation on another thread, Reset, the reported versions
// and the vertex ranges a declaration reads.
#include "D3DTestSupport.h"

#include <kv/base/Config.h>
#include <kv/d3d8/AsmParser.h>
#include <kv/d3d8/CallLog.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace d3dtest;
using namespace platform::d3d;

namespace {

// Turns assembler text into the DWORD function that the Create calls take. ASSERT needs a void
// function, so a parse error is reported through EXPECT with the parser's message. The vector owns
// the words, so it must outlive the use of its data().
std::vector<DWORD> Function(const std::string& text) {
    AsmParser parser("test", text.data(), text.size());
    CShaderIr ir;
    EXPECT_TRUE(parser.Parse(ir)) << parser.Error();
    return SerializeShaderIr(ir);
}

// Reads v0 and v2, which kDeclA supplies as the position and the first texture set. The declared
// v3 is not read, so it matters only for the size of the declaration.
const std::string kVs = "vs.1.1\nmov oPos, v0\nmov oT0, v2\n";
const std::string kPs = "ps.1.4\ntexld r0, t0\nmul r0, r0, c0\n";
// The post-processing quad: position, texture set, and a second set past a 20-byte vertex.
const DWORD kDeclA[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_FLOAT2),
                        D3DVSD_REG(3, D3DVSDT_FLOAT2), D3DVSD_END()};

// kDeclA reads 12 + 8 + 8 = 28 bytes from the start of a vertex, so its last set runs 8 bytes past
// this struct. The buffer test relies on that.
struct CQuadVertex {  // 20 bytes, as the passes draw them
    float x, y, z, u, v;
};

class ShaderDevice : public CDeviceTest {
protected:
    void SetUp() override {
        CDeviceTest::SetUp();
        D3DPRESENT_PARAMETERS pp = WindowedParams(16, 16);
        // A fatal failure inside OpenDevice would by itself only leave OpenDevice; the macro makes
        // SetUp stop as well.
        ASSERT_NO_FATAL_FAILURE(OpenDevice("record", pp, D3DCREATE_HARDWARE_VERTEXPROCESSING));
        m_vs = Function(kVs);
        m_ps = Function(kPs);
    }
    // Repeated calls use the same declaration and function, so the shaders they make differ in
    // nothing but their handles.
    DWORD MakeVertex() {
        DWORD h = 0;
        EXPECT_EQ(m_pDev->CreateVertexShader(kDeclA, m_vs.data(), &h, 0), D3D_OK);
        return h;
    }
    DWORD MakePixel() {
        DWORD h = 0;
        EXPECT_EQ(m_pDev->CreatePixelShader(m_ps.data(), &h), D3D_OK);
        return h;
    }
    // One quad from user memory with 20-byte vertices; the result of the draw call.
    HRESULT DrawQuad() {
        const CQuadVertex v[4] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 1, 0, 0, 1}, {1, 1, 0, 1, 1}};
        EXPECT_EQ(m_pDev->BeginScene(), D3D_OK);
        // The result is held until EndScene has run, so a refused draw leaves no scene open for
        // the next one. A strip of 2 triangles takes 2 + 2 = 4 vertices.
        const HRESULT hr = m_pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(CQuadVertex));
        EXPECT_EQ(m_pDev->EndScene(), D3D_OK);
        return hr;
    }
    // Counts the draws that reached the backend, so a refused one leaves it unchanged and Draws()
    // - 1 is the index of the latest.
    size_t Draws() { return GetCallLog(m_pDev)->DrawCount(); }

    std::vector<DWORD> m_vs, m_ps;
};

TEST_F(ShaderDevice, HandlesKeepTheirKindAndAreNeverReused) {
    std::vector<DWORD> seen;
    for (int i = 0; i < 3; ++i) {
        const DWORD v = MakeVertex(), p = MakePixel();
        EXPECT_EQ(v & 1u, 1u) << "bit 0 tells a vertex shader from an FVF code";
        EXPECT_NE(p, 0u);
        // The shaders of earlier rounds are deleted by now, so a number handed out again is caught
        // here. Old handles of both kinds are in the list, so a vertex handle may not repeat an
        // old pixel handle either.
        for (DWORD old : seen) {
            EXPECT_NE(v, old);
            EXPECT_NE(p, old);
        }
        seen.push_back(v);
        seen.push_back(p);
        EXPECT_EQ(m_pDev->DeleteVertexShader(v), D3D_OK);
        EXPECT_EQ(m_pDev->DeletePixelShader(p), D3D_OK);
    }
}

// Each invalid value refuses the next draw, which leaves no draw in the log, until a valid one.
TEST_F(ShaderDevice, InvalidBindingsRefuseDrawsUntilAValidValue) {
    const DWORD vs = MakeVertex(), ps = MakePixel();
    // A handle that was valid once, so this case depends on the shader being gone and not on the
    // form of the number.
    const DWORD deleted = MakeVertex();
    ASSERT_EQ(m_pDev->DeleteVertexShader(deleted), D3D_OK);
    struct CCase {
        const char* szWhat;
        bool bPixelSetter;
        DWORD value;
    };
    const CCase cases[] = {
        {"vertex -1", false, 0xFFFFFFFFu},     {"deleted vertex handle", false, deleted},
        {"pixel handle as vertex", false, ps}, {"vertex handle as pixel", true, vs},
        {"pixel -1", true, 0xFFFFFFFFu},
    };
    for (const CCase& c : cases) {
        // Rebinding both shaders and drawing shows that valid values lift the refusal of the
        // previous round, and leaves c.value as the sole cause of the next one.
        ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
        ASSERT_EQ(DrawQuad(), D3D_OK) << c.szWhat;
        const size_t nBefore = Draws();
        const HRESULT hr =
            c.bPixelSetter ? m_pDev->SetPixelShader(c.value) : m_pDev->SetVertexShader(c.value);
        EXPECT_EQ(hr, D3DERR_INVALIDCALL) << c.szWhat;
        EXPECT_EQ(DrawQuad(), D3DERR_INVALIDCALL) << c.szWhat;
        EXPECT_EQ(Draws(), nBefore) << c.szWhat << ": the refused draw reached the backend";
        // One report comes from the setter and one from the refused draw. Taking them empties the
        // list, so the next round counts from zero.
        EXPECT_EQ(TakeReports().size(), 2u) << c.szWhat;
    }
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    // Zero is a valid pixel value meaning no pixel shader, so it lifts the refusal left by the
    // last case, pixel -1.
    ASSERT_EQ(m_pDev->SetPixelShader(0), D3D_OK);
    EXPECT_EQ(DrawQuad(), D3D_OK);
    EXPECT_EQ(GetCallLog(m_pDev)->ShadersAtDraw(Draws() - 1), (std::array<DWORD, 2>{vs, 0}));
}

TEST_F(ShaderDevice, DeletingTheBoundShaderRefusesTheNextDraw) {
    for (bool bPixel : {false, true}) {
        const DWORD vs = MakeVertex(), ps = MakePixel();
        ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
        ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
        // Deleting a bound shader succeeds without a report; the single report counted below comes
        // from the draw.
        ASSERT_EQ(bPixel ? m_pDev->DeletePixelShader(ps) : m_pDev->DeleteVertexShader(vs), D3D_OK);
        EXPECT_EQ(DrawQuad(), D3DERR_INVALIDCALL);
        EXPECT_EQ(TakeReports().size(), 1u);
        // A second delete is invalid too.
        EXPECT_EQ(bPixel ? m_pDev->DeletePixelShader(ps) : m_pDev->DeleteVertexShader(vs),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(TakeReports().size(), 1u);
        (void)(bPixel ? m_pDev->DeleteVertexShader(vs) : m_pDev->DeletePixelShader(ps));
    }
    EXPECT_EQ(Draws(), 0u);
}

TEST_F(ShaderDevice, CreateRefusesBadDeclarationsAndFunctions) {
    std::vector<DWORD> badMagic = m_vs, badEnd = m_vs, badLength = m_vs;
    badMagic[1] ^= 1;
    badEnd.back() = 0;
    badLength[2] += 4;
    // The reader looks for the end token past the longer length: that word must still be in the buffer.
    badLength.push_back(0);
    // The last word is no END token and nothing follows it in the array, so the reader has to
    // refuse at that word instead of searching on.
    const DWORD noEnd[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), 0x12345678u};
    const DWORD stream1[] = {D3DVSD_STREAM(1), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    struct CCase {
        const char* szWhat;
        const DWORD* pDecl;
        const DWORD* pFunction;
        DWORD usage;
    };
    // Usage 0x10 is D3DUSAGE_SOFTWAREPROCESSING, which is refused on this device, opened with
    // hardware vertex processing.
    const CCase cases[] = {
        {"declaration without END", noEnd, m_vs.data(), 0}, {"stream 1", stream1, m_vs.data(), 0},
        {"wrong magic", kDeclA, badMagic.data(), 0},        {"wrong end token", kDeclA, badEnd.data(), 0},
        {"wrong length", kDeclA, badLength.data(), 0},      {"pixel function", kDeclA, m_ps.data(), 0},
        {"software usage", kDeclA, m_vs.data(), 0x10},      {"no function", kDeclA, nullptr, 0},
    };
    for (const CCase& c : cases) {
        // Starts at 0 so that 0xFFFFFFFF must have been written by the failed call. The setters
        // refuse that value too, so a caller that ignores the result cannot draw with it.
        DWORD h = 0;
        EXPECT_EQ(m_pDev->CreateVertexShader(c.pDecl, c.pFunction, &h, c.usage), D3DERR_INVALIDCALL)
            << c.szWhat;
        EXPECT_EQ(h, 0xFFFFFFFFu) << c.szWhat;
    }
    DWORD h = 0;
    EXPECT_EQ(m_pDev->CreatePixelShader(m_vs.data(), &h), D3DERR_INVALIDCALL);
    EXPECT_EQ(h, 0xFFFFFFFFu);
    TakeReports();
}

TEST_F(ShaderDevice, ConstantsAreRecordedPerDrawAndSurviveShaderSwitches) {
    const DWORD vsA = MakeVertex(), vsB = MakeVertex(), ps = MakePixel();
    // One call fills two registers, c4 from the first row and c5 from the second, so the 7 checked
    // below is the third component of c5.
    const float c4[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    const float p7[4] = {0.5f, -0.5f, 0.25f, 1};
    ASSERT_EQ(m_pDev->SetVertexShaderConstant(4, c4, 2), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(7, p7, 1), D3D_OK);
    // Ranges past the last register are refused whole: nothing of them lands.
    const float big[3][4] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
    // 94 + 3 = 97 passes the 96 registers by one. c94 and c95 would fit, and the zero found later
    // in c94 shows that the part in range was not written either.
    EXPECT_EQ(m_pDev->SetVertexShaderConstant(94, big, 3), D3DERR_INVALIDCALL);
    // 6 + 3 = 9 against eight pixel registers: c6 must stay 0 and c7 must keep its -0.5.
    EXPECT_EQ(m_pDev->SetPixelShaderConstant(6, big, 3), D3DERR_INVALIDCALL);
    // In 32 bits 0xFFFFFFFF + 2 wraps to 1, so a check that simply adds start and count would let
    // this range through.
    EXPECT_EQ(m_pDev->SetVertexShaderConstant(0xFFFFFFFFu, big, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 3u);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    // The constants were set once, before a shader was bound, and belong to the device. Going from
    // A to B and back shows that a switch does not clear them.
    for (DWORD vs : {vsA, vsB, vsA}) {
        ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
        ASSERT_EQ(DrawQuad(), D3D_OK);
    }
    const CCallLog& log = *GetCallLog(m_pDev);
    ASSERT_EQ(log.DrawCount(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(log.VertexConstantAtDraw(k, 5)[2], 7.0f);
        EXPECT_EQ(log.VertexConstantAtDraw(k, 94)[0], 0.0f);
        EXPECT_EQ(log.PixelConstantAtDraw(k, 7)[1], -0.5f);
        EXPECT_EQ(log.PixelConstantAtDraw(k, 6)[0], 0.0f);
    }
    EXPECT_EQ(log.ShadersAtDraw(1)[0], vsB);
    EXPECT_EQ(log.ShadersAtDraw(2)[1], ps);
}

TEST_F(ShaderDevice, ShadersMadeOnAnotherThreadDrawOnTheDeviceThread) {
    DWORD vs = 0, ps = 0, gone = 0;
    std::thread loader([&] {
        EXPECT_EQ(m_pDev->CreateVertexShader(kDeclA, m_vs.data(), &vs, 0), D3D_OK);
        EXPECT_EQ(m_pDev->CreatePixelShader(m_ps.data(), &ps), D3D_OK);
        EXPECT_EQ(m_pDev->CreatePixelShader(m_ps.data(), &gone), D3D_OK);
        // Deleted on the loader thread, and the device thread must see it: binding this handle at
        // the end is refused.
        EXPECT_EQ(m_pDev->DeletePixelShader(gone), D3D_OK);
    });
    // The join orders the loader's writes to vs, ps and gone before the reads below; without it
    // they would be a data race.
    loader.join();
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    EXPECT_EQ(DrawQuad(), D3D_OK);
    EXPECT_EQ(m_pDev->SetPixelShader(gone), D3DERR_INVALIDCALL);
    EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(ShaderDevice, ResetKeepsShadersAndClearsBindingsAndConstants) {
    const DWORD vs = MakeVertex(), ps = MakePixel();
    // Ones, because a cleared constant reads 0 and leftovers must be told apart from it.
    const float c[4] = {1, 1, 1, 1};
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(m_pDev->SetVertexShaderConstant(0, c, 1), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShaderConstant(0, c, 1), D3D_OK);
    D3DPRESENT_PARAMETERS pp = WindowedParams(16, 16);
    ASSERT_EQ(m_pDev->Reset(&pp), D3D_OK);
    // Both start at 1, so the zeros expected below must come from the getters.
    DWORD v = 1, p = 1;
    ASSERT_EQ(m_pDev->GetVertexShader(&v), D3D_OK);
    ASSERT_EQ(m_pDev->GetPixelShader(&p), D3D_OK);
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(p, 0u);
    // The old handles bind again without a new Create call, which shows that the shaders outlived
    // Reset.
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_pDev->SetPixelShader(ps), D3D_OK);
    ASSERT_EQ(DrawQuad(), D3D_OK);
    // Nothing was drawn before Reset, so index 0 is the draw just made.
    EXPECT_EQ(GetCallLog(m_pDev)->VertexConstantAtDraw(0, 0)[0], 0.0f);
    EXPECT_EQ(GetCallLog(m_pDev)->PixelConstantAtDraw(0, 0)[0], 0.0f);
}

TEST_F(ShaderDevice, ReportedVersionsBoundWhatIsCreated) {
    // The low word holds the major and minor version: 0x0101 is 1.1 and 0x0103 is 1.3. That puts
    // the ps.1.4 function in m_ps one step above the limit.
    SetReportedShaderVersions(m_pDev, 0xFFFE0101u, 0xFFFF0103u);
    D3DCAPS8 caps{};
    ASSERT_EQ(m_pDev->GetDeviceCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.PixelShaderVersion, 0xFFFF0103u);
    DWORD h = 0;
    EXPECT_EQ(m_pDev->CreatePixelShader(m_ps.data(), &h), D3DERR_INVALIDCALL) << "ps.1.4 on a 1.3 device";
    TakeReports();
    // Exactly at the limit, so creation succeeds. It uses tex because texld needs ps.1.4.
    const std::vector<DWORD> ps13 = Function("ps.1.3\ntex t0\nmov r0, t0\n");
    EXPECT_EQ(m_pDev->CreatePixelShader(ps13.data(), &h), D3D_OK);
}

// A declaration may span more than the stride of user-memory vertices (the streamed copy is
// padded); a buffer must hold the last vertex's whole declaration.
TEST_F(ShaderDevice, BufferDrawsMustHoldTheLastVertexsDeclaration) {
    const DWORD vs = MakeVertex();
    ASSERT_EQ(m_pDev->SetVertexShader(vs), D3D_OK);
    EXPECT_EQ(DrawQuad(), D3D_OK);  // 4 × 20 bytes from user memory for a 28-byte declaration
    // Vertex 3 starts at 3 × 20 = 60 and its declaration reads 28 bytes, so the buffer must hold
    // 88. Four strides make 80, which is 8 short.
    for (UINT nLength : {4u * 20u, 3u * 20u + 28u}) {
        IDirect3DVertexBuffer8* pVb = nullptr;
        ASSERT_EQ(m_pDev->CreateVertexBuffer(nLength, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &pVb), D3D_OK);
        ASSERT_EQ(m_pDev->SetStreamSource(0, pVb, 20), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        const HRESULT hr = m_pDev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        EXPECT_EQ(hr, nLength == 80u ? D3DERR_INVALIDCALL : D3D_OK) << nLength;
        // Unbinding first makes the device let go of the buffer before the test gives up its own
        // reference.
        ASSERT_EQ(m_pDev->SetStreamSource(0, nullptr, 0), D3D_OK);
        pVb->Release();
    }
    // The two sizes together give one report, from the refused draw on the 80-byte buffer.
    EXPECT_EQ(TakeReports().size(), 1u);
}

// Run by the ctest case that sets KV_REPORT_SHADERS=0 as well as by the plain run.
TEST_F(ShaderDevice, ReportSettingSwitchesTheTokensAndCreation) {
    // The expected values follow the setting, so one body serves both runs. Only the exact text
    // "0" counts as off; an unset value falls back to "1".
    const bool bOff = std::strcmp(platform::GetSetting("KV_REPORT_SHADERS", "1"), "0") == 0;
    D3DCAPS8 caps{};
    ASSERT_EQ(m_pDev->GetDeviceCaps(&caps), D3D_OK);
    // A version of 0.0 is how a Direct3D 8 device says that it has no vertex shaders.
    EXPECT_EQ(caps.VertexShaderVersion, bOff ? 0xFFFE0000u : 0xFFFE0101u);
    EXPECT_EQ(caps.PixelShaderVersion, bOff ? 0xFFFF0000u : 0xFFFF0104u);
    DWORD h = 0;
    // The reported version also bounds creation, so with 0.0 even a well-formed vs.1.1 function is
    // refused.
    EXPECT_EQ(m_pDev->CreateVertexShader(kDeclA, m_vs.data(), &h, 0), bOff ? D3DERR_INVALIDCALL : D3D_OK);
    EXPECT_EQ(m_pDev->CreatePixelShader(m_ps.data(), &h), bOff ? D3DERR_INVALIDCALL : D3D_OK);
    TakeReports();
}

}  // namespace
