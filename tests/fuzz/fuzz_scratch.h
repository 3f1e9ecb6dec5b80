// A scratch path of the fuzz process's own under /tmp. Process ids come
// round again, so a path named by the id alone may hold what an earlier
// process left there (a file where this one wants a folder, or the other
// way round): it is cleared before first use and removed when the process
// ends normally.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

inline std::string fuzzOwnPath(const std::string& name) {
    struct Owned {
        std::vector<std::string> paths;
        ~Owned() {
            std::error_code ec;
            for (const std::string& p : paths) std::filesystem::remove_all(p, ec);
        }
    };
    static Owned owned;
    const std::string path = "/tmp/tavoret_" + name + "_" + std::to_string(getpid());
    for (const std::string& p : owned.paths)
        if (p == path) return path;
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    owned.paths.push_back(path);
    return path;
}
