// The one platform-specific piece of the host: opening a plug-in binary and finding
// its exports. POSIX uses dlopen (module_posix.cpp); Windows will use LoadLibraryW.
#pragma once

#include <string>

namespace kh::host {

class Module {
public:
    explicit Module(const std::string& path);  // throws kh::host::Error
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    void* symbol(const char* name) const;  // nullptr when absent
    const std::string& path() const { return path_; }

    // The binary inside a bundle: NAME.ofx.bundle/Contents/<arch>/NAME.ofx.
    static std::string binaryInBundle(const std::string& bundlePath);
    static const char* architecture();

private:
    std::string path_;
    void* handle_;
};

}  // namespace kh::host
