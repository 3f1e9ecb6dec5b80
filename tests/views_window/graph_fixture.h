// What the graph tests of this folder share: a scale typed as the Scales
// dialog takes it, and the graph the layout and paint tests start from.
#pragma once

#include <cstdint>

#include "views/window/qgraph.h"

namespace graphtest {

// The scale typed: its texts, and the values they stand for.
inline void typedScale(qGraphScale& s, const char* from, const char* to, const char* by, long double f,
                       long double t) {
    s.flags = 0;
    s.fromText = from;
    s.toText = to;
    s.byText = by;
    s.from = f;
    s.to = t;
}

// The fixture: 75 x 50 mm, thin frame, no titles, legend or tick labels,
// X typed 0..10 by 2, Y typed 0..1 by 0.2.
inline void fixture(qGraph& g) {
    g.legend.flags &= uint8_t(~1u);
    g.yAxes.first.label.flags &= uint8_t(~1u);
    g.xAxes.first.label.flags &= uint8_t(~1u);
    typedScale(g.xAxes.scale, "0", "10", "2", 0, 10);
    typedScale(g.yAxes.scale, "0", "1", "0.2", 0, 1);
}

}  // namespace graphtest
