// Date texts on a set clock: the six formats, format 0, numbers beyond the
// list, and a rebuild when the day changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "docmodel/qdate.h"

namespace {

struct UtcClock {
    std::string saved;
    bool had;
    UtcClock() {
        const char* tz = std::getenv("TZ");
        had = tz != nullptr;
        if (tz) saved = tz;
        setenv("TZ", "UTC", 1);
    }
    ~UtcClock() {
        if (had) setenv("TZ", saved.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

TEST(DateTexts, FormatsOfASetDay) {
    UtcClock utc;
    qDate d;
    std::time_t now = 1794182400;  // 2026-11-09 00:00 UTC
    d.setClock([&] { return now; });
    const char* want[] = {"11/9/26", "9/11/26", "9-Nov-26", "9 November, 2026", "November 9, 2026", "November 2026"};
    for (int n = 1; n <= 6; ++n) EXPECT_STREQ(d.formatText(n), want[n - 1]) << n;
    EXPECT_STREQ(d.formatText(0), d.formatText(1));
    EXPECT_EQ(d.formatText(7), nullptr);
    EXPECT_EQ(d.formatText(-1), nullptr);
    now += 24 * 3600 - 1;  // 23:59:59 the same day
    EXPECT_STREQ(d.formatText(1), "11/9/26");
    now += 1;  // just after midnight
    EXPECT_STREQ(d.formatText(1), "11/10/26");
}

}  // namespace
