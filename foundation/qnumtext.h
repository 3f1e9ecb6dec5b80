// Number texts shared by the views, dialogs and editors (axis labels, dialog
// fields, messages), the clamped reading of long doubles typed into dialogs,
// and the free-memory query that guards large operations.
//
// The texts never depend on the process locale: a toolkit that sets the
// user's locale at start-up must not turn 0.5 into "0,5" in a stored or
// displayed number.
#pragma once

#include <cstdint>
#include <string>

// Each formatting function assigns its result to `out` and returns `out`.

// The integer in the radix (2..36, lower-case digits). Only radix 10 shows a
// minus sign; other radixes show the two's complement bits of the 32-bit
// value, as the C library's itoa does. Another radix gives the empty text.
std::string& intToString(std::string& out, int32_t value, int radix);
// The same for a long (64 bits here, so other radixes show 64 bits).
std::string& longToString(std::string& out, long value, int radix);

// "%0.*g" with the precision; "%g" (six digits) when the precision is 0.
std::string& doubleToString(std::string& out, double value, int precision);
// "%0.*Lg" with the precision; "%Lg" when the precision is 0.
std::string& longDoubleToString(std::string& out, long double value, int precision);

// Upper and lower clamp limits of parseClampedLongDouble (10^309 and -10^309).
extern long double qLongDoubleUpperLimit;
extern long double qLongDoubleLowerLimit;

// Sets the limits to 10^309 and -10^309. Called once at start-up before any
// dialog reads a number.
void initLongDoubleLimits();

// Reads a decimal number from the start of `text` (leading blanks skipped,
// reading stops at the first character that does not fit, no error report;
// no number at all reads 0). A value above the upper limit becomes that
// limit and `out` its "%Lg" text, likewise below the lower limit; otherwise
// `out` receives the text unchanged. A null text reads as the empty text.
void parseClampedLongDouble(const char* text, std::string& out, long double& value);

// The C library's text-to-long-double conversion of `text` in the C locale,
// unclamped: leading blanks skipped, reading stops at the first character
// that does not fit, no number at all reads 0. A null text reads 0.
long double parseLongDouble(const char* text);

// Bytes of memory still available for new allocations (MemAvailable of
// /proc/meminfo). The editors, the program window and the main frame compare
// it with their thresholds before large operations. A kernel without
// MemAvailable gives MemFree + Buffers + Cached; without a readable meminfo
// the system's free-RAM figure. The figure is 64 bits wide: on a machine
// with more than 4 GiB free a 32-bit figure would wrap to a small number and
// make the guards refuse work.
uint64_t availablePageFileMemory();
// The same from another meminfo-format file (tests). Answers false, leaving
// `bytes` unchanged, when the file cannot be read or holds no usable figure.
bool readAvailableMemory(const char* meminfoPath, uint64_t& bytes);
