// LibreOffice's converter run on a file a test wrote, for the tests that
// check what another program reads from our RTF. A conversion costs some
// 10-13 seconds of processor time (start, a fresh profile, load, store), so
// on a busy two-core machine running the suites in parallel it takes
// minutes: the deadline is long, and CTest's own limit for a suite (600 s)
// stays above it. Each attempt has a profile folder and a home of its own,
// never one a killed earlier run left behind (its lock, or a lingering
// office still serving its pipe, would take the request and drop it). One
// more attempt is made only when the office failed before it read the file:
// it ended by itself, wrote nothing and never said "convert" nor that the
// file could not be loaded. A failure reports how each attempt ended.
#pragma once

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/common/tavtest.h"

inline bool tavHaveSoffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

struct TavSofficeRun {
    bool converted = false;  // the office ended with status 0 and wrote the file
    std::string output;      // the converted file's path
    std::string report;      // how each attempt ended, with the office's own words
};

// Converts dir/input to the format given ("fodt", "pdf", "html"), written
// beside it in dir with the input's stem.
inline TavSofficeRun tavSofficeConvert(std::string dir, const std::string& input, const std::string& format) {
    namespace fs = std::filesystem;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    using Clock = std::chrono::steady_clock;
    constexpr int kFirstDeadline = 360;  // seconds
    constexpr int kBudget = 480;         // for both attempts together
    constexpr int kLeastRetry = 120;     // a retry with less time left is not made
    TavSofficeRun run;
    run.output = dir + "/" + fs::path(input).stem().string() + "." + format;
    const Clock::time_point start = Clock::now();
    auto secondsSince = [](Clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::duration<double>>(Clock::now() - t).count();
    };
    int deadline = kFirstDeadline;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string profile = dir + "/profile-" + std::to_string(attempt);
        const std::string log = dir + "/convert-" + std::to_string(attempt) + ".log";
        std::error_code ec;
        fs::remove_all(profile, ec);
        fs::remove(run.output, ec);
        const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' timeout -k 15 " + std::to_string(deadline) +
                                " soffice -env:UserInstallation=file://" + profile + " --headless --convert-to " +
                                format + " --outdir '" + dir + "' '" + input + "' >'" + log + "' 2>&1";
        const Clock::time_point began = Clock::now();
        const int status = std::system(cmd.c_str());
        const double took = secondsSince(began);
        const std::string said = tavFileBytes(log);
        const bool written = fs::exists(run.output) && fs::file_size(run.output, ec) > 0;
        const int code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // timeout answers 124 when it stopped the office, 137 when it had
        // to kill it.
        const bool timedOut = code == 124 || code == 137;
        char line[160];
        std::snprintf(line, sizeof line, "attempt %d: exit status %d%s after %.1f s (deadline %d s), %s\n",
                      attempt + 1, code, timedOut ? " (timed out)" : "", took, deadline,
                      written ? "output written" : "no output");
        run.report += line;
        run.report += said.empty() ? "(the office printed nothing)\n" : said;
        std::FILE* load = std::fopen("/proc/loadavg", "r");
        if (load) {
            if (std::fgets(line, sizeof line, load)) run.report += std::string("load: ") + line;
            std::fclose(load);
        }
        if (code == 0 && written) {
            run.converted = true;
            return run;
        }
        const bool readTheFile = said.find("convert ") != std::string::npos ||
                                 said.find("could not be loaded") != std::string::npos;
        const bool startFailed = !timedOut && !written && !readTheFile;
        const int left = kBudget - int(secondsSince(start));
        if (attempt == 1 || !startFailed || left < kLeastRetry) break;
        run.report += "the office failed before it read the file: once more with a new profile\n";
        deadline = left;
    }
    return run;
}
