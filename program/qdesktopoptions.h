// qDesktopOptions: the bars the main frame shows, how program windows
// size their panes, the main frame's placement and whether the compiler's
// warnings are ignored, with their settings line "desktop". The main frame
// holds the one instance; program windows read it through the frame.
#pragma once

#include <cstdint>
#include <string>

class qTavInfo;

struct qDesktopOptions {
    int32_t programBar = 1;   // "View &Program Bar"
    int32_t documentBar = 1;  // "View D&ocument Bar"
    int32_t statusBar = 1;    // "View &Status Bar"
    // Four flags no command changes and the line does not keep: C grays
    // the document bar's items (else the bar hides); D is the panes flag
    // every program file header is written with.
    int32_t flagA = 1, flagB = 1, flagC = 1, flagD = 1;
    int32_t panesAutoSize = 1;  // "Panes &Auto-Size"
    int32_t maximized = 1;
    int32_t ignoreWarnings = 0;  // "Ignore Compiler War&nings"
    // The main frame's rectangle while it is not maximised.
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    // Stores the maximised flag and, only when it is 0, the rectangle.
    void setPlacement(int32_t maximizedFlag, int32_t l, int32_t t, int32_t r, int32_t b);

    // The "desktop" line: the three bars, auto-size, maximised, left, top,
    // width, height and the warnings flag.
    std::string settingsLine() const;
    // Takes the ten numbers without checks (the frame checks the rectangle
    // against the screen); a number that cannot be read keeps its field and
    // all later ones. Flags A, B and D become 1.
    void readLine(const std::string& line);
    // Reads the "desktop" section and appends it.
    void read(const qTavInfo& info);
    bool write(const qTavInfo& info) const;
};
