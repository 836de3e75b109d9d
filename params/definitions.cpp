// The page "Controls": the about button, then every group with its members,
// defined from the tables of params/groups.cpp.
#include "params/definitions.h"

#include "ofx/effect.h"
#include "ofx/param.h"

#include "params/table.h"

// Each kind is defined with one fixed sequence of calls; hosts see the
// properties in this order, and nothing beyond them is set, so every other
// property keeps the OpenFX default.
namespace {

void defineButton(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor& page, const ButtonSpec& spec) {
    OFX::PushButtonParamDescriptor* button = desc.definePushButtonParam(spec.name);
    button->setLabels(spec.label, spec.shortLabel, spec.longLabel);
    button->setHint(spec.hint);
    button->setIcon(spec.pngIcon, true);
    page.addChild(*button);
}

// Placed under its group and on the page, as every value parameter is.
template <typename Descriptor>
Descriptor& place(Descriptor* param, const ParamSpec& spec, OFX::GroupParamDescriptor& group,
                  OFX::PageParamDescriptor& page) {
    param->setLabels(spec.label, spec.label, spec.label);
    param->setParent(group);
    page.addChild(*param);
    return *param;
}

void defineValue(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor& page, OFX::GroupParamDescriptor& group,
                 const ParamSpec& spec) {
    switch (spec.kind) {
        case ParamKind::Choice: {
            OFX::ChoiceParamDescriptor& param = place(desc.defineChoiceParam(spec.name), spec, group, page);
            // An empty option label keeps the host from appending option texts to the hint.
            for (size_t i = 0; i < spec.optionCount; ++i) param.appendOption(spec.options[i].text, "");
            param.setDefault(static_cast<int>(spec.defaults[0]));
            if (spec.hint) param.setHint(spec.hint);
            break;
        }
        case ParamKind::Boolean: {
            OFX::BooleanParamDescriptor& param = place(desc.defineBooleanParam(spec.name), spec, group, page);
            param.setDefault(spec.defaults[0] != 0.0);
            break;
        }
        case ParamKind::Double: {
            OFX::DoubleParamDescriptor& param = place(desc.defineDoubleParam(spec.name), spec, group, page);
            param.setDefault(spec.defaults[0]);
            param.setRange(spec.min, spec.max);
            param.setDisplayRange(spec.min, spec.max);
            param.setIncrement(spec.step);
            if (spec.hint) param.setHint(spec.hint);
            break;
        }
        case ParamKind::Colour: {
            OFX::RGBParamDescriptor& param = place(desc.defineRGBParam(spec.name), spec, group, page);
            param.setDefault(spec.defaults[0], spec.defaults[1], spec.defaults[2]);
            break;
        }
    }
}

}  // namespace

void defineParameters(OFX::ImageEffectDescriptor& desc) {
    OFX::PageParamDescriptor& page = *desc.definePageParam("Controls");
    defineButton(desc, page, kAboutButton);
    for (size_t g = 0; g < kParameterGroupCount; ++g) {
        const GroupSpec& spec = kParameterGroups[g];
        OFX::GroupParamDescriptor& group = *desc.defineGroupParam(spec.name);
        group.setLabels(spec.label, spec.label, spec.label);
        group.setOpen(spec.open);
        page.addChild(group);
        for (size_t m = 0; m < spec.memberCount; ++m) defineValue(desc, page, group, spec.members[m]);
    }
}
