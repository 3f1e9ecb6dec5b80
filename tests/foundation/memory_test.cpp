// The allocation point's large blocks: a freed one serves the next request
// of about its size (zeroed when asked), requests of other sizes get blocks
// of their own, and fault injection still fails large requests. Fresh memory
// is offered to the transparent huge pages: large blocks whole, the heap of
// the small ones as it grows.
#include "foundation/qmemory.h"
#include "tests/common/tavtest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {
constexpr std::size_t kMiB = std::size_t{1} << 20;

// Gives the blocks kept for reuse back (a request that the budget refuses
// does first), so that a test starts from none, whatever ran before it.
void giveBackKeptBlocks() {
    qMemBudgetScope drain(1);
    EXPECT_EQ(qAlloc(16), nullptr);
}
}

TEST(Memory, AFreedLargeBlockServesTheNextRequestOfItsSize) {
    giveBackKeptBlocks();
    const std::size_t bytes = 8 * kMiB;
    auto* a = static_cast<unsigned char*>(qAlloc(bytes));
    ASSERT_NE(a, nullptr);
    std::memset(a, 0xAB, bytes);
    qFree(a);
    auto* b = static_cast<unsigned char*>(qAlloc(bytes, true));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, a);
    // Asked zeroed: no byte of the old contents is left.
    bool allZero = true;
    for (std::size_t i = 0; i < bytes; i += 4093) allZero = allZero && b[i] == 0;
    EXPECT_TRUE(allZero && b[bytes - 1] == 0);
    // A block a little smaller may take it too; one much smaller or larger not.
    qFree(b);
    void* smaller = qAlloc(bytes - kMiB / 2);
    EXPECT_EQ(smaller, a);
    qFree(smaller);
    void* half = qAlloc(bytes / 2);
    void* twice = qAlloc(bytes * 2);
    EXPECT_NE(half, a);
    EXPECT_NE(twice, a);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(twice, nullptr);
    static_cast<unsigned char*>(twice)[bytes * 2 - 1] = 1;  // all of it is there
    qFree(half);
    qFree(twice);
    qFree(qAlloc(bytes));
}

TEST(Memory, KeptBlocksAreBoundedAndInjectedFailuresStillFail) {
    // More frees than blocks kept: every block stays usable and distinct.
    void* blocks[8];
    for (auto& b : blocks) {
        b = qAlloc(2 * kMiB);
        ASSERT_NE(b, nullptr);
    }
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j) EXPECT_NE(blocks[i], blocks[j]);
    for (auto& b : blocks) qFree(b);
    {
        qMemFailureScope fail(0);
        EXPECT_EQ(qAlloc(2 * kMiB), nullptr);
    }
    void* again = qAlloc(2 * kMiB);
    EXPECT_NE(again, nullptr);
    qFree(again);
}

TEST(Memory, TheBudgetRefusesWhatWouldPassItAndCountsWhatIsGivenBack) {
    giveBackKeptBlocks();
    const std::uint64_t held = qMemHeldBytes();
    {
        qMemBudgetScope budget(held + 8 * kMiB);
        void* small = qAlloc(1000);
        ASSERT_NE(small, nullptr);
        EXPECT_GE(qMemHeldBytes(), held + 1000);
        // One block past the budget fails whole, small or large.
        EXPECT_EQ(qAlloc(9 * kMiB), nullptr);
        EXPECT_EQ(qAlloc(9 * kMiB, true), nullptr);
        void* a = qAlloc(3 * kMiB);
        void* b = qAlloc(3 * kMiB);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(qAlloc(3 * kMiB), nullptr);
        // Growing in place is held to it too; a failed growth keeps the block.
        EXPECT_EQ(qRealloc(small, 4 * kMiB), nullptr);
        // What is freed is room again, kept blocks included.
        qFree(a);
        void* c = qAlloc(3 * kMiB);
        EXPECT_NE(c, nullptr);
        qFree(c);
        qFree(b);
        qFree(small);
    }
    EXPECT_EQ(qMemBudget(), 0u);
    // Without a budget the same request is answered.
    void* big = qAlloc(9 * kMiB);
    EXPECT_NE(big, nullptr);
    qFree(big);
}

TEST(Memory, SizesAsTheSettingAndTheCommandLineGiveThem) {
    struct Case {
        const char* text;
        bool ok;
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {"512", true, 512 * kMiB},  {"64M", true, 64 * kMiB}, {"2G", true, std::uint64_t{2} << 30},
        {"3g", true, std::uint64_t{3} << 30}, {"100K", true, 100 * 1024}, {"1T", true, std::uint64_t{1} << 40},
        {"0", false, 0},   {"", false, 0},     {"-5", false, 0}, {"12Q", false, 0}, {"5MB", false, 0},
        {" 5", false, 0},  {"99999999999999999999", false, 0}, {"17179869184T", false, 0},
    };
    for (const Case& c : cases) {
        std::uint64_t bytes = 7;
        EXPECT_EQ(qParseMemorySize(c.text, &bytes), c.ok) << c.text;
        EXPECT_EQ(bytes, c.ok ? c.bytes : 7u) << c.text;
    }
    EXPECT_GT(qMemDefaultBudget(), 0u);
}

namespace {

// Under a sanitizer its own allocator serves the heap.
constexpr bool kOwnAllocator = TAV_SANITIZER_MALLOC != 0;

// The mapping of this process that holds `address`: its end and whether it
// is advised for huge pages ("hg" among its flags).
struct Mapping {
    std::uintptr_t end = 0;
    bool huge = false;
};

Mapping mappingOf(const void* address) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream maps("/proc/self/smaps");
    std::string line;
    Mapping found;
    bool in = false;
    while (std::getline(maps, line)) {
        unsigned long from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-') {
            in = a >= from && a < to;
            if (in) found.end = to;
        } else if (in && line.rfind("VmFlags:", 0) == 0) {
            std::istringstream flags(line.substr(8));
            std::string f;
            while (flags >> f) found.huge = found.huge || f == "hg";
        }
    }
    return found;
}

struct HugePagesScope {
    explicit HugePagesScope(bool on) { qMemUseHugePages(on); }
    ~HugePagesScope() { qMemUseHugePages(true); }
};

}  // namespace

// A fresh large block that its caller writes in full starts on a huge page
// and is advised from its first byte; where whole huge pages waste at most
// an eighth of it, to the end of its last one: none of it is faulted 4 KiB
// at a time. Without the huge pages, nothing is advised.
TEST(Memory, AFreshLargeBlockLiesOnAdvisedHugePages) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator lays blocks out its own way";
    const std::size_t hugePage = 2 * kMiB;
    struct Case {
        std::size_t bytes;
        bool whole;
    };
    giveBackKeptBlocks();
    for (const Case& t : {Case{8000064, true}, Case{16 * kMiB + 8, true}, Case{3 * kMiB, false}}) {
        SCOPED_TRACE(t.bytes);
        void* block = qAlloc(t.bytes);
        ASSERT_NE(block, nullptr);
        const auto start = reinterpret_cast<std::uintptr_t>(block);
        EXPECT_EQ(start % hugePage, 0u);
        EXPECT_TRUE(mappingOf(block).huge);
        if (t.whole) {
            const std::uintptr_t last = start + t.bytes - 1;
            const Mapping tail = mappingOf(reinterpret_cast<void*>(last));
            EXPECT_TRUE(tail.huge);
            EXPECT_GE(tail.end, (last | (hugePage - 1)) + 1);
        }
        static_cast<unsigned char*>(block)[t.bytes - 1] = 1;
        // Not kept, so that the next case gets a fresh block.
        qFree(block);
        giveBackKeptBlocks();
    }
    // A zeroed one comes from calloc, its fresh mapping untouched: advised
    // from its first whole huge page on too.
    {
        auto* zeroed = static_cast<unsigned char*>(qAlloc(40 * kMiB, true));
        ASSERT_NE(zeroed, nullptr);
        const auto start = reinterpret_cast<std::uintptr_t>(zeroed);
        const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
        EXPECT_TRUE(mappingOf(reinterpret_cast<void*>(first)).huge);
        EXPECT_EQ(zeroed[0] | zeroed[first - start] | zeroed[40 * kMiB - 1], 0);
        qFree(zeroed);
        giveBackKeptBlocks();
    }
    // Off: a block mapped on its own is not advised (one larger than the
    // heap's free end, which an earlier growth may have advised).
    HugePagesScope off(false);
    void* plain = qAlloc(72 * kMiB);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(mappingOf(static_cast<char*>(plain) + 4 * kMiB).huge);
    qFree(plain);
}

// Small blocks - the rows of a matrix - come from the C library's heap; as
// it grows, the new stretch is advised for huge pages, so that a fresh
// matrix of 8 MB does not take some 2000 faults of 4 KiB on the thread that
// makes it. Turned off, growth is not advised any more.
TEST(Memory, TheHeapIsAdvisedForHugePagesAsItGrows) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator has no heap of the C library";
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        HugePagesScope pages(on);
        // Rows until two steps of the heap lie past its end at the start
        // (what lies before may have been advised by an earlier growth).
        const auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
        std::vector<void*> rows;
        while (rows.empty() || reinterpret_cast<std::uintptr_t>(rows.back()) < start + 64 * kMiB) {
            rows.push_back(qAlloc(8000, true));
            ASSERT_NE(rows.back(), nullptr);
            ASSERT_LT(rows.size(), 100000u);
        }
        EXPECT_EQ(mappingOf(rows.back()).huge, on);
        for (void* r : rows) qFree(r);
    }
}

// What a request of many blocks asks first: whether its whole size fits.
TEST(Memory, AWholeSizeIsAskedAgainstTheBudget) {
    EXPECT_TRUE(qMemFits(std::uint64_t{1} << 50));  // no budget
    giveBackKeptBlocks();
    const std::uint64_t held = qMemHeldBytes();
    qMemBudgetScope budget(held + 8 * kMiB);
    EXPECT_TRUE(qMemFits(4 * kMiB));
    EXPECT_FALSE(qMemFits(9 * kMiB));
    EXPECT_FALSE(qMemFits(UINT64_MAX));
}

// The default budget comes from the memory available at start, lowered to
// the limit of the process's control group (version 1 or 2) where one is
// set; a limit that stands for "none" lowers nothing (the address-space
// limit is qMemRunRoomFrom's).
TEST(Memory, TheAvailableMemoryIsLoweredToTheControlGroupsLimit) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(tavTestTmp()) / "memavail";
    auto write = [](const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    };
    constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
    const std::string meminfo = "MemTotal:       33554432 kB\nMemFree:         1048576 kB\n"
                                "MemAvailable:    8388608 kB\nBuffers:           1024 kB\n";
    struct Case {
        const char* name;
        std::string meminfo;
        std::string procCgroup;                           // empty: no such file
        std::vector<std::pair<std::string, std::string>> files;  // under the cgroup root
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"no group", meminfo, "", {}, 8 * kGiB},
        {"v2 limit in the group's folder", meminfo, "0::/user.slice/run-1\n",
         {{"user.slice/run-1/memory.max", "2147483648\n"}, {"memory.max", "max\n"}}, 2 * kGiB},
        {"v2 limit at the mount's root", meminfo, "0::/hidden/elsewhere\n", {{"memory.max", "1073741824\n"}}, kGiB},
        {"v2 without limit", meminfo, "0::/\n", {{"memory.max", "max\n"}}, 8 * kGiB},
        {"v2 limit above the memory", meminfo, "0::/\n", {{"memory.max", "68719476736\n"}}, 8 * kGiB},
        {"v1 limit", meminfo, "5:cpu,cpuacct:/\n4:memory:/docker/abc\n0::/\n",
         {{"memory/docker/abc/memory.limit_in_bytes", "3221225472\n"}}, 3 * kGiB},
        {"v1 limit at the mount's root", meminfo, "4:memory:/process_api/x\n",
         {{"memory/memory.limit_in_bytes", "536870912\n"}}, kGiB / 2},
        {"v1 without limit", meminfo, "4:memory:/\n",
         {{"memory/memory.limit_in_bytes", "9223372036854771712\n"}}, 8 * kGiB},
        {"v1 and v2 both: the lower", meminfo, "4:memory:/\n0::/\n",
         {{"memory/memory.limit_in_bytes", "3221225472\n"}, {"memory.max", "2147483648\n"}}, 2 * kGiB},
        {"no MemAvailable: the limit", "MemTotal: 1024 kB\n", "0::/\n", {{"memory.max", "1073741824\n"}}, kGiB},
        {"nothing known", "", "", {}, 0},
    };
    for (const Case& c : cases) {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(root / "sys");
        write(root / "meminfo", c.meminfo);
        if (!c.procCgroup.empty()) write(root / "cgroup", c.procCgroup);
        for (const auto& [path, text] : c.files) write(root / "sys" / path, text);
        EXPECT_EQ(qMemAvailableFrom((root / "meminfo").string(), (root / "cgroup").string(), (root / "sys").string()),
                  c.expected)
            << c.name;
    }
    fs::remove_all(root);
}

// The blocks of the global operator new are counted from the first on, in
// every form, and a block made in a run scope and freed outside it (or the
// reverse) keeps the figure right.
TEST(Memory, BlocksOfOperatorNewAreCountedInEveryForm) {
    struct alignas(64) Wide {
        char bytes[64];
    };
    struct Form {
        const char* name;
        void* (*make)();
        void (*drop)(void*);
    };
    const Form forms[] = {
        {"new", [] { return static_cast<void*>(new char[100000]); }, [](void* p) { delete[] static_cast<char*>(p); }},
        {"new single", [] { return static_cast<void*>(new std::string(100000, 'x')); },
         [](void* p) { delete static_cast<std::string*>(p); }},
        {"nothrow", [] { return static_cast<void*>(new (std::nothrow) char[100000]); },
         [](void* p) { delete[] static_cast<char*>(p); }},
        {"aligned", [] { return static_cast<void*>(new Wide[1600]); }, [](void* p) { delete[] static_cast<Wide*>(p); }},
        {"aligned nothrow", [] { return static_cast<void*>(new (std::nothrow) Wide[1600]); },
         [](void* p) { delete[] static_cast<Wide*>(p); }},
        {"aligned call", [] { return ::operator new(100000, std::align_val_t{128}); },
         [](void* p) { ::operator delete(p, std::align_val_t{128}); }},
        {"aligned large", [] { return ::operator new(5 * kMiB, std::align_val_t{64}); },
         [](void* p) { ::operator delete(p, std::align_val_t{64}); }},
    };
    for (const Form& f : forms) {
        const std::uint64_t before = qMemHeldBytes();
        void* p = f.make();
        ASSERT_NE(p, nullptr) << f.name;
        EXPECT_GE(qMemHeldBytes(), before + 100000) << f.name;
        if (std::string(f.name).rfind("aligned", 0) == 0) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << f.name;
        }
        f.drop(p);
        EXPECT_EQ(qMemHeldBytes(), before) << f.name;
    }
    // What a block counts is what the C library holds for it: a block of
    // its heap, one of a mapping of its own and one on huge pages. (Under
    // the C library's own malloc that is read from the word it keeps before
    // each block; under another, asked: foreign/foreign_malloc_check.cpp.)
#if defined(__GLIBC__)
    EXPECT_EQ(qMemNewSizesFromHeapWord(), !kOwnAllocator);
#endif
    for (std::size_t bytes : {std::size_t{100}, std::size_t{100000}, 3 * kMiB / 2, 5 * kMiB}) {
        const std::uint64_t before = qMemHeldBytes();
        char* p = new char[bytes];
        if (TAV_SANITIZED) {
            // Under AddressSanitizer a block counts the bytes asked for, all
            // that the sanitizer lets be touched.
            EXPECT_EQ(qMemHeldBytes() - before, bytes) << bytes;
        } else {
            EXPECT_EQ(qMemHeldBytes() - before, malloc_usable_size(p)) << bytes;
        }
        delete[] p;
        EXPECT_EQ(qMemHeldBytes(), before) << bytes;
    }
    // Made in a run, freed after it; made before a run, freed in it.
    const std::uint64_t before = qMemHeldBytes();
    std::vector<char>* v;
    {
        qMemRunScope run;
        v = new std::vector<char>(50000);
    }
    auto* w = new std::vector<char>(70000);
    {
        qMemRunScope run;
        delete w;
    }
    delete v;
    EXPECT_EQ(qMemHeldBytes(), before);
}

// In a run scope a block of operator new meets the budget and the failure
// plan: a refused request throws std::bad_alloc (a nothrow form answers
// null) and changes nothing. Outside one, and where the window's work
// lifts it, they do not apply.
TEST(Memory, OperatorNewMeetsTheBudgetAndTheFailurePlanOnlyInARun) {
    // Kept blocks would make room beyond what the budget below leaves.
    giveBackKeptBlocks();
    std::string text(1000, 'a');
    {
        qMemBudgetScope budget(qMemHeldBytes() + 4 * kMiB);
        qMemRunScope run;
        EXPECT_TRUE(qMemInRun());
        std::string fits(kMiB, 'b');
        EXPECT_THROW(text.reserve(5 * kMiB), std::bad_alloc);
        EXPECT_EQ(text, std::string(1000, 'a'));
        EXPECT_EQ(new (std::nothrow) char[5 * kMiB], nullptr);
        {
            qMemWindowScope window;
            EXPECT_FALSE(qMemInRun());
            std::string wide(5 * kMiB, 'c');
            EXPECT_EQ(wide.size(), 5 * kMiB);
        }
        EXPECT_TRUE(qMemInRun());
        {
            qMemFailureScope fail(1);
            std::string first(100, 'd');
            EXPECT_THROW(std::string(100, 'e'), std::bad_alloc);
            std::string third(100, 'f');
        }
    }
    EXPECT_FALSE(qMemInRun());
    {
        // Outside a run neither applies; the plan waits for the next
        // allocation of qAlloc.
        qMemBudgetScope budget(qMemHeldBytes() + 4 * kMiB);
        qMemFailureScope fail(0);
        std::string wide(5 * kMiB, 'g');
        EXPECT_EQ(wide.size(), 5 * kMiB);
        EXPECT_EQ(qAlloc(16), nullptr);
    }
    // The budget counts the blocks of both: qAlloc is refused what new holds.
    {
        giveBackKeptBlocks();
        std::string held(6 * kMiB, 'h');
        qMemBudgetScope budget(qMemHeldBytes() + kMiB);
        EXPECT_EQ(qAlloc(2 * kMiB), nullptr);
        void* fits = qAlloc(kMiB / 2);
        EXPECT_NE(fits, nullptr);
        qFree(fits);
    }
}

// Threads that come and go leave the count of operator new where it was:
// each one frees blocks the first thread made, large ones (counted at once)
// or small ones (summed on the thread and handed on when it ends), and the
// std::thread's own record, made here and freed there. A budget with room
// then still gives what it should.
TEST(Memory, ThreadsThatComeAndGoLeaveTheCountWhereItWas) {
    struct Case {
        std::size_t bytes;
        int perThread;
    };
    const Case cases[] = {{40000, 1}, {1000, 40}, {24, 500}};
    constexpr int kThreads = 600;
    for (const Case& c : cases) {
        std::vector<std::vector<void*>> blocks(kThreads);
        std::vector<std::thread> threads;
        threads.reserve(kThreads);
        const std::uint64_t before = qMemHeldBytes();
        for (auto& mine : blocks) {
            mine.reserve(c.perThread);
            for (int i = 0; i < c.perThread; ++i) mine.push_back(::operator new(c.bytes));
        }
        EXPECT_GE(qMemHeldBytes(), before + kThreads * c.perThread * c.bytes) << c.bytes;
        for (auto& mine : blocks)
            threads.emplace_back([&mine] {
                for (void* p : mine) ::operator delete(p);
                mine.clear();
            });
        for (auto& t : threads) t.join();
        threads.clear();
        for (auto& mine : blocks) mine.shrink_to_fit();
        EXPECT_EQ(qMemHeldBytes(), before) << c.bytes;
        qMemBudgetScope budget(before + 16 * kMiB);
        void* fits = qAlloc(256 << 10);
        EXPECT_NE(fits, nullptr) << c.bytes;
        qFree(fits);
    }
}

// Blocks that live threads made are counted, large ones at once: 1000
// blocks of 32 KiB on eight threads count as 32 MB while the threads wait,
// and after they end; freed, they leave the count where it was.
TEST(Memory, BlocksThatThreadsMakeAreCountedWhileTheyRun) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 125;
    constexpr std::size_t kBytes = 32 << 10;
    constexpr std::uint64_t kMade = std::uint64_t{kThreads} * kPerThread * kBytes;
    // Each block's own records, and what each running thread may not have
    // handed on yet.
    constexpr std::uint64_t kSlack = std::uint64_t{kThreads} * kPerThread * 64 + kThreads * (32 << 10);
    std::vector<std::vector<void*>> blocks(kThreads, std::vector<void*>(kPerThread));
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    const std::uint64_t before = qMemHeldBytes();
    std::latch made(kThreads), done(1);
    for (auto& mine : blocks)
        threads.emplace_back([&mine, &made, &done] {
            for (void*& p : mine) p = ::operator new(kBytes);
            made.count_down();
            done.wait();
        });
    made.wait();
    const std::uint64_t running = qMemHeldBytes() - before;
    EXPECT_GE(running + kThreads * (32 << 10), kMade);
    EXPECT_LE(running, kMade + kSlack);
    done.count_down();
    for (auto& t : threads) t.join();
    threads.clear();
    const std::uint64_t ended = qMemHeldBytes() - before;
    EXPECT_GE(ended, kMade);
    EXPECT_LE(ended, kMade + kSlack);
    for (auto& mine : blocks)
        for (void* p : mine) ::operator delete(p);
    EXPECT_EQ(qMemHeldBytes(), before);
}

// The sized forms, which clang declares only with -fsized-deallocation.
void operator delete(void*, std::size_t) noexcept;
void operator delete[](void*, std::size_t) noexcept;
void operator delete(void*, std::size_t, std::align_val_t) noexcept;

// The AddressSanitizer build reports a block freed by a form that does not
// match the one that made it, as the sanitizer's own operator new does:
// each case ends the process with a report that names the fault. (Only
// there: elsewhere the C library frees such a block without a word.)
TEST(MemoryDeathTest, MismatchedNewAndDeleteAreReportedInTheSanitizerBuild) {
    if (!TAV_SANITIZED) GTEST_SKIP() << "only the AddressSanitizer build checks how a block is freed";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Through a volatile pointer, so that no pair is folded away.
    static void* volatile block;
    struct Case {
        const char* name;
        void (*run)();
        const char* report;
    };
    const Case cases[] = {
        {"new[] freed by delete",
         [] {
             block = ::operator new[](100);
             ::operator delete(block);
         },
         "mismatch.*operator new\\[\\] given to operator delete"},
        {"new freed by delete[]",
         [] {
             block = ::operator new(100);
             ::operator delete[](block);
         },
         "mismatch.*operator new given to operator delete\\[\\]"},
        {"malloc freed by delete",
         [] {
             block = std::malloc(100);
             ::operator delete(block);
         },
         "mismatch.*a block of malloc given to operator delete"},
        {"new freed by free",
         [] {
             block = ::operator new(100);
             std::free(block);
         },
         "AddressSanitizer: attempting free on address which was not malloc"},
        {"sized delete of the wrong size",
         [] {
             block = ::operator new(100);
             ::operator delete(block, std::size_t{99});
         },
         "mismatch.*sized delete of 99 bytes for a block of 100"},
        {"aligned new freed without its alignment",
         [] {
             block = ::operator new(100, std::align_val_t{64});
             ::operator delete(block);
         },
         "mismatch.*alignment 64 freed with alignment 0"},
    };
    for (const Case& c : cases) EXPECT_DEATH(c.run(), c.report) << c.name;
    // Matching pairs pass, sized and aligned ones included.
    block = ::operator new[](100);
    ::operator delete[](block, std::size_t{100});
    block = ::operator new(100, std::align_val_t{64});
    ::operator delete(block, std::size_t{100}, std::align_val_t{64});
    block = ::operator new(100, std::align_val_t{8});
    ::operator delete(block, std::align_val_t{8});
    block = std::malloc(100);
    std::free(block);
}
