// The enumerations the support layer uses in place of the API's strings.
#pragma once

#include <string>

namespace OFX {

enum ContextEnum {
    eContextNone,
    eContextGenerator,
    eContextFilter,
    eContextTransition,
    eContextPaint,
    eContextGeneral,
    eContextRetimer,
};

enum BitDepthEnum {
    eBitDepthNone,
    eBitDepthUByte,
    eBitDepthUShort,
    eBitDepthHalf,
    eBitDepthFloat,
    eBitDepthCustom,  // a depth string this layer does not know
};

enum PixelComponentEnum {
    ePixelComponentNone,
    ePixelComponentRGBA,
    ePixelComponentRGB,
    ePixelComponentAlpha,
    ePixelComponentCustom,  // a components string this layer does not know
};

enum FieldEnum { eFieldNone, eFieldBoth, eFieldLower, eFieldUpper };

enum InstanceChangeReason { eChangeUserEdit, eChangePluginEdit, eChangeTime };

enum PreMultiplicationEnum { eImageOpaque, eImagePreMultiplied, eImageUnPreMultiplied };

const char* contextString(ContextEnum context);
// eContextNone for a string that names no context.
ContextEnum contextEnum(const std::string& context);

const char* bitDepthString(BitDepthEnum depth);
BitDepthEnum bitDepthEnum(const std::string& depth);

const char* pixelComponentString(PixelComponentEnum components);
PixelComponentEnum pixelComponentEnum(const std::string& components);

FieldEnum fieldEnum(const std::string& field);
InstanceChangeReason changeReasonEnum(const std::string& reason);

const char* preMultiplicationString(PreMultiplicationEnum state);
// A state string this layer does not know counts as straight colour.
PreMultiplicationEnum preMultiplicationEnum(const std::string& state);

}  // namespace OFX
