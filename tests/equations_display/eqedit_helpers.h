// Test helpers of equation editing: a stand-in dialog answering every
// control the commands read, an editing session (a full writer on the
// 96-dpi screen display at zoom 2, the dialog attached, laid out after each
// step), a readable form of the two layers, the writer's whole state as
// bytes, and the layout tree's shape compared with a fresh build.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "equations/qeqcharkind.h"
#include "equations/qeqgrouplist.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"
#include "tests/equations/eqwriter_helpers.h"
#include "tests/equations_display/eqdisplay_helpers.h"

namespace eqedit {

class EditDialog : public eqtest::StandInDialog {
public:
    int offsetXValue = 0, offsetYValue = 0, baseSizeValue = 12;
    int standardFace = -1, greekFace = -1, spacing = -1, nameBox = -1;
    int autoBox = -1, inheritBox = -1;
    int rowsAlign = 0, arrayAlign = 0, rows = 0, columns = 0;
    int optionsSynced = 0;

    int horizontalOffset() override { return offsetXValue; }
    int verticalOffset() override { return offsetYValue; }
    int baseSize() override { return baseSizeValue; }
    int standardFontIndex() override { return standardFace; }
    int greekFontIndex() override { return greekFace; }
    int lineSpacing() override { return spacing; }
    int maxNameLength() override { return nameBox; }
    int autoSpacingBox() override { return autoBox; }
    int inheritBaseSizeBox() override { return inheritBox; }
    int rowsAlignment() override { return rowsAlign; }
    int arrayAlignment() override { return arrayAlign; }
    int arrayRows() override { return rows; }
    int arrayColumns() override { return columns; }
    void toggleItalicBox() override { italicState = italicState == 1 ? 0 : 1; }
    void toggleBoldBox() override { boldState = boldState == 1 ? 0 : 1; }
    void toggleUnderlineBox() override { underlineState = underlineState == 1 ? 0 : 1; }
    void toggleGreekButton() override { greek = !greek; }
    void syncOptions() override { ++optionsSynced; }
};

// The two layers readable: "{" and "}" the marks, "[c]" a template head of
// code c, "#n" a parameter byte, other positions their character.
inline std::string layers(qEqWriter& w) {
    std::string s;
    for (int p = 0; p < w.textLength(); ++p) {
        const unsigned k = w.kindAt(p);
        const unsigned c = w.charAtPos(p);
        if (k == EQK_OPEN) s += '{';
        else if (k == EQK_CLOSE) s += '}';
        else if (eqIsHeadKind(k)) s += "[" + std::to_string(k - EQK_HEAD_FIRST) + "]";
        else if (k == EQK_PARAM) s += "#" + std::to_string(c);
        else s += char(c);
    }
    return s;
}

// Everything an edit can change that the record keeps: both layers, the
// ten runs and the settings.
inline std::vector<unsigned char> bytesOf(qEqWriter& w) { return eqtest::recordOf(w); }

// The tree's shape: each group's position, level step and depth in
// depth-first order.
inline std::string treeShape(const qEqGroupList* tree) {
    std::string s;
    if (!tree || !tree->root) return s;
    for (qEqGroup* g = tree->root; g; g = eqNextInTree(g, tree->root)) {
        int depth = 0;
        for (qEqGroup* p = g->parent; p; p = p->parent) ++depth;
        s += std::to_string(g->position) + ":" + std::to_string(g->levelStep) + ":" + std::to_string(depth) + " ";
    }
    return s;
}

// The tree as a fresh build from the text gives it (the caret kept).
inline std::string freshShape(qEqWriter& w) {
    qEqGroupList fresh;
    const int16_t keep = w.caret;
    fresh.build(w, keep);
    w.caret = keep;
    return treeShape(&fresh);
}

// A writer of the empty equation on the document's 96-dpi screen display,
// zoom 2, base size 12, with the dialog attached.
struct Session {
    eqdisp::EqDoc doc;
    EditDialog dlg;
    std::unique_ptr<qEqWriter> w;
    Session() {
        w = eqdisp::makeWriter(doc, &doc.screen, 2, 12);
        w->dialog = &dlg;
        w->buildSymbolMetrics();
        lay();
    }
    ~Session() {
        if (w) w->dialog = nullptr;
    }
    void lay() { w->layout(); }
    // Letters as variables; '+', '-', '=' as operators; digits as digits;
    // one edit step.
    void type(const std::string& s) {
        w->beginEditStep(0);
        for (char c : s) {
            if (c == '+' || c == '-' || c == '=') w->insertOperator(c);
            else if (c >= '0' && c <= '9') w->insertDigit(c);
            else w->insertVariable(c);
        }
        w->endEditStep();
        lay();
    }
    // A command inside its own edit step, laid out after.
    template <class F> int step(F f) {
        w->beginEditStep(0);
        const int r = f(*w);
        w->endEditStep();
        lay();
        return r;
    }
};

}  // namespace eqedit

namespace eqedit {
// Where two byte forms differ first, for failure messages.
inline std::string firstDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return "at " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]) +
                   " (sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size()) + ")";
    return a.size() == b.size() ? "same" : "sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size());
}
}  // namespace eqedit

namespace eqedit {
// The values of the stored runs per position, for failure messages.
inline std::string runValues(qEqWriter& w) {
    std::string s;
    for (int p = 0; p < w.textLength(); ++p)
        s += std::to_string(w.style.valueAt(p)) + "/" + std::to_string(w.sizePercent.valueAt(p)) + "/" +
             std::to_string(w.fontNumber.valueAt(p)) + "/" + std::to_string(w.mode.valueAt(p)) + " ";
    return s;
}
}  // namespace eqedit
