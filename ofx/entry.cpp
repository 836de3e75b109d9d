// The module's exported entry points and the dispatch of host actions.

#include <memory>
#include <new>
#include <vector>

#include "ofx/exception.h"
#include "ofx/factory.h"
#include "ofx/suites.h"

namespace OFX {
namespace Private {

namespace {

// The module's factories and their plug-in records, built on the first call.
struct Registry {
    std::vector<PluginFactory*> factories;
    // Not changed after construction, because OfxGetPlugin hands out addresses of its elements and
    // a reallocation would leave the host with dangling pointers.
    std::vector<OfxPlugin> records;

    Registry() {
        Plugin::getPluginIDs(factories);
        records.reserve(factories.size());
        for (PluginFactory* factory : factories) {
            // The record stores the pointer from c_str(), not a copy of the text, so the factory's
            // ID string must stay alive and unchanged for as long as the host may read the record.
            records.push_back(OfxPlugin{kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion,
                                        factory->getID().c_str(), factory->getMajorVersion(),
                                        factory->getMinorVersion(), &setHost, factory->getMainEntry()});
        }
    }
};

Registry& registry() {
    // If building the registry throws, C++ leaves the static uninitialised and the next call tries
    // again.
    static Registry instance;
    return instance;
}

OfxImageEffectHandle effectHandle(const void* handle) {
    if (!handle) throw Exception::Suite(kOfxStatErrBadHandle);
    // The action entry receives the handle as const void*, while the suite functions take a
    // mutable handle, hence the const_cast.
    return static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
}

PropertySet effectProperties(OfxImageEffectHandle handle) {
    OfxPropertySetHandle props = nullptr;
    throwSuiteStatusException(imageEffectSuite().getPropertySet(handle, &props));
    if (!props) throw Exception::Suite(kOfxStatErrBadHandle);
    return PropertySet(props);
}

ImageEffect* instance(OfxImageEffectHandle handle) {
    // Reads back what the create-instance action stored. The cast from void* is valid because
    // exactly an ImageEffect* was stored there; storing a pointer to a derived class instead could
    // give a different address.
    auto* effect = static_cast<ImageEffect*>(effectProperties(handle).propGetPointer(kOfxPropInstanceData));
    if (!effect) throw Exception::Suite(kOfxStatErrBadHandle);
    return effect;
}

ContextEnum context(const PropertySet& props) {
    const ContextEnum context = contextEnum(props.propGetString(kOfxImageEffectPropContext));
    // Ends the action on a context this layer does not know, so factories are never called with
    // eContextNone.
    if (context == eContextNone) throw Exception::Suite(kOfxStatErrMissingHostFeature);
    return context;
}

OfxRectI rectI(const PropertySet& props, const char* property) {
    // Indices 0 to 3 follow the field order of OfxRectI: x1, y1, x2, y2.
    return OfxRectI{props.propGetInt(property, 0), props.propGetInt(property, 1), props.propGetInt(property, 2),
                    props.propGetInt(property, 3)};
}

// Arguments the effect does not depend on are read leniently, so that a host
// that leaves one out still gets its action answered; those it needs (time,
// window, the changed parameter's type and name) fail the action when missing.
OfxPointD renderScale(const PropertySet& props) {
    // Both components or neither: with a dimension of 0 or 1 the scale falls back to full size, so
    // x is never paired with a missing y.
    if (props.propGetDimension(kOfxImageEffectPropRenderScale, false) < 2) return OfxPointD{1.0, 1.0};
    return OfxPointD{props.propGetDouble(kOfxImageEffectPropRenderScale, 0, false),
                     props.propGetDouble(kOfxImageEffectPropRenderScale, 1, false)};
}

// Arguments of newer API levels may be absent: absent means off.
bool optionalFlag(const PropertySet& props, const char* property) {
    return props.propGetInt(property, 0, false) != 0;
}

RenderArguments renderArguments(const PropertySet& in) {
    RenderArguments args;
    args.time = in.propGetDouble(kOfxPropTime);
    args.renderScale = renderScale(in);
    args.renderWindow = rectI(in, kOfxImageEffectPropRenderWindow);
    // A field string that fieldEnum does not recognise becomes eFieldNone and the render goes on.
    args.fieldToRender = fieldEnum(in.propGetString(kOfxImageEffectPropFieldToRender, 0, false));
    args.sequentialRenderStatus = optionalFlag(in, kOfxImageEffectPropSequentialRenderStatus);
    args.interactiveRenderStatus = optionalFlag(in, kOfxImageEffectPropInteractiveRenderStatus);
    args.renderQualityDraft = optionalFlag(in, kOfxImageEffectPropRenderQualityDraft);
    args.isEnabledOpenCLRender = optionalFlag(in, kOfxImageEffectPropOpenCLEnabled);
    args.isEnabledCudaRender = optionalFlag(in, kOfxImageEffectPropCudaEnabled);
    args.isEnabledMetalRender = optionalFlag(in, kOfxImageEffectPropMetalEnabled);
    // The GPU pointers are read only when their flag is on; otherwise they keep the null from the
    // struct's defaults, so render code should test the flag first.
    if (args.isEnabledOpenCLRender) args.pOpenCLCmdQ = in.propGetPointer(kOfxImageEffectPropOpenCLCommandQueue, 0, false);
    if (args.isEnabledCudaRender) args.pCudaStream = in.propGetPointer(kOfxImageEffectPropCudaStream, 0, false);
    if (args.isEnabledMetalRender) args.pMetalCmdQ = in.propGetPointer(kOfxImageEffectPropMetalCommandQueue, 0, false);
    return args;
}

OfxStatus isIdentityAction(ImageEffect& effect, const PropertySet& in, const PropertySet& out) {
    IsIdentityArguments args;
    args.time = in.propGetDouble(kOfxPropTime);
    args.renderScale = renderScale(in);
    args.renderWindow = rectI(in, kOfxImageEffectPropRenderWindow);
    args.fieldToRender = fieldEnum(in.propGetString(kOfxImageEffectPropFieldToRender, 0, false));
    Clip* clip = nullptr;
    double time = args.time;
    // Needs both a true result and a clip; true with a null clip still gets the default reply. For
    // example, an effect asked at time 10 that picks the clip "Source" and sets time to 9 makes
    // the host receive "Source", 9 and kOfxStatOK.
    if (!effect.isIdentity(args, clip, time) || !clip) return kOfxStatReplyDefault;
    out.propSetString(kOfxPropName, clip->name());
    out.propSetDouble(kOfxPropTime, time);
    return kOfxStatOK;
}

OfxStatus instanceChangedAction(ImageEffect& effect, const PropertySet& in) {
    const std::string type = in.propGetString(kOfxPropType);
    const std::string name = in.propGetString(kOfxPropName);
    InstanceChangedArgs args;
    // An unrecognised reason counts as a user edit, which is the fallback of changeReasonEnum.
    args.reason = changeReasonEnum(in.propGetString(kOfxPropChangeReason, 0, false));
    args.time = in.propGetDouble(kOfxPropTime, 0, false);
    args.renderScale = renderScale(in);
    // A type that is neither a parameter nor a clip calls nothing and is still answered with
    // kOfxStatOK.
    if (type == kOfxTypeParameter) {
        effect.changedParam(args, name);
    } else if (type == kOfxTypeClip) {
        effect.changedClip(args, name);
    }
    return kOfxStatOK;
}

OfxStatus dispatch(PluginFactory& factory, const std::string& action, const void* handle,
                   OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs) {
    // Load and unload are handled before anything touches the handle or the arguments, since they
    // concern the whole plug-in and not one effect. The suites are fetched before factory.load()
    // so that it can already use them; if fetching throws, load() is not run.
    if (action == kOfxActionLoad) {
        fetchSuites();
        factory.load();
        return kOfxStatOK;
    }
    if (action == kOfxActionUnload) {
        factory.unload();
        return kOfxStatOK;
    }
    // A host that skipped the load action still gets an answer.
    if (!hostSuites().property) fetchSuites();

    // Wrapped once for the branches below, which differ in what they read: describe uses neither,
    // render only the in-arguments, and the identity action both.
    const PropertySet in(inArgs);
    const PropertySet out(outArgs);
    if (action == kOfxActionDescribe) {
        // Lives only for this action, as do the clip descriptors it hands out, so a factory must
        // not store pointers to them.
        ImageEffectDescriptor desc(effectHandle(handle));
        factory.describe(desc);
        return kOfxStatOK;
    }
    if (action == kOfxImageEffectActionDescribeInContext) {
        ImageEffectDescriptor desc(effectHandle(handle));
        factory.describeInContext(desc, context(in));
        return kOfxStatOK;
    }
    if (action == kOfxActionCreateInstance) {
        const OfxImageEffectHandle effect = effectHandle(handle);
        const PropertySet props = effectProperties(effect);
        // The context comes from the instance's own properties here, while describe-in-context
        // gets it from the in-arguments.
        std::unique_ptr<ImageEffect> created(factory.createInstance(effect, context(props)));
        if (!created) throw Exception::Suite(kOfxStatFailed);
        // Ownership passes to the host's property only once the write has succeeded. If it throws,
        // the unique_ptr still deletes the effect; releasing first would leak it.
        props.propSetPointer(kOfxPropInstanceData, created.get());
        created.release();
        return kOfxStatOK;
    }
    if (action == kOfxActionDestroyInstance) {
        const OfxImageEffectHandle effect = effectHandle(handle);
        // The virtual destructor makes this destroy the derived effect. instance() throws on a
        // null pointer, so once the property is cleared, another destroy on the handle ends in
        // kOfxStatErrBadHandle and not in a second delete.
        delete instance(effect);
        // The handle dies with the instance; a refusal here changes nothing.
        effectProperties(effect).propSetPointer(kOfxPropInstanceData, nullptr, 0, false);
        return kOfxStatOK;
    }
    if (action == kOfxImageEffectActionRender) {
        // render() returns nothing, so an effect reports failure by throwing; mainEntry turns the
        // exception into a status.
        instance(effectHandle(handle))->render(renderArguments(in));
        return kOfxStatOK;
    }
    if (action == kOfxImageEffectActionIsIdentity) {
        return isIdentityAction(*instance(effectHandle(handle)), in, out);
    }
    if (action == kOfxImageEffectActionGetClipPreferences) {
        ClipPreferencesSetter preferences(outArgs);
        instance(effectHandle(handle))->getClipPreferences(preferences);
        return preferences.changed() ? kOfxStatOK : kOfxStatReplyDefault;
    }
    if (action == kOfxActionInstanceChanged) {
        return instanceChangedAction(*instance(effectHandle(handle)), in);
    }
    // Both actions need the same instance and reason and differ only in the callback.
    if (action == kOfxActionBeginInstanceChanged || action == kOfxActionEndInstanceChanged) {
        ImageEffect* effect = instance(effectHandle(handle));
        const InstanceChangeReason reason = changeReasonEnum(in.propGetString(kOfxPropChangeReason, 0, false));
        if (action == kOfxActionBeginInstanceChanged) {
            effect->beginChanged(reason);
        } else {
            effect->endChanged(reason);
        }
        return kOfxStatOK;
    }
    // Actions not matched above get the reply that leaves the default behaviour to the host.
    return kOfxStatReplyDefault;
}

}  // namespace

OfxStatus mainEntry(PluginFactory& factory, const char* action, const void* handle, OfxPropertySetHandle inArgs,
                    OfxPropertySetHandle outArgs) noexcept {
    // The caller is a host behind a C interface, and this function is noexcept, so an exception
    // that escaped would terminate the process. Each one becomes a status here, with the catch-all
    // last.
    try {
        if (!action) return kOfxStatErrUnknown;
        return dispatch(factory, action, handle, inArgs, outArgs);
    } catch (const Exception::Suite& e) {
        // An exception is a failure even if someone threw it with a success code.
        return e.status() == kOfxStatOK ? kOfxStatFailed : e.status();
    } catch (const std::bad_alloc&) {
        return kOfxStatErrMemory;
    } catch (...) {
        return kOfxStatFailed;
    }
}

}  // namespace Private
}  // namespace OFX

extern "C" {

OfxExport int OfxGetNumberOfPlugins(void) {
    try {
        return static_cast<int>(OFX::Private::registry().records.size());
    } catch (...) {
        // If the registry cannot be built, the host is told that there are no plug-ins.
        return 0;
    }
}

OfxExport OfxPlugin* OfxGetPlugin(int nth) {
    try {
        std::vector<OfxPlugin>& records = OFX::Private::registry().records;
        // With two records, 0 and 1 are valid, while -1 and 2 return null.
        if (nth < 0 || static_cast<size_t>(nth) >= records.size()) return nullptr;
        // The record stays owned by the registry; the host must not free it.
        return &records[static_cast<size_t>(nth)];
    } catch (...) {
        return nullptr;
    }
}

}
