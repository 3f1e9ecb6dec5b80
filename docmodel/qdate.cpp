/*
 * Renders the local date into six ready-made strings and hands out pointers to them. formatText
 * compares the clock's day, month and year with those of the last build and calls buildTexts when
 * they differ, so a returned pointer holds only until the next rebuild.
 */
#include "docmodel/qdate.h"

#include <cstdio>
#include <cstring>

namespace {
std::tm localNow(const std::function<std::time_t()>& clock) {
    // localtime_r need not look at the time zone setting itself; tzset makes a changed TZ count.
    tzset();
    std::time_t t = clock ? clock() : std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}
}  // namespace

qDate& qDate::global() {
    static qDate date;
    return date;
}

qDate::qDate() { buildTexts(); }

void qDate::setClock(std::function<std::time_t()> clock) {
    clock_ = std::move(clock);
    // A negative year marks the texts as stale, so the next formatText rebuilds them with the new
    // clock.
    year_ = -1;
}

void qDate::buildTexts() {
    std::tm tm = localNow(clock_);
    day_ = tm.tm_mday;
    month_ = tm.tm_mon;
    year_ = tm.tm_year;
    char d[16], m[16], y[16], abbr[10] = "", full[10] = "";
    std::snprintf(d, sizeof d, "%d", tm.tm_mday);
    std::snprintf(m, sizeof m, "%d", tm.tm_mon + 1);
    std::snprintf(y, sizeof y, "%d", tm.tm_year + 1900);
    // Month names are kept to nine characters, as the date dialog shows them.
    if (std::strftime(abbr, sizeof abbr, "%b", &tm) == 0) abbr[0] = 0;
    if (std::strftime(full, sizeof full, "%B", &tm) == 0) full[0] = 0;
    // Drops the century: "2024" gives "24".
    const char* yy = std::strlen(y) >= 2 ? y + 2 : y;
    std::string ds = d, ms = m, ys = y, yys = yy, as = abbr, fs = full;
    texts_[0] = ms + "/" + ds + "/" + yys;
    texts_[1] = ds + "/" + ms + "/" + yys;
    texts_[2] = ds + "-" + as + "-" + yys;
    texts_[3] = ds + " " + fs + ", " + ys;
    texts_[4] = fs + " " + ds + ", " + ys;
    texts_[5] = fs + " " + ys;
    count_ = 6;
}

const char* qDate::formatText(int n) {
    if (n == 0) n = 1;
    std::tm tm = localNow(clock_);
    if (year_ < 0 || tm.tm_mday != day_ || tm.tm_mon != month_ || tm.tm_year != year_) buildTexts();
    if (n < 1 || n > count_) return nullptr;
    return texts_[n - 1].c_str();
}
