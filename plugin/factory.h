// The one effect of the module: its identity, description and clips.
#pragma once

#include "ofx/factory.h"

class Factory : public OFX::PluginFactoryHelper<Factory> {
public:
    Factory();
    void load() override;
    void unload() override;
    void describe(OFX::ImageEffectDescriptor& desc) override;
    void describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum context) override;
    OFX::ImageEffect* createInstance(OfxImageEffectHandle handle, OFX::ContextEnum context) override;
};
