// The scroll information of one axis of a pane: range, page step, line
// step, the position asked for and the position shown (previous position),
// and the bar it drives. All of it is 32-bit, so a text of 100,000 lines
// scrolls to its end.
#pragma once

#include <cstdint>

class zPane;

class zScrollInfo {
public:
    // bar: qSB_HORZ or qSB_VERT. Defaults: range 0 to 100, page 10, line 1.
    zScrollInfo(zPane* owner, int bar);

    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int pageStep() const { return page_; }
    int lineStep() const { return line_; }
    int pos() const { return pos_; }
    int prevPos() const { return prev_; }
    int bar() const { return bar_; }
    zPane* owner() const { return owner_; }

    // Clamped to the range; the old position becomes the previous one; the
    // bar's thumb moves.
    void setPos(int p);
    // Clamped; the previous position stays; the thumb moves.
    void trackPos(int p);
    void setPrevPos(int p) { prev_ = p; }
    // Stores the range and posts the deferred range to the owner, which
    // applies it to the bar once the current message is done.
    void setRange(int min, int max);
    void setPageStep(int page) { page_ = page; }
    void setLineStep(int line) { line_ = line; }

private:
    int clamp(int p) const;
    zPane* owner_;
    int bar_;
    int min_ = 0, max_ = 100, page_ = 10, line_ = 1, pos_ = 0, prev_ = 0;
};
