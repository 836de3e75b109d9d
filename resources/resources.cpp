#include "resources/resources.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "resources/stock_block.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace fs = std::filesystem;

namespace {

// The file of the loaded module that holds this code: the plug-in binary inside
// the bundle (or the program itself when the code is linked in statically).
// Both platforms ask the loader about the address of resourcePath.
fs::path moduleFile() {
#ifdef _WIN32
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&resourcePath), &module))
        throw std::runtime_error("KestrelHue module path unavailable");
    constexpr DWORD kBufferSize = 32768;
    std::wstring buffer(kBufferSize, L'\0');
    const DWORD length = GetModuleFileNameW(module, buffer.data(), kBufferSize);
    // A result of the full buffer size means the path was cut to fit.
    if (length == 0 || length >= kBufferSize) throw std::runtime_error("KestrelHue module path too long");
    buffer.resize(length);
    return fs::path(buffer);
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&resourcePath), &info) == 0 || info.dli_fname == nullptr ||
        info.dli_fname[0] == '\0')
        throw std::runtime_error("KestrelHue module path unavailable");
    // The loader keeps the name the module was opened by, which may be relative
    // to the working directory of that moment.
    std::error_code error;
    fs::path file = fs::absolute(fs::path(info.dli_fname), error);
    if (error) throw std::runtime_error("KestrelHue module path unavailable");
    return file;
#endif
}

}  // namespace

std::string resourcePath() {
    // <bundle>/Contents/<arch>/<module>  ->  <bundle>/Contents/Resources
    const fs::path contents = moduleFile().parent_path().parent_path();
    return (contents / "Resources").u8string();
}

std::unique_ptr<std::vector<float>> readStockFile(const std::string& folder) {
    // stocks.bin is the block byte for byte, little-endian floats, as every
    // platform we build for keeps them in memory.
    auto block = std::make_unique<std::vector<float>>(kStockFloats);
    std::ifstream file(fs::u8path(folder) / "stocks.bin", std::ios::binary);
    file.read(reinterpret_cast<char*>(block->data()), static_cast<std::streamsize>(kStockBytes));
    if (!file) throw std::runtime_error("KestrelHue stock data missing");
    // A file of the right size can still hold anything. Every entry is a colour near
    // [0, 1]; one that is not a number or far outside would spoil every pixel graded
    // through its table.
    for (float v : *block)
        if (!(v >= -kStockValueLimit && v <= kStockValueLimit)) throw std::runtime_error("KestrelHue stock data damaged");
    return block;
}

const std::vector<float>& StockBlock::get() {
    if (const std::vector<float>* block = ready_.load(std::memory_order_acquire)) return *block;
    std::lock_guard<std::mutex> lock(loading_);
    if (const std::vector<float>* block = ready_.load(std::memory_order_relaxed)) return *block;
    // Any throw below leaves block_ empty; the lock is released and the next caller retries.
    block_ = readStockFile(folder_());
    ready_.store(block_.get(), std::memory_order_release);
    return *block_;
}

const std::vector<float>& stockData() {
    // Freed by static destruction when the module is unloaded.
    static StockBlock block(resourcePath);
    return block.get();
}
