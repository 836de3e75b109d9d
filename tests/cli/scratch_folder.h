// What the renderer's tests share: a fresh, empty folder for the running test,
// named after it and the process, so that parallel runs from several build trees
// never meet; a file read whole; a folder's names; what a run of the renderer
// printed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace kh::test {

inline std::filesystem::path scratchFolder(const std::string& prefix) {
    // A parameterised test's name holds a '/', which would make a folder in a folder.
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '_');
    const std::filesystem::path dir =
        std::filesystem::path(::testing::TempDir()) / (prefix + test + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in a folder, sorted, but those left out (a run's captured output).
inline std::vector<std::string> namesIn(const std::filesystem::path& folder,
                                        std::initializer_list<const char*> leftOut) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A run's exit status and what it wrote on standard output and standard error.
struct Result {
    int status;
    std::string out, err;
};

}  // namespace kh::test
