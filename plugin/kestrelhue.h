// The effect instance: render, identity and the about button.
#pragma once

#include "kernel/types.h"
#include "ofx/effect.h"

class KestrelHue : public OFX::ImageEffect {
public:
    explicit KestrelHue(OfxImageEffectHandle handle);
    ~KestrelHue() override;

    void render(const OFX::RenderArguments& args) override;
    bool isIdentity(const OFX::IsIdentityArguments& args, OFX::Clip*& clip, double& time) override;
    void changedParam(const OFX::InstanceChangedArgs& args, const std::string& name) override;
    void getClipPreferences(OFX::ClipPreferencesSetter& preferences) override;

    // Every value parameter read once at `time`.
    KHParams parameters(double time);

private:
    // The film-stock block; on failure the host is told why and the render fails.
    const float* loadStocks();

    OFX::Clip* sourceClip;
    OFX::Clip* outputClip;
};
