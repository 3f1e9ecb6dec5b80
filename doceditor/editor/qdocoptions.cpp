// The document options' defaults and their "document" settings line. The
// dialog is in qdocopdlg.cpp.
#include "doceditor/editor/qdocoptions.h"

#include "foundation/qoptionline.h"
#include "foundation/qtavinfo.h"
#include "platform/qt/zapp.h"
#include "ui/qcolorbox.h"

namespace {

// Sets the document options to their defaults and carries them to and from one line of numbers.
// makeDefaults fixes the background first, because the field and marker colours are chosen to
// differ from it. settingsLine and readLine are two halves of one positional format: nine switches
// and units, three colour codes, a red-green-blue triple for a code of 17, then the undo levels. A
// change to the order or to the condition for a triple has to be made in both. read and write
// connect that line to the "document" setting.
qRgb rgbOf(zColor c) {
    return qRgb{static_cast<uint8_t>(zRed(c)), static_cast<uint8_t>(zGreen(c)), static_cast<uint8_t>(zBlue(c)), 0};
}

// Leaves the fourth member of qRgb out of the comparison.
bool sameRgb(const qRgb& a, int r, int g, int b) { return a.red == r && a.green == g && a.blue == b; }

// Finds the code through a freshly made palette, so the answer doesn't depend on colours used in
// some open document.
int docColorCode(const qRgb& c) {
    qColorPalette palette;
    return colorToIndex(palette, qColor4{c.red, c.green, c.blue, 0});
}

}  // namespace

void qDocumentOptions::setDefaultColors(bool fromDesktop) {
    foregroundCode = backgroundCode = 0;
    if (fromDesktop) {
        foreground = rgbOf(zApp::instance().sysColor(zCOLOR_WINDOWTEXT));
        background = rgbOf(zApp::instance().sysColor(zCOLOR_WINDOW));
    } else {
        foreground = qRgb{0, 0, 0, 0};
        background = qRgb{255, 255, 255, 0};
    }
}

void qDocumentOptions::makeDefaults(bool fromDesktop) {
    // Must come first: the two colour choices below compare against the background it sets.
    setDefaultColors(fromDesktop);
    // On a background of 128, 128, 128 the fields would vanish, so they take 192 there; the code
    // is then worked out from the colour chosen.
    fieldColor = sameRgb(background, 128, 128, 128) ? qRgb{192, 192, 192, 0} : qRgb{128, 128, 128, 0};
    fieldCode = docColorCode(fieldColor);
    markerColor = sameRgb(background, 255, 0, 0) ? qRgb{0, 255, 0, 0} : qRgb{255, 0, 0, 0};
    viewRuler = 1;
    viewMargins = viewWholePage = viewSpecialChars = 0;
    avoidWidows = avoidOrphans = updateFields = usePrinterPage = 1;
    units = 0;
    undoLevels = 25;
    built = 1;
}

std::string qDocumentOptions::settingsLine() const {
    qOptionLineWriter w;
    for (int32_t v : {viewRuler, viewMargins, viewWholePage, viewSpecialChars, avoidWidows, avoidOrphans, updateFields,
                      usePrinterPage, units, foregroundCode, backgroundCode, fieldCode})
        w.number(v);
    const int32_t codes[3] = {foregroundCode, backgroundCode, fieldCode};
    const qRgb* colors[3] = {&foreground, &background, &fieldColor};
    // The line's length varies with the codes: 0, 17, 8 gives 12 numbers, one triple for the
    // background and the undo levels, 16 in all.
    for (int i = 0; i < 3; ++i)
        if (codes[i] == 17) w.number(colors[i]->red).number(colors[i]->green).number(colors[i]->blue);
    w.number(undoLevels);
    return w.line();
}

void qDocumentOptions::readLine(const std::string& stored) {
    const std::string line = qOptionBufferLine(stored);
    if (line.empty()) return;
    qOptionLineReader r(line);
    for (int32_t* f : {&viewRuler, &viewMargins, &viewWholePage, &viewSpecialChars, &avoidWidows, &avoidOrphans,
                       &updateFields, &usePrinterPage, &units})
        r.number(*f);
    // Any other stored unit becomes inch, as the dialog's list has just two entries.
    if (units != 0 && units != 1) units = 0;
    // Codes are read into copies, because a code is stored only after the branch below has settled
    // which colour goes with it.
    int32_t codes[3] = {foregroundCode, backgroundCode, fieldCode};
    for (int32_t& c : codes) r.number(c);
    qRgb* colors[3] = {&foreground, &background, &fieldColor};
    int32_t* stored3[3] = {&foregroundCode, &backgroundCode, &fieldCode};
    for (int i = 0; i < 3; ++i) {
        if (codes[i] == 17) {
            // Starts from the present colour, so a component that can't be read keeps its value.
            // The casts keep the low eight bits: 300 would become 44.
            int32_t rgb[3] = {colors[i]->red, colors[i]->green, colors[i]->blue};
            for (int32_t& v : rgb) r.number(v);
            *colors[i] = qRgb{static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]), static_cast<uint8_t>(rgb[2]), 0};
            *stored3[i] = 17;
        } else if (codes[i] >= 1 && codes[i] <= 16) {
            // Codes count from 1 and the table from 0, so code 8 takes entry 7. The colour is
            // filled in as well, since the line carries no triple for it.
            const qColor4& c = standardColors()[static_cast<std::size_t>(codes[i] - 1)];
            *colors[i] = qRgb{c.red, c.green, c.blue, 0};
            *stored3[i] = codes[i];
        } else if (codes[i] > 17) {
            // Foreground and background fall back to automatic; the fields
            // keep their colour under its own code.
            *stored3[i] = i < 2 ? 0 : docColorCode(*colors[i]);
        } else {
            // 0 or below: automatic, the colour as it is.
            *stored3[i] = codes[i];
        }
    }
    // Read last, after the triples have been consumed; otherwise a red value would be taken for
    // the undo depth.
    int32_t levels = undoLevels;
    if (r.number(levels)) undoLevels = levels;
}

void qDocumentOptions::read(const qTavInfo& info) {
    std::string line;
    info.readSetting("document", line);
    // line starts empty, and readLine returns at once on an empty line, so a missing setting
    // leaves the options alone.
    readLine(line);
}

bool qDocumentOptions::write(const qTavInfo& info) const {
    return info.appendSetting("document", settingsLine().c_str());
}
