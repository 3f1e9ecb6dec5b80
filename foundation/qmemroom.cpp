// The room a run may count on, from what the system says: MemAvailable, the
// control group's limit, the address-space limit (ulimit -v) and what the
// process maps now; read at each run's start, so that what was given back
// is there again.
#include "foundation/qmemory.h"
#include "foundation/qmemshared.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// The first number of a file (a cgroup limit); false for "max", a missing
// file or anything else.
bool readNumberFile(const std::string& path, std::uint64_t* value) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    unsigned long long n = 0;
    const bool ok = std::fscanf(f, "%llu", &n) == 1;
    std::fclose(f);
    if (ok) *value = n;
    return ok;
}

// The first of the files that holds a number; false when none does.
bool readFirstLimit(const std::string& a, const std::string& b, std::uint64_t* value) {
    return readNumberFile(a, value) || readNumberFile(b, value);
}

std::uint64_t meminfoAvailable(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %llu", &kb) == 1;
    std::fclose(f);
    if (!found) return 0;
    return kb > UINT64_MAX / 1024 ? UINT64_MAX : static_cast<std::uint64_t>(kb) * 1024;
}
}  // namespace

std::uint64_t qMemAvailableFrom(const std::string& meminfo, const std::string& procCgroup,
                                const std::string& cgroupRoot) noexcept {
    std::uint64_t available = meminfoAvailable(meminfo);
    // A limit above the memory itself (version 1 writes "no limit" as a
    // huge number, version 2 as "max") lowers nothing.
    auto lower = [&](std::uint64_t limit) {
        if (limit >= (UINT64_MAX >> 2)) return;
        if (limit > 0 && (available == 0 || limit < available)) available = limit;
    };
    std::FILE* f = std::fopen(procCgroup.c_str(), "r");
    if (!f) return available;
    // Read at a run's start: the strings are the window's, and no room for
    // them leaves the figure found so far.
    qMemWindowScope window;
    char buffer[4096];
    try {
        while (std::fgets(buffer, sizeof buffer, f)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            // hierarchy-id:controllers:path
            const std::size_t c1 = line.find(':');
            const std::size_t c2 = c1 == std::string::npos ? c1 : line.find(':', c1 + 1);
            if (c2 == std::string::npos) continue;
            const std::string controllers = line.substr(c1 + 1, c2 - c1 - 1);
            std::string path = line.substr(c2 + 1);
            if (path == "/") path.clear();
            std::uint64_t limit = 0;
            // The group's own folder where the namespace shows it, else the
            // root of the mount (a container sees its own group there).
            if (controllers.empty()) {
                if (readFirstLimit(cgroupRoot + path + "/memory.max", cgroupRoot + "/memory.max", &limit)) lower(limit);
            } else {
                bool memory = false;
                std::size_t from = 0;
                while (from <= controllers.size()) {
                    std::size_t to = controllers.find(',', from);
                    if (to == std::string::npos) to = controllers.size();
                    memory = memory || controllers.compare(from, to - from, "memory") == 0;
                    from = to + 1;
                }
                if (memory && readFirstLimit(cgroupRoot + "/memory" + path + "/memory.limit_in_bytes",
                                             cgroupRoot + "/memory/memory.limit_in_bytes", &limit))
                    lower(limit);
            }
        }
    } catch (const std::exception&) {
    }
    std::fclose(f);
    return available;
}

std::uint64_t qMemRunRoomFrom(std::uint64_t available, std::uint64_t addressLimit, std::uint64_t addressInUse,
                              std::uint64_t reserve) noexcept {
    std::uint64_t room = available / 4 * 3;
    if (addressLimit > 0) {
        const std::uint64_t taken = addressInUse > UINT64_MAX - reserve ? UINT64_MAX : addressInUse + reserve;
        const std::uint64_t free = addressLimit > taken ? addressLimit - taken : 0;
        const std::uint64_t fits = free - free / 8;
        if (available == 0 || fits < room) room = fits;
        // A limit that the window fills already leaves a page: the run's
        // first value fails at its line.
        if (room < 4096) room = 4096;
    }
    return room;
}

void qMemFitAddressLimit() noexcept {
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, kMemArenasUnderLimit);
}

std::uint64_t qMemDefaultBudget(std::uint64_t reserve) noexcept {
    // (The names of the files it reads are the window's strings.)
    qMemWindowScope window;
    std::uint64_t addressLimit = 0;
    std::uint64_t addressInUse = 0;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        addressLimit = static_cast<std::uint64_t>(limit.rlim_cur);
        // The first figure of statm: the pages the process maps now.
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
            unsigned long long pages = 0;
            if (std::fscanf(f, "%llu", &pages) == 1)
                addressInUse = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
            std::fclose(f);
        }
        // What the heaps hold free is mapped but room (a heap an earlier run
        // grew cannot always shrink).
        const std::uint64_t free = qmem::heapFreeBytes();
        addressInUse = addressInUse > free ? addressInUse - free : 0;
    }
    std::uint64_t available = qMemAvailableFrom("/proc/meminfo", "/proc/self/cgroup", "/sys/fs/cgroup");
    if (available == 0) {
        const long pages = sysconf(_SC_AVPHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages > 0 && pageSize > 0)
            available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    return qMemRunRoomFrom(available, addressLimit, addressInUse, reserve);
}
