// Test helpers: equation texts built position by position, their records
// with default runs, and a generator of random well-formed equations.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "equations/qeqcharkind.h"
#include "equations/qeqtemplatecode.h"

namespace eqtest {

using Bytes = std::vector<unsigned char>;

// The two layers of an equation text.
struct Text {
    std::string chars;
    std::string kinds;

    int size() const { return int(chars.size()); }
    Text& put(unsigned ch, unsigned kind) {
        chars.push_back(char(ch));
        kinds.push_back(char(kind));
        return *this;
    }
    Text& open() { return put(EQK_OPEN, EQK_OPEN); }
    Text& close() { return put(EQK_CLOSE, EQK_CLOSE); }
    Text& head(int code, int variant) { return put(unsigned(variant) & 0xFF, unsigned(EQK_HEAD_FIRST + code)); }
    Text& param(unsigned value) { return put(value, EQK_PARAM); }
    Text& letters(const std::string& s, unsigned kind = EQK_VARIABLE) {
        for (char c : s) put(static_cast<unsigned char>(c), kind);
        return *this;
    }
    Text& append(const Text& t) {
        chars += t.chars;
        kinds += t.kinds;
        return *this;
    }
};

// A template group whose slots hold the given contents (arrays: rows and
// columns as parameter bytes before them).
inline Text templateGroup(int code, int variant, const std::vector<Text>& slots, int rows = 0, int columns = 0) {
    Text t;
    t.open().head(code, variant);
    if (code == EQT_ARRAY || code == EQT_SMALL_ARRAY) t.param(unsigned(rows)).param(unsigned(columns));
    for (const Text& s : slots) t.open().append(s).close();
    t.close();
    return t;
}

// A whole equation: the Rows root (variant 1) over the given rows.
inline Text equation(const std::vector<Text>& rows) { return templateGroup(EQT_ROWS, 1, rows); }

inline void putInt16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

// One run in record form: entries (value, length) as given.
inline void putRun(Bytes& b, bool wide, const std::vector<std::pair<int, int>>& entries) {
    putInt16(b, int(entries.size()));
    for (auto [value, length] : entries) {
        if (wide) {
            putInt16(b, value);
        } else {
            b.push_back(static_cast<unsigned char>(value));
        }
        b.push_back(static_cast<unsigned char>(length));
    }
}

// The entries of a run holding one value over n positions (chains of 255).
inline std::vector<std::pair<int, int>> uniform(int value, int n) {
    std::vector<std::pair<int, int>> e;
    for (; n > 0; n -= 255) e.push_back({value, n > 255 ? 255 : n});
    return e;
}

struct Settings {
    int baseSize = 10;
    int lineSpacing = 20;
    int zoom = 2;
    int flags = 3;
    int maxName = 5;
    int standardFont = 0;
    int greekFont = 2;
};

// A record of the text with the default run values (offsets 0, size 100,
// font -1, style 1, mode 0, no hats), or the runs given.
struct Runs {
    std::vector<std::pair<int, int>> r[10];
};

inline Runs defaultRuns(int n) {
    Runs runs;
    const int values[10] = {0, 0, 100, -1, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) runs.r[i] = uniform(values[i], n);
    return runs;
}

inline Bytes record(const Text& t, const Runs& runs, const Settings& s = Settings()) {
    Bytes b;
    const int n = t.size();
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((uint32_t(n) >> (8 * i)) & 0xFF));
    b.insert(b.end(), t.chars.begin(), t.chars.end());
    b.insert(b.end(), t.kinds.begin(), t.kinds.end());
    for (int i = 0; i < 10; ++i) putRun(b, i < 4, runs.r[i]);
    putInt16(b, s.baseSize);
    putInt16(b, s.lineSpacing);
    b.push_back(static_cast<unsigned char>(s.zoom));
    b.push_back(static_cast<unsigned char>(s.flags));
    b.push_back(static_cast<unsigned char>(s.maxName));
    putInt16(b, s.standardFont);
    putInt16(b, s.greekFont);
    return b;
}

inline Bytes record(const Text& t, const Settings& s = Settings()) { return record(t, defaultRuns(t.size()), s); }

// The variants the palettes insert, per template code.
inline std::vector<int> paletteVariants(int code) {
    switch (code) {
    case EQT_ROWS: case EQT_ARRAY: case EQT_SMALL_ARRAY: return {1, 2, 3, 4, 5};
    case EQT_FENCE: return {17, 34, 51, 68, 102, 85, 18, 33, 100, 70, 16, 32, 48, 96, 1, 2, 3, 6};
    case EQT_BRAKET: case EQT_SMALL_FRACTION: case EQT_SUB_OR_SUPER: return {1, 2};
    case EQT_FRACTION: return {1, 2, 3};
    case EQT_SYM: case EQT_UNDER_SYM: case EQT_SUB_SYM: case EQT_UNDER_OVER_SYM: case EQT_SUB_SUPER_SYM:
        return {229, 213, 242};
    case EQT_MULTI_INT: case EQT_MULTI_UNDER_INT: case EQT_MULTI_SUB_INT: case EQT_MULTI_UNDER_OVER_INT:
    case EQT_MULTI_SUB_SUPER_INT: return {2, 3};
    case EQT_CONT_INT: case EQT_CONT_UNDER_INT: case EQT_CONT_SUB_INT: return {1, 2, 3};
    case EQT_OVER_ARROW: case EQT_UNDER_ARROW: return {174, 172, 171};
    case EQT_UNDER_OVER_LINE: return {16, 32, 1, 2};
    default: return {1};
    }
}

// Slots of each code as the palettes and commands make them (rows and
// arrays: what the caller asks for).
inline int fixedSlots(int code) {
    static const int slots[31] = {0, 0, 1, 2, 2, 2, 2, 1, 1, 2, 2, 2, 3, 1, 2, 2, 3, 3,
                                  1, 2, 2, 3, 3, 1, 2, 2, 1, 1, 1, -2, -2};
    return slots[code];
}

// Random well-formed equations: rows of characters of every kind and
// templates of every code nested up to maxDepth.
class Generator {
public:
    explicit Generator(uint32_t seed, int maxDepth = 4, int maxItems = 6) : rng_(seed), maxDepth_(maxDepth), maxItems_(maxItems) {}

    Text equation() {
        std::vector<Text> rows(std::size_t(1 + pick(3)));
        for (Text& r : rows) r = slotContent(0);
        return eqtest::equation(rows);
    }

    Text slotContent(int depth) {
        Text t;
        const int items = pick(maxItems_ + 1);
        for (int i = 0; i < items; ++i) {
            if (depth < maxDepth_ && pick(3) == 0) {
                t.append(randomTemplate(depth + 1));
            } else {
                const unsigned kind = EQK_OPERATOR + unsigned(pick(7));
                t.put(kind == EQK_TAB ? EQ_TAB_CHAR : unsigned('a' + pick(26)), kind);
            }
        }
        return t;
    }

    Text randomTemplate(int depth) {
        const int code = 1 + pick(30);
        const std::vector<int> variants = paletteVariants(code);
        const int variant = variants[std::size_t(pick(int(variants.size())))];
        int slots = fixedSlots(code);
        int rows = 0, columns = 0;
        if (code == EQT_ROWS) slots = 1 + pick(3);
        if (slots < 0) {
            rows = 1 + pick(3);
            columns = 1 + pick(3);
            slots = rows * columns;
        }
        std::vector<Text> contents(static_cast<std::size_t>(slots));
        for (Text& c : contents) c = slotContent(depth);
        return templateGroup(code, variant, contents, rows, columns);
    }

    int pick(int n) { return int(rng_() % uint32_t(n)); }

private:
    std::mt19937 rng_;
    int maxDepth_;
    int maxItems_;
};

}  // namespace eqtest
