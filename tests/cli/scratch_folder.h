// A fresh, empty folder for the running test, named after it and the process, so
// that parallel runs from several build trees never meet.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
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

}  // namespace kh::test
