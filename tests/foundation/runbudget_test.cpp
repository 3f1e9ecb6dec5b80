// The budget of a run: set at the run's start from the run limit above what
// is held then (the window's, the compiled program's, a fuzzing engine's),
// the default limit worked out at each start from the memory and the
// address space left, and the window's own blocks given room beyond it.
#include "foundation/qmemory.h"
#include "tests/common/childproc.h"
#include "tests/common/tavtest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// The run limit and the budget as the test found them come back with it.
class RunLimitScope {
public:
    explicit RunLimitScope(std::uint64_t bytes) : budget_(qMemBudget()) { qMemSetRunLimit(bytes); }
    ~RunLimitScope() { qMemClearRunLimit(); }

private:
    qMemBudgetScope budget_;
};

// What is held now with the kept blocks given back (a budget of one byte
// refuses a request, which drains them first; asked in a run scope, which
// has no window's room).
std::uint64_t heldInUse() {
    {
        qMemBudgetScope drain(1);
        qMemRunScope run;
        EXPECT_EQ(qAlloc(16), nullptr);
    }
    return qMemHeldBytes();
}

// The bytes this process maps now (the first figure of statm); 0 when it
// cannot be read.
std::uint64_t mappedNow() {
    unsigned long long pages = 0;
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    const bool read = std::fscanf(f, "%llu", &pages) == 1;
    std::fclose(f);
    return read ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
}

// The free bytes of the C library's heaps, as it reports them: mapped, but
// room for a run's blocks (0 where the library tells nothing).
std::uint64_t heapFree() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    return static_cast<std::uint64_t>(mallinfo2().fordblks);
#else
    return 0;
#endif
}

// What the process maps beyond the `atStart` bytes it mapped at its start,
// its heaps' free bytes not counted (below 0 when those outweigh what it
// mapped since).
std::int64_t grownSince(std::uint64_t atStart) {
    return static_cast<std::int64_t>(mappedNow()) - static_cast<std::int64_t>(heapFree()) -
           static_cast<std::int64_t>(atStart);
}

// Seven eighths of 64 MiB less `grown`: the default room the child of
// underAddressLimit has after growing by that much.
std::uint64_t roomAfter(std::int64_t grown) {
    const std::int64_t left = static_cast<std::int64_t>(64 * kMiB) - grown;
    return left > 0 ? static_cast<std::uint64_t>(left) / 8 * 7 : 0;
}

// The exit code of a child that found the machine's memory, not its
// address-space limit, the bound of its room.
constexpr int kMemoryTooLow = 77;

// Runs `body` in a child process under an address-space limit that leaves
// the window's reserve and 64 MiB beyond what the child maps as it starts:
// a default room of 56 MiB (64 less an eighth), whatever the machine's load
// or its other processes do, for the limit counts this process's mappings
// alone. The machine's free memory bounds the room as well, at three
// quarters of it: on a machine with under 96 MiB free (read before and
// after the body) the test is skipped rather than failed. Body gets what
// the child mapped as it started and returns the child's exit code: 0 when
// all held, 12 and up for what did not; the codes' meanings go with a
// failure.
template <class Body> void underAddressLimit(const char* codes, Body body) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const std::uint64_t mapped = mappedNow();
        if (mapped == 0) _exit(10);
        const std::uint64_t limit = mapped + kMemWindowReserve + 64 * kMiB;
        struct rlimit rl = {static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(11);
        auto memoryLow = [] {
            const std::uint64_t available = qMemAvailableFrom("/proc/meminfo", "/proc/self/cgroup", "/sys/fs/cgroup");
            return available != 0 && available < 96 * kMiB;
        };
        if (memoryLow()) _exit(kMemoryTooLow);
        const int code = body(mapped);
        if (code != 0 && memoryLow()) _exit(kMemoryTooLow);
        _exit(code);
    }
    const int code = tavWaitChild(pid);
    if (code == kMemoryTooLow) GTEST_SKIP() << "under 96 MiB of memory free: the memory, not the limit, bounds the room";
    EXPECT_EQ(code, 0) << "10-11: set-up, " << codes;
}

}  // namespace

// The default limit from the figures of a system: three quarters of the
// memory, lowered under an address-space limit to what the limit leaves
// beyond the process's mappings and the window's reserve, less an eighth
// for what the C library maps beyond the bytes held.
//
// The expected rooms are figures worked out by hand, in MiB: under a limit
// of L MiB with the window's 288 and the reserve's 192 taken, L - 480 are
// free, and an eighth of that goes (1024: 544 free, 476 room; 2048: 1568,
// 1372; 3072: 2592, 2268; 4096: 3616, 3164); three quarters of 8192 MiB of
// memory is 6144, of 2048 is 1536, of 1024 is 768; 2048 with 1024 in use
// and no reserve leaves 1024, 896 of it room.
TEST(RunBudget, TheDefaultRoomComesFromTheMemoryAndTheAddressSpaceLeft) {
    constexpr std::uint64_t kReserve = 192 * kMiB;
    constexpr std::uint64_t kWindow = 288 * kMiB;  // what the window maps at a run's start
    struct Case {
        const char* name;
        std::uint64_t available, addressLimit, addressInUse, reserve, expected;
    };
    const Case cases[] = {
        {"no address limit", 8 * kGiB, 0, kWindow, kReserve, 6144 * kMiB},
        {"nothing known", 0, 0, kWindow, kReserve, 0},
        {"ulimit -v 1G", 8 * kGiB, kGiB, kWindow, kReserve, 476 * kMiB},
        {"ulimit -v 2G", 8 * kGiB, 2 * kGiB, kWindow, kReserve, 1372 * kMiB},
        {"ulimit -v 3G", 8 * kGiB, 3 * kGiB, kWindow, kReserve, 2268 * kMiB},
        {"ulimit -v 4G", 8 * kGiB, 4 * kGiB, kWindow, kReserve, 3164 * kMiB},
        {"address limit above the memory", 2 * kGiB, 64 * kGiB, kWindow, kReserve, 1536 * kMiB},
        {"memory below the address room", kGiB, 4 * kGiB, kWindow, kReserve, 768 * kMiB},
        {"address limit, memory unknown", 0, 2 * kGiB, kGiB, 0, 896 * kMiB},
        {"address space the window fills", 8 * kGiB, kGiB, 900 * kMiB, kReserve, 4096},
        {"reserve alone fills it", 8 * kGiB, kGiB, 0, 2 * kGiB, 4096},
        {"a mapping past any sum", 8 * kGiB, kGiB, UINT64_MAX - 10, kReserve, 4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qMemRunRoomFrom(c.available, c.addressLimit, c.addressInUse, c.reserve), c.expected) << c.name;
}

// Under a real address-space limit the default is what the limit leaves
// now: worked out again at each call, it shrinks by what the process maps
// in between (a child process, whose limit ends with it).
TEST(RunBudget, TheDefaultIsWorkedOutAfreshUnderTheAddressLimit) {
    underAddressLimit("12: the first figure, 13: the mapping, 14: the second", [](std::uint64_t atStart) {
        // Once before, so that the blocks the reading takes are the C
        // library's already when the figures are compared.
        (void)qMemDefaultBudget();
        // 56 MiB, less seven eighths of what the child mapped since its
        // start (the reading's own pages; the heaps' free bytes are room),
        // give or take a page or two.
        const std::int64_t grown = grownSince(atStart);
        const std::uint64_t first = qMemDefaultBudget();
        const std::uint64_t expectFirst = roomAfter(grown);
        if (first > expectFirst + kMiB || first + kMiB < expectFirst) return 12;
        void* more = mmap(nullptr, 32 * kMiB, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (more == MAP_FAILED) return 13;
        const std::uint64_t second = qMemDefaultBudget();
        // 32 MiB fewer free, of which seven eighths was room.
        if (second + 27 * kMiB > first || second + 29 * kMiB < first) return 14;
        return 0;
    });
}

// A run may take its limit whatever was held when it started: what the
// window (or a fuzzing engine) took before the start is not counted, and
// what it gives back is not the run's either.
TEST(RunBudget, ARunsLimitCountsFromItsStart) {
    RunLimitScope limit(8 * kMiB);
    std::vector<char>* window = new std::vector<char>(24 * kMiB, 'w');  // held before the run
    const std::uint64_t before = heldInUse();
    qMemStartRun();
    EXPECT_EQ(qMemBudget(), before + 8 * kMiB);
    EXPECT_EQ(qMemRunHeldBytes(), 0u);
    {
        qMemRunScope run;
        std::string fits(6 * kMiB, 'a');
        EXPECT_GE(qMemRunHeldBytes(), 6 * kMiB);
        EXPECT_THROW(std::string(3 * kMiB, 'b'), std::bad_alloc);
    }
    // The window grows by another 24 MiB between runs: the next run still
    // has its 8 MiB.
    std::vector<char>* more = new std::vector<char>(24 * kMiB, 'm');
    qMemStartRun();
    {
        qMemRunScope run;
        std::string fits(7 * kMiB, 'c');
        EXPECT_EQ(fits.size(), 7 * kMiB);
    }
    // Nor does the window giving back its blocks hand the run more room:
    // the next start counts from what is held then.
    delete window;
    delete more;
    const std::uint64_t after = heldInUse();
    qMemStartRun();
    EXPECT_EQ(qMemBudget(), after + 8 * kMiB);
    {
        qMemRunScope run;
        EXPECT_THROW(std::string(9 * kMiB, 'd'), std::bad_alloc);
    }
}

// The blocks kept for reuse are the run's room, not what it found held:
// the budget at a start leaves them out.
TEST(RunBudget, KeptBlocksAreNotPartOfTheStart) {
    RunLimitScope limit(16 * kMiB);
    const std::uint64_t before = heldInUse();
    void* big = qAlloc(8 * kMiB);
    ASSERT_NE(big, nullptr);
    qFree(big);  // kept
    ASSERT_GE(qMemHeldBytes(), before + 8 * kMiB);
    qMemStartRun();
    EXPECT_EQ(qMemBudget(), before + 16 * kMiB);
    // A request that needs the kept block's room gives it back and fits.
    void* wide = qAlloc(15 * kMiB);
    EXPECT_NE(wide, nullptr);
    qFree(wide);
}

// Without a run limit a start leaves the budget alone (a test's own);
// with the default limit the budget is what is held plus the default.
TEST(RunBudget, AStartSetsTheBudgetOnlyUnderARunLimit) {
    {
        qMemBudgetScope own(heldInUse() + 5 * kMiB);
        const std::uint64_t budget = qMemBudget();
        qMemStartRun();
        EXPECT_EQ(qMemBudget(), budget);
    }
    // The default, in a child under an address-space limit: the limit's
    // room, which nothing outside the child moves (the machine's free
    // memory, which other processes move between two reads, is far above
    // it).
    underAddressLimit("12: the start's room", [](std::uint64_t atStart) {
        qMemSetRunLimit(0);
        const std::uint64_t before = heldInUse();
        qMemStartRun();
        // After the start (which gives the heaps' free ends back): 56 MiB
        // less seven eighths of what the child maps beyond its start, the
        // heaps' free bytes not counted, give or take a page or two.
        const std::int64_t grown = grownSince(atStart);
        const std::uint64_t room = qMemBudget() - before;
        const std::uint64_t expected = roomAfter(grown);
        return room > expected + kMiB || room + kMiB < expected ? 12 : 0;
    });
}

// A run that filled its budget leaves the window room for its own blocks
// of qAlloc (the message that reports the error, the Draft's lines): they
// may pass the budget by the window's reserve, the run's may not. A test's
// own budget has no such room.
TEST(RunBudget, TheWindowHasRoomBeyondAFullRun) {
    {
        RunLimitScope limit(4 * kMiB);
        qMemStartRun();
        {
            qMemRunScope run;
            std::string filled(3 * kMiB, 'r');
            EXPECT_EQ(qAlloc(2 * kMiB), nullptr);
            EXPECT_THROW(std::string(2 * kMiB, 's'), std::bad_alloc);
            {
                qMemWindowScope window;
                void* line = qAlloc(2 * kMiB);
                EXPECT_NE(line, nullptr);
                qFree(line);
            }
            // Past the reserve even the window is refused.
            qMemWindowScope window;
            EXPECT_EQ(qAlloc(static_cast<std::size_t>(kMemWindowReserve + 2 * kMiB)), nullptr);
        }
    }
    qMemBudgetScope own(heldInUse() + 4 * kMiB);
    EXPECT_EQ(qAlloc(5 * kMiB), nullptr);
}
