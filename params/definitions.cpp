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

void defineButton(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor& page, const ButtonRow& row) {
    OFX::PushButtonParamDescriptor* button = desc.definePushButtonParam(row.name);
    button->setLabels(row.label, row.shortLabel, row.longLabel);
    button->setHint(row.hint);
    button->setIcon(row.pngIcon, true);
    page.addChild(*button);
}

// Placed under its group and on the page, as every value parameter is.
template <typename Descriptor>
Descriptor& place(Descriptor* param, const ParamRow& row, OFX::GroupParamDescriptor& group,
                  OFX::PageParamDescriptor& page) {
    param->setLabels(row.label, row.label, row.label);
    param->setParent(group);
    page.addChild(*param);
    return *param;
}

void defineValue(OFX::ImageEffectDescriptor& desc, OFX::PageParamDescriptor& page, OFX::GroupParamDescriptor& group,
                 const ParamRow& row) {
    switch (row.kind) {
        case ParamKind::Choice: {
            OFX::ChoiceParamDescriptor& param = place(desc.defineChoiceParam(row.name), row, group, page);
            // An empty option label keeps the host from appending option texts to the hint.
            for (size_t i = 0; i < row.optionCount; ++i) param.appendOption(row.options[i].text, "");
            param.setDefault(static_cast<int>(row.defaults[0]));
            if (row.hint) param.setHint(row.hint);
            break;
        }
        case ParamKind::Boolean: {
            OFX::BooleanParamDescriptor& param = place(desc.defineBooleanParam(row.name), row, group, page);
            param.setDefault(row.defaults[0] != 0.0);
            break;
        }
        case ParamKind::Double: {
            OFX::DoubleParamDescriptor& param = place(desc.defineDoubleParam(row.name), row, group, page);
            param.setDefault(row.defaults[0]);
            param.setRange(row.min, row.max);
            param.setDisplayRange(row.min, row.max);
            param.setIncrement(row.step);
            if (row.hint) param.setHint(row.hint);
            break;
        }
        case ParamKind::Colour: {
            OFX::RGBParamDescriptor& param = place(desc.defineRGBParam(row.name), row, group, page);
            param.setDefault(row.defaults[0], row.defaults[1], row.defaults[2]);
            break;
        }
    }
}

}  // namespace

void defineParameters(OFX::ImageEffectDescriptor& desc) {
    OFX::PageParamDescriptor& page = *desc.definePageParam("Controls");
    defineButton(desc, page, kAboutButton);
    for (size_t g = 0; g < kParameterGroupCount; ++g) {
        const GroupRow& row = kParameterGroups[g];
        OFX::GroupParamDescriptor& group = *desc.defineGroupParam(row.name);
        group.setLabels(row.label, row.label, row.label);
        group.setOpen(row.open);
        page.addChild(group);
        for (size_t m = 0; m < row.memberCount; ++m) defineValue(desc, page, group, row.members[m]);
    }
}
