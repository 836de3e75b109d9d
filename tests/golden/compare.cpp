// Compares a rendered picture with its expected golden picture, value by value.
//
// A value fails when it differs from the expected one by more than
// max(floor, fail x |expected|): a relative threshold with an absolute floor, so
// values near zero are not held to a relative error they cannot meet. The picture
// fails when more than --failpercent of its values fail, or when any value
// differs by more than --hardfail, or when a value is NaN or infinite in one
// picture only (in both, at the same place and with the same sign, it matches).
// By default no failing value is allowed: the renders are deterministic.
//
// Exit status: 0 match, 1 mismatch, 2 bad command line or unreadable picture.
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

namespace {

struct Picture {
    OIIO::ImageSpec layout;
    std::vector<float> values;
};

bool read(const std::string& path, Picture& picture) {
    auto in = OIIO::ImageInput::open(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), OIIO::geterror().c_str());
        return false;
    }
    picture.layout = in->spec_dimensions(0);
    picture.values.resize(static_cast<size_t>(picture.layout.width) * picture.layout.height * picture.layout.nchannels);
    if (!in->read_image(0, 0, 0, picture.layout.nchannels, OIIO::TypeDesc::FLOAT, picture.values.data())) {
        std::fprintf(stderr, "cannot read %s: %s\n", path.c_str(), in->geterror().c_str());
        return false;
    }
    return true;
}

struct Limits {
    double fail = 1e-5;       // relative threshold per value
    double floor = 1e-6;      // absolute floor of the threshold
    double failPercent = 0;   // share of values allowed to fail
    double hardFail = std::numeric_limits<double>::infinity();  // no value may differ by more
};

bool sameSpecial(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b;  // infinities of the same sign
}

int usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s EXPECTED RESULT [--fail REL] [--floor ABS] [--failpercent P] [--hardfail ABS]\n"
                 "  a value fails when |result - expected| > max(ABS floor, REL x |expected|)\n"
                 "  defaults: --fail 1e-5 --floor 1e-6 --failpercent 0 --hardfail inf\n",
                 program);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage(argv[0]);
    const std::string expectedPath = argv[1], resultPath = argv[2];
    Limits limits;
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) return usage(argv[0]);
        char* end = nullptr;
        const double value = std::strtod(argv[i + 1], &end);
        if (*end != '\0' || !(value >= 0)) return usage(argv[0]);
        if (option == "--fail") limits.fail = value;
        else if (option == "--floor") limits.floor = value;
        else if (option == "--failpercent") limits.failPercent = value;
        else if (option == "--hardfail") limits.hardFail = value;
        else return usage(argv[0]);
    }

    Picture expected, result;
    if (!read(expectedPath, expected) || !read(resultPath, result)) return 2;
    const OIIO::ImageSpec& e = expected.layout;
    const OIIO::ImageSpec& r = result.layout;
    if (e.width != r.width || e.height != r.height || e.nchannels != r.nchannels) {
        std::printf("FAIL: %s is %dx%d with %d channels, %s is %dx%d with %d channels\n", expectedPath.c_str(),
                    e.width, e.height, e.nchannels, resultPath.c_str(), r.width, r.height, r.nchannels);
        return 1;
    }

    // Report the first few failures in file order (y counts rows from the top of
    // the file), then the largest difference.
    constexpr int kShown = 10;
    const size_t count = expected.values.size();
    size_t failures = 0, worst = 0;
    double worstDiff = 0;
    bool hard = false;
    for (size_t i = 0; i < count; ++i) {
        const float a = expected.values[i], b = result.values[i];
        bool failed, beyondHard;
        double diff;
        if (!std::isfinite(a) || !std::isfinite(b)) {
            failed = beyondHard = !sameSpecial(a, b);
            diff = failed ? std::numeric_limits<double>::infinity() : 0;
        } else {
            diff = std::fabs(static_cast<double>(b) - static_cast<double>(a));
            failed = diff > std::max(limits.floor, limits.fail * std::fabs(static_cast<double>(a)));
            beyondHard = diff > limits.hardFail;
        }
        if (!failed) continue;
        hard = hard || beyondHard;
        if (failures < kShown) {
            const size_t pixel = i / e.nchannels;
            const int channel = static_cast<int>(i % e.nchannels);
            std::printf("  pixel (%zu, %zu) channel %s: expected %.9g, got %.9g, difference %.3g\n",
                        pixel % e.width, pixel / e.width, e.channel_name(channel).c_str(), a, b, diff);
        }
        if (failures == 0 || diff > worstDiff) {
            worstDiff = diff;
            worst = i;
        }
        ++failures;
    }

    const double percent = count ? 100.0 * static_cast<double>(failures) / static_cast<double>(count) : 0;
    if (failures == 0) {
        std::printf("PASS: %s matches %s (%zu values)\n", resultPath.c_str(), expectedPath.c_str(), count);
        return 0;
    }
    const size_t pixel = worst / e.nchannels;
    std::printf("%zu of %zu values (%.4f%%) differ beyond max(%g, %g x |expected|); largest %.3g at pixel (%zu, %zu) "
                "channel %s\n",
                failures, count, percent, limits.floor, limits.fail, worstDiff, pixel % e.width, pixel / e.width,
                e.channel_name(static_cast<int>(worst % e.nchannels)).c_str());
    if (hard || percent > limits.failPercent) {
        std::printf("FAIL: %s differs from %s%s\n", resultPath.c_str(), expectedPath.c_str(),
                    hard ? " (beyond the hard limit)" : "");
        return 1;
    }
    std::printf("PASS: within the allowed %g%% of failing values\n", limits.failPercent);
    return 0;
}
