#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace Testing {

// A folder of this test's own under the temporary folder: named after the
// test and the process, so that suites run side by side (two builds, ctest
// in parallel) never share one.
inline std::filesystem::path ScratchFolder(const std::string& kind) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "bramblewick-" + kind + "-" + std::to_string(::getpid());
    if (test) {
        name += std::string("-") + test->test_suite_name() + "-" + test->name();
    }
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    return std::filesystem::temp_directory_path() / name;
}

}  // namespace Testing
