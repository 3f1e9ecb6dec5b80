// Helpers shared by the test suites.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/qmemory.h"
#include "foundation/qsanitized.h"

// 1 in a build under AddressSanitizer (gcc or clang), where memory figures
// and timings of a child process are the sanitizer's, not the program's.
#define TAV_TEST_SANITIZED TAV_SANITIZED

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

// The whole file's bytes, empty when it cannot be read: as a string, or in
// any container of bytes (tavFileBytes<std::vector<uint8_t>>(path)).
template <class Bytes = std::string> Bytes tavFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the bytes (any container of bytes) as the whole file; false when
// it could not.
template <class Bytes> bool tavWriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out.flush());
}

// A folder emptied of what an earlier run left in it, or made.
inline void tavFreshFolder(const std::filesystem::path& path) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

// The little-endian 32-bit word at byte `at` of a container of bytes.
template <class Bytes> uint32_t tavU32At(const Bytes& b, std::size_t at) {
    auto byte = [&](std::size_t i) { return uint32_t(static_cast<unsigned char>(b[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// Bytes as two-digit upper-case hex, space-separated ("41 00 FF"): a failed
// comparison of binary records then shows which byte differs.
inline std::string tavHex(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        char b[4];
        std::snprintf(b, sizeof b, "%02X", unsigned(c));
        if (!out.empty()) out += ' ';
        out += b;
    }
    return out;
}

// A memory budget of `room` bytes above what the blocks of qAlloc hold in
// use, for the scope's life. The blocks an earlier test freed and the
// allocator keeps for reuse are given back first: counted in what is held,
// they would be room too (a request past the budget takes them back), so
// that the budget grew with whatever ran before in the same process.
class tavMemRoom {
public:
    explicit tavMemRoom(std::uint64_t room) : budget_(heldInUse() + room) {}

private:
    static std::uint64_t heldInUse() {
        {
            qMemBudgetScope none(1);  // refused: the kept blocks go back
            qFree(qAlloc(16));
        }
        return qMemHeldBytes();
    }
    qMemBudgetScope budget_;
};
