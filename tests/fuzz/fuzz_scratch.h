// A scratch path of the fuzz process's own in the temporary folder ($TMPDIR,
// /tmp without it). Process ids come round again, so a path named by the
// id alone may hold what an earlier process left there (a file where this
// one wants a folder, or the other way round): it is cleared before first
// use and removed when the process ends normally. Whatever a target
// writes goes under such a path, so that a run leaves nothing behind.
#pragma once

#include <unistd.h>

#include <cstdlib>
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
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    const std::string path =
        (ec ? std::string("/tmp") : temp.string()) + "/tavoret_" + name + "_" + std::to_string(getpid());
    for (const std::string& p : owned.paths)
        if (p == path) return path;
    std::filesystem::remove_all(path, ec);
    owned.paths.push_back(path);
    return path;
}

// The offscreen platform for a target that makes the application, chosen
// before it is made, and the runtime folder Qt asks for one of the
// process's own: without XDG_RUNTIME_DIR Qt makes one in the temporary
// folder and leaves it there.
inline void fuzzOffscreenPlatform() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (std::getenv("XDG_RUNTIME_DIR")) return;
    const std::string runtime = fuzzOwnPath("runtime");
    std::error_code ec;
    std::filesystem::create_directories(runtime, ec);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, ec);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}
