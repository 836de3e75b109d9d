// Gamut conversions worked out at compile time from the primaries and white a
// maker publishes: in double, then rounded once to float. RGB to XYZ is the
// normalised primary matrix of the gamut; a gamut whose white is not D65 is
// adapted to it through Bradford's cone space. Nothing here runs per pixel.
#pragma once

namespace KHGamut {

struct Chromaticity {
    double x, y;
};

// CIE 1931 xy of the three primaries and the white.
struct Primaries {
    Chromaticity red, green, blue, white;
};

struct Matrix {
    double m[3][3];
};

struct Vector {
    double v[3];
};

constexpr Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r.m[i][j] += a.m[i][k] * b.m[k][j];
    return r;
}

constexpr Vector multiply(const Matrix& a, const Vector& b) {
    Vector r{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) r.v[i] += a.m[i][k] * b.v[k];
    return r;
}

// By the adjugate: the gamut matrices are far from singular.
constexpr Matrix inverse(const Matrix& a) {
    const auto& m = a.m;
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return Matrix{{{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
                   {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
                   {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

constexpr Matrix diagonal(const Vector& d) { return Matrix{{{d.v[0], 0, 0}, {0, d.v[1], 0}, {0, 0, d.v[2]}}}; }

// XYZ of a chromaticity at Y = 1.
constexpr Vector xyz(const Chromaticity& c) { return Vector{{c.x / c.y, 1.0, (1.0 - c.x - c.y) / c.y}}; }

// RGB -> XYZ: the primaries' XYZ as columns, each scaled so that RGB (1, 1, 1)
// gives the white at Y = 1.
constexpr Matrix rgbToXyz(const Primaries& p) {
    const Vector r = xyz(p.red), g = xyz(p.green), b = xyz(p.blue);
    const Matrix columns{{{r.v[0], g.v[0], b.v[0]}, {r.v[1], g.v[1], b.v[1]}, {r.v[2], g.v[2], b.v[2]}}};
    return multiply(columns, diagonal(multiply(inverse(columns), xyz(p.white))));
}

// Bradford's cone response.
constexpr Matrix kBradford{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

// XYZ under the white `from` -> XYZ under the white `to`, von Kries scaling in
// Bradford's cone space.
constexpr Matrix bradford(const Chromaticity& from, const Chromaticity& to) {
    const Vector source = multiply(kBradford, xyz(from)), target = multiply(kBradford, xyz(to));
    const Vector scale{{target.v[0] / source.v[0], target.v[1] / source.v[1], target.v[2] / source.v[2]}};
    return multiply(inverse(kBradford), multiply(diagonal(scale), kBradford));
}

constexpr bool sameWhite(const Chromaticity& a, const Chromaticity& b) { return a.x == b.x && a.y == b.y; }

// RGB of `from` -> RGB of `to`. Two gamuts of one white convert directly, with
// no adaptation; otherwise the white of `from` is adapted to that of `to`.
constexpr Matrix conversion(const Primaries& from, const Primaries& to) {
    const Matrix toXyz = rgbToXyz(from);
    const Matrix adapted = sameWhite(from.white, to.white) ? toXyz : multiply(bradford(from.white, to.white), toXyz);
    return multiply(inverse(rgbToXyz(to)), adapted);
}

// A matrix as the kernel applies it: nine floats, row by row.
struct Floats {
    float m[9];
};

constexpr Floats toFloats(const Matrix& a) {
    Floats f{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) f.m[3 * i + j] = static_cast<float>(a.m[i][j]);
    return f;
}

// Both directions between a gamut and linear Rec.709: the way back is the
// inverse of the double matrix, rounded on its own.
struct Pair {
    Floats toRec709, fromRec709;
};

constexpr Chromaticity kD65{0.3127, 0.3290};
// ITU-R BT.709.
constexpr Primaries kRec709{{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}, kD65};

constexpr Pair pairOf(const Primaries& gamut) {
    const Matrix to = conversion(gamut, kRec709);
    return Pair{toFloats(to), toFloats(inverse(to))};
}

// 2^x in double for the constants that a published formula defines through a
// power (the C library's is no constant expression): 2^n 2^f, 2^f = e^(f ln 2)
// by its series, which converges to the last bit within 30 terms for |f| < 1.
constexpr double exp2(double x) {
    double whole = 1.0;
    while (x >= 1.0) x -= 1.0, whole *= 2.0;
    while (x < 0.0) x += 1.0, whole *= 0.5;
    const double y = x * 0.69314718055994530942;
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 30; ++k) {
        term *= y / k;
        sum += term;
    }
    return whole * sum;
}

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLog2Of10 = 3.32192809488736234787;

}  // namespace KHGamut
