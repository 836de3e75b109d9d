// The negative/print film model, node by node.
#include "tools/filmstock/model.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "kernel/colour.h"

namespace filmstock {
namespace {

// Follows light through a camera negative, a printer, a print and a projector as sums over sampled
// spectra, and tabulates the result. The FilmModel constructor works out the spectra, matrices and
// printer lights once, then calls calibrate() for the grey-neutralising offsets, and sets the
// output scale last; each step uses members filled by those before it. render() then takes linear
// RGB through layer exposure, negative density, dye amounts, print exposure, print density and
// screen XYZ to scaled RGB. fillTable() runs render() on every node of a cube, with several
// threads sharing one const model.
constexpr double kLn10 = 2.302585092994046;
constexpr double kMidGrey = 0.18;
constexpr double kSecondRadiation = 1.4387769e-2;  // c2, m K
constexpr double kMinExposure = 1.0 / 1048576.0;   // 2^-20: keeps log10 H finite

// 10^-D, the transmittance of density D.
double transmittance(double density) { return std::exp(-kLn10 * density); }

double maxOf(const Spectrum& s) {
    double m = s[0];
    for (double v : s) m = std::max(m, v);
    return m;
}

template <size_t N>
double lobePeak(const std::array<Lobe, N>& lobes) {
    // The peak is taken on the sample grid, as in peakNormalised(), so the band densities and the
    // sampled dye spectra share one scale even if a lobe peaks between two samples.
    return maxOf(lobeSpectrum(lobes));
}

// Dye densities read narrow-band at the densitometer wavelengths: row j holds the
// three dyes' (peak-normalised) densities at wavelength j.
Mat3 bandDensities(const std::array<ThreeLobes, 3>& dyes, const std::array<double, 3>& nm) {
    // The inverse of this matrix is what turns three densitometer readings into three dye amounts,
    // undoing each dye's absorption in the other two bands.
    Mat3 a{};
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) a[j][k] = lobeValue(dyes[k], nm[j], lobePeak(dyes[k]));
    return a;
}

// A plain sum without the wavelength step. The step would cancel: camera and screen results are
// divided by a sum over the same samples, and in the printer any constant factor is absorbed by
// lights_.
double dot(const Spectrum& a, const Spectrum& b) {
    double sum = 0.0;
    for (int i = 0; i < kSamples; ++i) sum += a[i] * b[i];
    return sum;
}

}  // namespace

// ---- Forms -------------------------------------------------------------------

double splitGaussian(double nm, const Lobe& lobe) {
    // Both halves equal w at mu, so changing sigma there leaves no jump.
    const double sigma = nm < lobe.mu ? lobe.sigmaLow : lobe.sigmaHigh;
    const double z = (nm - lobe.mu) / sigma;
    return lobe.w * std::exp(-0.5 * z * z);
}

// Written so that large |z| neither overflows nor loses the small term.
double softplus(double z) { return std::max(z, 0.0) + std::log1p(std::exp(-std::fabs(z))); }

double logistic(double z) { return 1.0 / (1.0 + std::exp(-z)); }

// A falling edge: near 1 well below `at`, 0.5 exactly there, near 0 well above. Callers use 1 -
// cut() for the opposite edge, to block the short wavelengths.
double cut(double nm, double at, double width) { return 1.0 / (1.0 + std::exp((nm - at) / width)); }

// Close to u while u is small and levelling off at limit, with n setting how sharp the bend is.
// For limit 3 and n 2, u = 3 gives 3 / sqrt(2) = 2.12. u must not be negative, since pow() of a
// negative base with a fractional n is NaN; the curves pass sums built from softplus(), which is
// never negative.
double sat(double u, double limit, double n) { return u / std::pow(1.0 + std::pow(u / limit, n), 1.0 / n); }

// Only the shape of the black-body curve: the constant factors are left out because each lamp
// function normalises its peak afterwards. The wavelength goes to metres to match the unit of
// kSecondRadiation.
double planck(double nm, double kelvin) {
    const double metres = nm * 1e-9;
    return std::pow(metres, -5.0) / std::expm1(kSecondRadiation / (metres * kelvin));
}

// The largest sample becomes 1. It is the divisor, so s needs a peak above zero.
Spectrum peakNormalised(const Spectrum& s) {
    const double peak = maxOf(s);
    Spectrum out;
    for (int i = 0; i < kSamples; ++i) out[i] = s[i] / peak;
    return out;
}

// x is a log10 exposure. Far below xt the density rests at D0; above it the softplus term grows
// like x - xt, giving slope g until sat() bends it towards D0 + A. At x = xt with g = 0.6 and t =
// 0.2, the rise before sat() is 0.6 * 0.2 * ln 2 = 0.083.
double negativeCurve(const NegativeCurve& c, double x) {
    return c.D0 + sat(c.g * c.t * softplus((x - c.xt) / c.t), c.A, c.n);
}

// Two toes are added before the shoulder: the slope heads for g1 past x1, and g2 is added to it
// past x2. inversePrintCurve() relies on the result rising with x.
double printCurve(const PrintCurve& c, double x) {
    const double u = c.g1 * c.t1 * softplus((x - c.x1) / c.t1) + c.g2 * c.t2 * softplus((x - c.x2) / c.t2);
    return c.D0 + sat(u, c.A, c.n);
}

// Finds the log exposure that gives a density, by bisection, as the curve has no simple closed
// inverse. The constructor uses it to set the printer lights from the aim densities.
double inversePrintCurve(const PrintCurve& c, double density) {
    // Widen the bracket a bounded number of times: a density the curve never
    // reaches ends at the nearer end instead of looping.
    double lo = -8.0, hi = 8.0;
    // Sixteen steps of 8 can take the bracket out to -136 here and to +136 below.
    for (int i = 0; i < 16 && printCurve(c, lo) > density; ++i) lo -= 8.0;
    for (int i = 0; i < 16 && printCurve(c, hi) < density; ++i) hi += 8.0;
    // Halve until the bracket cannot shrink any further in double.
    for (;;) {
        const double mid = 0.5 * (lo + hi);
        // Once lo and hi are neighbouring doubles their mean rounds to one of them, which is the
        // only way out of the loop. Without this test it would never end.
        if (mid <= lo || mid >= hi) break;
        (printCurve(c, mid) < density ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

Spectrum cameraLight(CameraLight light, const Lights& l) {
    Spectrum e;
    for (int i = 0; i < kSamples; ++i) {
        const double nm = wavelength(i);
        // Daylight is a black body with its ultraviolet end cut off; tungsten is a bare black
        // body.
        e[i] = light == CameraLight::Daylight
                   ? planck(nm, l.daylightK) * (1.0 - cut(nm, l.daylightUvNm, l.daylightUvW))
                   : planck(nm, l.tungstenK);
    }
    return peakNormalised(e);
}

Spectrum printerLamp(const Lights& l) {
    Spectrum e;
    for (int i = 0; i < kSamples; ++i) {
        const double nm = wavelength(i);
        e[i] = planck(nm, l.printerK) * cut(nm, l.printerCutNm, l.printerCutW);
    }
    return peakNormalised(e);
}

Spectrum projectorLamp(const Lights& l) {
    Spectrum e;
    for (int i = 0; i < kSamples; ++i) {
        const double nm = wavelength(i);
        // The two edges together pass a band: the first cut removes the long wavelengths, the
        // second the short ones.
        e[i] = planck(nm, l.projectorK) * cut(nm, l.projectorCutNm, l.projectorCutW) *
               (1.0 - cut(nm, l.projectorUvNm, l.projectorUvW));
    }
    return peakNormalised(e);
}

// Blue, green and red bands with logistic edges, slightly desaturated; towards
// violet the green and blue merge (then all three), towards far red the red and
// green (then all three), so the spectra flatten where the eye sees little.
std::array<Spectrum, 3> sceneBasis(const Basis& b) {
    std::array<Spectrum, 3> basis;
    for (int i = 0; i < kSamples; ++i) {
        const double nm = wavelength(i);
        const double pB = 1.0 - logistic((nm - b.bgNm) / b.bgW);
        const double pR = logistic((nm - b.grNm) / b.grW);
        // Green is what blue and red leave, so the three always sum to 1. The purity mix, the pair
        // averages and the final blend all keep that sum, and the constructor's grey normalisation
        // depends on it.
        const double pG = 1.0 - pB - pR;
        const double floor = (1.0 - b.purity) / 3.0;
        const Vec3 core = {b.purity * pR + floor, b.purity * pG + floor, b.purity * pB + floor};
        Vec3 pair;
        double s1, s3;
        // Picks the end of the spectrum to flatten. s1 fades the core colours into the pair, where
        // two bands share their mean, and s3 fades everything into an equal third.
        if (nm < 540.0) {
            const double m = 0.5 * (core[1] + core[2]);
            pair = {core[0], m, m};
            s1 = logistic((nm - b.vPairNm) / b.vPairW);
            s3 = logistic((nm - b.vAllNm) / b.vAllW);
        } else {
            const double m = 0.5 * (core[0] + core[1]);
            pair = {m, m, core[2]};
            s1 = 1.0 - logistic((nm - b.rPairNm) / b.rPairW);
            s3 = 1.0 - logistic((nm - b.rAllNm) / b.rAllW);
        }
        // With core {0.1, 0.5, 0.4} on the violet side, s3 = 1 and s1 = 0 give {0.1, 0.45, 0.45},
        // while s3 = 0 gives 1/3 for each whatever s1 is.
        for (int c = 0; c < 3; ++c) basis[c][i] = s3 * (s1 * core[c] + (1.0 - s1) * pair[c]) + (1.0 - s3) / 3.0;
    }
    return basis;
}

std::array<Spectrum, 3> colourMatching() {
    return {lobeSpectrum(kCmfLobes[0]), lobeSpectrum(kCmfLobes[1]), lobeSpectrum(kCmfLobes[2])};
}

Mat3 multiply(const Mat3& a, const Mat3& b) {
    Mat3 m{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    return m;
}

Vec3 multiply(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Adjugate over determinant; the three cofactors that form the determinant are reused as the first
// column. Every entry is divided by det, so m must not be singular.
Mat3 inverse(const Mat3& m) {
    const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
    return {{{c00 / det, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det, (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
             {c01 / det, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det, (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
             {c02 / det, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det, (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det}}};
}

// Each row sums to the matching entry of kD65, so RGB {1, 1, 1} is exactly that white. Change the
// two together, or neutral greys pick up a tint.
const Mat3 kRec709ToXyz = {{{0.4123908, 0.3575843, 0.1804808},
                            {0.2126390, 0.7151687, 0.0721923},
                            {0.0193308, 0.1191948, 0.9505322}}};
const Vec3 kD65 = {0.9504559, 1.0, 1.0890578};

// Scales the cone responses of `from` to those of `to`, then returns to XYZ, so `from` itself
// lands on `to`. No cone response of `from` may be zero.
Mat3 bradford(const Vec3& from, const Vec3& to) {
    const Mat3 cone = {{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    const Vec3 a = multiply(cone, from), b = multiply(cone, to);
    const Mat3 gain = {{{b[0] / a[0], 0.0, 0.0}, {0.0, b[1] / a[1], 0.0}, {0.0, 0.0, b[2] / a[2]}}};
    return multiply(inverse(cone), multiply(gain, cone));
}

double davinciIntermediateDecode(double v) {
    using namespace DaVinciIntermediate;
    // The linear segment also takes codes below zero, which fillTable() asks for.
    if (v <= double(kLogCut)) return v / double(kLinSlope);
    return std::exp2(v / double(kLogScale) - double(kLogOffset)) - double(kLinOffset);
}

namespace {

// A power from the basic operations alone, which IEEE-754 rounds alike on every
// platform. The C libraries of the Linux and the Windows build round pow
// differently in the last place, and a channel compressed towards 0 magnifies
// that into another float: both builds must write the same stocks.bin. Within a
// few units in the last place for the positive, moderate arguments used here.
constexpr double kLn2Hi = 6.93147180369123816490e-01;  // ln 2 = kLn2Hi + kLn2Lo; n kLn2Hi is exact
constexpr double kLn2Lo = 1.90821492927058770002e-10;

double basicLog(double x) {
    int e;
    double m = std::frexp(x, &e);
    if (m < 0.70710678118654752) {
        m *= 2.0;
        --e;
    }
    // ln m = 2 atanh(s), |s| <= 0.172: the odd series to s^23 is below 1e-17.
    const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
    double series = 0.0;
    for (int k = 23; k >= 1; k -= 2) series = series * s2 + 1.0 / k;
    return e * kLn2Hi + (e * kLn2Lo + 2.0 * s * series);
}

double basicExp(double z) {
    const double n = std::nearbyint(z / (kLn2Hi + kLn2Lo));
    const double r = (z - n * kLn2Hi) - n * kLn2Lo;  // |r| <= 0.35: Taylor to r^20
    double sum = 1.0;
    for (int k = 20; k >= 1; --k) sum = 1.0 + sum * r / k;
    return std::ldexp(sum, int(n));
}

double basicPow(double x, double y) { return basicExp(y * basicLog(x)); }

// Distances up to kThreshold stay; beyond, they bend towards kThreshold + k,
// with k chosen so that the channel's limit maps to 1, the gamut boundary.
constexpr double kThreshold = 0.8;
constexpr double kPower = 1.2;
constexpr Vec3 kLimit = {1.55, 1.1, 1.1};

double compressedDistance(double d, double limit) {
    const double k = (limit - kThreshold) /
                     basicPow(basicPow((1.0 - kThreshold) / (limit - kThreshold), -kPower) - 1.0, 1.0 / kPower);
    const double beyond = d - kThreshold;
    return kThreshold + beyond / basicPow(1.0 + basicPow(beyond / k, kPower), 1.0 / kPower);
}

}  // namespace

Vec3 drawIntoRec709(const Vec3& rgb) {
    const double a = std::max({rgb[0], rgb[1], rgb[2]});
    // NaN fails the test too and comes back as it is.
    if (!(a > 0.0)) return rgb;
    Vec3 out = rgb;
    for (int c = 0; c < 3; ++c) {
        const double d = (a - rgb[c]) / a;
        if (d > kThreshold) out[c] = a - compressedDistance(d, kLimit[c]) * a;
    }
    return out;
}

// ---- One negative on one print -------------------------------------------------

FilmModel::FilmModel(const NegativeStock& negative, const PrintStock& print) : negative_(negative), print_(print) {
    // Camera: layer exposures of the basis spectra under the design light,
    // normalised so that a flat 18 % grey exposes every layer to 1.
    const Spectrum light = cameraLight(negative.light, kLights);
    const std::array<Spectrum, 3> basis = sceneBasis(kBasis);
    for (int k = 0; k < 3; ++k) {
        const Spectrum s = peakNormalised(lobeSpectrum(negative.sensitivity[k]));
        Spectrum sensitivityLight;
        for (int i = 0; i < kSamples; ++i) sensitivityLight[i] = s[i] * light[i];
        double total = 0.0;
        for (int i = 0; i < kSamples; ++i) total += sensitivityLight[i];
        // Because the basis spectra sum to 1 at every wavelength, dividing by total makes each row
        // of exposure_ sum to 1. A grey of 0.18 thus gives 0.18 in every layer, which
        // layerExposure() divides by kMidGrey to get 1.
        for (int c = 0; c < 3; ++c) exposure_[k][c] = dot(sensitivityLight, basis[c]) / total;
    }

    // Negative dyes, base and mask.
    for (int k = 0; k < 3; ++k) negativeDye_[k] = peakNormalised(lobeSpectrum(negative.dye[k]));
    negativeDyeInverse_ = inverse(bandDensities(negative.dye, negative.densityNm));
    const Spectrum mask = lobeSpectrum(negative.dmin);
    for (int i = 0; i < kSamples; ++i) negativeBase_[i] = negative.baseDensity + mask[i];

    // Printer: print-layer sensitivities under the lamp behind its heat glass.
    const Spectrum lamp = printerLamp(kLights);
    for (int j = 0; j < 3; ++j) {
        const Spectrum s = peakNormalised(lobeSpectrum(print.sensitivity[j]));
        for (int i = 0; i < kSamples; ++i) printerSensitivity_[j][i] = s[i] * lamp[i];
    }

    // Printer lights: the negative of a mid grey prints at the LAD aim.
    const Vec3 grey = {kMidGrey, kMidGrey, kMidGrey};
    // The chain is spelled out up to the raw exposure because printLogExposure() would add
    // lights_, which are only being set here.
    const Vec3 greyExposure =
        rawPrintExposure(negativeSpectralDensity(dyeAmounts(negativeDensity(layerExposure(grey)))));
    for (int j = 0; j < 3; ++j)
        lights_[j] = inversePrintCurve(print.curve[j], print.aim[j]) - std::log10(greyExposure[j]);

    // Print dyes and the screen.
    for (int j = 0; j < 3; ++j) printDye_[j] = peakNormalised(lobeSpectrum(print.dye[j]));
    printDyeInverse_ = inverse(bandDensities(print.dye, print.densityNm));
    const Spectrum projector = projectorLamp(kLights);
    const std::array<Spectrum, 3> cmf = colourMatching();
    // Dividing by the bare lamp's Y gives a fully clear film a luminance of 1.
    const double lampY = dot(projector, cmf[1]);
    for (int m = 0; m < 3; ++m)
        for (int i = 0; i < kSamples; ++i) screen_[m][i] = projector[i] * cmf[m][i] / lampY;

    // The unexposed print is the screen white; Bradford takes it to D65.
    white_ = screenXyz({print.curve[0].D0, print.curve[1].D0, print.curve[2].D0});
    // white_ goes to D65 and from there to RGB {1, 1, 1}, so the unexposed print comes out
    // neutral.
    output_ = multiply(inverse(kRec709ToXyz), bradford(white_, kD65));

    // Needs the printer lights, print dyes, screen and output matrix in place, and must come
    // before scale_, which is measured with the offsets applied. With that scale, render() of an
    // 18 % grey returns a luminance of 0.18.
    calibrate();
    const Vec3 xp = printLogExposure(grey);
    const Vec3 out = unscaledOutput(xp, offset(0, xp[0]), offset(2, xp[2]));
    // Output Y is the Rec.709 luminance row.
    scale_ = kMidGrey / (kRec709ToXyz[1][0] * out[0] + kRec709ToXyz[1][1] * out[1] + kRec709ToXyz[1][2] * out[2]);
}

Vec3 FilmModel::layerExposure(const Vec3& rgb) const {
    Vec3 h = multiply(exposure_, rgb);
    // Relative to mid grey: 0.18 becomes 1 and 0.36 becomes 2. Black and negative values, which
    // the lowest table nodes can produce, stop at the floor, whose log10 is about -6.02.
    for (double& v : h) v = std::max(v / kMidGrey, kMinExposure);
    return h;
}

Vec3 FilmModel::negativeDensity(const Vec3& H) const {
    Vec3 d;
    // A mid grey has H = 1 and log10 H = 0, so it sits at xMid on every layer's curve.
    for (int k = 0; k < 3; ++k) d[k] = negativeCurve(negative_.curve[k], std::log10(H[k]) + negative_.xMid);
    return d;
}

Vec3 FilmModel::dyeAmounts(const Vec3& D) const {
    // D0 comes off first so that only image dye is left; base and mask return as a full spectrum
    // through negativeBase_.
    const Vec3 dyeDensity = {D[0] - negative_.curve[0].D0, D[1] - negative_.curve[1].D0, D[2] - negative_.curve[2].D0};
    return multiply(negativeDyeInverse_, dyeDensity);
}

Spectrum FilmModel::negativeSpectralDensity(const Vec3& c) const {
    Spectrum d;
    // Densities add where transmittances would multiply, so base and dyes are summed here and
    // turned into light later.
    for (int i = 0; i < kSamples; ++i)
        d[i] = negativeBase_[i] + c[0] * negativeDye_[0][i] + c[1] * negativeDye_[1][i] + c[2] * negativeDye_[2][i];
    return d;
}

Vec3 FilmModel::rawPrintExposure(const Spectrum& negativeDensity) const {
    Spectrum t;
    for (int i = 0; i < kSamples; ++i) t[i] = transmittance(negativeDensity[i]);
    return {dot(printerSensitivity_[0], t), dot(printerSensitivity_[1], t), dot(printerSensitivity_[2], t)};
}

Vec3 FilmModel::printLogExposure(const Vec3& rgb) const {
    const Vec3 p = rawPrintExposure(negativeSpectralDensity(dyeAmounts(negativeDensity(layerExposure(rgb)))));
    // Printer lights act as factors on exposure, hence as sums in log10.
    return {std::log10(p[0]) + lights_[0], std::log10(p[1]) + lights_[1], std::log10(p[2]) + lights_[2]};
}

Vec3 FilmModel::printDensity(const Vec3& xp, double offsetR, double offsetB) const {
    // Green takes no offset: it is the reference that red and blue are matched to.
    return {printCurve(print_.curve[0], xp[0] + offsetR), printCurve(print_.curve[1], xp[1]),
            printCurve(print_.curve[2], xp[2] + offsetB)};
}

Vec3 FilmModel::printDensity(const Vec3& xp) const { return printDensity(xp, offset(0, xp[0]), offset(2, xp[2])); }

Vec3 FilmModel::screenXyz(const Vec3& Dp) const {
    // The print's D-min is part of its dye amounts: no base is added.
    const Vec3 c = multiply(printDyeInverse_, Dp);
    Spectrum t;
    for (int i = 0; i < kSamples; ++i) t[i] = c[0] * printDye_[0][i] + c[1] * printDye_[1][i] + c[2] * printDye_[2][i];
    for (int i = 0; i < kSamples; ++i) t[i] = transmittance(t[i]);
    return {dot(screen_[0], t), dot(screen_[1], t), dot(screen_[2], t)};
}

Vec3 FilmModel::unscaledOutput(const Vec3& xp, double offsetR, double offsetB) const {
    return toRec709(screenXyz(printDensity(xp, offsetR, offsetB)));
}

Vec3 FilmModel::projected(const Vec3& rgb) const {
    const Vec3 xp = printLogExposure(rgb);
    const Vec3 o = unscaledOutput(xp, offset(0, xp[0]), offset(2, xp[2]));
    return {scale_ * o[0], scale_ * o[1], scale_ * o[2]};
}

double FilmModel::offset(int channel, double x) const {
    // Channels 0 and 2 map to curves 0 and 1 through channel / 2. Until calibrate() has filled the
    // curves, every offset is zero.
    if (channel == 1 || offsetX_[0].empty()) return 0.0;
    const std::vector<double>& xs = offsetX_[channel / 2];
    const std::vector<double>& ys = offsetY_[channel / 2];
    // Outside the calibrated range the end offsets are held, not extrapolated.
    if (x <= xs.front()) return ys.front();
    if (x >= xs.back()) return ys.back();
    // The first knot above x. The two tests before it keep i between 1 and the last index, and
    // xs[i] > x >= xs[i - 1] keeps the divisor above zero even where knots repeat. Knots 1 and 2
    // with offsets 0.1 and 0.3 give 0.15 at x = 1.25.
    const size_t i = size_t(std::upper_bound(xs.begin(), xs.end(), x) - xs.begin());
    const double f = (x - xs[i - 1]) / (xs[i] - xs[i - 1]);
    return ys[i - 1] + f * (ys[i] - ys[i - 1]);
}

// Per grey level, red and blue print offsets that make the projected grey
// neutral (green stays), then folded into two rising offset curves of x.
void FilmModel::calibrate() {
    constexpr int kLevels = 271;  // 0.18 * 2^k, k = -20, -19.9, ..., +7
    // Index 200 is zero stops, so (i - 200) / 10 runs from -20 at index 0 to +7 at index 270.
    constexpr int kMidLevel = 200;
    constexpr int kIterations = 30;
    constexpr double kDifference = 1e-5, kDamping = 1e-6, kMaxStep = 0.2, kMaxOffset = 1.0, kDone = 1e-9;

    // Log ratios of red and blue to green, both zero when the projected grey is neutral. Taking
    // the offsets as arguments keeps the unfinished curves out of the solution.
    auto residual = [this](const Vec3& xp, double dR, double dB) {
        const Vec3 out = unscaledOutput(xp, dR, dB);
        return std::array<double, 2>{std::log(out[0] / out[1]), std::log(out[2] / out[1])};
    };
    // Damped Gauss-Newton on the two offsets, with the slopes taken by finite differences.
    auto solve = [&](const Vec3& xp, std::array<double, 2> d) {
        for (int it = 0; it < kIterations; ++it) {
            const std::array<double, 2> r = residual(xp, d[0], d[1]);
            if (std::max(std::fabs(r[0]), std::fabs(r[1])) < kDone) break;
            const std::array<double, 2> rR = residual(xp, d[0] + kDifference, d[1]);
            const std::array<double, 2> rB = residual(xp, d[0], d[1] + kDifference);
            // Jacobian columns: d r / d offsetR, d r / d offsetB.
            const double j00 = (rR[0] - r[0]) / kDifference, j10 = (rR[1] - r[1]) / kDifference;
            const double j01 = (rB[0] - r[0]) / kDifference, j11 = (rB[1] - r[1]) / kDifference;
            // The damping on the diagonal keeps the determinant positive even when the two
            // Jacobian columns are parallel or zero, so the division below holds.
            const double n00 = j00 * j00 + j10 * j10 + kDamping, n01 = j00 * j01 + j10 * j11;
            const double n11 = j01 * j01 + j11 * j11 + kDamping;
            const double g0 = j00 * r[0] + j10 * r[1], g1 = j01 * r[0] + j11 * r[1];
            const double det = n00 * n11 - n01 * n01;
            // Cramer's rule on the 2 x 2 normal equations. A proposed step of -0.5 is cut to -0.2,
            // which stops a nearly flat part of the print curve from throwing the solution far
            // away.
            const std::array<double, 2> step = {std::clamp(-(n11 * g0 - n01 * g1) / det, -kMaxStep, kMaxStep),
                                                std::clamp(-(n00 * g1 - n01 * g0) / det, -kMaxStep, kMaxStep)};
            d[0] = std::clamp(d[0] + step[0], -kMaxOffset, kMaxOffset);
            d[1] = std::clamp(d[1] + step[1], -kMaxOffset, kMaxOffset);
            if (std::max(std::fabs(step[0]), std::fabs(step[1])) < kDone) break;
        }
        return d;
    };

    // The levels are reset here, but the offset curves below are appended to, so they must be
    // empty on entry.
    grey_.assign(kLevels, GreyLevel{});
    auto level = [&](int i, std::array<double, 2> start) {
        GreyLevel& g = grey_[size_t(i)];
        g.stops = (i - kMidLevel) / 10.0;
        const double v = kMidGrey * std::exp2(g.stops);
        g.logExposure = printLogExposure({v, v, v});
        const std::array<double, 2> d = solve(g.logExposure, start);
        g.offsetR = d[0];
        g.offsetB = d[1];
        return d;
    };
    // Mid grey is solved first from zero. The loops then walk outwards both ways, each level
    // starting from its neighbour's answer, so the order of calls matters.
    const std::array<double, 2> mid = level(kMidLevel, {0.0, 0.0});
    std::array<double, 2> d = mid;
    for (int i = kMidLevel + 1; i < kLevels; ++i) d = level(i, d);
    d = mid;
    for (int i = kMidLevel - 1; i >= 0; --i) d = level(i, d);

    // Sort by log exposure and keep x + offset rising, so the corrected print
    // curve never folds back.
    for (int side = 0; side < 2; ++side) {
        const int channel = side * 2;
        std::vector<std::pair<double, double>> pairs;
        for (const GreyLevel& g : grey_)
            pairs.emplace_back(g.logExposure[size_t(channel)], side == 0 ? g.offsetR : g.offsetB);
        // offset() searches the knots by x and needs them ascending, while a brighter grey
        // normally means a denser negative and less light on the print, so the levels tend to
        // arrive in falling order.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<double>& xs = offsetX_[size_t(side)];
        std::vector<double>& ys = offsetY_[size_t(side)];
        double top = -INFINITY;
        for (const auto& [x, delta] : pairs) {
            // top is the highest x + offset so far. After x = 1 with offset 0.5, a knot at x = 1.2
            // with offset 0.1 would drop from 1.5 to 1.3; it is stored as 0.3 instead, which holds
            // the sum at 1.5.
            top = std::max(top, x + delta);
            xs.push_back(x);
            ys.push_back(top - x);
        }
    }
}

double tableNodeLinear(int i) { return davinciIntermediateDecode(0.85 * (i / double(kTableGrid - 1)) - 0.05); }

void fillTable(const FilmModel& model, float* table, int threads) {
    std::array<double, kTableGrid> linear;
    for (int i = 0; i < kTableGrid; ++i) linear[size_t(i)] = tableNodeLinear(i);
    // Every entry depends on its node alone, so how the blue planes are shared
    // out among threads cannot change a single bit.
    auto planes = [&](int first, int stride) {
        for (int bi = first; bi < kTableGrid; bi += stride) {
            float* entry = table + size_t(3 * kTableGrid * kTableGrid) * size_t(bi);
            for (int gi = 0; gi < kTableGrid; ++gi)
                for (int ri = 0; ri < kTableGrid; ++ri, entry += 3) {
                    // Drawn into Rec.709 from the projected print as floats: the
                    // platforms' C libraries leave the chain's doubles a few last
                    // places apart, which rounding to float hides, so the drawing
                    // starts from the same values on every platform.
                    Vec3 out = model.projected({linear[size_t(ri)], linear[size_t(gi)], linear[size_t(bi)]});
                    for (double& v : out) v = double(float(v));
                    out = drawIntoRec709(out);
                    for (int c = 0; c < 3; ++c) entry[c] = float(out[c]);
                }
        }
    };
    if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, kTableGrid);
    std::vector<std::thread> workers;
    for (int w = 1; w < threads; ++w) workers.emplace_back(planes, w, threads);
    planes(0, threads);
    for (std::thread& worker : workers) worker.join();
}

}  // namespace filmstock
