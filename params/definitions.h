#pragma once

namespace OFX {
class ImageEffectDescriptor;
}

void defineParameters(OFX::ImageEffectDescriptor& desc);
