// The font-size list the size boxes show: the texts "4" to "127" (entry i
// is the decimal text of i + 4), and the mapping between entries and point
// sizes.
#pragma once

#include <string>
#include <vector>

const std::vector<std::string>& fontSizeStrings();
// entry + 4, or 0 when the entry is negative or the size would be 128 or
// more.
int fontSizeFromIndex(int entry);
// points - 4, no range check.
int fontSizeToIndex(int points);
