// The equation editor options' "eqeditor" settings line.
#include "equations/qeqeditoroptions.h"

#include "foundation/qoptionline.h"
#include "foundation/qtavinfo.h"

// Turns the options into one settings line and back; the reader takes the fields in the order the
// writer puts them, so a change to one side needs the same change to the other.
std::string eqEditorOptionsLine(const qEqEditorOptions& o) {
    qOptionLineWriter w;
    w.text(o.standardFace).text(",").text(o.greekFace).text(",");
    w.number(o.lineSpacing).number(o.maxNameLength).number(o.baseSize).number(~o.flags & 3);
    return w.line();
}

void readEqEditorOptionsLine(qEqEditorOptions& o, const std::string& stored) {
    const std::string line = qOptionBufferLine(stored);
    qOptionLineReader r(line);
    // Kept in a local until its comma is confirmed, so a malformed line leaves the old face in
    // place.
    const std::string first = r.nameUntil(',', 79);
    if (r.take() != ',') return;
    o.standardFace = first;
    const std::string second = r.nameUntil(',', 79);
    if (r.take() != ',') return;
    o.greekFace = second;
    r.number(o.lineSpacing);
    r.number(o.maxNameLength);
    r.number(o.baseSize);
    int32_t word = 0;
    // Undoes the writer's inversion: flags 1 are stored as ~1 & 3 = 2, and ~2 & 3 gives 1 again.
    if (r.number(word)) o.flags = ~word & 3;
}

void readEqEditorOptions(qEqEditorOptions& o, const qTavInfo& info) {
    std::string line;
    info.readSetting("eqeditor", line);
    readEqEditorOptionsLine(o, line);
}

bool writeEqEditorOptions(const qEqEditorOptions& o, const qTavInfo& info) {
    return info.appendSetting("eqeditor", eqEditorOptionsLine(o).c_str());
}
