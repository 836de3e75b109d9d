// The binary interface as real hosts were compiled against it: sizes, member
// offsets and the irregular string values.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "ofx/openfx.h"

// Pins the layout of the structs and function tables in ofx/openfx.h while compiling, so a changed
// member stops the build instead of failing inside a host. Sizes and a few offsets come first,
// then KH_SLOT checks each function's slot and exact type, and further asserts cover member order
// in the plain structs and the status codes. String values cannot be compared that way here, so
// one test checks them at run time. The literal sizes presume 8-byte pointers and 4-byte ints.
static_assert(sizeof(OfxHost) == 16 && offsetof(OfxHost, fetchSuite) == 8, "OfxHost");
// The leading 8 bytes, the int with its padding, the identifier, the two versions in one 8-byte
// unit and two function pointers make 6 x 8.
static_assert(sizeof(OfxPlugin) == 48, "OfxPlugin");
// apiVersion is a 4-byte int, so 4 bytes of padding follow it before the identifier pointer at 16.
static_assert(offsetof(OfxPlugin, apiVersion) == 8 && offsetof(OfxPlugin, pluginIdentifier) == 16, "OfxPlugin");
// Both versions share the 8 bytes from 24 to 32, with no padding between them.
static_assert(offsetof(OfxPlugin, pluginVersionMajor) == 24 && offsetof(OfxPlugin, pluginVersionMinor) == 28,
              "OfxPlugin");
static_assert(offsetof(OfxPlugin, setHost) == 32 && offsetof(OfxPlugin, mainEntry) == 40, "OfxPlugin");
// One pointer for each of the 18 functions, so a member added or dropped shows up here first.
static_assert(sizeof(OfxPropertySuiteV1) == 18 * sizeof(void*), "property suite");
// The eight setters come before it, which puts the first getter at byte 64.
static_assert(offsetof(OfxPropertySuiteV1, propGetPointer) == 8 * 8, "property suite order");
// The last slot starts at 136, and 136 + 8 gives the 144 bytes of the whole table.
static_assert(offsetof(OfxPropertySuiteV1, propGetDimension) == 17 * 8, "property suite order");
static_assert(sizeof(OfxImageEffectSuiteV1) == 13 * sizeof(void*), "image effect suite");
static_assert(offsetof(OfxImageEffectSuiteV1, clipGetImage) == 5 * 8, "image effect suite order");
static_assert(offsetof(OfxImageEffectSuiteV1, abort) == 8 * 8, "image effect suite order");
static_assert(sizeof(OfxParameterSuiteV1) == 18 * sizeof(void*), "parameter suite");
static_assert(offsetof(OfxParameterSuiteV1, paramGetValueAtTime) == 5 * 8, "parameter suite order");
static_assert(offsetof(OfxParameterSuiteV1, paramEditEnd) == 17 * 8, "parameter suite order");
static_assert(sizeof(OfxMemorySuiteV1) == 16, "memory suite");
// Nine function pointers of 8 bytes.
static_assert(sizeof(OfxMultiThreadSuiteV1) == 72, "multi-thread suite");
static_assert(offsetof(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread) == 3 * 8, "multi-thread suite order");
static_assert(sizeof(OfxMessageSuiteV1) == 8 && sizeof(OfxMessageSuiteV2) == 24, "message suites");
// Both versions have the same size, so this check cannot tell them apart; the type of
// progressStart further down does.
static_assert(sizeof(OfxProgressSuiteV1) == 24 && sizeof(OfxProgressSuiteV2) == 24, "progress suites");
static_assert(sizeof(OfxTimeLineSuiteV1) == 24, "time-line suite");
// Four ints, four doubles and two doubles. The sizes say nothing about the order of the
// coordinates, which is checked near the end.
static_assert(sizeof(OfxRectI) == 16 && sizeof(OfxRectD) == 32 && sizeof(OfxPointD) == 16, "geometry");
static_assert(sizeof(OfxRangeD) == 16 && sizeof(OfxBytes) == 16, "ranges");
// These three codes are checked only here; the others are in the list after the rectangles.
static_assert(kOfxStatReplyDefault == 14 && kOfxStatErrImageFormat == 1000 && kOfxStatGPURenderFailed == 1002,
              "status codes");

// Every suite member at its slot with the C type of the reference prototypes: a
// swapped pair of members or a wrong parameter type keeps the sizes above but
// calls the wrong function, or passes arguments the host reads differently.
#define KH_SLOT(Suite, member, slot, ...)                                                                     \
    static_assert(offsetof(Suite, member) == (slot) * sizeof(void*) &&                                        \
                      std::is_same<decltype(Suite::member), __VA_ARGS__>::value,                                \
                  #Suite "::" #member)

using PS = OfxPropertySetHandle;
using Ps = const char*;
// The type must match exactly, const included: a fetched suite comes back as `const void*`, and
// the caller casts it to the struct it asked for.
KH_SLOT(OfxHost, fetchSuite, 1, const void* (*)(PS, const char*, int));
// Returns void, so a plug-in has no way to report a failure from here.
KH_SLOT(OfxPlugin, setHost, 4, void (*)(OfxHost*));
// The last two arguments are the same handle type, so the check cannot notice if their meanings
// are exchanged.
KH_SLOT(OfxPlugin, mainEntry, 5, OfxStatus (*)(const char*, const void*, PS, PS));
// Signed and unsigned ints have the same size, so the layout checks above would miss a change
// between them.
static_assert(std::is_same<decltype(OfxPlugin::pluginVersionMajor), unsigned int>::value &&
                  std::is_same<decltype(OfxPlugin::apiVersion), int>::value,
              "OfxPlugin versions");
// This is a function type, not a pointer to one, which is why multiThread below takes
// `OfxThreadFunctionV1*`.
static_assert(std::is_same<OfxThreadFunctionV1, void(unsigned int, unsigned int, void*)>::value, "thread function");

KH_SLOT(OfxPropertySuiteV1, propSetPointer, 0, OfxStatus (*)(PS, Ps, int, void*));
KH_SLOT(OfxPropertySuiteV1, propSetString, 1, OfxStatus (*)(PS, Ps, int, const char*));
KH_SLOT(OfxPropertySuiteV1, propSetDouble, 2, OfxStatus (*)(PS, Ps, int, double));
KH_SLOT(OfxPropertySuiteV1, propSetInt, 3, OfxStatus (*)(PS, Ps, int, int));
// In the N forms the int is a count where the single forms have an index. The const belongs to the
// array of pointers, not to what they point at.
KH_SLOT(OfxPropertySuiteV1, propSetPointerN, 4, OfxStatus (*)(PS, Ps, int, void* const*));
KH_SLOT(OfxPropertySuiteV1, propSetStringN, 5, OfxStatus (*)(PS, Ps, int, const char* const*));
KH_SLOT(OfxPropertySuiteV1, propSetDoubleN, 6, OfxStatus (*)(PS, Ps, int, const double*));
KH_SLOT(OfxPropertySuiteV1, propSetIntN, 7, OfxStatus (*)(PS, Ps, int, const int*));
KH_SLOT(OfxPropertySuiteV1, propGetPointer, 8, OfxStatus (*)(PS, Ps, int, void**));
// The result is `char**` although the setter takes `const char*`; adding the const here would
// break the match.
KH_SLOT(OfxPropertySuiteV1, propGetString, 9, OfxStatus (*)(PS, Ps, int, char**));
KH_SLOT(OfxPropertySuiteV1, propGetDouble, 10, OfxStatus (*)(PS, Ps, int, double*));
KH_SLOT(OfxPropertySuiteV1, propGetInt, 11, OfxStatus (*)(PS, Ps, int, int*));
// Same type as propGetPointer, so only the slot tells the two apart. The string, double and int
// getters pair up in the same way.
KH_SLOT(OfxPropertySuiteV1, propGetPointerN, 12, OfxStatus (*)(PS, Ps, int, void**));
KH_SLOT(OfxPropertySuiteV1, propGetStringN, 13, OfxStatus (*)(PS, Ps, int, char**));
KH_SLOT(OfxPropertySuiteV1, propGetDoubleN, 14, OfxStatus (*)(PS, Ps, int, double*));
KH_SLOT(OfxPropertySuiteV1, propGetIntN, 15, OfxStatus (*)(PS, Ps, int, int*));
KH_SLOT(OfxPropertySuiteV1, propReset, 16, OfxStatus (*)(PS, Ps));
KH_SLOT(OfxPropertySuiteV1, propGetDimension, 17, OfxStatus (*)(PS, Ps, int*));

using IE = OfxImageEffectHandle;
KH_SLOT(OfxImageEffectSuiteV1, getPropertySet, 0, OfxStatus (*)(IE, PS*));
KH_SLOT(OfxImageEffectSuiteV1, getParamSet, 1, OfxStatus (*)(IE, OfxParamSetHandle*));
KH_SLOT(OfxImageEffectSuiteV1, clipDefine, 2, OfxStatus (*)(IE, const char*, PS*));
// Hands out two results at once, the clip and its property set.
KH_SLOT(OfxImageEffectSuiteV1, clipGetHandle, 3, OfxStatus (*)(IE, const char*, OfxImageClipHandle*, PS*));
KH_SLOT(OfxImageEffectSuiteV1, clipGetPropertySet, 4, OfxStatus (*)(OfxImageClipHandle, PS*));
// An image is delivered as a property set; the requested region is read-only input.
KH_SLOT(OfxImageEffectSuiteV1, clipGetImage, 5, OfxStatus (*)(OfxImageClipHandle, OfxTime, const OfxRectD*, PS*));
// Takes the property set that clipGetImage gave, not the clip handle.
KH_SLOT(OfxImageEffectSuiteV1, clipReleaseImage, 6, OfxStatus (*)(PS));
KH_SLOT(OfxImageEffectSuiteV1, clipGetRegionOfDefinition, 7, OfxStatus (*)(OfxImageClipHandle, OfxTime, OfxRectD*));
// Gives the answer itself rather than a status. Read as a status, an answer of 1 would look like
// kOfxStatFailed.
KH_SLOT(OfxImageEffectSuiteV1, abort, 8, int (*)(IE));
// This slot and the next three are the image memory calls: allocate, free, lock and unlock. The
// address of the memory comes only from the lock.
KH_SLOT(OfxImageEffectSuiteV1, imageMemoryAlloc, 9, OfxStatus (*)(IE, size_t, OfxImageMemoryHandle*));
KH_SLOT(OfxImageEffectSuiteV1, imageMemoryFree, 10, OfxStatus (*)(OfxImageMemoryHandle));
KH_SLOT(OfxImageEffectSuiteV1, imageMemoryLock, 11, OfxStatus (*)(OfxImageMemoryHandle, void**));
KH_SLOT(OfxImageEffectSuiteV1, imageMemoryUnlock, 12, OfxStatus (*)(OfxImageMemoryHandle));

using PH = OfxParamHandle;
using PSet = OfxParamSetHandle;
// Two strings of the same type follow each other, so exchanging them at a call compiles without
// complaint.
KH_SLOT(OfxParameterSuiteV1, paramDefine, 0, OfxStatus (*)(PSet, const char*, const char*, PS*));
KH_SLOT(OfxParameterSuiteV1, paramGetHandle, 1, OfxStatus (*)(PSet, const char*, PH*, PS*));
KH_SLOT(OfxParameterSuiteV1, paramSetGetPropertySet, 2, OfxStatus (*)(PSet, PS*));
KH_SLOT(OfxParameterSuiteV1, paramGetPropertySet, 3, OfxStatus (*)(PH, PS*));
// Values travel through the ellipsis, where the compiler checks no types; a pointer of the wrong
// kind goes unnoticed at the call.
KH_SLOT(OfxParameterSuiteV1, paramGetValue, 4, OfxStatus (*)(PH, ...));
// The time is a named argument and so is converted to OfxTime, which would not happen to an int
// passed in the ellipsis.
KH_SLOT(OfxParameterSuiteV1, paramGetValueAtTime, 5, OfxStatus (*)(PH, OfxTime, ...));
KH_SLOT(OfxParameterSuiteV1, paramGetDerivative, 6, OfxStatus (*)(PH, OfxTime, ...));
KH_SLOT(OfxParameterSuiteV1, paramGetIntegral, 7, OfxStatus (*)(PH, OfxTime, OfxTime, ...));
// Through an ellipsis a float arrives as a double, so the receiver has to read a double.
KH_SLOT(OfxParameterSuiteV1, paramSetValue, 8, OfxStatus (*)(PH, ...));
KH_SLOT(OfxParameterSuiteV1, paramSetValueAtTime, 9, OfxStatus (*)(PH, OfxTime, ...));
KH_SLOT(OfxParameterSuiteV1, paramGetNumKeys, 10, OfxStatus (*)(PH, unsigned int*));
KH_SLOT(OfxParameterSuiteV1, paramGetKeyTime, 11, OfxStatus (*)(PH, unsigned int, OfxTime*));
// Takes a signed int and returns the index through `int*`, while paramGetKeyTime takes its index
// unsigned.
KH_SLOT(OfxParameterSuiteV1, paramGetKeyIndex, 12, OfxStatus (*)(PH, OfxTime, int, int*));
KH_SLOT(OfxParameterSuiteV1, paramDeleteKey, 13, OfxStatus (*)(PH, OfxTime));
KH_SLOT(OfxParameterSuiteV1, paramDeleteAllKeys, 14, OfxStatus (*)(PH));
// Both parameters have one type, so the compiler cannot catch a call that names them in the wrong
// order.
KH_SLOT(OfxParameterSuiteV1, paramCopy, 15, OfxStatus (*)(PH, PH, OfxTime, const OfxRangeD*));
// Editing is bracketed on the parameter set, not on a single parameter.
KH_SLOT(OfxParameterSuiteV1, paramEditBegin, 16, OfxStatus (*)(PSet, const char*));
KH_SLOT(OfxParameterSuiteV1, paramEditEnd, 17, OfxStatus (*)(PSet));

KH_SLOT(OfxMemorySuiteV1, memoryAlloc, 0, OfxStatus (*)(void*, size_t, void**));
KH_SLOT(OfxMemorySuiteV1, memoryFree, 1, OfxStatus (*)(void*));

KH_SLOT(OfxMultiThreadSuiteV1, multiThread, 0, OfxStatus (*)(OfxThreadFunctionV1*, unsigned int, void*));
KH_SLOT(OfxMultiThreadSuiteV1, multiThreadNumCPUs, 1, OfxStatus (*)(unsigned int*));
KH_SLOT(OfxMultiThreadSuiteV1, multiThreadIndex, 2, OfxStatus (*)(unsigned int*));
// Stands among functions that return a status, but its int is the answer to the question.
KH_SLOT(OfxMultiThreadSuiteV1, multiThreadIsSpawnedThread, 3, int (*)());
KH_SLOT(OfxMultiThreadSuiteV1, mutexCreate, 4, OfxStatus (*)(OfxMutexHandle*, int));
KH_SLOT(OfxMultiThreadSuiteV1, mutexDestroy, 5, OfxStatus (*)(OfxMutexHandle));
KH_SLOT(OfxMultiThreadSuiteV1, mutexLock, 6, OfxStatus (*)(OfxMutexHandle));
// The capital L is part of the member's name.
KH_SLOT(OfxMultiThreadSuiteV1, mutexUnLock, 7, OfxStatus (*)(OfxMutexHandle));
KH_SLOT(OfxMultiThreadSuiteV1, mutexTryLock, 8, OfxStatus (*)(OfxMutexHandle));

KH_SLOT(OfxMessageSuiteV1, message, 0, OfxStatus (*)(void*, const char*, const char*, const char*, ...));
// Same slot and type as in V1, so the V2 table begins with the V1 layout and adds two functions.
KH_SLOT(OfxMessageSuiteV2, message, 0, OfxStatus (*)(void*, const char*, const char*, const char*, ...));
KH_SLOT(OfxMessageSuiteV2, setPersistentMessage, 1, OfxStatus (*)(void*, const char*, const char*, const char*, ...));
KH_SLOT(OfxMessageSuiteV2, clearPersistentMessage, 2, OfxStatus (*)(void*));

KH_SLOT(OfxProgressSuiteV1, progressStart, 0, OfxStatus (*)(void*, const char*));
KH_SLOT(OfxProgressSuiteV1, progressUpdate, 1, OfxStatus (*)(void*, double));
KH_SLOT(OfxProgressSuiteV1, progressEnd, 2, OfxStatus (*)(void*));
// The third argument, one more string, is the only difference from V1; the other two functions
// have identical types.
KH_SLOT(OfxProgressSuiteV2, progressStart, 0, OfxStatus (*)(void*, const char*, const char*));
KH_SLOT(OfxProgressSuiteV2, progressUpdate, 1, OfxStatus (*)(void*, double));
KH_SLOT(OfxProgressSuiteV2, progressEnd, 2, OfxStatus (*)(void*));

KH_SLOT(OfxTimeLineSuiteV1, getTime, 0, OfxStatus (*)(void*, double*));
KH_SLOT(OfxTimeLineSuiteV1, gotoTime, 1, OfxStatus (*)(void*, double));
KH_SLOT(OfxTimeLineSuiteV1, getTimeBounds, 2, OfxStatus (*)(void*, double*, double*));
#undef KH_SLOT

// All four members share a type, so a struct ordered x1, x2, y1, y2 would pass the size check and
// fail only here.
static_assert(offsetof(OfxRectI, y1) == 4 && offsetof(OfxRectI, x2) == 8 && offsetof(OfxRectI, y2) == 12 &&
                  offsetof(OfxRectD, y1) == 8 && offsetof(OfxRectD, x2) == 16 && offsetof(OfxRectD, y2) == 24,
              "rects are x1, y1, x2, y2");
static_assert(offsetof(OfxRangeD, max) == 8 && offsetof(OfxPointD, y) == 8 && offsetof(OfxPointI, y) == 4 &&
                  offsetof(OfxRangeI, max) == 4 && offsetof(OfxBytes, length) == 8,
              "ranges and points are min, max and x, y");
// The GPU and GL names share the values 1001 and 1002, so a switch cannot have a case for both
// names of a pair.
static_assert(kOfxStatOK == 0 && kOfxStatFailed == 1 && kOfxStatErrFatal == 2 && kOfxStatErrUnknown == 3 &&
                  kOfxStatErrMissingHostFeature == 4 && kOfxStatErrUnsupported == 5 && kOfxStatErrExists == 6 &&
                  kOfxStatErrFormat == 7 && kOfxStatErrMemory == 8 && kOfxStatErrBadHandle == 9 &&
                  kOfxStatErrBadIndex == 10 && kOfxStatErrValue == 11 && kOfxStatReplyYes == 12 &&
                  kOfxStatReplyNo == 13 && kOfxStatGPUOutOfMemory == 1001 && kOfxStatGLOutOfMemory == 1001 &&
                  kOfxStatGLRenderFailed == 1002 && kOfxImageEffectPluginApiVersion == 1,
              "every status code");

// These values do not follow from their macro names, some keeping a leading "k" or an odd
// spelling. Hosts look properties up by the text, so tidying one up would make it unknown to them.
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
    // Compares the characters, since equal literals need not share an address.
    for (const auto& c : cases) EXPECT_STREQ(c.macro, c.expected);
}
