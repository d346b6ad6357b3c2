/*
 * Moves a body through the brush hulls of nearby objects and over the terrain. moveEntityHF drives
 * a move: it chooses between a free slide and a walk, and may retry as a step up. SlideMove and
 * MoveEntity do the moving through Trace, which runs CheckBrush on the candidates' hulls and then
 * applies the terrain height. Results travel in members such as m_fFraction, m_pHitPlane and
 * m_vEndPosition, which the next trace overwrites, so they must be read first. The body's box, the
 * candidates and the terrain have to be set before a move.
 */
#include "Collision/move/Colision.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Collision/brush/BspBrush.h"
#include "engine/profiler/ProfilerScope.h"
#include "models/static/StandardMeshObject.h"
#include "models/static/StaticObject.h"
#include "models/static/TreeMeshObject.h"
#include "models/terrain/Terrain.h"

// One shared instance holds the state of a single trace, so moves through it must not overlap.
CColision g_Colision;

namespace {

constexpr char kMoveSample[] = "CColision::moveEntityHF";
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kGroundProbe = 0.01f;  // below the body's feet, where the height field's plane is read

float SlopeDegrees(const CVector3& n) {
    // Rounding can push n.y just over 1, where acos gives NaN. A level floor (y = 1) gives 0
    // degrees, a wall (y = 0) gives 90.
    return std::acos(std::min(n.y, 1.0f)) * kDegreesPerRadian;
}

const CStaticObject* ObjectOf(const ColisionCandidate& c) {
    // The kind tells which class the pointer really refers to. It is cast to that class first and
    // only then converted to the common base, so the base address comes out right.
    if (c.kind == ColisionCandidate::kKindStandardMesh)
        return static_cast<const CStandardMeshObject*>(c.object);
    if (c.kind == ColisionCandidate::kKindTreeMesh) return static_cast<const CTreeMeshObject*>(c.object);
    return nullptr;
}

}  // namespace

void CColision::SetBoundingBox(CVector3 vMin, CVector3 vMax) {
    // CheckBrush takes the cylinder's radius from vMax.x alone and its bottom and top from the two
    // y values.
    m_nShape = kShapeCylinder;
    m_vBoxMin = vMin;
    m_vBoxMax = vMax;
}

void CColision::ResetTrace() {
    // Fraction 1 with no plane means a free path; CheckBrush only ever lowers the fraction.
    m_bAllSolid = false;
    m_fFraction = 1.0f;
    m_pHitPlane = nullptr;
}

void CColision::CheckBrush(const CBspBrush& brush) {
    // A brush without planes bounds nothing; it must not count as containing every segment.
    if (brush.m_Planes.Count() == 0) return;
    // Clips the segment against each plane, keeping the latest entry and the earliest exit. The
    // segment meets the convex brush only if it enters the last plane before it leaves the first.
    float fEnter = -1.0f, fLeave = 1.0f;
    const CBrushPlane* pLead = nullptr;
    bool bStartOut = false, bEndOut = false;
    for (const auto& pPlane : brush.m_Planes) {
        const CVector3& n = pPlane->m_vNormal;
        CVector3 o;
        // Rather than growing the brush by the body, this tests the body's point that reaches
        // furthest into the plane: the rim opposite the normal, at the bottom for planes facing up
        // and at the top otherwise. With n = (1, 0, 0) and r = 0.5, o.x is -0.5.
        if (m_nShape == kShapeCylinder) {
            const float h = std::sqrt(n.x * n.x + n.z * n.z);
            const float r = m_vBoxMax.x;
            // Floors and ceilings have no horizontal part, and dividing by h would fail.
            if (h != 0.0f) {
                o.x = -r * n.x / h;
                o.z = -r * n.z / h;
            }
            o.y = n.y > 0.0f ? m_vBoxMin.y : m_vBoxMax.y;
        }
        const float d1 = m_vStart.Add(o).Dot(n) - pPlane->m_fDistance;
        const float d2 = m_vEnd.Add(o).Dot(n) - pPlane->m_fDistance;
        // A point exactly on a plane is outside it: a body lifted exactly to a ledge's top neither
        // stands inside the ledge nor is blocked by it, so it can walk on and be set down there.
        if (d1 >= 0.0f) bStartOut = true;
        if (d2 >= 0.0f) bEndOut = true;
        if (d1 >= 0.0f && d2 >= d1) return;  // never reaches this plane's inside
        // The segment stays behind this plane, so the plane sets neither an entry nor an exit.
        if (d1 < 0.0f && d2 <= 0.0f) continue;
        // The two tests above let through only unequal distances, so the divisions below never
        // divide by zero; the message reports a difference that is merely tiny.
        if (std::fabs(d1 - d2) < 1e-9f) std::fputs("CColision::CheckBrush 발산 가능성 발견!!!!!!\n", stderr);
        if (d1 > d2) {
            // Without the margin, d1 = 3 and d2 = -1 would enter at 3 / 4 = 0.75. The margin moves
            // the stop a little before the plane.
            const float f = (d1 - kMargin) / (d1 - d2);
            if (f > fEnter) {
                fEnter = f;
                pLead = pPlane.get();
            }
        } else {
            const float f = (d1 + kMargin) / (d1 - d2);
            if (f < fLeave) fLeave = f;
        }
    }
    // A body that starts inside is not stopped by this brush, so it can move out; m_bAllSolid is
    // set only if it ends inside as well.
    if (!bStartOut) {
        if (!bEndOut) m_bAllSolid = true;
        return;
    }
    // fEnter > -1 means that some plane was entered, and the last test keeps the nearest hit of
    // all brushes so far. An entry within the margin comes out negative and is raised to 0.
    if (fEnter < fLeave && fEnter > -1.0f && fEnter < m_fFraction) {
        m_fFraction = std::max(fEnter, 0.0f);
        m_pHitPlane = pLead;
        m_nHitBrushKind = brush.m_nKind;
    }
}

// True only if both ends lie inside the brush. The call discards the result of the previous trace.
bool CColision::TestBrush(CVector3 vStart, CVector3 vEnd, const CBspBrush& brush) {
    ResetTrace();
    m_vStart = vStart;
    m_vEnd = vEnd;
    CheckBrush(brush);
    return m_bAllSolid;
}

bool CColision::Trace(CVector3 vStart, CVector3 vEnd) {
    // A trace without movement looks at neither brushes nor terrain, so it returns false even for
    // a body resting on the ground.
    if (vEnd.Subtract(vStart).LengthSq() == 0.0f) {
        m_vEndPosition = vStart;
        m_fFraction = 1.0f;
        m_pHitPlane = nullptr;
        return false;
    }
    ResetTrace();
    m_vStart = vStart;
    m_vEnd = vEnd;
    for (const ColisionCandidate& candidate : m_Candidates) {
        const CStaticObject* pObject = ObjectOf(candidate);
        if (!pObject) continue;
        for (const auto& pBrush : pObject->m_Hulls) {
            // Hulls of the two volume kinds don't stop a move.
            if (!pBrush || pBrush->m_nKind == CBspBrush::kKindVolume0 ||
                pBrush->m_nKind == CBspBrush::kKindVolume1)
                continue;
            CheckBrush(*pBrush);
        }
    }
    // An unhindered move takes vEnd itself, free of the rounding that scaling would add.
    m_vEndPosition = m_fFraction == 1.0f ? vEnd : vStart.Add(vEnd.Subtract(vStart).Scale(m_fFraction));
    float h = 0.0f;
    if (!m_pTerrain || !m_pTerrain->GetHeight(&h, m_vEndPosition.x, m_vEndPosition.z)) return false;
    if (!(m_vEndPosition.y + m_vBoxMin.y < h)) return false;
    // A body inside a brush for the whole way is put back at its start instead of being lifted to
    // the terrain.
    if (m_bAllSolid) {
        m_vEndPosition = vStart;
        m_fFraction = 1.0f;
        m_pHitPlane = nullptr;
    } else {
        // Sets the body's bottom on the ground: with h = 5 and m_vBoxMin.y = -1 the position
        // becomes 6. The fraction stays as it was, so ground contact alone doesn't count as a
        // blocked move.
        m_vEndPosition.y = h - m_vBoxMin.y;
    }
    return true;
}

void CColision::ClipVelocity(CVector3 vIn, CVector3 vNormal, CVector3& vOut, float fOverbounce) {
    // A factor above 1 pushes the result slightly off the plane. At 1.01, a fall of -10 onto a
    // level floor becomes -10 + 10.1 = 0.1 upward.
    vOut = vIn.Subtract(vNormal.Scale(vIn.Dot(vNormal) * fOverbounce));
}

int CColision::SlopeFlag(const CBrushPlane& plane) {
    return SlopeDegrees(plane.m_vNormal) > kMaxWalkableDegrees ? kSteep : kWalkable;
}

int CColision::MoveEntity(CVector3& vPosition, float dx, float dy, float dz) {
    int nFlags = Trace(vPosition, vPosition.Add(CVector3(dx, dy, dz))) ? kWalkable : 0;
    vPosition = m_vEndPosition;
    if (m_pHitPlane) nFlags |= SlopeFlag(*m_pHitPlane);
    return nFlags;
}

// Moves along vVelocity for fTime and turns the velocity along the planes it hits, for at most
// four traces. Both references are updated, and the result combines the slope flags met on the
// way.
int CColision::SlideMove(CVector3& vPosition, CVector3& vVelocity, float fTime) {
    constexpr int kMaxBumps = 4;
    constexpr int kMaxPlanes = 5;
    int nBlocked = 0;
    float fTimeLeft = fTime;
    const CVector3 vPrimal = vVelocity;
    CVector3 vReference = vVelocity;
    CVector3 planes[kMaxPlanes];
    int nPlanes = 0;
    for (int nBump = 0; nBump < kMaxBumps; ++nBump) {
        if (Trace(vPosition, vPosition.Add(vVelocity.Scale(fTimeLeft)))) nBlocked |= kWalkable;
        // Once the body has moved, the planes collected earlier no longer hold it, so the list and
        // the reference velocity start afresh.
        if (m_fFraction > 0.0f) {
            vPosition = m_vEndPosition;
            vReference = vVelocity;
            nPlanes = 0;
        }
        if (m_fFraction == 1.0f) return nBlocked;
        if (m_pHitPlane) nBlocked |= SlopeFlag(*m_pHitPlane);
        // From 1.0, a stop at 0.25 leaves 0.75, and a following stop at 0.5 leaves 0.375.
        fTimeLeft -= fTimeLeft * m_fFraction;
        if (nPlanes < kMaxPlanes && m_pHitPlane) planes[nPlanes++] = m_pHitPlane->m_vNormal;

        int nTaken = -1;
        CVector3 vNew;
        for (int i = 0; i < nPlanes && nTaken < 0; ++i) {
            // Each plane is tried on the reference velocity, not on the last result. The first one
            // whose outcome doesn't lead into another collected plane is taken.
            ClipVelocity(vReference, planes[i], vNew, 1.01f);
            bool bOk = true;
            for (int j = 0; j < nPlanes && bOk; ++j)
                if (j != i && vNew.Dot(planes[j]) < 0.0f) bOk = false;
            if (bOk) nTaken = i;
        }
        if (nTaken >= 0) {
            vVelocity = vNew;
        } else if (nPlanes == 2) {
            // With two planes that exclude each other, the way left is along the line where they
            // meet.
            const CVector3 vDir = planes[0].Cross(planes[1]);
            vVelocity = vDir.Scale(vDir.Dot(vVelocity));
        } else {
            // Wedged with no way out: stop here.
            vVelocity = CVector3();
            return kWedged;
        }
        // Stops once the velocity no longer points along the original direction, so the body
        // doesn't bounce back and forth in a corner.
        if (vVelocity.Dot(vPrimal) <= 0.0f) {
            vVelocity = CVector3();
            return nBlocked;
        }
    }
    return nBlocked;
}

int CColision::moveEntityHF(CVector3& vPosition, CVector3& vVelocity) {
    CProfilerScope sample(kMoveSample);
    m_nResultFlags = 0;
    if (vVelocity.LengthSq() == 0.0f) return 0;
    m_nHitBrushKind = -1;
    const CVector3 vStartPosition = vPosition;
    const CVector3 vStartVelocity = vVelocity;

    // The probe moves a copy straight up or down to learn what lies there; vPosition itself stays
    // put.
    CVector3 vProbe = vPosition;
    const int nProbe = MoveEntity(vProbe, 0.0f, vVelocity.y, 0.0f);
    // A probe that ends on the terrain hits no brush plane, and the whole displacement is swept at
    // once. A fall deeper than the body is tall (a long frame's: it grows with the square of the
    // frame's length) would carry the body that way into the ground and wholly under what stands on
    // it, a ladder's rails or a thin wall, before the terrain lifts it back up behind them: then the
    // height field's plane under the body decides whether it stands on ground.
    const CBrushPlane* pGround = m_pHitPlane;
    CBrushPlane terrainPlane;
    if (pGround == nullptr && (nProbe & kWalkable) != 0 && -vVelocity.y > m_vBoxMax.y - m_vBoxMin.y &&
        CheckHeightField(vProbe.Add(CVector3(0.0f, m_vBoxMin.y - kGroundProbe, 0.0f)), terrainPlane))
        pGround = &terrainPlane;
    int nFlags = 0;
    if (pGround && SlopeDegrees(pGround->m_vNormal) <= kMaxWalkableDegrees) {
        // On walkable ground the level part is moved first and the vertical part after it, so a
        // fall isn't turned into sliding down the slope. Only the vertical velocity is handed back
        // to the caller.
        vVelocity.y = 0.0f;
        nFlags = vVelocity.LengthSq() != 0.0f ? SlideMove(vPosition, vVelocity, 1.0f) : 0;
        vVelocity = CVector3(0.0f, vStartVelocity.y, 0.0f);
        nFlags |= MoveEntity(vPosition, 0.0f, vStartVelocity.y, 0.0f);
    } else {
        nFlags = SlideMove(vPosition, vVelocity, 1.0f);
    }

    // A steep obstacle may be a step: go back to the start, rise by kStepHeight, move level, then
    // come down by the same height plus the original vertical motion.
    if ((nFlags & kSteep) &&
        (vStartVelocity.x * vStartVelocity.x + vStartVelocity.z * vStartVelocity.z) != 0.0f) {
        const CVector3 vKeptPosition = vPosition, vKeptVelocity = vVelocity;
        const int nKeptFlags = nFlags;
        vPosition = vStartPosition;
        (void)MoveEntity(vPosition, 0.0f, kStepHeight, 0.0f);
        vVelocity = CVector3(vStartVelocity.x, 0.0f, vStartVelocity.z);
        nFlags |= SlideMove(vPosition, vVelocity, 1.0f);
        (void)MoveEntity(vPosition, 0.0f, vStartVelocity.y - kStepHeight, 0.0f);
        // The step counts only if the way down ends on a brush plane that is flat enough. Landing
        // on terrain alone sets no plane, so the first result is restored then too.
        if (!(m_pHitPlane && SlopeDegrees(m_pHitPlane->m_vNormal) <= kMaxStepDegrees)) {
            vPosition = vKeptPosition;
            vVelocity = vKeptVelocity;
            nFlags = nKeptFlags;
        }
    }
    m_nResultFlags = nFlags;
    return nFlags;
}

// Returns false without terrain or with the point above it; otherwise fills in the plane of the
// terrain triangle at that spot.
bool CColision::CheckHeightField(CVector3 vPoint, CBrushPlane& plane) {
    float h = 0.0f;
    if (!m_pTerrain || !m_pTerrain->GetHeight(&h, vPoint.x, vPoint.z)) return false;
    if (vPoint.y > h) return false;
    const CTerrain& t = *m_pTerrain;
    const float fPatchX = static_cast<float>(t.quadsX) * t.quadSize;
    const float fPatchZ = static_cast<float>(t.quadsZ) * t.quadSize;
    const int nColumn = static_cast<int>(vPoint.x / fPatchX);
    const int nRow = static_cast<int>(vPoint.z / fPatchZ);
    // The int cast rounds toward zero, so a slightly negative coordinate would land in patch 0;
    // the separate tests for < 0 catch it. Outside the grid a level plane is returned.
    if (nColumn < 0 || nColumn >= t.patchesX || nRow < 0 || nRow >= t.patchesZ || vPoint.x < 0.0f ||
        vPoint.z < 0.0f) {
        plane.m_vNormal = CVector3(0.0f, 1.0f, 0.0f);
        plane.m_fDistance = 0.0f;
        return true;
    }
    const CTerrainPatch& patch = *t.PatchAt(nRow, nColumn);
    const CVector3& o = patch.origin;
    const float s = t.quadSize;
    // The far edge of the grid belongs to the last quad.
    const int i = std::clamp(static_cast<int>(std::trunc(vPoint.x - o.x) / s), 0, t.quadsX - 1);
    const int j = std::clamp(static_cast<int>(std::trunc(vPoint.z - o.z) / s), 0, t.quadsZ - 1);
    const float fx = vPoint.x - (static_cast<float>(i) * s + o.x);
    const float fz = vPoint.z - (static_cast<float>(j) * s + o.z);
    // The diagonal splits the quad where fx + fz = s. With s = 10, (3, 4) gives -3 and triangle 0,
    // while (8, 5) gives 3 and triangle 1; a point on the diagonal belongs to triangle 1.
    const int nTriangle = (fx + fz - s < 0.0f) ? 0 : 1;
    // PlaneOf takes the z index before the x index.
    const CPlane& p = patch.PlaneOf(j, i, nTriangle);
    plane.m_vNormal = CVector3(p.a, p.b, p.c);
    plane.m_fDistance = p.d;
    return true;
}
