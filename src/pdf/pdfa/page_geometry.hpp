// Transformation matrices and boxes of page content, in PDF's conventions:
// a matrix [a b c d e f] maps (x, y) to (a x + c y + e, b x + d y + f), and
// "m then n" is m × n.
#pragma once

#include <algorithm>
#include <limits>

namespace kavelo::pdf {

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    // This transformation followed by `then`.
    Matrix then(const Matrix& next) const {
        return {a * next.a + b * next.c,         a * next.b + b * next.d,         c * next.a + d * next.c,
                c * next.b + d * next.d,         e * next.a + f * next.c + next.e, e * next.b + f * next.d + next.f};
    }
    double x(double px, double py) const { return a * px + c * py + e; }
    double y(double px, double py) const { return b * px + d * py + f; }
};

// An axis-parallel box; empty until a point is added.
struct Box {
    double x0 = std::numeric_limits<double>::infinity();
    double y0 = std::numeric_limits<double>::infinity();
    double x1 = -std::numeric_limits<double>::infinity();
    double y1 = -std::numeric_limits<double>::infinity();

    static Box everywhere() {
        const double far = std::numeric_limits<double>::max();
        return {-far, -far, far, far};
    }
    bool empty() const { return x0 > x1 || y0 > y1; }
    void add(double x, double y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    void add(const Box& other) {
        if (other.empty()) return;
        add(other.x0, other.y0);
        add(other.x1, other.y1);
    }
    // The box of the rectangle (x0, y0)–(x1, y1) mapped by the matrix.
    static Box of(const Matrix& m, double rx0, double ry0, double rx1, double ry1) {
        Box box;
        box.add(m.x(rx0, ry0), m.y(rx0, ry0));
        box.add(m.x(rx1, ry0), m.y(rx1, ry0));
        box.add(m.x(rx0, ry1), m.y(rx0, ry1));
        box.add(m.x(rx1, ry1), m.y(rx1, ry1));
        return box;
    }
    void grow(double by) {
        if (empty()) return;
        x0 -= by;
        y0 -= by;
        x1 += by;
        y1 += by;
    }
    // Whether the two share more than the margin in both directions (boxes
    // that only touch do not overlap).
    bool overlaps(const Box& other, double margin) const {
        if (empty() || other.empty()) return false;
        return std::min(x1, other.x1) - std::max(x0, other.x0) > margin &&
               std::min(y1, other.y1) - std::max(y0, other.y0) > margin;
    }
};

}  // namespace kavelo::pdf
