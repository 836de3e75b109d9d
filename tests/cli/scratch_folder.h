// What the renderer's tests share: a fresh, empty folder for the running test,
// named after it and the process, so that parallel runs from several build trees
// never meet; a file read whole; what a run of the renderer printed.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

// A run's exit status and what it wrote on standard output and standard error.
struct Result {
    int status;
    std::string out, err;
};

}  // namespace kh::test
