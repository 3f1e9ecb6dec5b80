// A cleared document with a body paragraph to edit, its bytes as text, and
// a caret put straight on a body position: the ground of the formatting,
// typing and undo tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/common/docbody.h"
#include "editor_fixture.h"
#include "platform/qt/zapp.h"

class DocEditTest : public EditorTest {
protected:
    void SetUp() override {
        ed = std::make_unique<qDocEditor>(nullptr);
        ASSERT_EQ(ed->status(), 0);
        ed->clear();
        body = ed->bodyStart();
        ed->caretInfo.caretPara = body;
        ed->caretInfo.caretChar = 0;
    }
    // The bytes of a line as "61 62 03 DF 00".
    std::string hex(int line) {
        std::string out;
        const int n = ed->lineLength(line);
        const char* t = ed->lineAt(line)->text;
        for (int i = 0; i < n; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, "%02X", unsigned(uint8_t(t[i])));
            if (!out.empty()) out += ' ';
            out += b;
        }
        return out;
    }
    // Puts text into a body paragraph without an undo step of its own.
    void put(int line, const std::string& text) {
        ed->suspendRecording();
        ed->insertChars(line, 0, text.data(), int(text.size()));
        ed->resumeRecording();
    }
    void caretAt(int para, int chr) {
        ed->caretInfo.caretPara = para;
        ed->caretInfo.caretChar = chr;
        ed->caretInfo.caretLine = -1;
        ed->caretInfo.typingMode = 0;
        // As a caret move does: the format bar takes the attributes there.
        if (!ed->isBusy() && ed->paraSpec(para)) {
            ed->relocateCaret();
            ed->syncFormatState(1);
        }
    }
    // Selects sp/sc .. ep/ec (document order) with the caret at the end,
    // and takes the attributes common to it.
    void selectRange(int sp, int sc, int ep, int ec) {
        qSelInfo& s = ed->selInfo;
        s.anchor.para = sp;
        s.anchor.chr = sc;
        s.moving.para = ep;
        s.moving.chr = ec;
        s.next = s.moving;
        s.selStart = &s.anchor;
        s.selEnd = &s.moving;
        ed->selectionEmpty = s.empty() ? 1 : 0;
        ed->selEndPara = ep;
        caretAt(ep, ec);
        ed->scanSelectionAttrs();
    }
    // Runs the idle steps until the editor has no more work (bounded).
    void settle() {
        tavSettle(*ed);
    }
    // Style 0's character attributes with a change.
    qCharAttr plain() { return ed->styleCharAttrs(body); }
    std::unique_ptr<qDocEditor> ed;
    int body = 0;
};
