// Test helpers for full writers: a stand-in equation dialog that answers
// set values and records what the writer shows, the options and font list
// put back after each test, the record of a writer, and the undo records
// read back from the line store's log in logging order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/qfacelist.h"
#include "equations/qeqdlg.h"
#include "equations/qeqeditorenv.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qopmanager.h"
#include "foundation/qstream.h"

namespace eqtest {

// Options and the application's font list as every test finds them: unset
// options, an empty list.
struct EnvGuard {
    EnvGuard() { reset(); }
    ~EnvGuard() { reset(); }
    static void reset() {
        eqEditorEnv().options = qEqEditorOptions();
        g_fontComboBox.faces.clear();
    }
};

class StandInDialog : public qEqDlg {
public:
    // What the getters answer.
    int textMode = 0, greek = 0, font = -1, points = 12, italicState = -1, boldState = 0, underlineState = 0,
        spacesShown = 0;
    // Every setter call as "name value[,value...]".
    std::vector<std::string> calls;

    int isTextMode() override { return textMode; }
    int isGreekInput() override { return greek; }
    int fontIndex() override { return font; }
    int size() override { return points; }
    int italic() override { return italicState; }
    int bold() override { return boldState; }
    int underline() override { return underlineState; }
    int showSpaces() override { return spacesShown; }

    void setMode(int v) override { log("mode", v); }
    void setFontIndex(int v) override { log("font", v); }
    void setSize(int v) override { log("size", v); }
    void setBaseSize(int v) override { log("baseSize", v); }
    void setItalic(int v) override { log("italic", v); }
    void setBold(int v) override { log("bold", v); }
    void setUnderline(int v) override { log("underline", v); }
    void setRowsAlignment(int v) override { log("rowsAlignment", v); }
    void showArrayAtCursor(int a, int r, int c) override {
        calls.push_back("array " + std::to_string(a) + "," + std::to_string(r) + "," + std::to_string(c));
    }
    void showNoArray() override { calls.push_back("noArray"); }
    void setHorizontalOffset(int v) override { log("offsetX", v); }
    void setVerticalOffset(int v) override { log("offsetY", v); }
    void clearHorizontalOffset() override { calls.push_back("clearOffsetX"); }
    void clearVerticalOffset() override { calls.push_back("clearOffsetY"); }
    void updateUndoButtons() override { calls.push_back("undoButtons"); }
    void updateClipboardButtons() override { calls.push_back("clipboardButtons"); }

private:
    void log(const char* name, int v) { calls.push_back(std::string(name) + " " + std::to_string(v)); }
};

inline std::vector<unsigned char> recordOf(qEqWriter& w) {
    qTape out;
    writeEquationRecord(out, w);
    return std::vector<unsigned char>(out.buffer(), out.buffer() + out.position());
}

// A writer's own undo record as the log holds it.
struct LoggedRecord {
    int kind;
    int position;
    std::vector<unsigned char> block;
};

// The store's records from the oldest, markers left out.
inline std::vector<const qEditLine*> storeRecords(const qStoreList& store) {
    std::vector<const qEditLine*> out;
    for (const qStoreBlock* b = store.first; b; b = b->next) {
        for (int i = b == store.first ? store.startIndex : 0; i < b->used; ++i)
            if (!b->marker[i]) out.push_back(&b->records[i]);
        if (b == store.last) break;
    }
    return out;
}

// The writer's records in logging order. Text deletions save their text in
// the same store; the tests' steps never merge them, so each takes one
// record.
inline std::vector<LoggedRecord> loggedRecords(qEqWriter& w) {
    std::vector<LoggedRecord> out;
    if (!w.ops) return out;
    const std::vector<const qEditLine*> saved = storeRecords(*w.ops->undoStore);
    std::size_t next = 0;
    const long n = w.ops->log->size();
    for (long i = 0; i < n; ++i) {
        const qOpRecord* op = w.ops->log->at(i);
        if (op->code == qOpDeleteChars || op->code == qOpOverwrite) {
            ++next;
        } else if (op->code >= qOpFirstCustom) {
            LoggedRecord r{op->code - qOpFirstCustom, op->column, {}};
            if (op->count > 0 && next < saved.size()) {
                const qEditLine* rec = saved[next++];
                r.block.assign(reinterpret_cast<const unsigned char*>(rec->text),
                               reinterpret_cast<const unsigned char*>(rec->text) + rec->length);
            }
            out.push_back(r);
        }
    }
    return out;
}

inline qEqWriter* emptyWriter(qDocInfo* doc = nullptr) {
    qTape none;
    return new qEqWriter(none, nullptr, doc);
}

}  // namespace eqtest
