/*
 * Converts poses between ODE bodies and row-vector matrices, blends values and angles, adds spin
 * to a body and cuts a file path down to its base name. The two pose functions mirror each other,
 * so a change to the element order in one must be made in the other too.
 */
#include "physics/records/PhysicMath.h"

#include <cmath>
#include <cstring>
#include <numbers>

void BodyToMatrix(CMatrix4& out, dBodyID body) {
    const dReal* pR = dBodyGetRotation(body);
    const dReal* pP = dBodyGetPosition(body);
    // ODE keeps a 3 x 4 row-major rotation: element (r, c) at pR[r * 4 + c].
    for (int r = 0; r < 3; ++r) {
        // Row r takes ODE's column r because ODE's rotation multiplies column vectors; without the
        // swap the body would appear turned the opposite way.
        for (int c = 0; c < 3; ++c) out.m[r][c] = static_cast<float>(pR[c * 4 + r]);
        out.m[r][3] = 0.0f;
    }
    for (int c = 0; c < 3; ++c) out.m[3][c] = static_cast<float>(pP[c]);
    out.m[3][3] = 1.0f;
}

void MatrixToBody(dBodyID body, const CMatrix4& m) {
    dMatrix3 R;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) R[r * 4 + c] = m.m[c][r];
        R[r * 4 + 3] = 0.0;
    }
    dBodySetRotation(body, R);
    dBodySetPosition(body, m.m[3][0], m.m[3][1], m.m[3][2]);
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float LerpAngle(float a, float b, float t) {
    constexpr float kPi = std::numbers::pi_v<float>;
    if (std::fabs(a - b) < kPi) return a + (b - a) * t;
    // Lifting the negative angle by a full turn lets the blend cross pi: a = 3, b = -3, t = 0.75
    // makes b 3.283 and the result 3.212, which wraps to -3.071 below.
    if (a < 0.0f) {
        a += 2.0f * kPi;
    } else if (b < 0.0f) {
        b += 2.0f * kPi;
    } else {
        return 0.0f;
    }
    float fResult = a + (b - a) * t;
    if (fResult >= kPi) fResult -= 2.0f * kPi;
    return fResult;
}

void AddAngularVelocity(dBodyID body, float dx, float dy, float dz) {
    if (body == nullptr) return;
    const dReal* pW = dBodyGetAngularVel(body);
    dBodySetAngularVel(body, pW[0] + dx, pW[1] + dy, pW[2] + dz);
}

void StripPathAndExtension(char* szText) {
    if (szText == nullptr) return;
    char work[512];
    const std::size_t nLength = strnlen(szText, sizeof work - 1);
    std::memcpy(work, szText, nLength);
    work[nLength] = '\0';
    // Tokens as strtok gives them: runs of separators never make an empty token.
    const char* tokens[256];
    std::size_t nTokens = 0;
    char* pSave = nullptr;
    for (char* p = strtok_r(work, "\\.", &pSave); p != nullptr; p = strtok_r(nullptr, "\\.", &pSave)) {
        // 511 characters hold at most 256 tokens.
        if (nTokens < sizeof tokens / sizeof tokens[0]) tokens[nTokens++] = p;
    }
    if (nTokens < 2) return;
    const char* szBase = tokens[nTokens - 2];
    // The token fits in place, since at least one separator and one more character followed it in
    // szText.
    std::memmove(szText, szBase, std::strlen(szBase) + 1);
}
