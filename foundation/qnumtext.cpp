#include "foundation/qnumtext.h"

#include <locale.h>
#include <stdlib.h>
#include <sys/sysinfo.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Set before main as well, so that a reader that runs before the start-up
// call clamps at the right limits instead of at zero.
long double qLongDoubleUpperLimit = std::pow(10.0L, 309.0L);
long double qLongDoubleLowerLimit = -std::pow(10.0L, 309.0L);

namespace {

template <class U>
std::string& unsignedToString(std::string& out, U magnitude, bool negative, int radix) {
    char digits[80];
    int n = 0;
    do {
        unsigned d = static_cast<unsigned>(magnitude % static_cast<U>(radix));
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
        magnitude /= static_cast<U>(radix);
    } while (magnitude != 0);
    out.clear();
    if (negative) out.push_back('-');
    while (n > 0) out.push_back(digits[--n]);
    return out;
}

template <class S>
std::string& signedToString(std::string& out, S value, int radix) {
    using U = std::make_unsigned_t<S>;
    if (radix < 2 || radix > 36) {
        out.clear();
        return out;
    }
    if (radix == 10 && value < 0) {
        // Negate in unsigned arithmetic so that the most negative value works.
        U magnitude = static_cast<U>(U(0) - static_cast<U>(value));
        return unsignedToString(out, magnitude, true, radix);
    }
    return unsignedToString(out, static_cast<U>(value), false, radix);
}

// printf's %g in the C locale, without a fixed-size buffer: a large
// precision writes a long text instead of running over the end of one.
template <class F>
std::string& generalToString(std::string& out, F value, int precision) {
    if (precision == 0 || precision < 0) precision = 6;
    std::size_t size = 96;
    for (;;) {
        out.resize(size);
        std::to_chars_result r =
            std::to_chars(out.data(), out.data() + size, value, std::chars_format::general, precision);
        if (r.ec == std::errc()) {
            out.resize(static_cast<std::size_t>(r.ptr - out.data()));
            return out;
        }
        size *= 4;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string& intToString(std::string& out, int32_t value, int radix) {
    return signedToString(out, value, radix);
}

std::string& longToString(std::string& out, long value, int radix) {
    return signedToString(out, value, radix);
}

std::string& doubleToString(std::string& out, double value, int precision) {
    return generalToString(out, value, precision);
}

std::string& longDoubleToString(std::string& out, long double value, int precision) {
    return generalToString(out, value, precision);
}

void initLongDoubleLimits() {
    qLongDoubleUpperLimit = std::pow(10.0L, 309.0L);
    qLongDoubleLowerLimit = -qLongDoubleUpperLimit;
}

void parseClampedLongDouble(const char* text, std::string& out, long double& value) {
    if (!text) text = "";
    // The decimal form [sign] digits [. digits] [e [sign] digits] is a
    // number here, and so is an infinity ("inf", "infinity", any case),
    // which the clamp below turns into the limit. The C library would also
    // take hexadecimal floats and "nan", which a number field must not
    // accept.
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    std::string number;
    const char* q = p;
    if (*q == '+' || *q == '-') number.push_back(*q++);
    bool mantissa = false;
    while (isDigit(*q)) { number.push_back(*q++); mantissa = true; }
    if (*q == '.') {
        number.push_back(*q++);
        while (isDigit(*q)) { number.push_back(*q++); mantissa = true; }
    }
    if (mantissa && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (*e == '+' || *e == '-') ++e;
        if (isDigit(*e)) {
            number.append(q, static_cast<std::size_t>(e - q));
            while (isDigit(*e)) number.push_back(*e++);
        }
    }
    long double v = 0.0L;
    if (!mantissa && (number.empty() || number == "+" || number == "-") && (q[0] == 'i' || q[0] == 'I') && (q[1] == 'n' || q[1] == 'N') &&
        (q[2] == 'f' || q[2] == 'F')) {
        v = number == "-" ? -HUGE_VALL : HUGE_VALL;
    } else if (mantissa) {
        // Out of range gives +-HUGE_VALL, which the clamp below catches. The
        // C locale's decimal point is read whatever the process locale is.
        static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        v = cLocale ? strtold_l(number.c_str(), nullptr, cLocale) : std::strtold(number.c_str(), nullptr);
    }
    if (v > qLongDoubleUpperLimit) {
        value = qLongDoubleUpperLimit;
        longDoubleToString(out, value, 0);
    } else if (v < qLongDoubleLowerLimit) {
        value = qLongDoubleLowerLimit;
        longDoubleToString(out, value, 0);
    } else {
        value = v;
        out.assign(text);
    }
}

long double parseLongDouble(const char* text) {
    if (!text) return 0.0L;
    // The decimal point of a stored number is the C locale's whatever the
    // process locale is.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return cLocale ? strtold_l(text, nullptr, cLocale) : std::strtold(text, nullptr);
}

bool readAvailableMemory(const char* meminfoPath, uint64_t& bytes) {
    std::FILE* f = std::fopen(meminfoPath, "r");
    if (!f) return false;
    char line[256];
    bool haveAvailable = false, haveFree = false;
    unsigned long long available = 0, memFree = 0, buffers = 0, cached = 0;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long long kb = 0;
        if (std::sscanf(line, "MemAvailable: %llu", &kb) == 1) {
            available = kb;
            haveAvailable = true;
        } else if (std::sscanf(line, "MemFree: %llu", &kb) == 1) {
            memFree = kb;
            haveFree = true;
        } else if (std::sscanf(line, "Buffers: %llu", &kb) == 1) {
            buffers = kb;
        } else if (std::sscanf(line, "Cached: %llu", &kb) == 1) {
            cached = kb;
        }
    }
    std::fclose(f);
    unsigned long long kb;
    if (haveAvailable) kb = available;
    else if (haveFree) kb = memFree + buffers + cached;
    else return false;
    if (kb > std::numeric_limits<uint64_t>::max() / 1024) bytes = std::numeric_limits<uint64_t>::max();
    else bytes = static_cast<uint64_t>(kb) * 1024;
    return true;
}

uint64_t availablePageFileMemory() {
    uint64_t bytes = 0;
    if (readAvailableMemory("/proc/meminfo", bytes)) return bytes;
    struct sysinfo info;
    if (sysinfo(&info) == 0) return static_cast<uint64_t>(info.freeram) * info.mem_unit;
    return std::numeric_limits<uint64_t>::max();
}
