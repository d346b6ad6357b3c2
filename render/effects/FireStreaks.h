#pragma once
// The fire ball's jets and sparks as streaks: each live particle one quad along its flight, as long
// as its size and as wide as a share of it, turned to the view, added onto the frame.
class CBaseTexture;
class CParticle;
class CRenderer;

// For the particles of the array whose life is above 0: t = min(2 x life / life span, 1), colour
// (255, t, t, t) x 255; D the unit velocity, V the view direction, h the half-size, F = D x h / 2 and
// W = (D x V) x h x fWidthShare; corners position + F - W (u 0, v 0), position - F - W (0, 1),
// position + F + W (1, 0), position - F + W (1, 1). One quad batch (SRCCOLOR, ONE) into the open
// sprite group; nothing without a live particle or room in the pack.
void DrawFireStreaks(const CRenderer& renderer, int nCount, const CParticle* pParticles, float fWidthShare,
                     CBaseTexture* pTexture);
