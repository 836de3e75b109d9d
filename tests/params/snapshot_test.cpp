// The snapshot record as KestrelHue::parameters builds it, read back through the
// probe module, and the identity answer that rests on it.
#include <cmath>
#include <limits>
#include <set>

#include "tests/kernel/kernel_fixture.h"
#include "tests/params/params_fixture.h"

namespace kh::test {
namespace {

TEST(Snapshot, FieldsCoverTheRecordAndThePageValueParameters) {
    size_t bytes = 0;
    std::set<std::string> names;
    for (const Field& f : fields()) {
        EXPECT_EQ(f.offset, bytes) << f.name;
        bytes += f.size;
        names.insert(f.name);
    }
    EXPECT_EQ(bytes, sizeof(KHParams));
    Probe probe;
    std::set<std::string> values;
    for (const host::ParamInfo& p : probe.instance().parameters())
        if (p.kind != "page" && p.kind != "group" && p.kind != "pushbutton") values.insert(p.name);
    EXPECT_EQ(values.size(), 124u);
    EXPECT_EQ(names, values);
}

TEST(Snapshot, NewInstanceHoldsTheDefaults) {
    Probe probe;
    const KHParams expected = neutralParams();
    const KHParams actual = probe.snapshot(0);
    for (const Field& f : fields())
        EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&actual) + f.offset,
                              reinterpret_cast<const char*>(&expected) + f.offset, f.size),
                  0)
            << f.name;
}

// Every parameter set to a value of its own: each field must carry its own
// parameter's value, converted by its kind, so no two names or kinds are crossed.
TEST(Snapshot, EveryFieldCarriesItsOwnParameter) {
    Probe probe;
    host::Instance& instance = probe.instance();
    const std::vector<host::ParamInfo> params = instance.parameters();
    int k = 0;
    for (const host::ParamInfo& p : params) {
        ++k;
        if (p.kind == "double") {
            instance.setValue(p.name, p.min[0] + (p.max[0] - p.min[0]) * (k + 0.3) / 140.0);
        } else if (p.kind == "choice") {
            instance.setValue(p.name, double((k % (p.options.size() - 1)) + 1));
        } else if (p.kind == "boolean") {
            instance.setValue(p.name, 1.0 - p.defaults[0]);
        } else if (p.kind == "rgb") {
            instance.setValue(p.name, {0.01 * k + 0.1, -0.02 * k, 1.0 + 0.03 * k});
        }
    }
    const KHParams actual = probe.snapshot(3.0);
    size_t checked = 0;
    for (const host::ParamInfo& p : params) {
        const Field* f = field(p.name);
        if (!f) continue;
        EXPECT_EQ(fieldBytes(actual, *f), encoded(p.kind, instance.value(p.name, 3.0))) << p.name;
        ++checked;
    }
    EXPECT_EQ(checked, 124u);
}

TEST(Snapshot, AnimatedValuesAreReadAtTheGivenTimeEveryCall) {
    Probe probe;
    host::Instance& instance = probe.instance();
    instance.setValueAtTime("exposure", 0.0, {-1.3});
    instance.setValueAtTime("exposure", 10.0, {2.9});
    instance.setValueAtTime("glowColour", 2.0, {0.1, 0.2, 0.3});
    instance.setValueAtTime("glowColour", 4.0, {0.7, 0.9, 0.1});
    for (double t : {0.0, 3.7, 2.25, 10.0}) {
        const KHParams p = probe.snapshot(t);
        const double exposure = instance.value("exposure", t)[0];
        EXPECT_EQ(p.exposure, static_cast<float>(exposure)) << t;
        EXPECT_NEAR(exposure, -1.3 + 4.2 * std::min(t, 10.0) / 10.0, 1e-12) << t;
        const std::vector<double> glow = instance.value("glowColour", t);
        EXPECT_EQ(fieldBytes(p, *field("glowColour")), encoded("rgb", glow)) << t;
    }
    // Between two keys, with a double that no float holds: rounded, to the nearest float.
    const double between = instance.value("exposure", 3.7)[0];
    ASSERT_NE(double(static_cast<float>(between)), between);
    const float p = probe.snapshot(3.7).exposure;
    EXPECT_LE(std::fabs(double(p) - between),
              std::fabs(double(std::nextafter(p, between > double(p) ? 1e9f : -1e9f)) - between));
    // Nothing is kept from one call to the next.
    instance.setValue("master", 0.25);
    EXPECT_EQ(probe.snapshot(3.7).master, 0.25f);
    instance.setValue("master", 0.75);
    EXPECT_EQ(probe.snapshot(3.7).master, 0.75f);
}

struct IdentityCase {
    const char* name;
    bool bypass;
    double master;
    bool identity;
};

class Identity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(Identity, BypassOrMasterAtMostZero) {
    const IdentityCase c = GetParam();
    Probe probe;
    probe.instance().setValue("bypass", c.bypass ? 1.0 : 0.0);
    probe.instance().setValueUnchecked("master", {c.master});
    const host::Identity id = probe.instance().isIdentity(7.25, OfxRectI{0, 0, 16, 16});
    EXPECT_EQ(id.identity, c.identity);
    if (c.identity) {
        EXPECT_EQ(id.clip, "Source");
        EXPECT_EQ(id.time, 7.25);
    } else {
        EXPECT_EQ(id.status, kOfxStatReplyDefault);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Identity,
    ::testing::Values(IdentityCase{"BypassOn", true, 1.0, true}, IdentityCase{"BypassOnMasterHalf", true, 0.5, true},
                      IdentityCase{"MasterZero", false, 0.0, true},
                      IdentityCase{"MasterSmallestFloat", false, double(std::numeric_limits<float>::denorm_min()),
                                   false},
                      // The snapshot rounds to float: a master below every float is 0 to the kernel too.
                      IdentityCase{"MasterBelowEveryFloat", false, 1e-300, true},
                      IdentityCase{"MasterNaN", false, std::numeric_limits<double>::quiet_NaN(), false},
                      IdentityCase{"MasterOne", false, 1.0, false}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.name); });

// With master animated across 0, identity and render at one time must agree
// with the record of that time: identity exactly when the record says so, and
// a render equal to one made with that record's master held still.
TEST(Snapshot, RenderAndIdentityAtOneTimeReadTheSameRecord) {
    Probe probe;
    Loaded animated = load();
    Loaded still = load();
    for (host::Instance* i : {&probe.instance(), animated.instance.get(), still.instance.get()}) {
        i->setValue("space", 3.0);
        i->setValue("exposure", 1.0);
    }
    for (host::Instance* i : {&probe.instance(), animated.instance.get()}) {
        i->setValueAtTime("master", 0.0, {0.0});
        i->setValueAtTime("master", 4.0, {1.0});
    }
    host::Image source = image(8, 4, [](int x, int y) { return float3{0.1f * x, 0.2f * y, 0.05f}; });
    for (double t : {0.0, 0.3, 1.7, 4.0}) {
        const KHParams record = probe.snapshot(t);
        const bool identity = record.bypass != 0 || record.master <= 0.0f;
        EXPECT_EQ(probe.instance().isIdentity(t, OfxRectI{0, 0, 8, 4}).identity, identity) << t;
        EXPECT_EQ(animated.instance->isIdentity(t, OfxRectI{0, 0, 8, 4}).identity, identity) << t;

        host::Image out(source.bounds()), expected(source.bounds());
        ASSERT_EQ(animated.instance->render(request(source, out, t)), kOfxStatOK);
        still.instance->setValue("master", double(record.master));
        ASSERT_EQ(still.instance->render(request(source, expected, t)), kOfxStatOK);
        int changed = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                EXPECT_TRUE(sameRGB(out, expected, x, y)) << t << " at " << x << "," << y;
                changed += !sameRGB(out, source, x, y);
            }
        // Exposure changes every pixel (none is black), unless the effect is an identity.
        EXPECT_EQ(changed, identity ? 0 : 8 * 4) << t;
    }
}

}  // namespace
}  // namespace kh::test
