/*
 * Models each cable as a quadratic curve whose middle control point hangs below the straight line
 * between its ends. Build derives the control point and the sway vectors once, and
 * RestoreDeviceObjects then sizes the work buffer from the largest point count Build found. Each
 * frame Update moves the control points with two shared wind phases, samples the curves, culls
 * them and writes the surviving ribbons one after another into the shared vertex buffer. Render
 * draws from the visible flags and first vertices that Update left, so it has to follow Update.
 */
#include "game/world/CableManager.h"

#include "engine/renderer/Renderer.h"
#include "engine/renderer/Resources.h"

#include <kv/crt/Rand.h>

#include <cmath>

CCableManager* g_pCableManager = nullptr;

// The header spells the format as plain numbers; this keeps them equal to Direct3D's own flags.
static_assert(kCableFVF == (D3DFVF_XYZ | D3DFVF_DIFFUSE));

namespace {

constexpr float kTwoPi = 6.28318531f;
constexpr float kMinLength = 0.000001f;

bool HasCurve(const Cable& c) {
    return c.pointCount >= 2;
}

// Normalised unless shorter than the threshold, in which case it is kept as it is.
CVector3 NormalizeOrKeep(const CVector3& v) {
    const float fLength = std::sqrt(v.LengthSq());
    if (fLength < kMinLength) return v;
    return v.Scale(1.0f / fLength);
}

// One point outside is enough to fail, so an occluder that covers a cable only partly does not
// hide it.
bool FrustumHoldsAll(const CFrustum& f, const CVector3* pPoints, int n) {
    for (int i = 0; i < n; ++i)
        if (!f.ContainsPoint(pPoints[i])) return false;
    return true;
}

}  // namespace

CCableManager::CCableManager() = default;

CCableManager::~CCableManager() {
    Clear();
}

void CCableManager::Add(std::unique_ptr<Cable> pCable) {
    if (pCable) m_Cables.push_back(std::move(pCable));
}

void CCableManager::Build() {
    for (const std::unique_ptr<Cable>& p : m_Cables) {
        Cable& c = *p;
        const CVector3 d = c.end.Subtract(c.start);
        const float fLength = std::sqrt(d.LengthSq());
        c.control = c.start.Add(d.Scale(0.5f));
        // The curve itself sags half as far as its control point: with length 10 and weight 0.2
        // the control point drops by 2 and the middle of the curve by 1.
        c.control.y -= fLength * c.weight;
        // The random sign makes some cables start their vertical sway upwards and others
        // downwards, although all share the same wind phase.
        c.swayAxis = (kv_rand() % 2 == 0) ? CVector3(0.0f, fLength, 0.0f) : CVector3(0.0f, -fLength, 0.0f);
        const CVector3 dir = fLength < kMinLength ? CVector3() : d.Scale(1.0f / fLength);
        c.swing = dir.Cross(c.swayAxis).Normalize().Scale(fLength);
        // Build only raises the maximum, and it must do so before RestoreDeviceObjects allocates:
        // Update trusts m_nMaxPoints as the length of the work buffer.
        if (HasCurve(c) && c.pointCount > m_nMaxPoints) m_nMaxPoints = c.pointCount;
    }
}

int CCableManager::RestoreDeviceObjects(CRenderer* pRenderer) {
    m_nUsedVertices = 0;
    m_pPoints.reset();
    m_pPoints = std::make_unique<CVector3[]>(static_cast<std::size_t>(m_nMaxPoints));
    auto pBuffer = std::make_unique<CVertexBuffer>();
    const HRESULT hr =
        pRenderer ? pRenderer->CreateVertexBuffer(static_cast<UINT>(m_nVertexCapacity) * sizeof(CableVertex),
                                                  D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, kCableFVF,
                                                  D3DPOOL_DEFAULT, pBuffer.get())
                  : E_FAIL;
    if (FAILED(hr) || !pBuffer->m_pBuffer) {
        m_pVertexBuffer.reset();
        return -1;
    }
    m_pVertexBuffer = std::move(pBuffer);
    return 0;
}

int CCableManager::InvalidateDeviceObjects() {
    // Direct3D requires default-pool resources to be released before a device reset. The cables
    // and the work buffer stay, and Update and Render do no drawing work until a new buffer
    // exists.
    m_pVertexBuffer.reset();
    return 0;
}

void CCableManager::Update(float dt, const CVector3& vEye, const CVector3& vViewDir, const CFrustum& frustum,
                           std::span<const CFrustum> occluders) {
    (void)vEye;  // the ribbon faces the camera through the view direction alone
    m_fWindPhase1 += dt * 0.78f;
    // The cosine has the same value at phase 0 and 1, so going back to 0 causes no visible jump. A
    // full swing takes 1 / 0.78, about 1.28 seconds.
    if (m_fWindPhase1 > 1.0f) m_fWindPhase1 = 0.0f;
    const float s1 = std::cos(m_fWindPhase1 * kTwoPi) * 0.035f;
    m_fWindPhase2 += dt * 0.95f;
    if (m_fWindPhase2 > 1.0f) m_fWindPhase2 = 0.0f;
    const float s2 = std::cos(m_fWindPhase2 * kTwoPi) * 0.018f;

    // Comes after the wind step, so the phases keep running while there is no buffer.
    if (!m_pVertexBuffer || !m_pPoints) return;
    m_nUsedVertices = 0;
    CVector3* pPoints = m_pPoints.get();
    for (const std::unique_ptr<Cable>& p : m_Cables) {
        Cable& c = *p;
        c.visible = 0;
        // Fewer than two points have no curve (and one point would divide 0 by 0); a count past
        // the work buffer cannot be built.
        if (!HasCurve(c) || c.pointCount > m_nMaxPoints) continue;
        const int n = c.pointCount;
        // Both sway vectors are as long as the cable, so the movement grows with length and
        // weight: length 10, weight 0.2 and a cosine of 1 push the control point sideways by 10 x
        // 0.035 x 0.2 = 0.07.
        const CVector3 control =
            c.control.Add(c.swing.Scale(s1 * c.weight)).Add(c.swayAxis.Scale(s2 * c.weight));
        for (int i = 0; i < n; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(n - 1);
            const float u = 1.0f - t;
            // Weights u², 2tu and t² add up to 1, and the curve meets start at t = 0 and end at t
            // = 1, so the end points never sway.
            pPoints[i] = c.start.Scale(u * u).Add(control.Scale(2.0f * t * u)).Add(c.end.Scale(t * t));
            if (!c.visible && frustum.ContainsPoint(pPoints[i])) c.visible = 1;
        }
        if (!c.visible) continue;
        for (const CFrustum& occluder : occluders) {
            if (FrustumHoldsAll(occluder, pPoints, n)) {
                c.visible = 0;
                break;
            }
        }
        if (!c.visible) continue;
        // A ribbon takes two vertices per point, and one that would fill the buffer exactly is
        // left out too: with 10-point cables 99 fit (1980 vertices), and the next would reach
        // 2000. The loop goes on because a shorter cable may still fit.
        if (m_nUsedVertices + 2 * n >= m_nVertexCapacity) {
            c.visible = 0;
            continue;
        }
        BYTE* pData = nullptr;
        // The first ribbon of a frame discards the old contents, so the driver need not wait for
        // the last frame's drawing. Later ribbons promise not to touch vertices already written,
        // which holds because each starts at m_nUsedVertices.
        const DWORD dwFlags = m_nUsedVertices == 0 ? D3DLOCK_DISCARD : D3DLOCK_NOOVERWRITE;
        if (FAILED(m_pVertexBuffer->Lock(static_cast<UINT>(m_nUsedVertices) * sizeof(CableVertex),
                                         static_cast<UINT>(2 * n) * sizeof(CableVertex), &pData, dwFlags)) ||
            !pData) {
            c.visible = 0;
            return;
        }
        c.firstVertex = m_nUsedVertices;
        CableVertex* pVertices = reinterpret_cast<CableVertex*>(pData);
        const float fHalf = c.thickness * 0.5f;
        for (int i = 1; i < n; ++i) {
            const CVector3 seg = NormalizeOrKeep(pPoints[i].Subtract(pPoints[i - 1]));
            // Perpendicular to both the segment and the view, which turns the flat side to the
            // camera. The ribbon narrows as the cable runs more nearly along the view direction.
            const CVector3 side = seg.Cross(vViewDir).Scale(fHalf);
            // Point 0 has no segment before it and borrows the side vector of the first one.
            if (i == 1) {
                const CVector3 a = pPoints[0].Subtract(side);
                const CVector3 b = pPoints[0].Add(side);
                pVertices[0] = {a.x, a.y, a.z, kCableColor};
                pVertices[1] = {b.x, b.y, b.z, kCableColor};
            }
            const CVector3 a = pPoints[i].Subtract(side);
            const CVector3 b = pPoints[i].Add(side);
            pVertices[2 * i] = {a.x, a.y, a.z, kCableColor};
            pVertices[2 * i + 1] = {b.x, b.y, b.z, kCableColor};
        }
        m_pVertexBuffer->Unlock();
        m_nUsedVertices += 2 * n;
    }
}

void CCableManager::Render(CRenderer* pRenderer) {
    if (!m_pVertexBuffer || !pRenderer) return;
    pRenderer->SetTexture(0, nullptr);
    pRenderer->SetTexture(1, nullptr);
    const CMatrix4 identity;
    // The vertices already hold final positions, so a world matrix left by an earlier draw would
    // displace them.
    pRenderer->SetTransform(D3DTS_WORLD, &identity);
    pRenderer->SetStreamSource(0, m_pVertexBuffer.get(), sizeof(CableVertex));
    pRenderer->SetVertexShader(kCableFVF);
    for (const std::unique_ptr<Cable>& p : m_Cables) {
        const Cable& c = *p;
        if (!c.visible || !HasCurve(c)) continue;
        // A strip of 2n vertices makes 2n - 2 triangles: 10 points give 20 vertices and 18
        // triangles.
        pRenderer->DrawPrimitive(D3DPT_TRIANGLESTRIP, static_cast<UINT>(c.firstVertex),
                                 static_cast<UINT>(2 * c.pointCount - 2));
    }
}

void CCableManager::Clear() {
    m_nUsedVertices = 0;
    // Back to the starting value, so the next Build does not inherit the largest count of the
    // cables freed here.
    m_nMaxPoints = 10;
    InvalidateDeviceObjects();
    m_Cables.clear();
    m_pPoints.reset();
}
