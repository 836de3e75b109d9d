// Spectral model of a camera negative printed on a print stock, projected,
// seen as linear Rec.709 and drawn into it. Double precision throughout; every
// sum runs over the wavelengths in ascending order, so results are the same on
// every run.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "tools/filmstock/stocks.h"

namespace filmstock {

// 380, 385, ..., 780 nm. Sums carry no wavelength step: every use is a ratio.
constexpr int kSamples = 81;
constexpr double kFirstNm = 380.0;
constexpr double kStepNm = 5.0;
inline double wavelength(int i) { return kFirstNm + kStepNm * i; }

using Spectrum = std::array<double, kSamples>;
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // rows

// ---- Forms -------------------------------------------------------------------

double splitGaussian(double nm, const Lobe& lobe);
double softplus(double z);                      // ln(1 + e^z)
double logistic(double z);                      // 1 / (1 + e^-z)
double cut(double nm, double at, double width);  // falls from 1 to 0 around `at`
double sat(double u, double limit, double n);   // follows u, bends smoothly to at most `limit`
double planck(double nm, double kelvin);        // relative blackbody radiance

template <std::size_t N>
Spectrum lobeSpectrum(const std::array<Lobe, N>& lobes) {
    Spectrum s{};
    for (int i = 0; i < kSamples; ++i)
        for (const Lobe& lobe : lobes) s[i] += splitGaussian(wavelength(i), lobe);
    return s;
}
Spectrum peakNormalised(const Spectrum& s);
// A lobe spectrum read at one wavelength, on the scale of its peak-normalised samples.
template <std::size_t N>
double lobeValue(const std::array<Lobe, N>& lobes, double nm, double peak) {
    double v = 0.0;
    for (const Lobe& lobe : lobes) v += splitGaussian(nm, lobe);
    return v / peak;
}

double negativeCurve(const NegativeCurve& c, double logExposure);
double printCurve(const PrintCurve& c, double logExposure);
// The log exposure at which a (rising) print curve reaches `density`.
double inversePrintCurve(const PrintCurve& c, double density);

// Camera light E, printer lamp L_p, projector L_proj: blackbodies with logistic
// cuts, each scaled to peak 1.
Spectrum cameraLight(CameraLight light, const Lights& l);
Spectrum printerLamp(const Lights& l);
Spectrum projectorLamp(const Lights& l);

// Three smooth reflectance-like spectra B_R, B_G, B_B summing to 1 at every wavelength.
std::array<Spectrum, 3> sceneBasis(const Basis& b);
std::array<Spectrum, 3> colourMatching();

Mat3 multiply(const Mat3& a, const Mat3& b);
Vec3 multiply(const Mat3& m, const Vec3& v);
Mat3 inverse(const Mat3& m);

extern const Mat3 kRec709ToXyz;
extern const Vec3 kD65;
// Bradford chromatic adaptation from white `from` to white `to`.
Mat3 bradford(const Vec3& from, const Vec3& to);

// DaVinci Intermediate log value -> linear, in double.
double davinciIntermediateDecode(double v);

// Linear Rec.709 drawn into Rec.709. A print's cyans and greens lie outside it,
// and where a table channel crosses 0 the display encoding's vertical foot shows
// a hard edge. Each channel's distance from the largest, (max - c) / max, is
// compressed past 0.8 (the ACES 1.3 reference gamut compression form), so a
// distance at the channel's limit (1.55 for red, 1.1 for green and blue) lands on
// the gamut boundary. A channel within 0.8 keeps its value bit for bit, neutrals
// included; a colour whose largest channel is not above 0 is returned as it is.
Vec3 drawIntoRec709(const Vec3& rgb);

// ---- One negative on one print -------------------------------------------------

// One grey level of the neutral calibration: the grey 0.18 * 2^stops, its print
// log exposures and the red and blue offsets that make it neutral on screen.
struct GreyLevel {
    double stops;
    Vec3 logExposure;
    double offsetR, offsetB;
};

class FilmModel {
public:
    FilmModel(const NegativeStock& negative, const PrintStock& print);

    // The chain step by step; rgb is scene-linear Rec.709.
    const Mat3& exposureMatrix() const { return exposure_; }
    Vec3 layerExposure(const Vec3& rgb) const;       // H, mid grey gives 1
    Vec3 negativeDensity(const Vec3& H) const;       // Status M
    Vec3 dyeAmounts(const Vec3& D) const;            // c
    Spectrum negativeSpectralDensity(const Vec3& c) const;
    Vec3 rawPrintExposure(const Spectrum& negativeDensity) const;
    const Vec3& printerLights() const { return lights_; }
    Vec3 printLogExposure(const Vec3& rgb) const;    // x^p: steps up to the printer lights
    // Print Status A densities with the given red and blue offsets.
    Vec3 printDensity(const Vec3& xp, double offsetR, double offsetB) const;
    // The same with the calibrated offsets.
    Vec3 printDensity(const Vec3& xp) const;
    Vec3 screenXyz(const Vec3& Dp) const;            // projected print, Y of the lamp = 1
    const Vec3& white() const { return white_; }
    // Screen XYZ -> linear Rec.709 with the print's white taken to D65, unscaled.
    Vec3 toRec709(const Vec3& xyz) const { return multiply(output_, xyz); }
    double scale() const { return scale_; }
    const std::vector<GreyLevel>& greyLevels() const { return grey_; }
    // The calibrated print offset of channel 0 (R) or 2 (B) at log exposure x; 0 for G.
    double offset(int channel, double x) const;

    // The projected print as linear Rec.709, mid grey 0.18: the print's dyes
    // reach colours outside Rec.709, so a channel can be below 0.
    Vec3 projected(const Vec3& rgb) const;
    // The whole chain: scene-linear Rec.709 in, the projected print drawn into
    // Rec.709 out. A table draws the projected print rounded to float.
    Vec3 render(const Vec3& rgb) const { return drawIntoRec709(projected(rgb)); }

private:
    void calibrate();
    Vec3 unscaledOutput(const Vec3& xp, double offsetR, double offsetB) const;

    NegativeStock negative_;
    PrintStock print_;
    Mat3 exposure_;                 // H = exposure_ * rgb, mid grey gives 1
    Mat3 negativeDyeInverse_;       // densities at the densitometer bands -> dye amounts
    std::array<Spectrum, 3> negativeDye_;
    Spectrum negativeBase_;
    std::array<Spectrum, 3> printerSensitivity_;  // S^p_j * L_p
    Vec3 lights_;
    Mat3 printDyeInverse_;
    std::array<Spectrum, 3> printDye_;
    std::array<Spectrum, 3> screen_;  // L_proj * cmf / sum(L_proj * y)
    Vec3 white_;
    Mat3 output_;                     // XYZ -> Rec.709 after Bradford to D65
    std::vector<GreyLevel> grey_;
    // Calibrated offset curves of R and B: sorted log exposures and offsets.
    std::array<std::vector<double>, 2> offsetX_, offsetY_;
    double scale_ = 1.0;
};

constexpr int kTableGrid = 65;
constexpr int kTableFloats = 3 * kTableGrid * kTableGrid * kTableGrid;

// The scene-linear value of grid index i (0 to 64) on every axis of a table.
double tableNodeLinear(int i);

// Fills one 65^3 table (blue index slowest, red fastest, RGB per entry): entry
// (ri, gi, bi) holds the film's output for the DaVinci Intermediate log values
// 0.85 * i / 64 - 0.05 of the three channels. threads <= 0 uses every core; the
// bytes do not depend on the thread count.
void fillTable(const FilmModel& model, float* table, int threads = 0);

}  // namespace filmstock
