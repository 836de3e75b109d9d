/*
 * Loads a plug-in binary through the Win32 loader and builds its path from a bundle directory.
 * Paths arrive as UTF-8 and pass through wide() before loading. The library is held from
 * construction to destruction, so an address from symbol() is usable only while its Module lives.
 */
#include <windows.h>

#include "host/error.h"
#include "host/module.h"

namespace kh::host {

namespace {

std::wstring wide(const std::string& utf8) {
    // MultiByteToWideChar treats a length of 0 as an error, so an empty string is answered first.
    if (utf8.empty()) return std::wstring();
    // With no output buffer this call only measures. The length is given explicitly, so the count
    // includes no terminator; malformed UTF-8 yields 0 and is refused.
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (n <= 0) throw Error("not a UTF-8 path: " + utf8);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), out.data(), n);
    return out;
}

}  // namespace

Module::Module(const std::string& path) : path_(path) {
    // Resolve the module's own dependencies beside it, not from the host's folder.
    handle_ = LoadLibraryExW(wide(path).c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (!handle_) throw Error("cannot load " + path + ": Windows error " + std::to_string(GetLastError()));
}

Module::~Module() { FreeLibrary(static_cast<HMODULE>(handle_)); }

void* Module::symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

const char* Module::architecture() { return "Win64"; }

std::string Module::binaryInBundle(const std::string& bundlePath) {
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\')) bundle.pop_back();
    // Either separator ends the directory part: from C:\fx/Kh.ofx.bundle the leaf is
    // Kh.ofx.bundle.
    const std::string leaf = bundle.substr(bundle.find_last_of("/\\") + 1);
    const std::string suffix = ".ofx.bundle";
    // The leaf must be longer than the suffix, so a directory called just .ofx.bundle is refused
    // for want of a NAME.
    if (leaf.size() <= suffix.size() || leaf.compare(leaf.size() - suffix.size(), suffix.size(), suffix) != 0)
        throw Error(bundlePath + " is not an OpenFX bundle (NAME.ofx.bundle)");
    const std::string name = leaf.substr(0, leaf.size() - suffix.size());
    return bundle + "\\Contents\\" + architecture() + "\\" + name + ".ofx";
}

}  // namespace kh::host
