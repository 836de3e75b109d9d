// The built bundle in the test host, the probe twin that hands out the snapshot
// record, and the record's fields by name.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "kernel/types.h"
#include "tests/kernel/params_fields.h"
#include "tests/params/probe_snapshot.h"

namespace kh::test {

struct Loaded {
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Plugin> plugin;
    std::unique_ptr<host::Instance> instance;
};

inline Loaded load(const char* bundle = KH_TEST_BUNDLE, host::Options options = host::Options(),
                   const std::string& context = "") {
    Loaded l;
    l.host = std::make_unique<host::Host>(std::move(options));
    l.plugin = l.host->open(bundle);
    l.instance = l.plugin->createInstance(context);
    return l;
}

// An instance of the probe module, and its snapshot at any time.
class Probe {
public:
    Probe() : loaded_(load(KH_PROBE_BUNDLE)) {
        if (!symbol("khProbeSnapshot")) ADD_FAILURE() << "probe module without khProbeSnapshot";
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    host::Instance& instance() { return *loaded_.instance; }
    host::Host& host() { return *loaded_.host; }
    Loaded& loaded() { return loaded_; }
    // Another export of the probe module; nullptr when absent.
    void* symbol(const char* name) const { return symbolOfLoaded(loaded_.plugin->binaryPath(), name); }

    KHParams snapshot(double time) {
        KHParams p;
        EXPECT_EQ(probeSnapshot(*loaded_.plugin, *loaded_.instance, time, p), 0) << "snapshot at " << time;
        return p;
    }

private:
    Loaded loaded_;
};

// Every field of the record, in record order, named as the parameter it carries.
using Field = KHParamsField;

inline const std::vector<Field>& fields() {
    static const std::vector<Field> all(std::begin(kKHParamsFields), std::end(kKHParamsFields));
    return all;
}

inline const Field* field(const std::string& name) {
    for (const Field& f : fields())
        if (name == f.name) return &f;
    return nullptr;
}

// The bytes of field `f` in `p`.
inline std::vector<unsigned char> fieldBytes(const KHParams& p, const Field& f) {
    const auto* base = reinterpret_cast<const unsigned char*>(&p) + f.offset;
    return std::vector<unsigned char>(base, base + f.size);
}

// The bytes a field holds for the host's values of a parameter of `kind`:
// choices and booleans as 32-bit integers, doubles and colours rounded to float.
inline std::vector<unsigned char> encoded(const std::string& kind, const std::vector<double>& values) {
    std::vector<unsigned char> bytes;
    for (double v : values) {
        unsigned char b[4];
        if (kind == "choice" || kind == "boolean") {
            const int32_t i = static_cast<int32_t>(v);
            std::memcpy(b, &i, 4);
        } else {
            const float f = static_cast<float>(v);
            std::memcpy(b, &f, 4);
        }
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

// A float RGBA image, rows bottom-up, filled by `fill(x, y)` with alpha 0.5.
template <typename Fill>
host::Image image(int width, int height, Fill fill) {
    host::Image img(OfxRectI{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float3 c = fill(x, y);
            float* px = img.floatPixel(x, y);
            px[0] = c.x;
            px[1] = c.y;
            px[2] = c.z;
            px[3] = 0.5f;
        }
    return img;
}

inline host::RenderRequest request(host::Image& source, host::Image& output, double time = 0) {
    host::RenderRequest r;
    r.source = &source;
    r.output = &output;
    r.time = time;
    return r;
}

inline bool sameRGB(const host::Image& a, const host::Image& b, int x, int y) {
    return std::memcmp(a.floatPixel(x, y), b.floatPixel(x, y), 3 * sizeof(float)) == 0;
}

}  // namespace kh::test
