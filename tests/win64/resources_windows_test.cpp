// The Windows forms of the bundle lookup, in this program itself: it is built
// into <folder named outside ASCII>/Contents/Win64/, so resourcePath() must find
// <that folder>/Contents/Resources through GetModuleFileNameW and both UTF-8
// conversions, and stockData() must open stocks.bin through the wide path.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/resources.h"

namespace fs = std::filesystem;

namespace {

// The folder this program is built in, as tests/win64/CMakeLists.txt names it: "Ωmega – 色彩".
const char* const kFolderName = "\xCE\xA9mega \xE2\x80\x93 \xE8\x89\xB2\xE5\xBD\xA9";

fs::path thisProgram() {
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
    buffer.resize(n);
    return fs::path(buffer);
}

std::string loadError() {
    try {
        stockData();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(loaded)";
}

TEST(WindowsResources, ResourcePathIsContentsResourcesOfTheFolderHoldingTheCode) {
    const fs::path expected = thisProgram().parent_path().parent_path() / L"Resources";
    const std::string found = resourcePath();
    EXPECT_EQ(found, expected.u8string());
    EXPECT_NE(found.find(kFolderName), std::string::npos) << found;
    EXPECT_EQ(fs::u8path(found), expected) << "the UTF-8 result names the same folder again";
}

// One test, in order: the block is loaded once per process.
TEST(WindowsResources, MissingStockDataFailsWithItsMessageAndLoadsOnceInPlace) {
    const fs::path resources = fs::u8path(resourcePath());
    fs::remove_all(resources);
    EXPECT_EQ(loadError(), "KestrelHue stock data missing");

    fs::create_directories(resources);
    fs::copy_file(fs::u8path(KH_TEST_STOCKS_BIN), resources / L"stocks.bin");
    EXPECT_EQ(loadError(), "(loaded)") << "the next call after a failure tries again";

    const std::vector<float>& block = stockData();
    ASSERT_EQ(block.size(), kStockFloats);
    std::ifstream file(fs::u8path(KH_TEST_STOCKS_BIN), std::ios::binary);
    std::vector<float> head(4096), tail(4096);
    file.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size() * sizeof(float)));
    file.seekg(std::streamoff(kStockBytes - tail.size() * sizeof(float)));
    file.read(reinterpret_cast<char*>(tail.data()), std::streamsize(tail.size() * sizeof(float)));
    ASSERT_TRUE(file);
    EXPECT_EQ(std::memcmp(block.data(), head.data(), head.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(block.data() + kStockFloats - tail.size(), tail.data(), tail.size() * sizeof(float)), 0);
    fs::remove_all(resources);
}

}  // namespace
