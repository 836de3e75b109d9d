/* The OpenFX image-effect binary interface (API version 1, 1.5.1 level), as used by
   KestrelHue and its test host. Member order, C types and string values must match
   what real hosts were compiled against: a mistake here compiles and then fails at
   run time. Nothing in this header depends on the platform except the export macro. */
#ifndef KH_OPENFX_H
#define KH_OPENFX_H

#include <limits.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Export of the module's entry points ------------------------------------- */
#if defined(_WIN32)
#define OfxExport extern __declspec(dllexport)
#elif defined(__GNUC__)
/* Keeps the entry points visible when the module is built with hidden symbols by default;
   otherwise a host looking them up by name would not find them. */
#define OfxExport extern __attribute__((visibility("default")))
#else
/* No marking at all: whether the symbol is exported then depends on the toolchain's defaults. */
#define OfxExport extern
#endif

/* ---- Basic types ---------------------------------------------------------------- */
typedef int OfxStatus;
/* Time is counted in frames, as a double so that a position between two frames, such as 12.5, can
   be asked for. */
typedef double OfxTime;

/* The handle structs are declared but not defined, so plug-in code can pass handles on but cannot
   look inside them. Giving each kind its own struct lets the compiler reject a clip handle where a
   parameter handle is due; that check is lost where a function takes void*. */
typedef struct OfxPropertySetStruct* OfxPropertySetHandle;
typedef struct OfxImageEffectStruct* OfxImageEffectHandle;
typedef struct OfxImageClipStruct* OfxImageClipHandle;
/* Not the address of the pixels: imageMemoryLock turns the handle into one. */
typedef struct OfxImageMemoryStruct* OfxImageMemoryHandle;
typedef struct OfxParamStruct* OfxParamHandle;
typedef struct OfxParamSetStruct* OfxParamSetHandle;
typedef struct OfxMutex* OfxMutexHandle;
typedef struct OfxInteract* OfxInteractHandle;

typedef struct OfxRangeI { int min, max; } OfxRangeI;
typedef struct OfxRangeD { double min, max; } OfxRangeD;
typedef struct OfxPointI { int x, y; } OfxPointI;
typedef struct OfxPointD { double x, y; } OfxPointD;
/* x2 and y2 lie just outside the rectangle, so the width is x2 - x1 with nothing added. {0, 0,
   1920, 1080} is 1920 wide and its last column is 1919. */
typedef struct OfxRectI { int x1, y1, x2, y2; } OfxRectI;
typedef struct OfxRectD { double x1, y1, x2, y2; } OfxRectD;
/* A view of bytes held elsewhere. The explicit length means the data may contain zeros and needs
   no terminator. */
typedef struct OfxBytes { const unsigned char* data; size_t length; } OfxBytes;

/* The colour structs are laid over image memory, so their member order is the channel order in the
   buffer and their size is the step from one pixel to the next: 4, 8, 16 and 32 bytes for the four
   RGBA forms. An added member would shift every pixel after the first. */
typedef struct OfxRGBAColourB { unsigned char r, g, b, a; } OfxRGBAColourB;
typedef struct OfxRGBAColourS { unsigned short r, g, b, a; } OfxRGBAColourS;
typedef struct OfxRGBAColourF { float r, g, b, a; } OfxRGBAColourF;
typedef struct OfxRGBAColourD { double r, g, b, a; } OfxRGBAColourD;
/* Without alpha the steps are 3, 6, 12 and 24 bytes. Walking an RGBA row with one of these would
   drift by one component per pixel, so choose the struct from the image's components string. */
typedef struct OfxRGBColourB { unsigned char r, g, b; } OfxRGBColourB;
typedef struct OfxRGBColourS { unsigned short r, g, b; } OfxRGBColourS;
typedef struct OfxRGBColourF { float r, g, b; } OfxRGBColourF;
typedef struct OfxRGBColourD { double r, g, b; } OfxRGBColourD;

/* Marks an edge with no limit. Test for these two before doing arithmetic: the width of an
   unbounded rectangle, INT_MAX - INT_MIN, overflows an int. */
#define kOfxFlagInfiniteMin INT_MIN
#define kOfxFlagInfiniteMax INT_MAX

/* ---- Status codes --------------------------------------------------------------- */
#define kOfxStatOK 0
/* Zero is the one plain success, but nonzero does not mean failure: 12 to 14 are replies. A bare
   `if (status)` would therefore treat a yes as an error. */
#define kOfxStatFailed ((int)1)
#define kOfxStatErrFatal ((int)2)
#define kOfxStatErrUnknown ((int)3)
#define kOfxStatErrMissingHostFeature ((int)4)
#define kOfxStatErrUnsupported ((int)5)
#define kOfxStatErrExists ((int)6)
#define kOfxStatErrFormat ((int)7)
#define kOfxStatErrMemory ((int)8)
#define kOfxStatErrBadHandle ((int)9)
#define kOfxStatErrBadIndex ((int)10)
#define kOfxStatErrValue ((int)11)
/* The three replies answer a question or an action. kOfxStatReplyDefault, returned from an action,
   tells the host that the plug-in did not handle it and that the host's default behaviour applies. */
#define kOfxStatReplyYes ((int)12)
#define kOfxStatReplyNo ((int)13)
#define kOfxStatReplyDefault ((int)14)
#define kOfxStatErrImageFormat ((int)1000)
#define kOfxStatGPUOutOfMemory ((int)1001)
/* The same number under a second name, so a test for either matches both. */
#define kOfxStatGLOutOfMemory kOfxStatGPUOutOfMemory
#define kOfxStatGPURenderFailed ((int)1002)
#define kOfxStatGLRenderFailed kOfxStatGPURenderFailed

/* ---- Bootstrap ------------------------------------------------------------------ */
typedef struct OfxHost {
    /* The host's own property set, which describes its abilities. It is also the first argument
       that fetchSuite expects. */
    OfxPropertySetHandle host;
    /* Returns an untyped table, or NULL where the host lacks that suite or version. The caller
       casts it, and nothing checks the cast: kOfxMessageSuite at version 2 must become an
       OfxMessageSuiteV2, or members are read that the table may not have. */
    const void* (*fetchSuite)(OfxPropertySetHandle host, const char* suiteName, int suiteVersion);
} OfxHost;

/* A function type, not a pointer type, which is why its users write OfxPluginEntryPoint*. The
   action arrives as text and must be compared by content, since the host's copy of the string has
   another address. The meaning of `handle` depends on the action, and either property set may be
   NULL for actions that carry no arguments. */
typedef OfxStatus(OfxPluginEntryPoint)(const char* action, const void* handle, OfxPropertySetHandle inArgs,
                                       OfxPropertySetHandle outArgs);

/* Filled in and owned by the module. The host keeps reading it through the pointer from
   OfxGetPlugin, so the struct and the strings it points to must live as long as the module is
   loaded. */
typedef struct OfxPlugin {
    const char* pluginApi;
    int apiVersion;
    /* Hosts find an effect in a saved project by this string and the major version, so changing
       either makes existing projects look for a different effect. */
    const char* pluginIdentifier;
    unsigned int pluginVersionMajor;
    unsigned int pluginVersionMinor;
    /* Called before the first action, so the host pointer is there when the load action needs to
       fetch suites. It returns nothing, so a problem found here has to be reported by a later
       action. */
    void (*setHost)(OfxHost* host);
    OfxPluginEntryPoint* mainEntry;
} OfxPlugin;

/* Run once per thread, with threadIndex from 0 to threadMax - 1 and the same customArg for all, so
   the index is what divides the work. With 100 rows and 4 threads, index 1 can take rows 1 * 100 /
   4 = 25 up to, but not including, 2 * 100 / 4 = 50. */
typedef void(OfxThreadFunctionV1)(unsigned int threadIndex, unsigned int threadMax, void* customArg);
/* Interpolates a custom parameter between keys. The keys come in through inArgs and the result
   goes back through outArgs; the handle is that of the parameter set, not of the single parameter. */
typedef OfxStatus(OfxCustomParamInterpFuncV1)(OfxParamSetHandle instance, OfxPropertySetHandle inArgs,
                                              OfxPropertySetHandle outArgs);

/* The exports a module provides (OfxSetHost is optional and unused here). */
typedef int (*OfxGetNumberOfPluginsFn)(void);
/* nth runs from 0 to one less than the count from OfxGetNumberOfPlugins. */
typedef OfxPlugin* (*OfxGetPluginFn)(int nth);
/* Unlike OfxPlugin::setHost, this takes a const host and can refuse through its status. */
typedef OfxStatus (*OfxSetHostFn)(const OfxHost* host);

/* Goes into OfxPlugin::pluginApi, with the version below in apiVersion. A host uses the pair to
   decide whether it can load the plug-in at all. */
#define kOfxImageEffectPluginApi "OfxImageEffectPluginAPI"
#define kOfxImageEffectPluginApiVersion 1

/* ---- Suites --------------------------------------------------------------------- */
#define kOfxPropertySuite "OfxPropertySuite"
/* A suite name alone does not identify a struct: fetchSuite takes the version as well, and one
   name may stand for tables of different shape. */
#define kOfxImageEffectSuite "OfxImageEffectSuite"
#define kOfxParameterSuite "OfxParameterSuite"
#define kOfxMemorySuite "OfxMemorySuite"
#define kOfxMultiThreadSuite "OfxMultiThreadSuite"
#define kOfxMessageSuite "OfxMessageSuite"
#define kOfxProgressSuite "OfxProgressSuite"
#define kOfxTimeLineSuite "OfxTimeLineSuite"
#define kOfxInteractSuite "OfxInteractSuite"
/* The string has "ImageEffect" in it where the macro name does not, so the text cannot be derived
   from the name. */
#define kOfxOpenGLRenderSuite "OfxImageEffectOpenGLRenderSuite"
#define kOfxParametricParameterSuite "OfxParametricParameterSuite"
#define kOfxDrawSuite "OfxDrawSuite"

/* Functions are reached by their position in the table, not by name. Swapping two members of like
   signature would compile and then, for example, set where the caller meant to get. Indices count
   from 0, and each value type has its own call, which must match the type of the property. */
typedef struct OfxPropertySuiteV1 {
    OfxStatus (*propSetPointer)(OfxPropertySetHandle properties, const char* property, int index, void* value);
    OfxStatus (*propSetString)(OfxPropertySetHandle properties, const char* property, int index, const char* value);
    OfxStatus (*propSetDouble)(OfxPropertySetHandle properties, const char* property, int index, double value);
    OfxStatus (*propSetInt)(OfxPropertySetHandle properties, const char* property, int index, int value);
    /* An array of `count` pointers that the call may not alter, though what they point to is not
       const. */
    OfxStatus (*propSetPointerN)(OfxPropertySetHandle properties, const char* property, int count,
                                 void* const* value);
    OfxStatus (*propSetStringN)(OfxPropertySetHandle properties, const char* property, int count,
                                const char* const* value);
    OfxStatus (*propSetDoubleN)(OfxPropertySetHandle properties, const char* property, int count,
                                const double* value);
    OfxStatus (*propSetIntN)(OfxPropertySetHandle properties, const char* property, int count, const int* value);
    OfxStatus (*propGetPointer)(OfxPropertySetHandle properties, const char* property, int index, void** value);
    /* The string stays the host's although the type is not const: do not write to it or free it,
       and copy it if it must outlast the current call. */
    OfxStatus (*propGetString)(OfxPropertySetHandle properties, const char* property, int index, char** value);
    OfxStatus (*propGetDouble)(OfxPropertySetHandle properties, const char* property, int index, double* value);
    OfxStatus (*propGetInt)(OfxPropertySetHandle properties, const char* property, int index, int* value);
    /* The array must have room for `count` values, as the call has no other way to learn its size.
       Four-part properties such as a rectangle take a count of 4. */
    OfxStatus (*propGetPointerN)(OfxPropertySetHandle properties, const char* property, int count, void** value);
    OfxStatus (*propGetStringN)(OfxPropertySetHandle properties, const char* property, int count, char** value);
    OfxStatus (*propGetDoubleN)(OfxPropertySetHandle properties, const char* property, int count, double* value);
    OfxStatus (*propGetIntN)(OfxPropertySetHandle properties, const char* property, int count, int* value);
    /* Puts the property back to its default value; it does not remove it. */
    OfxStatus (*propReset)(OfxPropertySetHandle properties, const char* property);
    /* Gives the number of values a property holds now. Use it before reading a list of unknown
       length, such as the supported contexts, one index at a time. */
    OfxStatus (*propGetDimension)(OfxPropertySetHandle properties, const char* property, int* count);
} OfxPropertySuiteV1;

typedef struct OfxImageEffectSuiteV1 {
    OfxStatus (*getPropertySet)(OfxImageEffectHandle imageEffect, OfxPropertySetHandle* propHandle);
    OfxStatus (*getParamSet)(OfxImageEffectHandle imageEffect, OfxParamSetHandle* paramSet);
    /* Declares a clip while the effect is being described in a context. The returned property set
       belongs to the descriptor; an instance gets its clips through clipGetHandle with the same
       name. */
    OfxStatus (*clipDefine)(OfxImageEffectHandle imageEffect, const char* name, OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetHandle)(OfxImageEffectHandle imageEffect, const char* name, OfxImageClipHandle* clip,
                               OfxPropertySetHandle* propertySet);
    OfxStatus (*clipGetPropertySet)(OfxImageClipHandle clip, OfxPropertySetHandle* propHandle);
    /* The image comes back as a property set from which the pixel address, bounds and row step are
       read. `region` may be NULL to leave the area to the host. An image obtained here has to be
       given back with clipReleaseImage. */
    OfxStatus (*clipGetImage)(OfxImageClipHandle clip, OfxTime time, const OfxRectD* region,
                              OfxPropertySetHandle* imageHandle);
    /* Takes the image's property set, not the clip. The pixel address read from that set must not
       be used afterwards. */
    OfxStatus (*clipReleaseImage)(OfxPropertySetHandle imageHandle);
    OfxStatus (*clipGetRegionOfDefinition)(OfxImageClipHandle clip, OfxTime time, OfxRectD* bounds);
    /* Returns a truth value, not a status: nonzero means stop rendering. Testing it against
       kOfxStatOK would turn the sense around. */
    int (*abort)(OfxImageEffectHandle imageEffect);
    /* Reserves the memory but yields no address. The order is alloc, lock, use, unlock, free. */
    OfxStatus (*imageMemoryAlloc)(OfxImageEffectHandle instanceHandle, size_t nBytes,
                                  OfxImageMemoryHandle* memoryHandle);
    OfxStatus (*imageMemoryFree)(OfxImageMemoryHandle memoryHandle);
    /* The address holds while the lock does. After the unlock the host may move the block, so lock
       again and take the new address. */
    OfxStatus (*imageMemoryLock)(OfxImageMemoryHandle memoryHandle, void** returnedPtr);
    OfxStatus (*imageMemoryUnlock)(OfxImageMemoryHandle memoryHandle);
} OfxImageEffectSuiteV1;

/* Definition calls work on a descriptor's parameter set, value calls on the parameters of an
   instance. */
typedef struct OfxParameterSuiteV1 {
    OfxStatus (*paramDefine)(OfxParamSetHandle paramSet, const char* paramType, const char* name,
                             OfxPropertySetHandle* propertySet);
    OfxStatus (*paramGetHandle)(OfxParamSetHandle paramSet, const char* name, OfxParamHandle* param,
                                OfxPropertySetHandle* propertySet);
    OfxStatus (*paramSetGetPropertySet)(OfxParamSetHandle paramSet, OfxPropertySetHandle* propHandle);
    OfxStatus (*paramGetPropertySet)(OfxParamHandle param, OfxPropertySetHandle* propHandle);
    /* The trailing arguments are pointers whose number and type follow the parameter's kind: one
       double* for a double, one int* for an integer, choice or boolean, four double* for RGBA. The
       compiler cannot check them, and a wrong one makes the host write through a bad address. */
    OfxStatus (*paramGetValue)(OfxParamHandle paramHandle, ...);
    OfxStatus (*paramGetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetDerivative)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetIntegral)(OfxParamHandle paramHandle, OfxTime time1, OfxTime time2, ...);
    /* Here the trailing arguments are the values themselves. A float is promoted to double, but an
       int is not: passing 1 to a double parameter makes the host read the wrong kind of argument,
       so write 1.0. */
    OfxStatus (*paramSetValue)(OfxParamHandle paramHandle, ...);
    /* `time` is a declared parameter and is converted as usual; the values after it are not. */
    OfxStatus (*paramSetValueAtTime)(OfxParamHandle paramHandle, OfxTime time, ...);
    OfxStatus (*paramGetNumKeys)(OfxParamHandle paramHandle, unsigned int* numberOfKeys);
    /* Keys are numbered from 0 in order of time, up to the count from paramGetNumKeys less one.
       Deleting a key renumbers those after it, so a loop that deletes should work backwards or
       start again. */
    OfxStatus (*paramGetKeyTime)(OfxParamHandle paramHandle, unsigned int nthKey, OfxTime* time);
    /* A negative direction looks for the nearest key before `time`, a positive one for the nearest
       after it, and 0 for a key exactly there. */
    OfxStatus (*paramGetKeyIndex)(OfxParamHandle paramHandle, OfxTime time, int direction, int* index);
    OfxStatus (*paramDeleteKey)(OfxParamHandle paramHandle, OfxTime time);
    OfxStatus (*paramDeleteAllKeys)(OfxParamHandle paramHandle);
    /* The destination comes first. dstOffset is added to the times of the copied keys, so with 5 a
       key at frame 10 lands on 15. A NULL frameRange copies all the animation. */
    OfxStatus (*paramCopy)(OfxParamHandle paramTo, OfxParamHandle paramFrom, OfxTime dstOffset,
                           const OfxRangeD* frameRange);
    /* Changes made between this and paramEditEnd form one step in the host's undo list, under
       `name`. The two calls must be paired, on error paths too. */
    OfxStatus (*paramEditBegin)(OfxParamSetHandle paramSet, const char* name);
    OfxStatus (*paramEditEnd)(OfxParamSetHandle paramSet);
} OfxParameterSuiteV1;

typedef struct OfxMemorySuiteV1 {
    /* `handle` is an effect instance or NULL. The block must go back through memoryFree, as it
       need not come from the module's own heap. */
    OfxStatus (*memoryAlloc)(void* handle, size_t nBytes, void** allocatedData);
    OfxStatus (*memoryFree)(void* allocatedData);
} OfxMemorySuiteV1;

typedef struct OfxMultiThreadSuiteV1 {
    /* Returns after all the threads have finished, so customArg may point to a local of the
       caller. Zero for nThreads leaves the number to the host. A spawned thread must not call this
       again. */
    OfxStatus (*multiThread)(OfxThreadFunctionV1 func, unsigned int nThreads, void* customArg);
    OfxStatus (*multiThreadNumCPUs)(unsigned int* nCPUs);
    OfxStatus (*multiThreadIndex)(unsigned int* threadIndex);
    /* A truth value rather than a status: nonzero on a thread that multiThread started. */
    int (*multiThreadIsSpawnedThread)(void);
    /* A lockCount of 0 creates the mutex unlocked. */
    OfxStatus (*mutexCreate)(OfxMutexHandle* mutex, int lockCount);
    /* The const applies to the handle, not to the mutex behind it, which is why locking and
       destroying accept it. */
    OfxStatus (*mutexDestroy)(const OfxMutexHandle mutex);
    OfxStatus (*mutexLock)(const OfxMutexHandle mutex);
    OfxStatus (*mutexUnLock)(const OfxMutexHandle mutex);
    /* Does not wait: a status other than kOfxStatOK means the lock was not taken, and the mutex
       must then not be unlocked. */
    OfxStatus (*mutexTryLock)(const OfxMutexHandle mutex);
} OfxMultiThreadSuiteV1;

typedef struct OfxMessageSuiteV1 {
    /* `format` is read as printf does, so outside text belongs in an argument after "%s". For a
       question the status is the user's answer, kOfxStatReplyYes or kOfxStatReplyNo. */
    OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
} OfxMessageSuiteV1;

/* V2 begins with V1's member, so one struct may answer both versions. */
typedef struct OfxMessageSuiteV2 {
    OfxStatus (*message)(void* handle, const char* messageType, const char* messageId, const char* format, ...);
    /* The message stays on the effect until it is cleared or replaced, so a plug-in that posts one
       must clear it when the condition ends. */
    OfxStatus (*setPersistentMessage)(void* handle, const char* messageType, const char* messageId,
                                      const char* format, ...);
    OfxStatus (*clearPersistentMessage)(void* handle);
} OfxMessageSuiteV2;

/* Optional suites: hosts may offer neither. V2 of the progress suite adds a message id. */
typedef struct OfxProgressSuiteV1 {
    OfxStatus (*progressStart)(void* effectInstance, const char* label);
    /* `progress` runs from 0 to 1. A reply of kOfxStatReplyNo means that the user cancelled and
       the work should stop; progressEnd is still due. */
    OfxStatus (*progressUpdate)(void* effectInstance, double progress);
    OfxStatus (*progressEnd)(void* effectInstance);
} OfxProgressSuiteV1;

typedef struct OfxProgressSuiteV2 {
    /* Takes one argument more than in V1. The two structs have the same three slots but cannot
       stand in for each other, so the version that was fetched must be remembered. */
    OfxStatus (*progressStart)(void* effectInstance, const char* message, const char* messageId);
    OfxStatus (*progressUpdate)(void* effectInstance, double progress);
    OfxStatus (*progressEnd)(void* effectInstance);
} OfxProgressSuiteV2;

typedef struct OfxTimeLineSuiteV1 {
    /* `instance` is the effect's handle. The time is where the host's timeline stands, which need
       not be the frame being rendered; a render takes its time from its arguments. */
    OfxStatus (*getTime)(void* instance, double* time);
    OfxStatus (*gotoTime)(void* instance, double time);
    OfxStatus (*getTimeBounds)(void* instance, double* firstTime, double* lastTime);
} OfxTimeLineSuiteV1;

/* ---- Actions -------------------------------------------------------------------- */
#define kOfxActionLoad "OfxActionLoad"
#define kOfxActionUnload "OfxActionUnload"
#define kOfxActionDescribe "OfxActionDescribe"
#define kOfxActionPurgeCaches "OfxActionPurgeCaches"
/* Asks the plug-in to write state it holds outside its parameters back into them, so that a save
   or copy of the effect includes it. */
#define kOfxActionSyncPrivateData "OfxActionSyncPrivateData"
/* The plug-in builds its private object here and attaches it to the instance;
   kOfxActionDestroyInstance is where it is released. */
#define kOfxActionCreateInstance "OfxActionCreateInstance"
#define kOfxActionDestroyInstance "OfxActionDestroyInstance"
#define kOfxActionInstanceChanged "OfxActionInstanceChanged"
/* The begin and end actions bracket a run of kOfxActionInstanceChanged calls, so costly work can
   wait for the end. */
#define kOfxActionBeginInstanceChanged "OfxActionBeginInstanceChanged"
#define kOfxActionEndInstanceChanged "OfxActionEndInstanceChanged"
#define kOfxActionBeginInstanceEdit "OfxActionBeginInstanceEdit"
#define kOfxActionEndInstanceEdit "OfxActionEndInstanceEdit"
/* Sent once for each context the host wants to use, after kOfxActionDescribe. Clips and parameters
   are defined here. */
#define kOfxImageEffectActionDescribeInContext "OfxImageEffectActionDescribeInContext"
#define kOfxImageEffectActionGetRegionOfDefinition "OfxImageEffectActionGetRegionOfDefinition"
#define kOfxImageEffectActionGetRegionsOfInterest "OfxImageEffectActionGetRegionsOfInterest"
#define kOfxImageEffectActionGetTimeDomain "OfxImageEffectActionGetTimeDomain"
#define kOfxImageEffectActionGetFramesNeeded "OfxImageEffectActionGetFramesNeeded"
#define kOfxImageEffectActionGetClipPreferences "OfxImageEffectActionGetClipPreferences"
/* Returning kOfxStatOK says that the effect changes nothing and names the clip to pass through;
   kOfxStatReplyDefault asks for a normal render. */
#define kOfxImageEffectActionIsIdentity "OfxImageEffectActionIsIdentity"
#define kOfxImageEffectActionRender "OfxImageEffectActionRender"
#define kOfxImageEffectActionBeginSequenceRender "OfxImageEffectActionBeginSequenceRender"
#define kOfxImageEffectActionEndSequenceRender "OfxImageEffectActionEndSequenceRender"

/* ---- Property-set types (values of OfxPropType) ---------------------------------- */
#define kOfxTypeImageEffectHost "OfxTypeImageEffectHost"
#define kOfxTypeImageEffect "OfxTypeImageEffect"
#define kOfxTypeImageEffectInstance "OfxTypeImageEffectInstance"
#define kOfxTypeParameter "OfxTypeParameter"
#define kOfxTypeParameterInstance "OfxTypeParameterInstance"
#define kOfxTypeClip "OfxTypeClip"
#define kOfxTypeImage "OfxTypeImage"

/* ---- Generic properties ------------------------------------------------------------ */
#define kOfxPropAPIVersion "OfxPropAPIVersion"
#define kOfxPropType "OfxPropType"
#define kOfxPropName "OfxPropName"
#define kOfxPropLabel "OfxPropLabel"
#define kOfxPropShortLabel "OfxPropShortLabel"
#define kOfxPropLongLabel "OfxPropLongLabel"
#define kOfxPropVersion "OfxPropVersion"
#define kOfxPropVersionLabel "OfxPropVersionLabel"
#define kOfxPropPluginDescription "OfxPropPluginDescription"
#define kOfxPropIcon "OfxPropIcon"
#define kOfxPropTime "OfxPropTime"
#define kOfxPropIsInteractive "OfxPropIsInteractive"
/* A pointer the plug-in stores on its instance and reads back in later actions. The host does not
   free it. */
#define kOfxPropInstanceData "OfxPropInstanceData"
#define kOfxPropChangeReason "OfxPropChangeReason"
#define kOfxPropHostOSHandle "OfxPropHostOSHandle"
/* Set to 1 when private data has changed, so that the host knows to send kOfxActionSyncPrivateData
   before it saves. */
#define kOfxPropParamSetNeedsSyncing "OfxPropParamSetNeedsSyncing"
#define kOfxPluginPropFilePath "OfxPluginPropFilePath"
#define kOfxPluginPropParamPageOrder "OfxPluginPropParamPageOrder"

/* ---- Host descriptor properties ----------------------------------------------------- */
#define kOfxImageEffectHostPropIsBackground "OfxImageEffectHostPropIsBackground"
#define kOfxImageEffectHostPropNativeOrigin "OfxImageEffectHostPropNativeOrigin"
/* In these three values the leading "k" is part of the string that hosts send; without it no
   comparison would match. */
#define kOfxHostNativeOriginBottomLeft "kOfxImageEffectHostPropNativeOriginBottomLeft"
#define kOfxHostNativeOriginTopLeft "kOfxImageEffectHostPropNativeOriginTopLeft"
#define kOfxHostNativeOriginCenter "kOfxImageEffectHostPropNativeOriginCenter"
#define kOfxImageEffectPropSupportsOverlays "OfxImageEffectPropSupportsOverlays"
#define kOfxImageEffectPropSetableFrameRate "OfxImageEffectPropSetableFrameRate"
#define kOfxImageEffectPropSetableFielding "OfxImageEffectPropSetableFielding"
#define kOfxParamHostPropSupportsCustomInteract "OfxParamHostPropSupportsCustomInteract"
#define kOfxParamHostPropSupportsStringAnimation "OfxParamHostPropSupportsStringAnimation"
#define kOfxParamHostPropSupportsChoiceAnimation "OfxParamHostPropSupportsChoiceAnimation"
#define kOfxParamHostPropSupportsBooleanAnimation "OfxParamHostPropSupportsBooleanAnimation"
#define kOfxParamHostPropSupportsCustomAnimation "OfxParamHostPropSupportsCustomAnimation"
#define kOfxParamHostPropSupportsParametricAnimation "OfxParamHostPropSupportsParametricAnimation"
#define kOfxParamHostPropSupportsStrChoice "OfxParamHostPropSupportsStrChoice"
#define kOfxParamHostPropSupportsStrChoiceAnimation "OfxParamHostPropSupportsStrChoiceAnimation"
/* -1 stands for no limit, so compare against a count only after testing for it. */
#define kOfxParamHostPropMaxParameters "OfxParamHostPropMaxParameters"
#define kOfxParamHostPropMaxPages "OfxParamHostPropMaxPages"
#define kOfxParamHostPropPageRowColumnCount "OfxParamHostPropPageRowColumnCount"

/* ---- Effect descriptor and instance properties --------------------------------------- */
#define kOfxImageEffectPluginPropGrouping "OfxImageEffectPluginPropGrouping"
/* A list with one string per index. The same holds for the depths and components below, and the
   host picks from what is listed. */
#define kOfxImageEffectPropSupportedContexts "OfxImageEffectPropSupportedContexts"
#define kOfxImageEffectPropSupportedPixelDepths "OfxImageEffectPropSupportedPixelDepths"
#define kOfxImageEffectPropSupportedComponents "OfxImageEffectPropSupportedComponents"
#define kOfxImageEffectPluginPropSingleInstance "OfxImageEffectPluginPropSingleInstance"
#define kOfxImageEffectPluginPropHostFrameThreading "OfxImageEffectPluginPropHostFrameThreading"
/* Holds one of the kOfxImageEffectRender… strings, which tells the host how many renders may run
   at once. */
#define kOfxImageEffectPluginRenderThreadSafety "OfxImageEffectPluginRenderThreadSafety"
#define kOfxImageEffectPropSupportsMultiResolution "OfxImageEffectPropSupportsMultiResolution"
/* With 0 the host asks for whole images; with 1 a render window may be just part of one, and the
   code must not assume it covers the bounds. */
#define kOfxImageEffectPropSupportsTiles "OfxImageEffectPropSupportsTiles"
/* Must be 1 for an effect that fetches clip images at times other than the one being rendered. */
#define kOfxImageEffectPropTemporalClipAccess "OfxImageEffectPropTemporalClipAccess"
#define kOfxImageEffectPluginPropFieldRenderTwiceAlways "OfxImageEffectPluginPropFieldRenderTwiceAlways"
/* The string lacks the "Supports" of the macro name, and hosts know just the string. */
#define kOfxImageEffectPropSupportsMultipleClipDepths "OfxImageEffectPropMultipleClipDepths"
#define kOfxImageEffectPropSupportsMultipleClipPARs "OfxImageEffectPropSupportsMultipleClipPARs"
#define kOfxImageEffectPropClipPreferencesSlaveParam "OfxImageEffectPropClipPreferencesSlaveParam"
#define kOfxImageEffectInstancePropSequentialRender "OfxImageEffectInstancePropSequentialRender"
#define kOfxImageEffectPluginPropOverlayInteractV1 "OfxImageEffectPluginPropOverlayInteractV1"
#define kOfxImageEffectPluginPropOverlayInteractV2 "OfxImageEffectPluginPropOverlayInteractV2"
/* The GPU support properties hold strings such as "true" and "false", not ints, so they are set
   with propSetString. */
#define kOfxImageEffectPropOpenGLRenderSupported "OfxImageEffectPropOpenGLRenderSupported"
#define kOfxImageEffectPropCudaRenderSupported "OfxImageEffectPropCudaRenderSupported"
#define kOfxImageEffectPropCudaStreamSupported "OfxImageEffectPropCudaStreamSupported"
#define kOfxImageEffectPropMetalRenderSupported "OfxImageEffectPropMetalRenderSupported"
/* This one concerns OpenCL buffers and the next one OpenCL images; they are separate abilities. */
#define kOfxImageEffectPropOpenCLRenderSupported "OfxImageEffectPropOpenCLRenderSupported"
#define kOfxImageEffectPropOpenCLSupported "OfxImageEffectPropOpenCLSupported"
#define kOfxImageEffectPropCPURenderSupported "OfxImageEffectPropCPURenderSupported"
/* Declares that a pixel's result depends on its colour alone, not its position or neighbours, so a
   host may apply the effect as a lookup table. */
#define kOfxImageEffectPropNoSpatialAwareness "OfxImageEffectPropNoSpatialAwareness"
#define kOfxImageEffectPropThumbnailRender "OfxImageEffectPropThumbnailRender"
#define kOfxImageEffectPropColourManagementStyle "OfxImageEffectPropColourManagementStyle"
#define kOfxImageEffectPropColourManagementAvailableConfigs "OfxImageEffectPropColourManagementAvailableConfigs"
/* A value for the style property, not a property name like its neighbours. */
#define kOfxImageEffectColourManagementNone "OfxImageEffectColourManagementNone"
#define kOfxImageEffectPropContext "OfxImageEffectPropContext"
#define kOfxImageEffectPropPluginHandle "OfxImageEffectPropPluginHandle"
#define kOfxImageEffectPropProjectSize "OfxImageEffectPropProjectSize"
#define kOfxImageEffectPropProjectOffset "OfxImageEffectPropProjectOffset"
#define kOfxImageEffectPropProjectExtent "OfxImageEffectPropProjectExtent"
/* The string has no "Project" in it, unlike the macro name and the three project properties above. */
#define kOfxImageEffectPropProjectPixelAspectRatio "OfxImageEffectPropPixelAspectRatio"
#define kOfxImageEffectInstancePropEffectDuration "OfxImageEffectInstancePropEffectDuration"
#define kOfxImageEffectPropFrameRate "OfxImageEffectPropFrameRate"
#define kOfxImageEffectPropUnmappedFrameRate "OfxImageEffectPropUnmappedFrameRate"
#define kOfxImageEffectPropFrameRange "OfxImageEffectPropFrameRange"
#define kOfxImageEffectPropUnmappedFrameRange "OfxImageEffectPropUnmappedFrameRange"
#define kOfxImageEffectPropFrameStep "OfxImageEffectPropFrameStep"
/* Set to 1 in the clip preferences when the output changes from frame to frame although parameters
   and input do not, as with noise. Otherwise a host may reuse one frame for all. */
#define kOfxImageEffectFrameVarying "OfxImageEffectFrameVarying"

/* ---- Clip properties -------------------------------------------------------------- */
#define kOfxImageClipPropOptional "OfxImageClipPropOptional"
#define kOfxImageClipPropIsMask "OfxImageClipPropIsMask"
#define kOfxImageClipPropFieldExtraction "OfxImageClipPropFieldExtraction"
#define kOfxImageClipPropFieldOrder "OfxImageClipPropFieldOrder"
/* An optional clip may have nothing attached; test this before asking for its image. */
#define kOfxImageClipPropConnected "OfxImageClipPropConnected"
#define kOfxImageClipPropContinuousSamples "OfxImageClipPropContinuousSamples"
/* The depth before the host converts the clip for the effect. The images delivered follow
   kOfxImageEffectPropPixelDepth, so size buffers from that one. */
#define kOfxImageClipPropUnmappedPixelDepth "OfxImageClipPropUnmappedPixelDepth"
#define kOfxImageClipPropUnmappedComponents "OfxImageClipPropUnmappedComponents"
#define kOfxImageClipPropColourspace "OfxImageClipPropColourspace"
#define kOfxImageClipPropPreferredColourspaces "OfxImageClipPropPreferredColourspaces"
#define kOfxImageEffectPropPixelDepth "OfxImageEffectPropPixelDepth"
#define kOfxImageEffectPropComponents "OfxImageEffectPropComponents"
#define kOfxImageEffectPropPreMultiplication "OfxImageEffectPropPreMultiplication"

/* ---- Image properties --------------------------------------------------------------- */
#define kOfxImagePropPixelAspectRatio "OfxImagePropPixelAspectRatio"
/* The address of the pixel at the bounds' lower corner (x1, y1), not at (0, 0). For float RGBA
   with x1 = 10, y1 = 20 and 1600 bytes to a row, pixel (12, 23) lies at 3 * 1600 + 2 * 16 = 4832
   bytes from it. */
#define kOfxImagePropData "OfxImagePropData"
#define kOfxImagePropBounds "OfxImagePropBounds"
#define kOfxImagePropRegionOfDefinition "OfxImagePropRegionOfDefinition"
/* The step from one row to the next in bytes. It can exceed the width times the pixel size,
   because of padding, and can be negative, so keep it signed and never work it out from the width. */
#define kOfxImagePropRowBytes "OfxImagePropRowBytes"
#define kOfxImagePropField "OfxImagePropField"
#define kOfxImagePropUniqueIdentifier "OfxImagePropUniqueIdentifier"
#define kOfxImageEffectPropOpenCLImage "OfxImageEffectPropOpenCLImage"

/* ---- Action arguments ---------------------------------------------------------------- */
#define kOfxImageEffectPropRenderWindow "OfxImageEffectPropRenderWindow"
/* Two doubles, for x and y, that take canonical lengths to pixels: at 0.5 a radius of 40 becomes
   20. Ignoring them makes a proxy render look different from a full one. */
#define kOfxImageEffectPropRenderScale "OfxImageEffectPropRenderScale"
#define kOfxImageEffectPropFieldToRender "OfxImageEffectPropFieldToRender"
#define kOfxImageEffectPropSequentialRenderStatus "OfxImageEffectPropSequentialRenderStatus"
#define kOfxImageEffectPropInteractiveRenderStatus "OfxImageEffectPropInteractiveRenderStatus"
#define kOfxImageEffectPropRenderQualityDraft "OfxImageEffectPropRenderQualityDraft"
#define kOfxImageEffectPropRegionOfDefinition "OfxImageEffectPropRegionOfDefinition"
#define kOfxImageEffectPropRegionOfInterest "OfxImageEffectPropRegionOfInterest"
#define kOfxImageEffectPropOpenGLEnabled "OfxImageEffectPropOpenGLEnabled"
#define kOfxImageEffectPropOpenGLTextureIndex "OfxImageEffectPropOpenGLTextureIndex"
#define kOfxImageEffectPropOpenGLTextureTarget "OfxImageEffectPropOpenGLTextureTarget"
/* When this is 1, kOfxImagePropData holds device memory and the CPU must not follow the pointer.
   The Metal and OpenCL flags likewise change what that property means. */
#define kOfxImageEffectPropCudaEnabled "OfxImageEffectPropCudaEnabled"
#define kOfxImageEffectPropCudaStream "OfxImageEffectPropCudaStream"
#define kOfxImageEffectPropMetalEnabled "OfxImageEffectPropMetalEnabled"
/* The queue belongs to the host: put work on it, but do not release it. */
#define kOfxImageEffectPropMetalCommandQueue "OfxImageEffectPropMetalCommandQueue"
#define kOfxImageEffectPropOpenCLEnabled "OfxImageEffectPropOpenCLEnabled"
#define kOfxImageEffectPropOpenCLCommandQueue "OfxImageEffectPropOpenCLCommandQueue"
/* Per-clip argument names are these prefixes followed by the clip name. */
#define kOfxImageClipPropRoI_ "OfxImageClipPropRoI_"
#define kOfxImageClipPropFrameRange_ "OfxImageClipPropFrameRange_"
#define kOfxImageClipPropComponents_ "OfxImageClipPropComponents_"
#define kOfxImageClipPropDepth_ "OfxImageClipPropDepth_"
#define kOfxImageClipPropPAR_ "OfxImageClipPropPAR_"
#define kOfxImageClipPropPreferredColourspaces_ "OfxImageClipPropPreferredColourspaces_"

/* ---- Parameter properties ------------------------------------------------------------- */
#define kOfxParamPropType "OfxParamPropType"
#define kOfxParamPropHint "OfxParamPropHint"
#define kOfxParamPropScriptName "OfxParamPropScriptName"
#define kOfxParamPropParent "OfxParamPropParent"
#define kOfxParamPropSecret "OfxParamPropSecret"
#define kOfxParamPropEnabled "OfxParamPropEnabled"
#define kOfxParamPropDataPtr "OfxParamPropDataPtr"
/* Type and count follow the parameter: four doubles for RGBA, one int for a choice, one string for
   a string. */
#define kOfxParamPropDefault "OfxParamPropDefault"
#define kOfxParamPropAnimates "OfxParamPropAnimates"
#define kOfxParamPropIsAnimating "OfxParamPropIsAnimating"
#define kOfxParamPropIsAutoKeying "OfxParamPropIsAutoKeying"
/* The spelling is part of the interface, in the string as well as in the name; a corrected one
   would be an unknown property. */
#define kOfxParamPropPersistant "OfxParamPropPersistant"
#define kOfxParamPropEvaluateOnChange "OfxParamPropEvaluateOnChange"
#define kOfxParamPropCanUndo "OfxParamPropCanUndo"
#define kOfxParamPropCacheInvalidation "OfxParamPropCacheInvalidation"
#define kOfxParamPropPluginMayWrite "OfxParamPropPluginMayWrite"
/* The hard limits of the value. The display pair below sets just the range of the slider, so a
   typed value may lie beyond it. */
#define kOfxParamPropMin "OfxParamPropMin"
#define kOfxParamPropMax "OfxParamPropMax"
#define kOfxParamPropDisplayMin "OfxParamPropDisplayMin"
#define kOfxParamPropDisplayMax "OfxParamPropDisplayMax"
#define kOfxParamPropIncrement "OfxParamPropIncrement"
#define kOfxParamPropDigits "OfxParamPropDigits"
#define kOfxParamPropDoubleType "OfxParamPropDoubleType"
#define kOfxParamPropDefaultCoordinateSystem "OfxParamPropDefaultCoordinateSystem"
#define kOfxParamPropShowTimeMarker "OfxParamPropShowTimeMarker"
#define kOfxParamPropDimensionLabel "OfxParamPropDimensionLabel"
/* One label per index, and a plain choice stores the index. Inserting an option before others
   changes what saved projects select: a stored 1 in A, B means B, but after X is put first it
   means A. Add new options at the end. */
#define kOfxParamPropChoiceOption "OfxParamPropChoiceOption"
/* Changes the order in which the options are shown without touching the stored values, so a new
   option can appear in the middle. */
#define kOfxParamPropChoiceOrder "OfxParamPropChoiceOrder"
/* The strings that a kOfxParamTypeStrChoice stores, one beside each label in
   kOfxParamPropChoiceOption. */
#define kOfxParamPropChoiceEnum "OfxParamPropChoiceEnum"
#define kOfxParamPropGroupOpen "OfxParamPropGroupOpen"
/* A list of parameter names in the order of the page, which may also hold the two
   kOfxParamPageSkip… strings as gaps. */
#define kOfxParamPropPageChild "OfxParamPropPageChild"
#define kOfxParamPropStringMode "OfxParamPropStringMode"
#define kOfxParamPropStringFilePathExists "OfxParamPropStringFilePathExists"
#define kOfxParamPropInteractV1 "OfxParamPropInteractV1"
#define kOfxParamPropHasHostOverlayHandle "OfxParamPropHasHostOverlayHandle"
/* The value starts with "k", unlike that of the property above it. */
#define kOfxParamPropUseHostOverlayHandle "kOfxParamPropUseHostOverlayHandle"
/* The string says "CustomCallback" where the name says "CustomInterpCallback"; it is set as a
   pointer to an OfxCustomParamInterpFuncV1. */
#define kOfxParamPropCustomInterpCallbackV1 "OfxParamPropCustomCallbackV1"
#define kOfxParamPageSkipRow "OfxParamPageSkipRow"
#define kOfxParamPageSkipColumn "OfxParamPageSkipColumn"

/* ---- Parameter types -------------------------------------------------------------------- */
#define kOfxParamTypeInteger "OfxParamTypeInteger"
#define kOfxParamTypeDouble "OfxParamTypeDouble"
#define kOfxParamTypeBoolean "OfxParamTypeBoolean"
#define kOfxParamTypeChoice "OfxParamTypeChoice"
/* Stores a string instead of an index, so options can be reordered without harm to saved projects.
   Ask kOfxParamHostPropSupportsStrChoice before defining one. */
#define kOfxParamTypeStrChoice "OfxParamTypeStrChoice"
#define kOfxParamTypeRGBA "OfxParamTypeRGBA"
#define kOfxParamTypeRGB "OfxParamTypeRGB"
#define kOfxParamTypeDouble2D "OfxParamTypeDouble2D"
#define kOfxParamTypeInteger2D "OfxParamTypeInteger2D"
#define kOfxParamTypeDouble3D "OfxParamTypeDouble3D"
#define kOfxParamTypeInteger3D "OfxParamTypeInteger3D"
#define kOfxParamTypeString "OfxParamTypeString"
#define kOfxParamTypeCustom "OfxParamTypeCustom"
#define kOfxParamTypeBytes "OfxParamTypeBytes"
/* Groups and pages arrange other parameters and push buttons report clicks; none of the three has
   a value to get or set. */
#define kOfxParamTypeGroup "OfxParamTypeGroup"
#define kOfxParamTypePage "OfxParamTypePage"
#define kOfxParamTypePushButton "OfxParamTypePushButton"
#define kOfxParamTypeParametric "OfxParamTypeParametric"

/* ---- Enumerated values ------------------------------------------------------------------ */
#define kOfxImageEffectContextGenerator "OfxImageEffectContextGenerator"
#define kOfxImageEffectContextFilter "OfxImageEffectContextFilter"
#define kOfxImageEffectContextTransition "OfxImageEffectContextTransition"
#define kOfxImageEffectContextPaint "OfxImageEffectContextPaint"
#define kOfxImageEffectContextGeneral "OfxImageEffectContextGeneral"
#define kOfxImageEffectContextRetimer "OfxImageEffectContextRetimer"

#define kOfxBitDepthNone "OfxBitDepthNone"
#define kOfxBitDepthByte "OfxBitDepthByte"
#define kOfxBitDepthShort "OfxBitDepthShort"
/* Two bytes per component, as for a short, but holding a floating-point number: reading it as
   unsigned short gives nonsense. None of the colour structs above fits it. */
#define kOfxBitDepthHalf "OfxBitDepthHalf"
#define kOfxBitDepthFloat "OfxBitDepthFloat"

/* What a clip reports when nothing is connected to it. */
#define kOfxImageComponentNone "OfxImageComponentNone"
#define kOfxImageComponentRGBA "OfxImageComponentRGBA"
#define kOfxImageComponentRGB "OfxImageComponentRGB"
#define kOfxImageComponentAlpha "OfxImageComponentAlpha"

#define kOfxChangeUserEdited "OfxChangeUserEdited"
/* The change came from the plug-in's own set calls. A handler that sets parameters can test for
   this to avoid answering itself without end. */
#define kOfxChangePluginEdited "OfxChangePluginEdited"
#define kOfxChangeTime "OfxChangeTime"

#define kOfxMessageFatal "OfxMessageFatal"
#define kOfxMessageError "OfxMessageError"
#define kOfxMessageWarning "OfxMessageWarning"
#define kOfxMessageMessage "OfxMessageMessage"
#define kOfxMessageLog "OfxMessageLog"
/* The one message type here that expects a yes or no back. */
#define kOfxMessageQuestion "OfxMessageQuestion"

#define kOfxImageOpaque "OfxImageOpaque"
/* Colour already multiplied by alpha: straight red 0.8 at alpha 0.5 is stored as 0.4. Colour maths
   on such pixels usually divides by alpha first, which needs a guard for alpha 0. The string
   differs in wording from the macro name. */
#define kOfxImagePreMultiplied "OfxImageAlphaPremultiplied"
#define kOfxImageUnPreMultiplied "OfxImageAlphaUnPremultiplied"

/* The field strings omit the "Image" that the macro names have. */
#define kOfxImageFieldNone "OfxFieldNone"
#define kOfxImageFieldLower "OfxFieldLower"
#define kOfxImageFieldUpper "OfxFieldUpper"
#define kOfxImageFieldBoth "OfxFieldBoth"
/* Single and Doubled are values for kOfxImageClipPropFieldExtraction: a field delivered at half
   height, or with its lines repeated to full height. */
#define kOfxImageFieldSingle "OfxFieldSingle"
#define kOfxImageFieldDoubled "OfxFieldDoubled"

/* From strictest to freest: one render at a time over all instances, one at a time per instance,
   or any number at once even on the same instance. The last forbids unguarded changes to instance
   data during a render. */
#define kOfxImageEffectRenderUnsafe "OfxImageEffectRenderUnsafe"
#define kOfxImageEffectRenderInstanceSafe "OfxImageEffectRenderInstanceSafe"
#define kOfxImageEffectRenderFullySafe "OfxImageEffectRenderFullySafe"

#define kOfxParamInvalidateValueChange "OfxParamInvalidateValueChange"
#define kOfxParamInvalidateValueChangeToEnd "OfxParamInvalidateValueChangeToEnd"
#define kOfxParamInvalidateAll "OfxParamInvalidateAll"

#define kOfxParamDoubleTypePlain "OfxParamDoubleTypePlain"
/* Angles are in degrees, so convert before calling the C trigonometric functions. */
#define kOfxParamDoubleTypeAngle "OfxParamDoubleTypeAngle"
#define kOfxParamDoubleTypeScale "OfxParamDoubleTypeScale"
#define kOfxParamDoubleTypeTime "OfxParamDoubleTypeTime"
#define kOfxParamDoubleTypeAbsoluteTime "OfxParamDoubleTypeAbsoluteTime"
/* X, Y and XY describe a size or distance along those axes; the Absolute forms describe a
   position, which also depends on the origin. */
#define kOfxParamDoubleTypeX "OfxParamDoubleTypeX"
#define kOfxParamDoubleTypeXAbsolute "OfxParamDoubleTypeXAbsolute"
#define kOfxParamDoubleTypeY "OfxParamDoubleTypeY"
#define kOfxParamDoubleTypeYAbsolute "OfxParamDoubleTypeYAbsolute"
#define kOfxParamDoubleTypeXY "OfxParamDoubleTypeXY"
#define kOfxParamDoubleTypeXYAbsolute "OfxParamDoubleTypeXYAbsolute"
#define kOfxParamCoordinatesCanonical "OfxParamCoordinatesCanonical"
/* Says how the default is to be read: 0.5 across a project 1920 wide becomes 960. Values fetched
   later are canonical either way. */
#define kOfxParamCoordinatesNormalised "OfxParamCoordinatesNormalised"

#define kOfxParamStringIsSingleLine "OfxParamStringIsSingleLine"
#define kOfxParamStringIsMultiLine "OfxParamStringIsMultiLine"
#define kOfxParamStringIsFilePath "OfxParamStringIsFilePath"
#define kOfxParamStringIsDirectoryPath "OfxParamStringIsDirectoryPath"
#define kOfxParamStringIsLabel "OfxParamStringIsLabel"
#define kOfxParamStringIsRichTextFormat "OfxParamStringIsRichTextFormat"

/* Standard clip and parameter names. */
#define kOfxImageEffectOutputClipName "Output"
#define kOfxImageEffectSimpleSourceClipName "Source"
#define kOfxImageEffectTransitionSourceFromClipName "SourceFrom"
#define kOfxImageEffectTransitionSourceToClipName "SourceTo"
/* A double that the host drives from 0, all SourceFrom, to 1, all SourceTo. A transition effect
   must define it under this name. */
#define kOfxImageEffectTransitionParamName "Transition"
/* In the retimer context the host sets this double to the source frame wanted, which may fall
   between two frames. */
#define kOfxImageEffectRetimerParamName "SourceTime"

#ifdef __cplusplus
}
#endif

#endif
