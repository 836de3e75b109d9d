// The effect descriptor filled by the describe actions, and the effect
// instance base class whose virtuals answer the instance actions.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofx/clip.h"
#include "ofx/enums.h"
#include "ofx/openfx.h"
#include "ofx/param.h"
#include "ofx/property.h"

namespace OFX {

struct RenderArguments {
    double time = 0.0;
    OfxPointD renderScale{1.0, 1.0};
    OfxRectI renderWindow{0, 0, 0, 0};
    FieldEnum fieldToRender = eFieldNone;
    bool sequentialRenderStatus = false;
    bool interactiveRenderStatus = false;
    bool renderQualityDraft = false;
    bool isEnabledOpenCLRender = false;
    bool isEnabledCudaRender = false;
    bool isEnabledMetalRender = false;
    void* pOpenCLCmdQ = nullptr;
    void* pCudaStream = nullptr;
    void* pMetalCmdQ = nullptr;
};

struct IsIdentityArguments {
    double time = 0.0;
    OfxPointD renderScale{1.0, 1.0};
    OfxRectI renderWindow{0, 0, 0, 0};
    FieldEnum fieldToRender = eFieldNone;
};

// The out-arguments of the clip preferences action: what the effect asks of
// the host for its output. Untouched settings keep the host's values.
class ClipPreferencesSetter {
public:
    explicit ClipPreferencesSetter(OfxPropertySetHandle outArgs) : out_(outArgs) {}

    // Whether the output changes from frame to frame even where the source and
    // the parameters do not.
    void setOutputFrameVarying(bool varying);
    void setOutputPremultiplication(PreMultiplicationEnum state);

    // Whether anything was set: if not, the action gives the default answer.
    bool changed() const { return changed_; }

private:
    PropertySet out_;
    bool changed_ = false;
};

struct InstanceChangedArgs {
    InstanceChangeReason reason = eChangeUserEdit;
    double time = 0.0;
    OfxPointD renderScale{1.0, 1.0};
};

// Made by the support layer for one describe or describe-in-context action on
// the host's descriptor handle; owns the clip and parameter descriptors it
// hands out. Every setting throws when the host refuses it. List entries are
// counted by the C++ object, not read back from the host, so a host that
// describes twice on the same descriptor gets the same lists, not doubled ones.
class ImageEffectDescriptor : public ParamSetDescriptor {
public:
    explicit ImageEffectDescriptor(OfxImageEffectHandle handle);

    OfxImageEffectHandle getHandle() const { return handle_; }
    const PropertySet& getPropertySet() const { return props_; }

    void setLabel(const std::string& label);
    void setLabels(const std::string& label, const std::string& shortLabel, const std::string& longLabel);
    void setPluginGrouping(const std::string& grouping);
    void setPluginDescription(const std::string& description);
    void addSupportedContext(ContextEnum context);
    void addSupportedBitDepth(BitDepthEnum depth);
    void setSingleInstance(bool single);
    void setHostFrameThreading(bool hostThreading);
    void setSupportsMultiResolution(bool supported);
    void setSupportsTiles(bool supported);
    void setTemporalClipAccess(bool access);
    void setRenderTwiceAlways(bool always);
    void setSupportsMultipleClipPARs(bool supported);
    void setSupportsMultipleClipDepths(bool supported);
    // The GPU and spatial-awareness settings are the strings "true" / "false".
    void setSupportsOpenCLRender(bool supported);
    void setSupportsCudaRender(bool supported);
    void setSupportsMetalRender(bool supported);
    void setNoSpatialAwareness(bool noSpatialAwareness);
    // A parameter whose change can change the clip preferences; the host asks
    // for them again when it changes.
    void addClipPreferencesSlaveParam(const std::string& name);

    ClipDescriptor* defineClip(const std::string& name);

protected:
    OfxParamSetHandle paramSetHandle() override;

private:
    OfxImageEffectHandle handle_;
    PropertySet props_;
    OfxParamSetHandle paramSet_ = nullptr;
    int contexts_ = 0;
    int depths_ = 0;
    int slaves_ = 0;
    std::vector<std::unique_ptr<ClipDescriptor>> clips_;
};

// One effect instance. The support layer creates it on the create-instance
// action (through the factory), keeps it in the instance's
// kOfxPropInstanceData and deletes it on the destroy-instance action.
// Every virtual but render has the API's default answer.
class ImageEffect : public ParamSet {
public:
    explicit ImageEffect(OfxImageEffectHandle handle);
    virtual ~ImageEffect();

    virtual void render(const RenderArguments& args) = 0;
    // True when the output is `identityClip` at `identityTime`; both start as
    // NULL and the action's time.
    virtual bool isIdentity(const IsIdentityArguments& args, Clip*& identityClip, double& identityTime);
    virtual void changedParam(const InstanceChangedArgs& args, const std::string& paramName);
    virtual void changedClip(const InstanceChangedArgs& args, const std::string& clipName);
    // By default the host's preferences stand.
    virtual void getClipPreferences(ClipPreferencesSetter& preferences);
    virtual void beginChanged(InstanceChangeReason reason);
    virtual void endChanged(InstanceChangeReason reason);

    OfxImageEffectHandle getHandle() const { return handle_; }
    const PropertySet& getPropertySet() const { return props_; }
    ContextEnum getContext() const;

    // The instance's clip of that name, owned by this object.
    Clip* fetchClip(const std::string& name);

    // Whether the host wants the current render stopped.
    bool abort() const;

private:
    OfxImageEffectHandle handle_;
    PropertySet props_;
    std::mutex clipMutex_;
    std::map<std::string, std::unique_ptr<Clip>> clips_;
};

}  // namespace OFX
