#include "plugin/factory.h"

#include "kernel/grade.h"
#include "params/definitions.h"
#include "plugin/kestrelhue.h"

Factory::Factory() : OFX::PluginFactoryHelper<Factory>("com.kestrelhue.OpenFX", 2, 2) {}

void Factory::load() {}

void Factory::unload() {}

void Factory::describe(OFX::ImageEffectDescriptor& desc) {
    desc.setLabels("KestrelHue", "KestrelHue", "KestrelHue");
    desc.setPluginGrouping("KestrelHue");
    // PNG slot only; a host without icon support still gets the effect.
    desc.getPropertySet().propSetString(kOfxPropIcon, "KestrelHue-logo.png", 1, false);
    desc.setPluginDescription(
        "KestrelHue 2.1 \xE2\x80\x94 grouped colour, light and film controls. "  // em dash, UTF-8
        "Match Input Colour Space to the encoding entering this effect.");
    desc.addSupportedContext(OFX::eContextFilter);
    desc.addSupportedContext(OFX::eContextGeneral);
    desc.addSupportedBitDepth(OFX::eBitDepthFloat);
    desc.setSingleInstance(false);
    // The effect cuts frames into bands itself.
    desc.setHostFrameThreading(false);
    desc.setSupportsMultiResolution(false);
    desc.setSupportsTiles(false);
    desc.setTemporalClipAccess(false);
    desc.setRenderTwiceAlways(false);
    desc.setSupportsMultipleClipPARs(false);
    desc.setSupportsMetalRender(false);
    desc.setNoSpatialAwareness(false);
}

void Factory::describeInContext(OFX::ImageEffectDescriptor& desc, OFX::ContextEnum) {
    OFX::ClipDescriptor* source = desc.defineClip("Source");
    source->addSupportedComponent(OFX::ePixelComponentRGBA);
    source->setSupportsTiles(false);

    OFX::ClipDescriptor* output = desc.defineClip("Output");
    output->addSupportedComponent(OFX::ePixelComponentRGBA);
    output->setSupportsTiles(false);

    defineParameters(desc);
    // Grain and moving dust make the output vary with the frame; the host asks
    // for the clip preferences again whenever one of these changes.
    for (const char* name : kKHFrameDependencyParams) desc.addClipPreferencesSlaveParam(name);
}

OFX::ImageEffect* Factory::createInstance(OfxImageEffectHandle handle, OFX::ContextEnum) {
    return new KestrelHue(handle);
}

namespace OFX {
namespace Plugin {

void getPluginIDs(std::vector<PluginFactory*>& ids) {
    static Factory factory;
    ids.push_back(&factory);
}

}  // namespace Plugin
}  // namespace OFX
