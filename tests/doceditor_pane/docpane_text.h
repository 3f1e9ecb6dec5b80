// A document pane's body text set, read and pointed at by tests: the idle
// work run to its end, the body replaced by paragraphs without an undo
// record, a body paragraph's bytes, and the caret put at a body position.
#pragma once

#include <string>
#include <vector>

#include "docpane/qdocpane.h"
#include "tests/common/docbody.h"

struct DocPaneText {
    static void runIdle(qDocPane* d, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        tavIdleSteps(*d, 200000, file, line);
    }
    static void setBody(qDocPane* d, const std::vector<std::string>& paras, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE()) {
        if (!tavSetBody(*d, paras)) ADD_FAILURE_AT(file, line) << "the editor refused the body";
        runIdle(d, file, line);
    }
    static std::string para(qDocPane* d, int i) {
        const int at = d->bodyStart() + i;
        return d->lineLength(at) ? std::string(d->charPtr(at, 0), std::size_t(d->lineLength(at))) : "";
    }
    static void caretAt(qDocPane* d, int para, int chr) {
        d->clearSelection();
        d->caretInfo.caretPara = d->bodyStart() + para;
        d->caretInfo.caretChar = chr;
        d->caretInfo.caretLine = -1;
        d->relocateCaret();
        d->anchorSelection();
    }
};
