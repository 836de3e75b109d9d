/*
 * Turns a parameter's name and text into a value set on an effect instance. describeParam looks
 * the name up among the parameters the effect described, parseValue checks the text against that
 * description, and setParam hands the result over as one or three doubles. The check comes first,
 * so text that does not fit throws before the instance is touched.
 */
#include "cli/param_text.h"

#include <vector>

namespace kh::cli {

namespace {

ParamKind kindOf(const std::string& kind) {
    if (kind == "double") return ParamKind::Double;
    if (kind == "boolean") return ParamKind::Boolean;
    if (kind == "choice") return ParamKind::Choice;
    if (kind == "rgb") return ParamKind::RGB;
    return ParamKind::Other;
}

}  // namespace

ParamInfo describeParam(const host::Instance& instance, const std::string& name) {
    for (const host::ParamInfo& p : instance.parameters()) {
        if (p.name != name) continue;
        ParamInfo info;
        info.name = p.name;
        info.label = p.label;
        info.kind = kindOf(p.kind);
        // Both bounds stay 0 for a parameter that lists none; parseValue reads them only for
        // doubles.
        if (!p.min.empty()) info.min = p.min[0];
        if (!p.max.empty()) info.max = p.max[0];
        info.options = p.options;
        return info;
    }
    throw UsageError("unknown parameter \"" + shortText(name) + "\" (see --list)");
}

void setParam(host::Instance& instance, const std::string& name, const std::string& text) {
    const ParamValue v = parseValue(describeParam(instance, name), text);
    switch (v.kind) {
        case ParamKind::Double:
            instance.setValue(name, v.number[0]);
            break;
        case ParamKind::Boolean:
            instance.setValue(name, v.flag ? 1.0 : 0.0);
            break;
        case ParamKind::Choice:
            instance.setValue(name, static_cast<double>(v.index));
            break;
        case ParamKind::RGB:
            instance.setValue(name, std::vector<double>{v.number[0], v.number[1], v.number[2]});
            break;
        // Not reached: parseValue has already thrown for this kind, which covers pages and groups.
        case ParamKind::Other:
            break;
    }
}

}  // namespace kh::cli
