/*
 * Stateless geometry on plain values: edge-inclusive rectangle tests, composing, inverting and
 * applying affine transforms, and a clamp.
 */
#include "engine/Types.h"

#include <algorithm>

namespace eng {

bool Rect::containsPoint(Vec2 p) const {
    if (isEmpty()) return false;
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool Rect::intersectsRect(const Rect& r) const {
    if (isEmpty() || r.isEmpty()) return false;
    // Strict comparisons, so rectangles spanning 0 to 10 and 10 to 20 on an axis still overlap
    // there.
    return !(r.getMaxX() < getMinX() || r.getMinX() > getMaxX() || r.getMaxY() < getMinY() ||
             r.getMinY() > getMaxY());
}

AffineTransform AffineTransform::concat(const AffineTransform& in) const {
    AffineTransform r;
    r.a = a * in.a + c * in.b;
    r.b = b * in.a + d * in.b;
    r.c = a * in.c + c * in.d;
    r.d = b * in.c + d * in.d;
    // The inner translation goes through this matrix before this one's own is added.
    r.tx = a * in.tx + c * in.ty + tx;
    r.ty = b * in.tx + d * in.ty + ty;
    return r;
}

bool AffineTransform::isInvertible() const {
    // Worked out in double: the float products could overflow or lose digits. inverse() makes the
    // same test.
    double det = double(a) * d - double(b) * c;
    return det != 0.0 && std::isfinite(det);
}

AffineTransform AffineTransform::inverse() const {
    double det = double(a) * d - double(b) * c;
    if (det == 0.0 || !std::isfinite(det)) return IDENTITY;
    double inv = 1.0 / det;
    AffineTransform r;
    r.a = float(d * inv);
    r.b = float(-b * inv);
    r.c = float(-c * inv);
    r.d = float(a * inv);
    // Undoes the translation in inverted axes: scale 2 with tx 10 gives tx (0 - 2 * 10) / 4 = -5.
    r.tx = float((double(c) * ty - double(d) * tx) * inv);
    r.ty = float((double(b) * tx - double(a) * ty) * inv);
    return r;
}

Rect AffineTransform::applyRect(const Rect& rc) const {
    // A rotation can make any corner the extreme one, so all four are mapped; the result is their
    // bounding box.
    Vec2 p[4] = {apply({rc.getMinX(), rc.getMinY()}), apply({rc.getMaxX(), rc.getMinY()}),
                 apply({rc.getMinX(), rc.getMaxY()}), apply({rc.getMaxX(), rc.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

float clampf(float v, float lo, float hi) {
    if (lo > hi) std::swap(lo, hi);
    if (!(v >= lo)) return lo;  // also maps NaN to lo
    if (v > hi) return hi;
    return v;
}

}  // namespace eng
