// Helpers shared by the test suites.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A scratch folder of the running test alone. CTest runs the tests of one
// executable as parallel processes, so tests that wrote fixed names into one
// shared folder would overwrite each other's files.
inline std::string tavTestTmp() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string dir = std::string(TAV_TEST_TMP) + "/" +
                      (info ? std::string(info->test_suite_name()) + "." + info->name() : std::string("shared"));
    std::filesystem::create_directories(dir);
    return dir;
}

inline std::string tavTmpPath(const std::string& name) { return tavTestTmp() + "/" + name; }
