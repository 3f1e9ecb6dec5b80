// The texts of an image's tick labels: the number as its label format
// writes it, before the typesetter raises the exponent.
#pragma once

#include <string>

#include "views/qgraphrecords.h"

// "%.*LG" with the precision widened by the integer digits up to five, so
// that from 100000 on the text takes the exponent form (the graph's
// general tick form).
std::string formatTickNumber(long double value, int precision);
// A tick value times the label's factor in the label's format ("Auto",
// "Decimal", "Scientific"; precision at most 16). zeroRule: a Scientific 0
// is written "%.*Lf".
std::string imageTickText(long double value, const qGraphLabel& label, bool zeroRule);
// The label of a tick at `value` on an axis of step `step`: a value within
// a millionth of a step of 0 reads 0 unless the format is "Decimal".
std::string imageTickLabel(long double value, long double step, const qGraphLabel& label);
