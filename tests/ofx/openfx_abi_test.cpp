// The binary interface as real hosts were compiled against it: sizes, member
// offsets and the irregular string values.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "ofx/openfx.h"

static_assert(sizeof(OfxHost) == 16 && offsetof(OfxHost, fetchSuite) == 8, "OfxHost");
static_assert(sizeof(OfxPlugin) == 48, "OfxPlugin");
static_assert(offsetof(OfxPlugin, apiVersion) == 8 && offsetof(OfxPlugin, pluginIdentifier) == 16, "OfxPlugin");
static_assert(offsetof(OfxPlugin, pluginVersionMajor) == 24 && offsetof(OfxPlugin, pluginVersionMinor) == 28,
              "OfxPlugin");
static_assert(offsetof(OfxPlugin, setHost) == 32 && offsetof(OfxPlugin, mainEntry) == 40, "OfxPlugin");
static_assert(sizeof(OfxPropertySuiteV1) == 18 * sizeof(void*), "property suite");
static_assert(offsetof(OfxPropertySuiteV1, propGetPointer) == 8 * 8, "property suite order");
static_assert(offsetof(OfxPropertySuiteV1, propGetDimension) == 17 * 8, "property suite order");
static_assert(sizeof(OfxImageEffectSuiteV1) == 13 * sizeof(void*), "image effect suite");
static_assert(offsetof(OfxImageEffectSuiteV1, clipGetImage) == 5 * 8, "image effect suite order");
static_assert(offsetof(OfxImageEffectSuiteV1, abort) == 8 * 8, "image effect suite order");
static_assert(sizeof(OfxParameterSuiteV1) == 18 * sizeof(void*), "parameter suite");
static_assert(offsetof(OfxParameterSuiteV1, paramGetValueAtTime) == 5 * 8, "parameter suite order");
static_assert(offsetof(OfxParameterSuiteV1, paramEditEnd) == 17 * 8, "parameter suite order");
static_assert(sizeof(OfxMemorySuiteV1) == 16, "memory suite");
static_assert(sizeof(OfxMultiThreadSuiteV1) == 72, "multi-thread suite");
static_assert(offsetof(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread) == 3 * 8, "multi-thread suite order");
static_assert(sizeof(OfxMessageSuiteV1) == 8 && sizeof(OfxMessageSuiteV2) == 24, "message suites");
static_assert(sizeof(OfxRectI) == 16 && sizeof(OfxRectD) == 32 && sizeof(OfxPointD) == 16, "geometry");
static_assert(sizeof(OfxRangeD) == 16 && sizeof(OfxBytes) == 16, "ranges");
static_assert(kOfxStatReplyDefault == 14 && kOfxStatErrImageFormat == 1000 && kOfxStatGPURenderFailed == 1002,
              "status codes");

TEST(OpenFxAbi, IrregularStringValues) {
    const struct {
        const char* macro;
        const char* expected;
    } cases[] = {
        {kOfxImageEffectPluginApi, "OfxImageEffectPluginAPI"},
        {kOfxImageEffectPropSupportsMultipleClipDepths, "OfxImageEffectPropMultipleClipDepths"},
        {kOfxImageEffectPropProjectPixelAspectRatio, "OfxImageEffectPropPixelAspectRatio"},
        {kOfxImagePreMultiplied, "OfxImageAlphaPremultiplied"},
        {kOfxImageFieldNone, "OfxFieldNone"},
        {kOfxHostNativeOriginBottomLeft, "kOfxImageEffectHostPropNativeOriginBottomLeft"},
        {kOfxParamPropUseHostOverlayHandle, "kOfxParamPropUseHostOverlayHandle"},
        {kOfxParamPropCustomInterpCallbackV1, "OfxParamPropCustomCallbackV1"},
        {kOfxOpenGLRenderSuite, "OfxImageEffectOpenGLRenderSuite"},
        {kOfxImageEffectOutputClipName, "Output"},
        {kOfxParamPropPersistant, "OfxParamPropPersistant"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.macro, c.expected);
}
