#include "params/definitions.h"

#include "ofx/effect.h"

void defineParameters(OFX::ImageEffectDescriptor&) {}
