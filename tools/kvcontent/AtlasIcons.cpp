#include "tools/kvcontent/AtlasIcons.h"

#include <algorithm>
#include <cmath>

namespace kvcontent {
namespace {

// A point in the icon's square: -1 to 1 from left to right and from top to bottom.
struct CPoint {
    double x, y;
};

constexpr double kStroke = 0.2;  // a tenth of the square's side

bool InBox(CPoint p, double x0, double y0, double x1, double y1) {
    return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1;
}

// Within half a stroke of the segment from a to b.
bool OnSegment(CPoint p, CPoint a, CPoint b, double fWidth = kStroke) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double fLength = dx * dx + dy * dy;
    const double t =
        fLength <= 0.0 ? 0.0 : std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / fLength, 0.0, 1.0);
    const double ex = p.x - (a.x + t * dx), ey = p.y - (a.y + t * dy);
    return ex * ex + ey * ey <= fWidth * fWidth / 4.0;
}

bool InDisc(CPoint p, CPoint c, double r) {
    return (p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) <= r * r;
}

bool OnRing(CPoint p, CPoint c, double r) {
    const double d = std::sqrt((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y));
    return std::abs(d - r) <= kStroke / 2.0;
}

double Side(CPoint p, CPoint a, CPoint b) {
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

bool InTriangle(CPoint p, CPoint a, CPoint b, CPoint c) {
    const double d1 = Side(p, a, b), d2 = Side(p, b, c), d3 = Side(p, c, a);
    return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// The outline of the box, a stroke wide inside it.
bool OnFrame(CPoint p, double x0, double y0, double x1, double y1) {
    return InBox(p, x0, y0, x1, y1) && !InBox(p, x0 + kStroke, y0 + kStroke, x1 - kStroke, y1 - kStroke);
}

// A person: a round head over rounded shoulders, centred at cx.
bool OnPerson(CPoint p, double cx) {
    if (InDisc(p, {cx, -0.42}, 0.26)) return true;
    if (p.y < 0.0 || p.y > 0.8) return false;
    const double fHalf = 0.28 + 0.3 * p.y / 0.8;
    return std::abs(p.x - cx) <= fHalf && InDisc(p, {cx, 0.8}, 0.9);
}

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
            return InTriangle(p, {-0.8, -0.6}, {-0.8, 0.6}, {0.0, 0.0}) ||
                   InTriangle(p, {0.0, -0.6}, {0.0, 0.6}, {0.8, 0.0});
        case EAtlasIcon::List:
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
            return OnSegment(p, {-0.7, 0.0}, {-0.2, 0.55}, 1.5 * kStroke) ||
                   OnSegment(p, {-0.2, 0.55}, {0.75, -0.6}, 1.5 * kStroke);
        case EAtlasIcon::Play:
            return InTriangle(p, {-0.5, -0.75}, {-0.5, 0.75}, {0.75, 0.0});
        case EAtlasIcon::PersonPlus:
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
                const double a = -kPi / 2 + 2 * kPi * k / 5, b = a + kPi / 5, c = a - kPi / 5;
                const CPoint tip{0.85 * std::cos(a), 0.85 * std::sin(a) + 0.08};
                const CPoint left{0.35 * std::cos(b), 0.35 * std::sin(b) + 0.08};
                const CPoint right{0.35 * std::cos(c), 0.35 * std::sin(c) + 0.08};
                if (InTriangle(p, tip, left, right) || InTriangle(p, {0.0, 0.08}, left, right)) return true;
            }
            return false;
        }
        case EAtlasIcon::Branch:
            return OnSegment(p, {0.0, 0.8}, {0.0, 0.0}) || OnSegment(p, {0.0, 0.0}, {-0.55, -0.55}) ||
                   OnSegment(p, {0.0, 0.0}, {0.55, -0.55}) || InDisc(p, {-0.6, -0.6}, 0.2) ||
                   InDisc(p, {0.6, -0.6}, 0.2);
        case EAtlasIcon::Gun:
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
            return InBox(p, -0.18, -0.4, 0.18, 0.6) ||
                   InTriangle(p, {-0.18, -0.4}, {0.18, -0.4}, {0.0, -0.9}) ||
                   InTriangle(p, {-0.18, 0.25}, {-0.18, 0.75}, {-0.55, 0.85}) ||
                   InTriangle(p, {0.18, 0.25}, {0.18, 0.75}, {0.55, 0.85});
        case EAtlasIcon::Person:
            return OnPerson(p, 0.0);
        case EAtlasIcon::Headset:
            return (p.y < 0.1 && OnRing(p, {0.0, 0.1}, 0.7)) || InBox(p, -0.85, 0.0, -0.5, 0.65) ||
                   InBox(p, 0.5, 0.0, 0.85, 0.65);
        case EAtlasIcon::Camera:
            return OnFrame(p, -0.85, -0.45, 0.85, 0.65) || OnRing(p, {0.0, 0.1}, 0.32) ||
                   InBox(p, -0.5, -0.7, -0.1, -0.45) || InDisc(p, {0.0, 0.1}, 0.1);
        case EAtlasIcon::Player:
            return OnFrame(p, -0.5, -0.85, 0.5, 0.85) || InBox(p, -0.3, -0.65, 0.3, -0.1) ||
                   OnRing(p, {0.0, 0.4}, 0.22);
    }
    return false;
}

}  // namespace

bool AtlasIconCovers(EAtlasIcon icon, int nWidth, int nHeight, int u, int v) {
    const int nSmall = std::min(nWidth, nHeight);
    const int nMargin = std::max(3, nSmall / 6);
    const double fHalf = (nSmall - 2 * nMargin) / 2.0;
    if (icon == EAtlasIcon::None || fHalf < 2.0) return false;
    const CPoint p{(u + 0.5 - nWidth / 2.0) / fHalf, (v + 0.5 - nHeight / 2.0) / fHalf};
    if (std::abs(p.x) > 1.0 || std::abs(p.y) > 1.0) return false;
    return Covers(icon, p);
}

}  // namespace kvcontent
