// qTabArray: the tab stops of a paragraph or a style, kept in ascending
// position order, with the insert-or-retype rule of the ruler and the format
// dialog, its capacity steps (5 at a time, at most 127 slots), the tagged
// record, the tape form and the RTF stop words. An empty array (no stop
// block) means "the style's stops".
#pragma once

#include <cstdint>

class qFileStream;
class qTape;
class qRtfOut;

// How a tab stop places the text after it (qTabStop::kind).
enum qTabKind : uint8_t {
    TAB_LEFT = 0,
    TAB_CENTRE = 1,
    TAB_RIGHT = 2,
};

struct qTabStop {
    uint8_t kind = TAB_LEFT;  // qTabKind
    float pos = -1e10f;  // mm
};

// The ruler's tolerance, the single-precision 0.1 widened to double.
inline constexpr double TAB_TOLERANCE = double(0.1f);
inline constexpr int MAX_TAB_CAPACITY = 127;

class qTabArray {
public:
    qTabStop* stops = nullptr;  // owned; null when the array holds no stop
    int16_t capacity = 0;
    qTabStop defaultStop;       // stands in for an index outside the array
    int16_t count = 0;

    qTabArray() = default;
    ~qTabArray();
    qTabArray(const qTabArray&) = delete;
    qTabArray& operator=(const qTabArray&) = delete;

    const qTabStop& at(int i) const { return (stops && i >= 0 && i < count) ? stops[i] : defaultStop; }
    bool empty() const { return stops == nullptr; }

    // The stop within tolerance of position takes kind (its index returned);
    // else a stop is inserted in order. -1 when the array cannot grow.
    int setTab(uint8_t kind, double position, double tolerance);
    void removeTab(int index);
    int moveTab(int index, double position);
    // Copy of other; returns the number of stops copied.
    int assign(const qTabArray& other);
    int differs(const qTabArray& other) const;
    // Frees the stop block: the array then inherits.
    void clear();

    int read(qFileStream& stream);
    int write(qFileStream& stream) const;
    int readFromTape(qTape& tape);
    int writeToTape(qTape& tape) const;
    int writeRtf(qRtfOut& out) const;

private:
    bool resize(int newCapacity);
};
