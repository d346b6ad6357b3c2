/*
 * Draws the icons of an atlas by answering, pixel by pixel, whether an icon's shape covers it.
 * AtlasIconCovers fits the drawing into a cell, turns the pixel into a point of the icon's own
 * coordinates and asks Covers, which passes icons it does not draw to MarkCovers and from there to
 * the weapon and vehicle drawings. Each drawing is a union of small shape tests, with holes cut by
 * negated ones. AtlasIconAspect sets how far a drawing may reach sideways, so it has to agree with
 * the coordinates used in the drawings. Nothing is stored between calls.
 */
#include "tools/kvcontent/AtlasIcons.h"

#include <algorithm>
#include <cmath>

namespace kvcontent {
namespace {

// A point in the icon's square: -1 to 1 from left to right and from top to bottom.
struct CPoint {
    // Negative y is up. For icons wider than high x runs past 1, up to the icon's aspect: -3 to 3
    // for a long gun.
    double x, y;
};

// In units of the point coordinates, so strokes grow with the icon: with a half height of 10
// pixels a stroke is 2 pixels wide.
constexpr double kStroke = 0.2;  // a tenth of the square's side

// The edges count as inside, so boxes that share an edge join without a gap. The corners must come
// as low then high; swapped limits cover nothing.
bool InBox(CPoint p, double x0, double y0, double x1, double y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Within half a stroke of the segment from a to b.
bool OnSegment(CPoint p, CPoint a, CPoint b, double fWidth = kStroke) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    // This is the squared length; the root is not needed because the projection below divides by
    // the square.
    const double fLength = dx * dx + dy * dy;
    // The place of the nearest point along the segment, 0 at a and 1 at b. The clamp gives the
    // stroke round ends. For a equal to b it is 0, which avoids a division by zero and turns the
    // segment into a disc.
    const double t =
        fLength <= 0.0 ? 0.0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / fLength, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    // Compares squares: the default width 0.2 gives 0.04 / 4 = 0.01, a distance of up to 0.1 on
    // either side of the line.
    return ex * ex + ey * ey <= fWidth * fWidth / 4.0;
}

bool InDisc(CPoint p, CPoint c, double r) {
    return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) <= r * r;
}

bool OnRing(CPoint p, CPoint c, double r) {
    const double d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y));
    // The stroke lies half inside and half outside the radius: r 0.65 covers distances from 0.55
    // to 0.75.
    return std::abs(d - r) <= kStroke / 2.0;
}

// The cross product of a-b and a-p: its sign tells the side of the line through a and b, and 0
// means on it. From (0, 0) to (1, 0) the point (0, 1), which lies below, gives 1.
double Side(CPoint p, CPoint a, CPoint b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool InTriangle(CPoint p, CPoint a, CPoint b, CPoint c) {
    const double d1 = Side(p, a, b), d2 = Side(p, b, c), d3 = Side(p, c, a);
    // Inside means on the same side of the three edges. Both signs are accepted, so the corners
    // may be listed clockwise or the other way round, and points on an edge belong to the
    // triangle.
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// The outline of the box, a stroke wide inside it.
bool OnFrame(CPoint p, double x0, double y0, double x1, double y1) {
    // The inner edge belongs to the hole. In a box less than two strokes across the inner limits
    // cross, the inner box covers nothing and the frame comes out solid: a height of 0.3 leaves no
    // hole.
    return InBox(p, x0, y0, x1, y1) && !InBox(p, x0 + kStroke, y0 + kStroke, x1 - kStroke, y1 - kStroke);
}

// A person: a round head over rounded shoulders, centred at cx.
bool OnPerson(CPoint p, double cx) {
    // The head ends at y -0.16 and the shoulders start at 0, and this gap keeps the two apart in
    // the icon.
    if (InDisc(p, {cx, -0.42}, 0.26)) return true;
    if (p.y < 0.0 || p.y > 0.8) return false;
    // The body widens downwards, from 0.28 on either side at y 0 through 0.43 at y 0.4 to 0.58 at
    // y 0.8.
    const double fHalf = 0.28 + 0.3 * p.y / 0.8;
    return std::abs(p.x - cx) <= fHalf && InDisc(p, {cx, 0.8}, 0.9);
}

// A convex quadrilateral a-b-c-d (in order around it).
bool InQuad(CPoint p, CPoint a, CPoint b, CPoint c, CPoint d) {
    // Cut along the diagonal a-c, which both triangles include, so no seam shows. Corners out of
    // order would fold the shape over itself.
    return InTriangle(p, a, b, c) || InTriangle(p, a, c, d);
}

bool InEllipse(CPoint p, CPoint c, double rx, double ry) {
    // Scaling by the radii turns the ellipse into a unit circle; neither radius may be 0.
    const double dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// A wheel: a tyre ring around a hub, open between them.
bool OnWheel(CPoint p, CPoint c, double r) {
    // The gap lies between 0.25 and 0.55 of the radius: a wheel of radius 0.42 has its tyre from
    // 0.231 outwards and a hub up to 0.105.
    return (InDisc(p, c, r) && !InDisc(p, c, r * 0.55)) || InDisc(p, c, r * 0.25);
}

// The shared parts of the long guns: a stock from the butt at x0 to the grip, the receiver and a
// pistol grip, so each gun adds its barrel, magazine and sights.
bool OnGunBody(CPoint p, double x0) {
    // The muzzle points right. The stock runs from x0 to -1.0, so x0 must be less than -1.0; the
    // receiver then reaches to 0.9, where the guns attach their barrels.
    return InQuad(p, {x0, -0.35}, {-1.0, -0.45}, {-1.0, 0.05}, {x0, 0.45}) ||
           InBox(p, -1.0, -0.45, 0.9, 0.05) ||
           InQuad(p, {-0.55, 0.05}, {-0.25, 0.05}, {-0.4, 0.7}, {-0.7, 0.7});
}

// The long weapons use x from about -3 to 3, the smaller items less. An icon that is not drawn
// here returns false, which lets MarkCovers go on to the vehicles.
bool WeaponCovers(EAtlasIcon icon, CPoint p) {
    switch (icon) {
        case EAtlasIcon::Knife:
            return InQuad(p, {-0.35, -0.3}, {1.9, -0.3}, {2.8, 0.05}, {-0.35, 0.2}) ||
                   InBox(p, -0.6, -0.6, -0.35, 0.5) || InBox(p, -2.3, -0.25, -0.6, 0.15) ||
                   InDisc(p, {-2.35, -0.05}, 0.3);
        case EAtlasIcon::Carbine:
            return OnGunBody(p, -2.6) || InBox(p, 0.9, -0.35, 2.7, -0.2) ||
                   InBox(p, 0.6, -0.45, 1.7, -0.05) ||
                   InQuad(p, {0.0, 0.05}, {0.4, 0.05}, {0.7, 0.75}, {0.3, 0.85}) ||
                   InBox(p, 2.35, -0.6, 2.45, -0.35) || InBox(p, -0.6, -0.7, 0.2, -0.45);
        case EAtlasIcon::Rifle:
            return OnGunBody(p, -2.9) || InBox(p, 0.9, -0.33, 2.95, -0.22) ||
                   InBox(p, 0.6, -0.45, 2.1, -0.05) || InBox(p, 0.0, 0.05, 0.35, 0.9) ||
                   InBox(p, 2.6, -0.6, 2.7, -0.33);
        case EAtlasIcon::MarksmanRifle:
            // The sight floats 0.2 above the receiver, and the two narrow boxes are the mounts
            // that join them. The two thin segments from (1.6, -0.2) are the legs under the
            // barrel; they share that point, so move both when the barrel moves.
            return OnGunBody(p, -2.9) || InBox(p, 0.9, -0.3, 2.95, -0.2) ||
                   InBox(p, -0.8, -0.95, 0.8, -0.65) || InBox(p, -0.6, -0.65, -0.45, -0.45) ||
                   InBox(p, 0.45, -0.65, 0.6, -0.45) || InBox(p, 0.0, 0.05, 0.3, 0.5) ||
                   OnSegment(p, {1.6, -0.2}, {1.3, 0.9}, 0.12) ||
                   OnSegment(p, {1.6, -0.2}, {1.95, 0.9}, 0.12);
        case EAtlasIcon::ScopedRifle:
            // The last segment and disc are the bolt handle. It starts inside the receiver, so
            // only the part below y 0.05 stands out.
            return OnGunBody(p, -2.9) || InBox(p, 0.9, -0.32, 2.95, -0.2) ||
                   InBox(p, 0.6, -0.45, 2.0, -0.1) || InBox(p, -0.9, -0.95, 0.7, -0.65) ||
                   InBox(p, -0.7, -0.65, -0.55, -0.45) || InBox(p, 0.35, -0.65, 0.5, -0.45) ||
                   OnSegment(p, {-0.1, -0.2}, {0.25, 0.35}, 0.14) || InDisc(p, {0.27, 0.38}, 0.12);
        case EAtlasIcon::Shotgun:
            return OnGunBody(p, -2.7) || InBox(p, 0.9, -0.42, 2.9, -0.22) || InBox(p, 0.9, -0.15, 2.6, 0.0) ||
                   InBox(p, 1.2, -0.2, 2.0, 0.12) || InBox(p, 2.75, -0.55, 2.85, -0.42);
        case EAtlasIcon::RotaryGun:
            // Has its own housing in place of the shared gun body. The three barrels are 0.1 high
            // with gaps of 0.15, and the upright box near the muzzle ties them together.
            return InBox(p, -1.6, -0.5, 0.4, 0.35) || InBox(p, 0.4, -0.4, 2.9, -0.3) ||
                   InBox(p, 0.4, -0.15, 2.9, -0.05) || InBox(p, 0.4, 0.1, 2.9, 0.2) ||
                   InBox(p, 2.3, -0.5, 2.45, 0.3) || OnSegment(p, {-1.2, -0.55}, {-0.9, -0.95}, 0.14) ||
                   OnSegment(p, {-0.9, -0.95}, {0.0, -0.95}, 0.14) ||
                   OnSegment(p, {0.0, -0.95}, {0.2, -0.55}, 0.14) || InBox(p, -1.3, 0.35, -0.95, 0.9) ||
                   InQuad(p, {-2.3, -0.3}, {-1.6, -0.3}, {-1.6, 0.2}, {-2.3, 0.2});
        case EAtlasIcon::FlameThrower:
            // The nozzle flares from a height of 0.4 to 0.6 at the muzzle.
            return InEllipse(p, {-1.4, 0.2}, 1.1, 0.5) || InBox(p, -0.3, -0.35, 2.4, -0.15) ||
                   InQuad(p, {2.4, -0.45}, {2.9, -0.55}, {2.9, 0.05}, {2.4, -0.05}) ||
                   OnSegment(p, {-0.6, 0.2}, {0.3, -0.25}, 0.15) || InBox(p, 0.6, -0.15, 0.85, 0.5);
        case EAtlasIcon::Launcher:
            return InBox(p, -2.2, -0.28, 2.4, 0.22) ||
                   InQuad(p, {-2.9, -0.5}, {-2.2, -0.28}, {-2.2, 0.22}, {-2.9, 0.45}) ||
                   InBox(p, 2.4, -0.36, 2.7, 0.3) || InBox(p, -0.4, -0.7, 0.5, -0.28) ||
                   InBox(p, -0.2, 0.22, 0.1, 0.8) || InBox(p, 0.9, 0.22, 1.15, 0.65);
        case EAtlasIcon::Mine:
            return InEllipse(p, {0.0, 0.35}, 1.45, 0.45) || InBox(p, -0.25, -0.35, 0.25, 0.0) ||
                   InBox(p, -0.08, -0.65, 0.08, -0.35);
        case EAtlasIcon::Grenade:
            return InDisc(p, {-0.1, 0.25}, 0.62) || InBox(p, -0.35, -0.6, 0.2, -0.3) ||
                   OnSegment(p, {0.2, -0.55}, {0.65, 0.35}, 0.16) || OnRing(p, {0.45, -0.65}, 0.2);
        case EAtlasIcon::SmokeGrenade:
            return InBox(p, -0.42, -0.4, 0.42, 0.9) || InBox(p, -0.25, -0.65, 0.2, -0.4) ||
                   OnSegment(p, {0.2, -0.6}, {0.6, 0.3}, 0.16) || OnRing(p, {0.45, -0.75}, 0.17);
        case EAtlasIcon::Charge:
            // The two negated boxes split the body into three blocks. They stand inside the
            // brackets with the body, so the box on top and the wire are not cut.
            return (InBox(p, -1.4, -0.3, 1.4, 0.7) && !InBox(p, -0.9, -0.3, -0.75, 0.7) &&
                    !InBox(p, 0.75, -0.3, 0.9, 0.7)) ||
                   InBox(p, -0.45, -0.7, 0.45, -0.3) || OnSegment(p, {0.45, -0.5}, {1.3, -0.9}, 0.1);
        case EAtlasIcon::MedKit:
            return (OnFrame(p, -1.3, -0.6, 1.3, 0.85) || InBox(p, -0.15, -0.35, 0.15, 0.6) ||
                    InBox(p, -0.45, -0.05, 0.45, 0.25)) ||
                   OnFrame(p, -0.45, -0.9, 0.45, -0.6);
        case EAtlasIcon::Wrench:
            // The notch in the jaw is cut from the disc before the shaft is added. The shaft with
            // its round end stops at x 1.6, short of the notch at 1.7, so it does not fill it
            // again.
            return (InDisc(p, {1.7, -0.2}, 0.6) && !InBox(p, 1.7, -0.45, 2.4, 0.05)) ||
                   OnSegment(p, {-2.2, 0.45}, {1.4, -0.1}, 0.4) || InDisc(p, {-2.2, 0.45}, 0.25);
        case EAtlasIcon::Pliers:
            // The handles and jaws are mirrored in y. The jaws begin where the handles end, at
            // (0.9, 0.15) and (0.9, -0.15), so moving a joint takes two changes.
            return OnSegment(p, {-1.5, -0.55}, {0.9, 0.15}, 0.22) ||
                   OnSegment(p, {-1.5, 0.55}, {0.9, -0.15}, 0.22) ||
                   OnSegment(p, {0.9, 0.15}, {1.5, -0.05}, 0.16) ||
                   OnSegment(p, {0.9, -0.15}, {1.5, 0.05}, 0.16) || InDisc(p, {0.2, 0.0}, 0.17);
        default:
            return false;
    }
}

// Ground vehicles and aircraft face right, within x -2.4 to 2.4. Wheels stand on the lower part of
// the square, since y grows downwards.
bool VehicleCovers(EAtlasIcon icon, CPoint p) {
    switch (icon) {
        case EAtlasIcon::Jeep:
            // Body and wheels are separate terms: the discs of radius 0.5 cut arches out of the
            // body only, which leaves a gap of 0.08 around tyres of radius 0.42. Cutting the whole
            // drawing would remove the wheels as well.
            return OnWheel(p, {-1.25, 0.5}, 0.42) || OnWheel(p, {1.25, 0.5}, 0.42) ||
                   ((InQuad(p, {-2.0, -0.2}, {1.2, -0.2}, {2.0, 0.0}, {-2.0, 0.0}) ||
                     InBox(p, -2.0, 0.0, 2.0, 0.35)) &&
                    !InDisc(p, {-1.25, 0.5}, 0.5) && !InDisc(p, {1.25, 0.5}, 0.5)) ||
                   OnSegment(p, {0.35, -0.2}, {0.1, -0.8}, 0.14) ||
                   OnSegment(p, {-1.3, -0.2}, {-1.3, -0.75}, 0.14) ||
                   OnSegment(p, {-1.3, -0.75}, {-0.5, -0.75}, 0.14);
        case EAtlasIcon::Tank: {
            // The end discs have half the height of the box as radius, which rounds the track off
            // at x -2.1 and 2.1.
            const bool bTrack = InBox(p, -1.8, 0.25, 1.8, 0.85) || InDisc(p, {-1.8, 0.55}, 0.3) ||
                                InDisc(p, {1.8, 0.55}, 0.3);
            // The wheels are holes in the track, not added shapes. They are taken out of the track
            // alone, before the hull and turret join it.
            bool bWheel = false;
            for (const double x : {-1.5, -0.75, 0.0, 0.75, 1.5})
                bWheel = bWheel || InDisc(p, {x, 0.55}, 0.17);
            return (bTrack && !bWheel) || InQuad(p, {-2.0, 0.25}, {-1.6, -0.1}, {1.7, -0.1}, {2.1, 0.25}) ||
                   InQuad(p, {-1.0, -0.1}, {-0.8, -0.55}, {0.5, -0.55}, {0.75, -0.1}) ||
                   InBox(p, 0.6, -0.42, 2.3, -0.3);
        }
        case EAtlasIcon::Artillery: {
            // The same track as the Tank's, written out again: a change to one must be made in the
            // other if the two are to match.
            const bool bTrack = InBox(p, -1.8, 0.25, 1.8, 0.85) || InDisc(p, {-1.8, 0.55}, 0.3) ||
                                InDisc(p, {1.8, 0.55}, 0.3);
            bool bWheel = false;
            for (const double x : {-1.5, -0.75, 0.0, 0.75, 1.5})
                bWheel = bWheel || InDisc(p, {x, 0.55}, 0.17);
            return (bTrack && !bWheel) || InBox(p, -2.0, -0.15, 1.9, 0.25) ||
                   InBox(p, -1.6, -0.6, 0.2, -0.15) || OnSegment(p, {0.0, -0.4}, {2.1, -0.95}, 0.2);
        }
        case EAtlasIcon::Helicopter:
            return InEllipse(p, {-0.4, 0.1}, 0.95, 0.5) || OnSegment(p, {0.4, 0.0}, {2.0, -0.2}, 0.2) ||
                   InQuad(p, {1.8, -0.2}, {2.05, -0.7}, {2.25, -0.7}, {2.15, -0.1}) ||
                   InBox(p, -2.1, -0.85, 1.3, -0.75) || InBox(p, -0.5, -0.8, -0.3, -0.4) ||
                   InBox(p, -1.5, 0.85, 0.6, 0.93) || OnSegment(p, {-1.0, 0.5}, {-1.1, 0.9}, 0.1) ||
                   OnSegment(p, {0.1, 0.5}, {0.2, 0.9}, 0.1);
        case EAtlasIcon::Aeroplane:
            // Seen from above with the nose to the right. Wings and tail come in pairs with y
            // negated, so change both of a pair to keep it symmetrical.
            return InQuad(p, {-1.9, -0.13}, {1.5, -0.13}, {1.5, 0.13}, {-1.9, 0.13}) ||
                   InTriangle(p, {1.5, -0.13}, {2.1, 0.0}, {1.5, 0.13}) ||
                   InQuad(p, {0.5, -0.1}, {-0.1, -0.95}, {-0.55, -0.95}, {-0.35, -0.1}) ||
                   InQuad(p, {0.5, 0.1}, {-0.1, 0.95}, {-0.55, 0.95}, {-0.35, 0.1}) ||
                   InQuad(p, {-1.4, -0.1}, {-1.8, -0.5}, {-2.0, -0.5}, {-1.9, -0.1}) ||
                   InQuad(p, {-1.4, 0.1}, {-1.8, 0.5}, {-2.0, 0.5}, {-1.9, 0.1});
        case EAtlasIcon::Boat:
            // The bar under the hull is broken into waves by the sine: it repeats about every 1.05
            // in x, with some 0.62 drawn and 0.42 open.
            return InQuad(p, {-2.0, -0.05}, {2.2, -0.3}, {1.3, 0.55}, {-1.8, 0.55}) ||
                   InQuad(p, {-1.0, -0.6}, {0.2, -0.6}, {0.6, -0.05}, {-1.0, -0.05}) ||
                   (InBox(p, -2.2, 0.72, 2.2, 0.9) && std::sin(p.x * 6.0) > -0.3);
        case EAtlasIcon::Motorcycle:
            return OnWheel(p, {-1.3, 0.45}, 0.48) || OnWheel(p, {1.3, 0.45}, 0.48) ||
                   OnSegment(p, {-1.3, 0.45}, {-0.4, -0.1}, 0.16) ||
                   OnSegment(p, {-0.4, -0.1}, {0.8, -0.1}, 0.2) ||
                   OnSegment(p, {0.8, -0.1}, {1.3, 0.45}, 0.16) ||
                   OnSegment(p, {0.8, -0.1}, {0.9, -0.7}, 0.14) ||
                   OnSegment(p, {0.7, -0.7}, {1.2, -0.75}, 0.14) || InEllipse(p, {0.25, -0.25}, 0.45, 0.2) ||
                   InBox(p, -1.1, -0.3, -0.2, -0.15) || InBox(p, -0.3, 0.0, 0.4, 0.35);
        case EAtlasIcon::FieldGun:
            // The barrel rises to the right and the trail drops to the left; both meet near the
            // wheel's centre.
            return OnWheel(p, {-0.2, 0.4}, 0.5) || OnSegment(p, {-0.7, -0.1}, {2.2, -0.85}, 0.22) ||
                   InBox(p, -0.3, -0.7, 0.05, 0.0) || OnSegment(p, {-0.3, 0.3}, {-2.2, 0.85}, 0.2);
        case EAtlasIcon::Truck:
            // The cargo box has a cross cut out of it and stands 0.15 clear of the cab. As with
            // the Jeep, the arches (radius 0.45) cut the bodywork but not the wheels (radius
            // 0.38).
            return OnWheel(p, {-1.3, 0.55}, 0.38) || OnWheel(p, {-0.4, 0.55}, 0.38) ||
                   OnWheel(p, {1.4, 0.55}, 0.38) ||
                   (((InBox(p, -2.1, -0.75, 0.6, 0.3) &&
                      !(InBox(p, -0.95, -0.6, -0.55, 0.15) || InBox(p, -1.25, -0.3, -0.25, -0.15))) ||
                     InQuad(p, {0.75, -0.55}, {1.5, -0.55}, {2.1, -0.1}, {0.75, -0.1}) ||
                     InBox(p, 0.75, -0.1, 2.1, 0.3)) &&
                    !InDisc(p, {-1.3, 0.55}, 0.45) && !InDisc(p, {-0.4, 0.55}, 0.45) &&
                    !InDisc(p, {1.4, 0.55}, 0.45));
        default:
            return false;
    }
}

// Draws equipment and signs, and hands whatever it does not know to the weapon and vehicle
// drawings.
bool MarkCovers(EAtlasIcon icon, CPoint p) {
    switch (icon) {
        case EAtlasIcon::Helmet:
            // The test on y keeps the upper half of the ellipse as the dome, which ends at 0.2
            // where the brim begins.
            return (InEllipse(p, {0.0, 0.2}, 1.0, 0.9) && p.y <= 0.2) || InBox(p, -1.25, 0.2, 1.25, 0.45) ||
                   InBox(p, -0.75, 0.45, -0.6, 0.8);
        case EAtlasIcon::Vest:
            // The disc cuts the neck opening out of the body only; the two shoulder straps start
            // at its sides and stay whole.
            return (InQuad(p, {-0.9, -0.45}, {0.9, -0.45}, {0.85, 0.9}, {-0.85, 0.9}) &&
                    !InDisc(p, {0.0, -0.5}, 0.4)) ||
                   InBox(p, -0.75, -0.85, -0.4, -0.45) || InBox(p, 0.4, -0.85, 0.75, -0.45);
        case EAtlasIcon::Binoculars:
            return InBox(p, -1.1, -0.4, -0.25, 0.7) || InBox(p, 0.25, -0.4, 1.1, 0.7) ||
                   InBox(p, -0.9, -0.7, -0.45, -0.4) || InBox(p, 0.45, -0.7, 0.9, -0.4) ||
                   InBox(p, -0.25, -0.2, 0.25, 0.2);
        case EAtlasIcon::Ticket:
            // The row of holes at x 0.6 to 0.7 comes from the remainder: y 0 gives 2.0 mod 0.3 =
            // 0.2 and stays solid, y 0.15 gives 0.05 and is cut. Holes and bridges are 0.15 long,
            // and the absolute value mirrors them about the middle. The last two boxes cut out
            // lines of writing.
            return InBox(p, -1.35, -0.6, 1.35, 0.6) && !InDisc(p, {-1.35, 0.0}, 0.25) &&
                   !InDisc(p, {1.35, 0.0}, 0.25) &&
                   !(InBox(p, 0.6, -0.6, 0.7, 0.6) && std::fmod(std::abs(p.y) + 2.0, 0.3) < 0.15) &&
                   !InBox(p, -0.9, -0.25, 0.3, -0.1) && !InBox(p, -0.9, 0.1, 0.1, 0.25);
        case EAtlasIcon::NameTag:
            // The outline has five corners, more than InQuad takes, so it is split at y 0 into two
            // halves that share that edge.
            return (InQuad(p, {-1.3, -0.6}, {0.9, -0.6}, {1.4, 0.0}, {-1.3, 0.0}) ||
                    InQuad(p, {-1.3, 0.0}, {1.4, 0.0}, {0.9, 0.6}, {-1.3, 0.6})) &&
                   !InDisc(p, {0.95, 0.0}, 0.13) && !InBox(p, -1.0, -0.3, 0.4, -0.15) &&
                   !InBox(p, -1.0, 0.1, 0.1, 0.25);
        case EAtlasIcon::Reset:
            // The ring is opened at its upper right, then the arrowhead is added outside that cut,
            // so it stays whole. Its tip lies at y -0.6, level with the top of the ring.
            return (OnRing(p, {0.0, 0.05}, 0.65) && !(p.x > 0.0 && p.y < -0.1 && p.y > -0.9 && p.x < 0.6)) ||
                   InTriangle(p, {0.05, -0.95}, {0.05, -0.25}, {0.6, -0.6});
        case EAtlasIcon::Coin:
            return OnRing(p, {0.0, 0.0}, 0.8) || InBox(p, -0.1, -0.45, 0.1, 0.45) ||
                   InBox(p, -0.45, -0.1, 0.45, 0.1);
        case EAtlasIcon::Boost:
            // The second chevron is the first moved down by 0.65. A slanted stroke of 0.3 is about
            // 0.42 high, so some 0.23 stays open between them.
            return OnSegment(p, {-0.6, -0.05}, {0.0, -0.65}, 0.3) ||
                   OnSegment(p, {0.0, -0.65}, {0.6, -0.05}, 0.3) ||
                   OnSegment(p, {-0.6, 0.6}, {0.0, 0.0}, 0.3) || OnSegment(p, {0.0, 0.0}, {0.6, 0.6}, 0.3);
        case EAtlasIcon::Flag:
            return InBox(p, -0.7, -0.9, -0.52, 0.95) ||
                   InQuad(p, {-0.52, -0.85}, {0.8, -0.6}, {0.8, 0.1}, {-0.52, -0.1});
        case EAtlasIcon::ArrowUp:
            // The notch in the base makes the outline hollow, which one triangle cannot show; the
            // two halves meet on the line x 0.
            return InTriangle(p, {0.0, -0.95}, {-0.75, 0.85}, {0.0, 0.4}) ||
                   InTriangle(p, {0.0, -0.95}, {0.0, 0.4}, {0.75, 0.85});
        case EAtlasIcon::Ring:
            return InDisc(p, {0.0, 0.0}, 0.98) && !InDisc(p, {0.0, 0.0}, 0.78);
        case EAtlasIcon::Diamond:
            // The sum of the distances gives a square on its corner: (0.5, 0.3) adds up to 0.8 and
            // is inside, (0.5, 0.5) to 1.0 and is outside.
            return std::abs(p.x) + std::abs(p.y) <= 0.9;
        case EAtlasIcon::Brackets: {
            // Folding the four quarters onto one draws the four corners with a single pair of
            // arms. The point (-0.8, 0.5) becomes (0.8, 0.5) and is covered; (0.8, 0.2) is not,
            // which leaves the sides open.
            const double ax = std::abs(p.x), ay = std::abs(p.y);
            return (ax >= 0.75 && ay >= 0.35 && ax <= 0.95 && ay <= 0.95) ||
                   (ay >= 0.75 && ax >= 0.35 && ax <= 0.95 && ay <= 0.95);
        }
        case EAtlasIcon::Crosshair:
            return OnRing(p, {0.0, 0.0}, 0.6) || InBox(p, -0.07, -0.95, 0.07, -0.35) ||
                   InBox(p, -0.07, 0.35, 0.07, 0.95) || InBox(p, -0.95, -0.07, -0.35, 0.07) ||
                   InBox(p, 0.35, -0.07, 0.95, 0.07) || InDisc(p, {0.0, 0.0}, 0.14);
        case EAtlasIcon::Warning:
            // The smaller triangle hollows out the sign; the bar and the dot are added afterwards
            // and stand inside the hole.
            return (InTriangle(p, {0.0, -0.95}, {-1.0, 0.85}, {1.0, 0.85}) &&
                    !InTriangle(p, {0.0, -0.6}, {-0.68, 0.67}, {0.68, 0.67})) ||
                   InBox(p, -0.08, -0.3, 0.08, 0.25) || InBox(p, -0.08, 0.38, 0.08, 0.52);
        default:
            // At most one of the two knows the icon. An icon that neither draws comes out empty,
            // without an error.
            return WeaponCovers(icon, p) || VehicleCovers(icon, p);
    }
}

// The first of the drawing functions with a case for the icon decides, and this one is asked
// first. A new icon needs a case in one of them and, if it is wider than high, an entry in
// AtlasIconAspect.
bool Covers(EAtlasIcon icon, CPoint p) {
    switch (icon) {
        case EAtlasIcon::None:
            return false;
        case EAtlasIcon::PagePrevious:
            return InTriangle(p, {0.55, -0.7}, {0.55, 0.7}, {-0.45, 0.0}) ||
                   InBox(p, -0.75, -0.7, -0.55, 0.7);
        case EAtlasIcon::PageNext:
            return InTriangle(p, {-0.55, -0.7}, {-0.55, 0.7}, {0.45, 0.0}) || InBox(p, 0.55, -0.7, 0.75, 0.7);
        case EAtlasIcon::Plus:
            return InBox(p, -0.12, -0.75, 0.12, 0.75) || InBox(p, -0.75, -0.12, 0.75, 0.12);
        case EAtlasIcon::FastForward:
            // The tip of the first triangle touches the base of the second at (0, 0), so the pair
            // reads as one sign.
            return InTriangle(p, {-0.8, -0.6}, {-0.8, 0.6}, {0.0, 0.0}) ||
                   InTriangle(p, {0.0, -0.6}, {0.0, 0.6}, {0.8, 0.0});
        case EAtlasIcon::List:
            // Three rows 0.55 apart, each a short mark and a longer line with 0.15 between them.
            for (const double y : {-0.55, 0.0, 0.55})
                if (InBox(p, -0.45, y - 0.1, 0.8, y + 0.1) || InBox(p, -0.8, y - 0.1, -0.6, y + 0.1))
                    return true;
            return false;
        case EAtlasIcon::Hourglass:
            return InBox(p, -0.6, -0.8, 0.6, -0.65) || InBox(p, -0.6, 0.65, 0.6, 0.8) ||
                   OnSegment(p, {-0.45, -0.7}, {0.45, 0.7}) || OnSegment(p, {0.45, -0.7}, {-0.45, 0.7}) ||
                   InTriangle(p, {-0.25, 0.7}, {0.25, 0.7}, {0.0, 0.35});
        case EAtlasIcon::Envelope:
            return OnFrame(p, -0.8, -0.55, 0.8, 0.55) || OnSegment(p, {-0.75, -0.5}, {0.0, 0.1}) ||
                   OnSegment(p, {0.75, -0.5}, {0.0, 0.1});
        case EAtlasIcon::Tick:
            // One and a half strokes make a width of 0.3, heavier than the thin outlines; the
            // Cross uses the same.
            return OnSegment(p, {-0.7, 0.0}, {-0.2, 0.55}, 1.5 * kStroke) ||
                   OnSegment(p, {-0.2, 0.55}, {0.75, -0.6}, 1.5 * kStroke);
        case EAtlasIcon::Play:
            return InTriangle(p, {-0.5, -0.75}, {-0.5, 0.75}, {0.75, 0.0});
        case EAtlasIcon::PersonPlus:
            // The person is moved left to make room: the shoulders reach x 0.28 at most, and the
            // plus starts at 0.33.
            return OnPerson(p, -0.3) || InBox(p, 0.5, -0.55, 0.66, -0.05) ||
                   InBox(p, 0.33, -0.38, 0.83, -0.22);
        case EAtlasIcon::PersonCross:
            return OnPerson(p, -0.3) || OnSegment(p, {0.35, -0.6}, {0.8, -0.15}) ||
                   OnSegment(p, {0.8, -0.6}, {0.35, -0.15});
        case EAtlasIcon::Door:
            return OnFrame(p, -0.75, -0.8, 0.1, 0.8) || OnSegment(p, {-0.35, 0.0}, {0.65, 0.0}) ||
                   InTriangle(p, {0.45, -0.3}, {0.45, 0.3}, {0.85, 0.0});
        case EAtlasIcon::Lock:
            return InBox(p, -0.55, -0.05, 0.55, 0.75) || (p.y < -0.05 && OnRing(p, {0.0, -0.1}, 0.35));
        case EAtlasIcon::Star: {
            // Five points: the outer corners at radius 0.85, the inner ones at 0.35.
            constexpr double kPi = 3.14159265358979;
            for (int k = 0; k < 5; ++k) {
                // The first point is at -90 degrees, which is up because y grows downwards; the
                // others follow in steps of 72 degrees. The inner corners lie 36 degrees to either
                // side of the tip.
                const double a = -kPi / 2 + 2 * kPi * k / 5, b = a + kPi / 5, c = a - kPi / 5;
                // The shift of 0.08 centres the star in height: the top tip comes to -0.77 and the
                // two lowest to about 0.77.
                const CPoint tip{0.85 * std::cos(a), 0.85 * std::sin(a) + 0.08};
                const CPoint left{0.35 * std::cos(b), 0.35 * std::sin(b) + 0.08};
                const CPoint right{0.35 * std::cos(c), 0.35 * std::sin(c) + 0.08};
                // The first triangle is the spike, the second joins its base to the centre. The
                // five of the second kind together fill the middle of the star.
                if (InTriangle(p, tip, left, right) || InTriangle(p, {0.0, 0.08}, left, right)) return true;
            }
            return false;
        }
        case EAtlasIcon::Branch:
            return OnSegment(p, {0.0, 0.8}, {0.0, 0.0}) || OnSegment(p, {0.0, 0.0}, {-0.55, -0.55}) ||
                   OnSegment(p, {0.0, 0.0}, {0.55, -0.55}) || InDisc(p, {-0.6, -0.6}, 0.2) ||
                   InDisc(p, {0.6, -0.6}, 0.2);
        case EAtlasIcon::Gun:
            // The grip is at the right end, so this small gun points left, unlike the long guns.
            return InBox(p, -0.85, -0.25, 0.85, 0.0) || InBox(p, 0.45, 0.0, 0.7, 0.6) ||
                   InBox(p, -0.1, 0.0, 0.1, 0.3) || InBox(p, -0.85, -0.4, -0.7, -0.25);
        case EAtlasIcon::Vehicle:
            return InBox(p, -0.85, -0.05, 0.85, 0.35) || InBox(p, -0.35, -0.45, 0.35, -0.05) ||
                   InBox(p, 0.35, -0.32, 0.9, -0.22) || InDisc(p, {-0.5, 0.5}, 0.22) ||
                   InDisc(p, {0.5, 0.5}, 0.22);
        case EAtlasIcon::Cross:
            return OnSegment(p, {-0.6, -0.6}, {0.6, 0.6}, 1.5 * kStroke) ||
                   OnSegment(p, {0.6, -0.6}, {-0.6, 0.6}, 1.5 * kStroke);
        case EAtlasIcon::Notice:
            return OnRing(p, {0.0, 0.0}, 0.85) || InBox(p, -0.1, -0.55, 0.1, 0.2) ||
                   InBox(p, -0.1, 0.35, 0.1, 0.55);
        case EAtlasIcon::Crate:
            return OnFrame(p, -0.7, -0.7, 0.7, 0.7) || OnSegment(p, {-0.6, -0.6}, {0.6, 0.6}) ||
                   OnSegment(p, {0.6, -0.6}, {-0.6, 0.6});
        case EAtlasIcon::Standing:
            // Head, body, legs apart and a rifle held across the chest.
            return InDisc(p, {0.0, -0.75}, 0.17) || OnSegment(p, {0.0, -0.55}, {0.0, 0.15}, 1.6 * kStroke) ||
                   OnSegment(p, {0.0, 0.15}, {-0.25, 0.9}) || OnSegment(p, {0.0, 0.15}, {0.25, 0.9}) ||
                   OnSegment(p, {-0.35, -0.05}, {0.5, -0.45});
        case EAtlasIcon::Crouching:
            // Lower: the back bent forward, one knee on the ground, the rifle levelled.
            return InDisc(p, {0.05, -0.3}, 0.17) ||
                   OnSegment(p, {-0.05, -0.12}, {-0.2, 0.4}, 1.6 * kStroke) ||
                   OnSegment(p, {-0.2, 0.4}, {0.25, 0.45}) || OnSegment(p, {0.25, 0.45}, {0.25, 0.9}) ||
                   OnSegment(p, {-0.2, 0.4}, {-0.55, 0.9}) || OnSegment(p, {-0.2, 0.05}, {0.75, -0.05});
        case EAtlasIcon::Prone:
            // Flat on the ground, the head up at the front and the rifle ahead of it.
            return InDisc(p, {0.45, 0.45}, 0.16) || OnSegment(p, {-0.85, 0.7}, {0.3, 0.62}, 1.6 * kStroke) ||
                   OnSegment(p, {0.35, 0.5}, {0.95, 0.45}) || InBox(p, -0.95, 0.85, 0.95, 0.9);
        case EAtlasIcon::Bullet:
            return InBox(p, -0.25, -0.3, 0.25, 0.8) || InDisc(p, {0.0, -0.3}, 0.25) ||
                   InTriangle(p, {-0.22, -0.35}, {0.22, -0.35}, {0.0, -0.85});
        case EAtlasIcon::Rocket:
            // The body stands upright with the tip at y -0.9; the two fins are mirrored in x.
            return InBox(p, -0.18, -0.4, 0.18, 0.6) ||
                   InTriangle(p, {-0.18, -0.4}, {0.18, -0.4}, {0.0, -0.9}) ||
                   InTriangle(p, {-0.18, 0.25}, {-0.18, 0.75}, {-0.55, 0.85}) ||
                   InTriangle(p, {0.18, 0.25}, {0.18, 0.75}, {0.55, 0.85});
        case EAtlasIcon::Person:
            return OnPerson(p, 0.0);
        case EAtlasIcon::Headset:
            // The limit on y keeps the upper half of the ring as the headband, and its ends run
            // into the ear pieces.
            return (p.y < 0.1 && OnRing(p, {0.0, 0.1}, 0.7)) || InBox(p, -0.85, 0.0, -0.5, 0.65) ||
                   InBox(p, 0.5, 0.0, 0.85, 0.65);
        case EAtlasIcon::Camera:
            return OnFrame(p, -0.85, -0.45, 0.85, 0.65) || OnRing(p, {0.0, 0.1}, 0.32) ||
                   InBox(p, -0.5, -0.7, -0.1, -0.45) || InDisc(p, {0.0, 0.1}, 0.1);
        case EAtlasIcon::Player:
            return OnFrame(p, -0.5, -0.85, 0.5, 0.85) || InBox(p, -0.3, -0.65, 0.3, -0.1) ||
                   OnRing(p, {0.0, 0.4}, 0.22);
        default:
            return MarkCovers(icon, p);
    }
    return false;
}

}  // namespace

// The width of a drawing divided by its height, which is also the largest x that AtlasIconCovers
// lets through. A drawing that reaches further is cut off at the sides, while too large a value
// shrinks the icon in narrow cells.
double AtlasIconAspect(EAtlasIcon icon) {
    switch (icon) {
        case EAtlasIcon::Knife:
        case EAtlasIcon::Carbine:
        case EAtlasIcon::Rifle:
        case EAtlasIcon::MarksmanRifle:
        case EAtlasIcon::ScopedRifle:
        case EAtlasIcon::Shotgun:
        case EAtlasIcon::RotaryGun:
        case EAtlasIcon::FlameThrower:
        case EAtlasIcon::Launcher:
            return 3.0;
        case EAtlasIcon::Jeep:
        case EAtlasIcon::Tank:
        case EAtlasIcon::Helicopter:
        case EAtlasIcon::Aeroplane:
        case EAtlasIcon::Boat:
        case EAtlasIcon::Motorcycle:
        case EAtlasIcon::Artillery:
        case EAtlasIcon::FieldGun:
        case EAtlasIcon::Truck:
        // A tool among the vehicles because its drawing is about as wide as theirs.
        case EAtlasIcon::Wrench:
            return 2.4;
        case EAtlasIcon::Mine:
        case EAtlasIcon::Charge:
        case EAtlasIcon::MedKit:
        case EAtlasIcon::Pliers:
        case EAtlasIcon::Helmet:
        case EAtlasIcon::Binoculars:
        case EAtlasIcon::Ticket:
        case EAtlasIcon::NameTag:
            return 1.5;
        // Icons not listed are square, so their x stays within -1 to 1.
        default:
            return 1.0;
    }
}

// The pixel (u, v) counts from the upper left corner of the cell. Pixels in the margin or outside
// the cell give false.
bool AtlasIconCovers(EAtlasIcon icon, int nWidth, int nHeight, int u, int v) {
    const int nSmall = std::min(nWidth, nHeight);
    // A sixth of the shorter side, but at least 3 pixels: 32 gives 5, while 16 would give 2 and is
    // raised to 3.
    const int nMargin = std::max(3, nSmall / 6);
    const double fAspect = AtlasIconAspect(icon);
    // As tall as the cell allows, narrowed where the cell is not wide enough for the drawing.
    const double fHalf = std::min((nHeight - 2 * nMargin) / 2.0, (nWidth - 2 * nMargin) / (2.0 * fAspect));
    // A cell of 9 by 9 pixels leaves a half height of 1.5 and stays empty. The test must come
    // before the divisions below, because very small cells make fHalf zero or negative.
    if (icon == EAtlasIcon::None || fHalf < 2.0) return false;
    // The half pixel samples the pixel's centre. In a 32 by 32 cell a square icon has fHalf 11, so
    // u 5 becomes (5.5 - 16) / 11 = -0.95 and u 4 becomes -1.05, already outside. For aspect 3 a
    // cell of 64 by 32 is limited by its width: 54 / 6 = 9.
    const CPoint p{(u + 0.5 - nWidth / 2.0) / fHalf, (v + 0.5 - nHeight / 2.0) / fHalf};
    // Cuts off whatever a drawing has beyond its square or its aspect, so the margin stays clear
    // of neighbouring cells.
    if (std::abs(p.x) > fAspect || std::abs(p.y) > 1.0) return false;
    return Covers(icon, p);
}

}  // namespace kvcontent
