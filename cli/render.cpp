#include "cli/render.h"

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace kh::cli {

namespace {

ParamKind kindOf(const std::string& kind) {
    if (kind == "double") return ParamKind::Double;
    if (kind == "boolean") return ParamKind::Boolean;
    if (kind == "choice") return ParamKind::Choice;
    if (kind == "rgb") return ParamKind::RGB;
    return ParamKind::Other;
}

std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

Renderer::Renderer(const std::string& bundle, std::optional<unsigned> cpus, const std::atomic<bool>* abort) {
    if (cpus) host_.options().cpus = *cpus;
    host_.options().abortFlag = abort;
    plugin_ = host_.open(bundle);
    instance_ = plugin_->createInstance(kOfxImageEffectContextFilter);
}

Renderer::~Renderer() = default;

ParamInfo Renderer::describe(const std::string& name) const {
    for (const host::ParamInfo& p : instance_->parameters()) {
        if (p.name != name) continue;
        ParamInfo info;
        info.name = p.name;
        info.label = p.label;
        info.kind = kindOf(p.kind);
        if (!p.min.empty()) info.min = p.min[0];
        if (!p.max.empty()) info.max = p.max[0];
        info.options = p.options;
        return info;
    }
    throw UsageError("unknown parameter \"" + name + "\" (see --list)");
}

void Renderer::set(const std::string& name, const std::string& text) {
    const ParamInfo info = describe(name);
    const ParamValue v = parseValue(info, text);
    switch (v.kind) {
        case ParamKind::Double:
            instance_->setValue(name, v.number[0]);
            break;
        case ParamKind::Boolean:
            instance_->setValue(name, v.flag ? 1.0 : 0.0);
            break;
        case ParamKind::Choice:
            instance_->setValue(name, static_cast<double>(v.index));
            break;
        case ParamKind::RGB:
            instance_->setValue(name, std::vector<double>{v.number[0], v.number[1], v.number[2]});
            break;
        case ParamKind::Other:
            break;
    }
}

void Renderer::setIndex(const std::string& name, int index) { instance_->setValue(name, static_cast<double>(index)); }

void Renderer::render(Picture& picture, int frame) {
    // Hosts commonly keep rows top-down in memory and say so with negative row bytes.
    const OfxRectI bounds{0, 0, picture.width, picture.height};
    host::Image source(bounds, host::Depth::Float, host::Components::RGBA, host::RowOrder::TopDown);
    host::Image output(bounds, host::Depth::Float, host::Components::RGBA, host::RowOrder::TopDown);
    const size_t rowFloats = static_cast<size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)  // file rows run top-down, OpenFX rows bottom-up
        std::memcpy(source.floatPixel(0, picture.height - 1 - y), picture.row(y), rowFloats * sizeof(float));

    host::RenderRequest request;
    request.time = frame;
    request.source = &source;
    request.output = &output;
    const OfxStatus status = instance_->render(request);
    if (status != kOfxStatOK) throw std::runtime_error("the plug-in failed to render: " + host::statusName(status));
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(picture.row(y), output.floatPixel(0, picture.height - 1 - y), rowFloats * sizeof(float));
}

void Renderer::printPage(std::ostream& out) const {
    for (const host::ParamInfo& p : instance_->parameters()) {
        if (p.kind == "page") continue;
        if (p.kind == "group") {
            out << "\n" << p.label << "\n";
            continue;
        }
        out << "  " << std::left << std::setw(34) << p.label << " " << std::setw(22) << p.name << " " << p.kind;
        if (p.kind == "double") {
            out << "  default " << number(p.defaults.at(0)) << ", range " << number(p.min.at(0)) << " to "
                << number(p.max.at(0));
        } else if (p.kind == "boolean") {
            out << "  default " << (p.defaults.at(0) != 0 ? "on" : "off");
        } else if (p.kind == "rgb") {
            out << "  default " << number(p.defaults.at(0)) << "," << number(p.defaults.at(1)) << ","
                << number(p.defaults.at(2));
        } else if (p.kind == "choice") {
            const size_t d = static_cast<size_t>(p.defaults.at(0));
            out << "  default " << (d < p.options.size() ? "\"" + p.options[d] + "\"" : number(p.defaults[0]));
            for (size_t i = 0; i < p.options.size(); ++i) out << "\n      " << std::setw(3) << i << " " << p.options[i];
        }
        out << "\n";
    }
}

}  // namespace kh::cli
