#include "cli/render.h"

#include <cmath>
#include <iomanip>
#include <sstream>

#include "cli/param_text.h"

namespace kh::cli {

namespace {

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

ParamInfo Renderer::describe(const std::string& name) const { return describeParam(*instance_, name); }

void Renderer::set(const std::string& name, const std::string& text) { setParam(*instance_, name, text); }

void Renderer::setIndex(const std::string& name, int index) { instance_->setValue(name, static_cast<double>(index)); }

std::vector<double> Renderer::value(const std::string& name) const { return instance_->value(name); }

std::optional<Picture> Renderer::render(const Picture& source, int frame) {
    const OfxRectI bounds{0, 0, source.width, source.height};
    const host::Identity identity = instance_->isIdentity(frame, bounds);
    if (identity.identity && identity.clip == kOfxImageEffectSimpleSourceClipName && identity.time == frame)
        return std::nullopt;

    Picture output(source.width, source.height, source.fileChannels);
    output.keepFileDetails(source);
    // The effect's output holds its colour as the source did.
    output.image.premultiplication = source.image.premultiplication;
    host::RenderRequest request;
    request.time = frame;
    request.source = const_cast<host::Image*>(&source.image);  // the host hands it to the effect read-only
    request.output = &output.image;
    const OfxStatus status = instance_->render(request);
    if (status != kOfxStatOK) throw std::runtime_error("the plug-in failed to render: " + host::statusName(status));
    return output;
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
