// The font-size list, built once.
#include "ui/qfontsizes.h"

// Sizes start at 4, so the list and both conversions share that offset and must change together.
const std::vector<std::string>& fontSizeStrings() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> v;
        for (int i = 4; i <= 127; ++i) v.push_back(std::to_string(i));
        return v;
    }();
    return list;
}

int fontSizeFromIndex(int entry) {
    // Entry 123 gives 127; 124 and -1 give 0.
    if (entry < 0 || entry + 4 >= 128) return 0;
    return entry + 4;
}

int fontSizeToIndex(int points) { return points - 4; }
