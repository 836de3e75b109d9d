// The built bundle in the test host, the probe twin that hands out the snapshot
// record, and the record's fields by name.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/host.h"
#include "kernel/types.h"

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
        snapshot_ = reinterpret_cast<SnapshotFn>(symbolOfLoaded(loaded_.plugin->binaryPath(), "khProbeSnapshot"));
        if (!snapshot_) ADD_FAILURE() << "probe module without khProbeSnapshot";
    }
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    host::Instance& instance() { return *loaded_.instance; }
    host::Host& host() { return *loaded_.host; }

    KHParams snapshot(double time) {
        KHParams p;
        std::memset(&p, 0xff, sizeof p);  // so a field left unwritten shows
        void* effect = loaded_.instance->properties().getPointer(kOfxPropInstanceData);
        const int status = snapshot_ ? snapshot_(effect, time, &p) : -1;
        EXPECT_EQ(status, 0) << "snapshot at " << time;
        return p;
    }

private:
    using SnapshotFn = int (*)(void*, double, KHParams*);
    // The host has loaded the module already: find that copy, never load another.
    static void* symbolOfLoaded(const std::string& path, const char* name) {
#ifdef _WIN32
        HMODULE module = GetModuleHandleA(path.c_str());
        return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
#else
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!module) return nullptr;
        void* symbol = dlsym(module, name);
        dlclose(module);  // drops only the reference taken here
        return symbol;
#endif
    }

    Loaded loaded_;
    SnapshotFn snapshot_ = nullptr;
};

// Every field of the record, in record order, named as the parameter it carries.
struct Field {
    const char* name;
    size_t offset, size;
};

#define KH_FIELD(f) Field{#f, offsetof(KHParams, f), sizeof(KHParams::f)}
inline const std::vector<Field>& fields() {
    static const std::vector<Field> all = {
        KH_FIELD(space), KH_FIELD(look), KH_FIELD(lookMix), KH_FIELD(master), KH_FIELD(exposure), KH_FIELD(temp),
        KH_FIELD(tint), KH_FIELD(contrast), KH_FIELD(pivot), KH_FIELD(saturation), KH_FIELD(vibrance),
        KH_FIELD(rangeOn), KH_FIELD(shadowStops), KH_FIELD(highlightStops), KH_FIELD(rangeWidth),
        KH_FIELD(shoulder), KH_FIELD(blackLift), KH_FIELD(film), KH_FIELD(filmMix), KH_FIELD(negativeStock),
        KH_FIELD(printStock), KH_FIELD(stockExposure), KH_FIELD(densityOn), KH_FIELD(density), KH_FIELD(densRed),
        KH_FIELD(densYellow), KH_FIELD(densGreen), KH_FIELD(densCyan), KH_FIELD(densBlue), KH_FIELD(densMagenta),
        KH_FIELD(skinOn), KH_FIELD(skinRadiance), KH_FIELD(skinRosy), KH_FIELD(skinEven), KH_FIELD(skinSat),
        KH_FIELD(skinPop), KH_FIELD(skinHue), KH_FIELD(skinWidth), KH_FIELD(skinProtect), KH_FIELD(skinMix),
        KH_FIELD(folPreset), KH_FIELD(folExposure), KH_FIELD(folSat), KH_FIELD(folDepth), KH_FIELD(folHue),
        KH_FIELD(folContrast), KH_FIELD(skyExposure), KH_FIELD(skySat), KH_FIELD(skyHue), KH_FIELD(splitOn),
        KH_FIELD(splitPreset), KH_FIELD(splitStrength), KH_FIELD(splitColourMode), KH_FIELD(splitShadowColour),
        KH_FIELD(splitHighColour), KH_FIELD(shadowHue), KH_FIELD(shadowTone), KH_FIELD(highHue), KH_FIELD(highTone),
        KH_FIELD(splitBalance), KH_FIELD(splitSoftness), KH_FIELD(splitMix), KH_FIELD(filmMode), KH_FIELD(modeMix),
        KH_FIELD(lens), KH_FIELD(diffusion), KH_FIELD(bloom), KH_FIELD(halation), KH_FIELD(radius),
        KH_FIELD(threshold), KH_FIELD(vignette), KH_FIELD(grain), KH_FIELD(grainSize), KH_FIELD(grainChroma),
        KH_FIELD(view), KH_FIELD(bypass), KH_FIELD(whites), KH_FIELD(blacks), KH_FIELD(movieLook),
        KH_FIELD(movieMix), KH_FIELD(colourResponse), KH_FIELD(colourRed), KH_FIELD(colourGreen),
        KH_FIELD(colourBlue), KH_FIELD(curvePreset), KH_FIELD(curveMix), KH_FIELD(curveMasterBlack),
        KH_FIELD(curveMasterShadow), KH_FIELD(curveMasterMid), KH_FIELD(curveMasterHighlight),
        KH_FIELD(curveMasterWhite), KH_FIELD(curveRedBlack), KH_FIELD(curveRedShadow), KH_FIELD(curveRedMid),
        KH_FIELD(curveRedHighlight), KH_FIELD(curveRedWhite), KH_FIELD(curveGreenBlack),
        KH_FIELD(curveGreenShadow), KH_FIELD(curveGreenMid), KH_FIELD(curveGreenHighlight),
        KH_FIELD(curveGreenWhite), KH_FIELD(curveBlueBlack), KH_FIELD(curveBlueShadow), KH_FIELD(curveBlueMid),
        KH_FIELD(curveBlueHighlight), KH_FIELD(curveBlueWhite), KH_FIELD(glowOpacity), KH_FIELD(glowRadius),
        KH_FIELD(glowThreshold), KH_FIELD(glowColour), KH_FIELD(dustAmount), KH_FIELD(dustOpacity),
        KH_FIELD(dustSize), KH_FIELD(dustSpeed), KH_FIELD(dustSeed), KH_FIELD(dustColour),
    };
    return all;
}
#undef KH_FIELD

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
