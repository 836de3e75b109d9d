/*
 * Opens a plug-in binary with dlopen, holds the handle until destruction and derives the binary's
 * path from a bundle directory.
 */
#include <dlfcn.h>

#include "host/error.h"
#include "host/module.h"

namespace kh::host {

// RTLD_NOW resolves undefined symbols during loading, so a missing one becomes an Error here
// instead of a failure at a later call.
Module::Module(const std::string& path) : path_(path) {
    // RTLD_LOCAL: the plug-in's symbols must not leak into the host or into other plug-ins.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Reading dlerror() also clears it, so the text is fetched once and kept.
        const char* why = dlerror();
        throw Error("cannot load " + path + ": " + (why ? why : "unknown error"));
    }
}

Module::~Module() { dlclose(handle_); }

void* Module::symbol(const char* name) const { return dlsym(handle_, name); }

const char* Module::architecture() { return "Linux-x86-64"; }

std::string Module::binaryInBundle(const std::string& bundlePath) {
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string is the
    // leaf.
    const std::string leaf = bundle.substr(bundle.find_last_of('/') + 1);
    const std::string suffix = ".ofx.bundle";
    if (leaf.size() <= suffix.size() || leaf.compare(leaf.size() - suffix.size(), suffix.size(), suffix) != 0)
        throw Error(bundlePath + " is not an OpenFX bundle (NAME.ofx.bundle)");
    const std::string name = leaf.substr(0, leaf.size() - suffix.size());
    return bundle + "/Contents/" + architecture() + "/" + name + ".ofx";
}

}  // namespace kh::host
