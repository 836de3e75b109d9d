// Figures of the film stocks, lights and scene basis the film model runs on.
// They are least-squares fits to Kodak data-sheet curves; see stocks.cpp for
// where each set comes from.
#pragma once

#include <array>

namespace filmstock {

// One split Gaussian lobe, written w@mu/sigmaLow/sigmaHigh in the notes:
// w * exp(-((lambda - mu) / sigma)^2 / 2), sigma = sigmaLow below mu, else sigmaHigh.
struct Lobe {
    double w, mu, sigmaLow, sigmaHigh;
};

using TwoLobes = std::array<Lobe, 2>;
using ThreeLobes = std::array<Lobe, 3>;

// Negative characteristic curve (Status M density over log10 exposure):
// D0 + sat(g * t * softplus((x - xt) / t); A, n).
struct NegativeCurve {
    double D0, g, xt, t, A, n;
};

// Print characteristic curve (Status A density over log10 printer exposure),
// two softplus stages: D0 + sat(g1 t1 sp((x - x1)/t1) + g2 t2 sp((x - x2)/t2); A, n).
struct PrintCurve {
    double D0, g1, x1, t1, g2, x2, t2, A, n;
};

enum class CameraLight { Daylight, Tungsten };

// Channel order everywhere: R, G, B for layers, exposures and densities; the
// dye of layer R is the cyan, of G the magenta, of B the yellow.
struct NegativeStock {
    const char* name;
    CameraLight light;
    double iso;
    double xMid;                       // log10 lux-s of a metered mid grey
    std::array<double, 3> densityNm;   // narrow-band densitometer wavelengths
    std::array<NegativeCurve, 3> curve;
    std::array<TwoLobes, 3> sensitivity;
    std::array<ThreeLobes, 3> dye;
    double baseDensity;                // b0
    ThreeLobes dmin;                   // base and orange mask above b0
};

struct PrintStock {
    const char* name;
    std::array<double, 3> aim;         // LAD aim densities
    std::array<double, 3> densityNm;
    std::array<PrintCurve, 3> curve;
    std::array<TwoLobes, 3> sensitivity;
    std::array<ThreeLobes, 3> dye;
};

// Blackbody lights with logistic cuts, and the three-function scene basis.
struct Lights {
    double daylightK, daylightUvNm, daylightUvW;
    double tungstenK;
    double printerK, printerCutNm, printerCutW;
    double projectorK, projectorCutNm, projectorCutW, projectorUvNm, projectorUvW;
};

struct Basis {
    double bgNm, bgW, grNm, grW, purity;
    double vPairNm, vPairW, vAllNm, vAllW;
    double rPairNm, rPairW, rAllNm, rAllW;
};

constexpr int kNegatives = 8;
constexpr int kPrints = 2;
constexpr int kTables = kNegatives * kPrints;

// In the order of the negative-stock choice: 50D, 250D, 200T, 500T, Portra
// 160, 400, 800, Ektar 100; prints 2383, 2393.
extern const std::array<NegativeStock, kNegatives> kNegativeStocks;
extern const std::array<PrintStock, kPrints> kPrintStocks;
extern const Lights kLights;
extern const Basis kBasis;
// CIE 1931 2-degree colour-matching functions, analytic multi-lobe fit.
extern const std::array<ThreeLobes, 3> kCmfLobes;

// Table k pairs negative k / 2 with print k % 2.
inline const NegativeStock& tableNegative(int table) { return kNegativeStocks[table / kPrints]; }
inline const PrintStock& tablePrint(int table) { return kPrintStocks[table % kPrints]; }

}  // namespace filmstock
