// Under a German locale (decimal comma) the texts a graph stores and reads
// still use the point: a typed step, a number printed for a record. The
// locale is made in the scratch folder when the system has none.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "foundation/qnumtext.h"
#include "views/qgraphrecords.h"

namespace {

// Switches LC_ALL to de_DE.UTF-8 for the test's duration; false when the
// locale cannot be had.
class GermanLocale {
public:
    GermanLocale() : old_(std::setlocale(LC_ALL, nullptr)) {
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
            active_ = true;
            return;
        }
        const std::string dir = std::string(TAV_TEST_TMP) + "/locales";
        const std::string make = "mkdir -p '" + dir + "' && localedef -i de_DE -f UTF-8 '" + dir +
                                 "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(make.c_str()) == -1) return;
        setenv("LOCPATH", dir.c_str(), 1);
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() {
        std::setlocale(LC_ALL, old_.c_str());
        unsetenv("LOCPATH");
    }
    bool active() const { return active_; }

private:
    std::string old_;
    bool active_ = false;
};

TEST(GermanLocale, TextsStillReadWithAPoint) {
    GermanLocale german;
    if (!german.active()) GTEST_SKIP() << "no de_DE.UTF-8 locale and no localedef to make one";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");  // the locale is really in force

    std::string text;
    EXPECT_EQ(longDoubleToString(text, 3.14L, 0), "3.14");
    EXPECT_EQ(doubleToString(text, 3.14, 3), "3.14");
    EXPECT_EQ(parseLongDouble("3.14"), 3.14L);
    EXPECT_EQ(parseLongDouble("3,14"), 3.0L);

    qGraphScale scale;
    scale.from = 0;
    scale.to = 10;
    scale.byText = "3.14";
    scale.parseStep(100);
    EXPECT_EQ(scale.by, 3.14L);
}

}  // namespace
