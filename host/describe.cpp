/*
 * Opens a bundle through a temporary host and writes a plain-text summary of what the plug-in
 * declares about itself. The text comes from the descriptors filled while opening; no instance is
 * created and nothing is rendered. Clips and parameters are listed for one context, the first that
 * was described.
 */
#include <ostream>

#include "host/host.h"

namespace kh::host {

namespace {

std::string join(const std::vector<std::string>& items, const char* sep = ", ") {
    std::string out;
    for (const auto& s : items) out += (out.empty() ? "" : sep) + s;
    return out;
}

// %g keeps six significant digits and drops trailing zeros, so {0.5, 1.0, 1000000} prints as "0.5,
// 1, 1e+06".
std::string numbers(const std::vector<double>& v) {
    std::string out;
    for (double d : v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", d);
        out += (out.empty() ? "" : ", ") + std::string(buf);
    }
    return out;
}

}  // namespace

void printDescription(const std::string& bundlePath, std::ostream& out) {
    // Declared before the plug-in so that it is destroyed after it: Plugin's destructor still
    // delivers actions through this host.
    Host host;
    std::unique_ptr<Plugin> plugin = host.open(bundlePath);
    const OfxPlugin& r = plugin->record();
    const PropertySet& d = plugin->descriptor();
    out << r.pluginIdentifier << " " << r.pluginVersionMajor << "." << r.pluginVersionMinor << " ("
        << r.pluginApi << " " << r.apiVersion << ")\n";
    out << "  binary:      " << plugin->binaryPath() << "\n";
    out << "  label:       " << d.getString(kOfxPropLabel) << "\n";
    out << "  grouping:    " << d.getString(kOfxImageEffectPluginPropGrouping) << "\n";
    out << "  description: " << d.getString(kOfxPropPluginDescription) << "\n";
    out << "  contexts:    " << join(d.strings(kOfxImageEffectPropSupportedContexts)) << "\n";
    out << "  depths:      " << join(d.strings(kOfxImageEffectPropSupportedPixelDepths)) << "\n";
    // open() throws when no context could be described, so front() has an element here. The name
    // is copied because contexts() returns a temporary vector.
    const std::string context = plugin->contexts().front();
    for (const std::string& clip : plugin->clipNames(context)) {
        const PropertySet& c = plugin->clipDescriptor(context, clip);
        out << "  clip " << clip << ": " << join(c.strings(kOfxImageEffectPropSupportedComponents)) << "\n";
    }
    const auto params = plugin->parameters(context);
    out << "  parameters:  " << params.size() << "\n";
    for (const ParamInfo& p : params) {
        out << "    " << (p.parent.empty() ? "" : "  ") << p.name << " [" << p.kind << "] \"" << p.label << "\"";
        if (!p.defaults.empty()) out << " default " << numbers(p.defaults);
        // The kind must match exactly, so a two-component "double2d" gets no range.
        if (p.kind == "double" || p.kind == "integer")
            out << " range " << numbers({p.min[0]}) << " to " << numbers({p.max[0]});
        if (!p.options.empty()) out << " options " << p.options.size();
        if (p.kind == "page") out << " children " << p.children.size();
        out << "\n";
    }
}

}  // namespace kh::host
