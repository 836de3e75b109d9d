// Defines the page, the about button, the groups and every value parameter on
// the effect descriptor of describe-in-context, after the clips.
#pragma once

namespace OFX {
class ImageEffectDescriptor;
}

void defineParameters(OFX::ImageEffectDescriptor& desc);
