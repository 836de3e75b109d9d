/*
 * Translates between the API's string constants and the support layer's enums. For contexts,
 * depths and components, the reading function tries the known values through its writing
 * counterpart, so each string is tied to its enum in one place. Nothing here reports an error: an
 * unknown string becomes a fallback value, and callers that cannot accept it must test for it.
 */
#include "ofx/enums.h"

#include "ofx/openfx.h"

namespace OFX {

const char* contextString(ContextEnum context) {
    // Lists each enumerator and has no default, so a compiler that checks switches can point out a
    // newly added one.
    switch (context) {
        case eContextGenerator: return kOfxImageEffectContextGenerator;
        case eContextFilter: return kOfxImageEffectContextFilter;
        case eContextTransition: return kOfxImageEffectContextTransition;
        case eContextPaint: return kOfxImageEffectContextPaint;
        case eContextGeneral: return kOfxImageEffectContextGeneral;
        case eContextRetimer: return kOfxImageEffectContextRetimer;
        case eContextNone: break;
    }
    return "";
}

ContextEnum contextEnum(const std::string& context) {
    // A new context must be added here as well as to the switch above, or its string reads back as
    // eContextNone.
    for (ContextEnum c : {eContextGenerator, eContextFilter, eContextTransition, eContextPaint, eContextGeneral,
                          eContextRetimer}) {
        if (context == contextString(c)) return c;
    }
    return eContextNone;
}

const char* bitDepthString(BitDepthEnum depth) {
    switch (depth) {
        case eBitDepthNone: return kOfxBitDepthNone;
        case eBitDepthUByte: return kOfxBitDepthByte;
        case eBitDepthUShort: return kOfxBitDepthShort;
        case eBitDepthHalf: return kOfxBitDepthHalf;
        case eBitDepthFloat: return kOfxBitDepthFloat;
        case eBitDepthCustom: break;
    }
    return "";
}

BitDepthEnum bitDepthEnum(const std::string& depth) {
    // eBitDepthNone is listed because the API has a string for it. eBitDepthCustom is left out: it
    // is the result when nothing matches, and the host's original string cannot be recovered from
    // it.
    for (BitDepthEnum d : {eBitDepthNone, eBitDepthUByte, eBitDepthUShort, eBitDepthHalf, eBitDepthFloat}) {
        if (depth == bitDepthString(d)) return d;
    }
    return eBitDepthCustom;
}

const char* pixelComponentString(PixelComponentEnum components) {
    switch (components) {
        case ePixelComponentNone: return kOfxImageComponentNone;
        case ePixelComponentRGBA: return kOfxImageComponentRGBA;
        case ePixelComponentRGB: return kOfxImageComponentRGB;
        case ePixelComponentAlpha: return kOfxImageComponentAlpha;
        case ePixelComponentCustom: break;
    }
    return "";
}

PixelComponentEnum pixelComponentEnum(const std::string& components) {
    for (PixelComponentEnum c : {ePixelComponentNone, ePixelComponentRGBA, ePixelComponentRGB, ePixelComponentAlpha}) {
        if (components == pixelComponentString(c)) return c;
    }
    return ePixelComponentCustom;
}

FieldEnum fieldEnum(const std::string& field) {
    if (field == kOfxImageFieldBoth) return eFieldBoth;
    if (field == kOfxImageFieldLower) return eFieldLower;
    if (field == kOfxImageFieldUpper) return eFieldUpper;
    // The API's "no field" string is not tested separately; it ends here along with unknown ones.
    return eFieldNone;
}

InstanceChangeReason changeReasonEnum(const std::string& reason) {
    if (reason == kOfxChangePluginEdited) return eChangePluginEdit;
    if (reason == kOfxChangeTime) return eChangeTime;
    // The fallback also serves the API's user-edit string.
    return eChangeUserEdit;
}

const char* preMultiplicationString(PreMultiplicationEnum state) {
    switch (state) {
        case eImageOpaque: return kOfxImageOpaque;
        case eImagePreMultiplied: return kOfxImagePreMultiplied;
        // Covers eImageUnPreMultiplied and values outside the enum, matching the fallback of the
        // reverse function.
        default: return kOfxImageUnPreMultiplied;
    }
}

PreMultiplicationEnum preMultiplicationEnum(const std::string& state) {
    if (state == kOfxImageOpaque) return eImageOpaque;
    if (state == kOfxImagePreMultiplied) return eImagePreMultiplied;
    return eImageUnPreMultiplied;
}

}  // namespace OFX
