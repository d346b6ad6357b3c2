// kvshader: assembles shader text as the game does and prints what the device makes of it.
//   kvshader FILE...        each file's IR and GLSL, or its "file(line): error: ..." line
//   kvshader --link VS PS   also draws the pair once on an offscreen device, which compiles and
//                           links it; GL's log is printed when it fails
// The exit status is 1 when any file fails to assemble or the pair fails to link.
#include "shader/ShaderGlsl.h"

#include <kv/d3d8/AsmParser.h>
#include <kv/d3d8/D3D8.h>
#include <kv/win32/Message.h>
#include <kv/win32/Window.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace platform::d3d;

// Each shader text becomes a CShaderIr, and everything after that works from the IR: Print turns
// it into readable IR and GLSL, while Link serializes it to tokens for a real device. Both build
// their vertex inputs through DeclarationFor, so the GLSL shown and the program drawn read the
// same registers. In link mode main checks that the first file is a vertex shader and the second a
// pixel shader before either is printed or linked. Results go to stdout, errors and device
// messages to stderr.
bool Assemble(const char* szPath, CShaderIr& ir) {
    std::ifstream in(szPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: error: cannot open the file\n", szPath);
        return false;
    }
    std::string text;
    // One byte more than the limit is asked for, so an overlong file still reaches the parser with
    // a size above the limit instead of being cut to one that fits.
    text.resize(kMaxShaderTextBytes + 1);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with the stream's fail bit set, so the byte
    // count, not the stream state, tells how much text there is.
    text.resize(static_cast<size_t>(in.gcount()));
    AsmParser parser(szPath, text.data(), text.size());
    if (!parser.Parse(ir)) {
        std::fprintf(stderr, "%s\n", parser.Error().c_str());
        return false;
    }
    return true;
}

// A declaration giving every input register the program reads four floats, in register order.
CVertexDecl DeclarationFor(const CShaderIr& ir, std::vector<DWORD>& tokens) {
    // One bit per input register: a program reading v0 and v3 gives 9, which becomes the tokens
    // stream 0, register 0, register 3, end. Reading a register twice sets the same bit, so it is
    // declared once.
    unsigned nRead = 0;
    for (const CShaderInstr& in : ir.instrs)
        for (int k = 0; k < in.nSrc; ++k)
            if (in.src[k].type == ERegType::Input) nRead |= 1u << in.src[k].index;
    tokens = {D3DVSD_STREAM(0)};
    for (DWORD r = 0; r < 16; ++r)
        if (nRead & (1u << r)) tokens.push_back(D3DVSD_REG(r, D3DVSDT_FLOAT4));
    tokens.push_back(D3DVSD_END());
    CVertexDecl decl;
    (void)ParseDeclaration(tokens.data(), decl);
    return decl;
}

void Print(const char* szPath, const CShaderIr& ir) {
    std::printf("== %s\n-- IR\n%s-- GLSL\n", szPath, FormatShaderIr(ir).c_str());
    CStateKey key;
    std::memset(&key, 0, sizeof key);
    if (ir.IsPixel()) {
        // No texture is bound here to tell its kind, so samplers in the program's mask are taken
        // as 2D and the rest stay 0; a mask of 5 marks samplers 0 and 2.
        uint8_t samplers[8] = {};
        for (int i = 0; i < 8; ++i)
            if (PixelShaderSamplerMask(ir) & (1u << i)) samplers[i] = kSampler2D;
        std::printf("%s", GenerateShaderPixelGlsl(ir, samplers, key).c_str());
    } else {
        std::vector<DWORD> tokens;
        std::printf("%s", GenerateShaderVertexGlsl(ir, DeclarationFor(ir, tokens), key).c_str());
    }
}

int ShowError(const char* szWhat) {
    std::fprintf(stderr, "kvshader: %s\n", szWhat);
    return 1;
}

void OnInvalid(const char* szWhat) {
    std::fprintf(stderr, "device: %s\n", szWhat);
}

// Draws one quad with the pair on a 4 x 4 offscreen device; the device compiles and links it.
int Link(const CShaderIr& vs, const CShaderIr& ps) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.lpszClassName = "kvshader";
    (void)RegisterClassA(&wc);
    HWND hWnd =
        CreateWindowExA(0, "kvshader", "kvshader", WS_POPUP, 0, 0, 4, 4, nullptr, nullptr, nullptr, nullptr);
    IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!hWnd || !pD3D) return ShowError("no window or no Direct3D");
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 4;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    IDirect3DDevice8* pDev = nullptr;
    if (FAILED(
            pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDev))) {
        pD3D->Release();
        return ShowError("no GL device (set SDL_VIDEODRIVER=offscreen for a headless run)");
    }
    int nFailures = 0;
    // The handler only prints; whether the link failed is decided by the return codes and the
    // program count below.
    SetValidationHandler([](const char* sz) { OnInvalid(sz); });
    std::vector<DWORD> tokens;
    (void)DeclarationFor(vs, tokens);
    const std::vector<DWORD> fv = SerializeShaderIr(vs), fp = SerializeShaderIr(ps);
    DWORD hVs = 0, hPs = 0;
    if (FAILED(pDev->CreateVertexShader(tokens.data(), fv.data(), &hVs, 0)) ||
        FAILED(pDev->CreatePixelShader(fp.data(), &hPs))) {
        nFailures = 1;
    } else {
        // Four vertices of 16 registers with four floats each, a stride of 256 bytes, so the data
        // suffices whichever inputs the declaration names. The zeros put no picture on screen; the
        // draw is there to make the device build the program.
        const float quad[4][4 * 16] = {};
        (void)pDev->SetVertexShader(hVs);
        (void)pDev->SetPixelShader(hPs);
        (void)pDev->BeginScene();
        if (FAILED(pDev->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]))) nFailures = 1;
        (void)pDev->EndScene();
        (void)pDev->SetPixelShader(0);
        (void)pDev->SetVertexShader(D3DFVF_XYZ);
        (void)pDev->DeleteVertexShader(hVs);
        (void)pDev->DeletePixelShader(hPs);
        // A draw can succeed without a linked program, so the count is checked too. It is read
        // after the shaders are deleted and has to still include their program then.
        if (LinkedProgramCount(pDev) == 0) nFailures = 1;
    }
    pDev->Release();
    pD3D->Release();
    DestroyWindow(hWnd);
    // Cleared only after the device is released, so that messages from its teardown are still
    // printed.
    SetValidationHandler(nullptr);
    std::printf(nFailures ? "link: failed\n" : "link: ok\n");
    return nFailures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kvshader FILE...\n       kvshader --link VS PS\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--link") == 0) {
        if (argc != 4) return ShowError("--link takes a vertex shader and a pixel shader");
        CShaderIr vs, ps;
        if (!Assemble(argv[2], vs) || !Assemble(argv[3], ps)) return 1;
        if (vs.IsPixel() || !ps.IsPixel())
            return ShowError("--link takes a vertex shader, then a pixel shader");
        Print(argv[2], vs);
        Print(argv[3], ps);
        return Link(vs, ps);
    }
    int nStatus = 0;
    for (int i = 1; i < argc; ++i) {
        // A new IR for each file, so nothing carries over from the one before; a file that fails
        // sets the status and the rest are still printed.
        CShaderIr ir;
        if (!Assemble(argv[i], ir)) {
            nStatus = 1;
            continue;
        }
        Print(argv[i], ir);
    }
    return nStatus;
}
