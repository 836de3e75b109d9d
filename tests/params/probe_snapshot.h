// The snapshot record that KestrelHue::parameters builds, read from the probe
// twin of the module (tests/params/probe.cpp) that a host has loaded: for the
// test fixtures and for the test tools and reports that run without GoogleTest.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "host/host.h"
#include "kernel/types.h"

namespace kh::test {

// The export `name` of the module at `path`, which the host has loaded
// already: that copy is found, never another loaded. nullptr when absent.
inline void* symbolOfLoaded(const std::string& path, const char* name) {
#ifdef _WIN32
    // The path is UTF-8; the narrow Windows calls would read it in the ANSI code page.
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        std::max(0, MultiByteToWideChar(CP_UTF8, 0, path.data(), int(path.size()), wide.data(), int(wide.size())))));
    HMODULE module = GetModuleHandleW(wide.c_str());
    return module ? reinterpret_cast<void*>(GetProcAddress(module, name)) : nullptr;
#else
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return nullptr;
    void* symbol = dlsym(module, name);
    dlclose(module);  // drops only the reference taken here
    return symbol;
#endif
}

// The snapshot of `instance`, an instance of the probe module `plugin`, at
// `time`: 0 on success, else the status the module reported (-1: no probe).
inline int probeSnapshot(host::Plugin& plugin, host::Instance& instance, double time, KHParams& out) {
    using SnapshotFn = int (*)(void*, double, KHParams*);
    const auto snapshot = reinterpret_cast<SnapshotFn>(symbolOfLoaded(plugin.binaryPath(), "khProbeSnapshot"));
    std::memset(&out, 0xff, sizeof out);  // so a field left unwritten shows
    return snapshot ? snapshot(instance.properties().getPointer(kOfxPropInstanceData), time, &out) : -1;
}

}  // namespace kh::test
