// Test helpers of equation layout: the layout fixtures of
// data/gen_eq_layouts.py (equations with their expected boxes, baselines
// and drawn strings), their records, and a full writer laid out from a
// record on a display at a zoom.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "equations/display/qeqeditor.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "tests/equations/eqtext_builder.h"
#include "tests/equations_display/eqdisplay_helpers.h"

namespace eqlay {

// A rectangle by its edges plus a baseline, filled in this order from five whitespace-separated
// integers of the fixture line.
struct Box {
    int left, top, right, bottom, baseline;
};
struct Drawn {
    int x, top;
    std::string bytes;
};

// One parsed fixture line. The styles, modes and offsets hold one value per text position;
// recordOf turns them into runs, while dpi stays out of the record and has to come from the
// display.
struct Fixture {
    std::string name;
    int points = 0, zoom = 0, dpi = 0, flags = 0, lineSpacing = 0;
    std::string chars, kinds;
    std::vector<int> styles, modes, offsetsX, offsetsY;
    std::vector<Box> groups;
    std::vector<Drawn> texts;
};

// An empty string gives no parts at all, so an empty group or text field yields an empty list.
inline std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string part; std::getline(in, part, sep);) out.push_back(part);
    // getline reports no part after a final separator, so it is added here: "a|" gives "a" and "".
    // Without it a line whose last field is empty would miss the field count.
    if (!s.empty() && s.back() == sep) out.push_back("");
    return out;
}

// Two hex digits make one byte, so "2B" becomes '+'. A lone last digit is dropped.
inline std::string unhex(const std::string& h) {
    std::string out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) out.push_back(char(std::stoi(h.substr(i, 2), nullptr, 16)));
    return out;
}

// A file that cannot be opened gives an empty list rather than an error, so a loop over the result
// would then check nothing.
inline std::vector<Fixture> loadFixtures() {
    std::vector<Fixture> all;
    std::ifstream f(std::string(TAV_TEST_DATA) + "/layouts.txt");
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> p = split(line, '|');
        // Lines with another number of fields are passed over silently.
        if (p.size() != 11) continue;
        Fixture x;
        x.name = p[0];
        std::istringstream(p[1]) >> x.points >> x.zoom >> x.dpi;
        std::istringstream(p[2]) >> x.flags >> x.lineSpacing;
        x.chars = unhex(p[3]);
        x.kinds = unhex(p[4]);
        // Going through unsigned char keeps bytes from 128 up positive: FF is stored as 255, also
        // where char is signed.
        for (unsigned char c : unhex(p[5])) x.styles.push_back(c);
        for (unsigned char c : unhex(p[6])) x.modes.push_back(c);
        for (const std::string& v : split(p[7], ',')) x.offsetsX.push_back(std::stoi(v));
        for (const std::string& v : split(p[8], ',')) x.offsetsY.push_back(std::stoi(v));
        for (const std::string& g : split(p[9], ';')) {
            Box b{};
            // The box starts zeroed, so a short entry leaves its remaining numbers 0.
            std::istringstream(g) >> b.left >> b.top >> b.right >> b.bottom >> b.baseline;
            x.groups.push_back(b);
        }
        // The drawn strings are in hex, so a ';' or '|' inside one cannot split the line.
        for (const std::string& t : split(p[10], ';')) {
            Drawn d{};
            std::string bytes;
            std::istringstream(t) >> d.x >> d.top >> bytes;
            d.bytes = unhex(bytes);
            x.texts.push_back(d);
        }
        all.push_back(x);
    }
    return all;
}

// Run entries of per-position values (chains of 255).
inline std::vector<std::pair<int, int>> runOf(const std::vector<int>& values) {
    std::vector<std::pair<int, int>> e;
    for (int v : values) {
        // A full entry is followed by a new one of the same value: 300 equal values give counts
        // 255 and 45.
        if (!e.empty() && e.back().first == v && e.back().second < 255) ++e.back().second;
        else e.push_back({v, 1});
    }
    return e;
}

inline eqtest::Bytes recordOf(const Fixture& x) {
    eqtest::Text t;
    t.chars = x.chars;
    t.kinds = x.kinds;
    const int n = t.size();
    eqtest::Runs runs = eqtest::defaultRuns(n);
    // Only these four runs come from the fixture; the others keep their defaults for n positions.
    runs.r[0] = runOf(x.offsetsX);
    runs.r[1] = runOf(x.offsetsY);
    runs.r[4] = runOf(x.styles);
    runs.r[5] = runOf(x.modes);
    eqtest::Settings s;
    s.baseSize = x.points;
    s.lineSpacing = x.lineSpacing;
    s.zoom = x.zoom;
    s.flags = x.flags;
    return eqtest::record(t, runs, s);
}

inline void putBytes(qTape& tape, const eqtest::Bytes& b) { tape.writeBytes(b.data(), uint32_t(b.size())); }

// A full writer of the record measuring and painting on display at zoom,
// its big-symbol metrics built and laid out at the origin (0, 0).
inline std::unique_ptr<qEqWriter> laidOut(eqdisp::EqDoc& doc, const eqtest::Bytes& record, zDisplay* display,
                                          int zoom) {
    qTape tape;
    putBytes(tape, record);
    // The writer is given pointers into doc and keeps the display pointer, so both must outlive
    // it.
    auto w = std::make_unique<qEqWriter>(tape, doc.service->templates(), &doc.info);
    w->measureDisplay = w->paintDisplay = display;
    // Dots per inch over 25.4 mm: 96 dpi gives about 3.78 pixels per mm.
    w->xPixelsPerMm = display->logPixelsX() / 25.4;
    w->yPixelsPerMm = display->logPixelsY() / 25.4;
    w->zoom = uint8_t(zoom);
    // The displays, scales and zoom are set before this, and the metrics are built before the
    // layout.
    w->buildSymbolMetrics();
    w->layout();
    return w;
}

// The groups of a writer's tree in tree order (the root, then down).
inline std::vector<qEqGroup*> groupsOf(qEqWriter& w) {
    std::vector<qEqGroup*> out;
    for (qEqGroup* g = w.tree->root; g; g = eqNextInTree(g, w.tree->root)) out.push_back(g);
    return out;
}

}  // namespace eqlay
