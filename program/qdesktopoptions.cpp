// The desktop options' placement and their "desktop" settings line.
#include "program/qdesktopoptions.h"

#include "foundation/qoptionline.h"
#include "foundation/qtavinfo.h"

// A maximized window leaves the stored rectangle alone, so the normal placement survives.
void qDesktopOptions::setPlacement(int32_t maximizedFlag, int32_t l, int32_t t, int32_t r, int32_t b) {
    maximized = maximizedFlag;
    if (maximizedFlag) return;
    left = l;
    top = t;
    right = r;
    bottom = b;
}

// Stores width and height instead of right and bottom: left 100 and right 900 are written as 100
// and 800. The order must match the one in readLine.
std::string qDesktopOptions::settingsLine() const {
    qOptionLineWriter w;
    w.number(programBar).number(documentBar).number(statusBar).number(panesAutoSize).number(maximized);
    w.number(left).number(top).number(right - left).number(bottom - top).number(ignoreWarnings);
    return w.line();
}

void qDesktopOptions::readLine(const std::string& stored) {
    const std::string line = qOptionBufferLine(stored);
    qOptionLineReader r(line);
    // Starting from the current size means a value the reader leaves untouched keeps its old
    // setting.
    int32_t width = right - left, height = bottom - top;
    for (int32_t* f : {&programBar, &documentBar, &statusBar, &panesAutoSize, &maximized, &left, &top, &width, &height,
                       &ignoreWarnings})
        r.number(*f);
    right = left + width;
    bottom = top + height;
    // These flags aren't part of the line; each read sets them to 1.
    flagA = flagB = flagD = 1;
}

void qDesktopOptions::read(const qTavInfo& info) {
    std::string line;
    info.readSetting("desktop", line);
    readLine(line);
}

bool qDesktopOptions::write(const qTavInfo& info) const { return info.appendSetting("desktop", settingsLine().c_str()); }
