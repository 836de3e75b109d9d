// kh_raw_render: the Windows module against the Linux module, with no image
// library (Debian has no Windows build of OpenImageIO). The same program is built
// for both; the Linux side draws the input and compares, each side renders and
// describes through the test host.
//
//   kh_raw_render chart OUT.raw                              the golden chart, drawn in code
//   kh_raw_render render BUNDLE IN.raw SETTINGS OUT.raw      SETTINGS: a golden case's params.txt,
//                                                            or "everything" (every stage active)
//   kh_raw_render describe BUNDLE OUT.txt                    every property of the whole description
//   kh_raw_render compare EXPECTED.raw RESULT.raw            fails beyond 1e-4 x max(1, |expected|)
//
// A .raw file is three little-endian int32 (width, height, channels) and then the
// float pixels, top row first. Paths are UTF-8; files are written here, not to
// standard output, so no line ends are translated.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/param_text.h"
#include "cli/values.h"
#include "host/arguments.h"
#include "host/host.h"
#include "tests/golden/chart.h"
#include "tests/plugin/everything_on.h"

namespace fs = std::filesystem;

namespace {

struct Raw {
    int32_t width = 0, height = 0, channels = 0;
    std::vector<float> values;
};

void writeRaw(const std::string& path, const Raw& raw) {
    std::ofstream out(fs::u8path(path), std::ios::binary);
    const int32_t header[3] = {raw.width, raw.height, raw.channels};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(raw.values.data()),
              static_cast<std::streamsize>(raw.values.size() * sizeof(float)));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Raw readRaw(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    int32_t header[3] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[0] <= 0 || header[1] <= 0 || header[2] <= 0) throw std::runtime_error("not a raw picture: " + path);
    Raw raw{header[0], header[1], header[2], {}};
    raw.values.resize(size_t(raw.width) * size_t(raw.height) * size_t(raw.channels));
    in.read(reinterpret_cast<char*>(raw.values.data()), static_cast<std::streamsize>(raw.values.size() * sizeof(float)));
    if (!in) throw std::runtime_error("raw picture cut short: " + path);
    return raw;
}

Raw drawChart() {
    using namespace kh::golden;
    Raw raw{kWidth, kHeight, 4, std::vector<float>(size_t(kWidth) * kHeight * 4)};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = chart(x, y);
            float* p = &raw.values[(size_t(y) * kWidth + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 1.0f;
        }
    return raw;
}

// The first line of a golden case may name the frame: "# frame N".
double caseFrame(const std::string& paramsFile) {
    std::ifstream in(fs::u8path(paramsFile));
    std::string first;
    std::getline(in, first);
    int frame = 0;
    if (std::sscanf(first.c_str(), "# frame %d", &frame) == 1) return frame;
    if (first.find("input") != std::string::npos && first.rfind("#", 0) == 0)
        throw std::runtime_error(paramsFile + " reads another input picture, which this comparison does not draw");
    return 0;
}

int render(const std::string& bundle, const std::string& input, const std::string& settings,
           const std::string& output) {
    const Raw in = readRaw(input);
    if (in.channels != 4) throw std::runtime_error(input + " is not RGBA");
    kh::host::Host host;
    std::unique_ptr<kh::host::Plugin> plugin = host.open(bundle);
    std::unique_ptr<kh::host::Instance> instance = plugin->createInstance(kOfxImageEffectContextFilter);
    double frame = 3;  // grain and dust move with the frame: not frame 0
    if (settings == "everything") {
        for (const auto& [name, value] : kh::test::kEverythingOn) instance->setValue(name, value);
    } else {
        frame = caseFrame(settings);
        for (const auto& [name, text] : kh::cli::readPresetFile(settings)) kh::cli::setParam(*instance, name, text);
    }

    const OfxRectI bounds{0, 0, in.width, in.height};
    kh::host::Image source(bounds), result(bounds);
    // Top row of the file at the top of the image (highest y), as the renderer reads pictures.
    for (int row = 0; row < in.height; ++row)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < 4; ++c)
                source.floatPixel(x, in.height - 1 - row)[c] = in.values[(size_t(row) * in.width + x) * 4 + c];
    kh::host::RenderRequest request;
    request.time = frame;
    request.source = &source;
    request.output = &result;
    const OfxStatus status = instance->render(request);
    if (status != kOfxStatOK) throw std::runtime_error("render failed with status " + std::to_string(status));

    Raw out{in.width, in.height, 4, std::vector<float>(in.values.size())};
    for (int row = 0; row < in.height; ++row)
        for (int x = 0; x < in.width; ++x)
            for (int c = 0; c < 4; ++c)
                out.values[(size_t(row) * in.width + x) * 4 + c] = result.floatPixel(x, in.height - 1 - row)[c];
    writeRaw(output, out);
    return 0;
}

// Every property of a set, one a line, by name; doubles to the last bit. Pointers
// are addresses of this process: only whether one is set is compared. The host's
// own file path of the bundle differs by platform and is left out.
void describeSet(std::ostream& out, const std::string& what, const kh::host::PropertySet& set) {
    using kh::host::PropType;
    for (const std::string& name : set.names()) {
        if (name == kOfxPluginPropFilePath) continue;
        out << what << " " << name << " =";
        switch (set.type(name)) {
            case PropType::Int:
                for (int v : set.ints(name)) out << " " << v;
                break;
            case PropType::Double:
                for (double v : set.doubles(name)) {
                    char buf[40];
                    std::snprintf(buf, sizeof buf, " %.17g", v);
                    out << buf;
                }
                break;
            case PropType::String:
                for (const std::string& v : set.strings(name)) out << " \"" << v << "\"";
                break;
            case PropType::Pointer:
                for (int i = 0; i < set.dimension(name); ++i) out << (set.getPointer(name, i) ? " set" : " null");
                break;
        }
        out << "\n";
    }
}

int describe(const std::string& bundle, const std::string& output) {
    kh::host::Host host;
    std::unique_ptr<kh::host::Plugin> plugin = host.open(bundle);
    const OfxPlugin& r = plugin->record();
    std::ostringstream text;
    text << "record " << r.pluginApi << " " << r.apiVersion << " " << r.pluginIdentifier << " " << r.pluginVersionMajor
         << "." << r.pluginVersionMinor << "\n";
    describeSet(text, "plugin", plugin->descriptor());
    for (const std::string& context : plugin->contexts()) {
        describeSet(text, context, plugin->contextDescriptor(context));
        for (const std::string& clip : plugin->clipNames(context))
            describeSet(text, context + " clip " + clip, plugin->clipDescriptor(context, clip));
        for (const kh::host::ParamInfo& p : plugin->parameters(context))
            if (p.props) describeSet(text, context + " param " + p.name, *p.props);
    }
    std::ofstream out(fs::u8path(output), std::ios::binary);
    out << text.str();
    if (!out) throw std::runtime_error("cannot write " + output);
    return 0;
}

// Values may differ by what the two C libraries round differently, nothing more.
int compare(const std::string& expectedFile, const std::string& resultFile) {
    const Raw expected = readRaw(expectedFile), result = readRaw(resultFile);
    if (expected.width != result.width || expected.height != result.height || expected.channels != result.channels) {
        std::cerr << "sizes differ\n";
        return 1;
    }
    double worst = 0;
    size_t worstAt = 0, failures = 0;
    for (size_t i = 0; i < expected.values.size(); ++i) {
        const float e = expected.values[i], g = result.values[i];
        if (std::isnan(e) || std::isnan(g) || std::isinf(e) || std::isinf(g)) {
            if (!(std::isnan(e) && std::isnan(g)) && e != g) {
                if (failures++ < 10) std::cerr << "value " << i << ": expected " << e << ", rendered " << g << "\n";
                worst = INFINITY;
                worstAt = i;
            }
            continue;
        }
        const double difference = std::fabs(double(e) - double(g)) / std::max(1.0, std::fabs(double(e)));
        if (difference > 1e-4 && failures++ < 10) {
            const size_t pixel = i / size_t(expected.channels);
            std::cerr << "pixel " << pixel % size_t(expected.width) << ", " << pixel / size_t(expected.width)
                      << " (from the top) channel " << i % size_t(expected.channels) << ": expected " << e
                      << ", rendered " << g << "\n";
        }
        if (difference > worst) {
            worst = difference;
            worstAt = i;
        }
    }
    const size_t pixel = worstAt / size_t(expected.channels);
    std::cout << "worst difference " << worst << " x max(1, |value|) at pixel " << pixel % size_t(expected.width)
              << ", " << pixel / size_t(expected.width) << " channel " << worstAt % size_t(expected.channels) << "; "
              << failures << " values beyond 1e-4\n";
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = kh::host::utf8Arguments(argc, argv);
    try {
        if (args.size() == 3 && args[1] == "chart") {
            writeRaw(args[2], drawChart());
            return 0;
        }
        if (args.size() == 6 && args[1] == "render") return render(args[2], args[3], args[4], args[5]);
        if (args.size() == 4 && args[1] == "describe") return describe(args[2], args[3]);
        if (args.size() == 4 && args[1] == "compare") return compare(args[2], args[3]);
    } catch (const std::exception& e) {
        std::cerr << "kh_raw_render: " << e.what() << "\n";
        return 1;
    }
    std::cerr << "usage: kh_raw_render chart OUT.raw | render BUNDLE IN.raw PARAMS.txt|everything OUT.raw |\n"
                 "       describe BUNDLE OUT.txt | compare EXPECTED.raw RESULT.raw\n";
    return 2;
}
