// Test helpers of the equation document object: equation records written
// by the writer (a fraction, a sum with limits, a matrix in brackets), the
// dialog stand-in that edits the writer and answers OK or Cancel, and the
// PNG size of an RTF picture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "equations/display/qeqeditor.h"
#include "equations/qeqdlg.h"
#include "equations/qeqtemplatecode.h"
#include "equations/qequationrecord.h"
#include "equations/qeqwriter.h"
#include "foundation/qstream.h"

namespace eqobj {

// A record written by a full writer of the empty equation after edit ran.
inline std::vector<uint8_t> recordOf(qDocInfo* doc, const std::function<void(qEqWriter&)>& edit) {
    qTape empty;
    qEqWriter w(empty, qEqEditor::current() ? qEqEditor::current()->templates() : nullptr, doc);
    if (edit) edit(w);
    qTape out;
    writeEquationRecord(out, w);
    return std::vector<uint8_t>(out.buffer(), out.buffer() + out.position());
}

inline void typeVariables(qEqWriter& w, const char* letters) {
    for (const char* c = letters; *c; ++c) w.insertVariable(*c);
}

// a over b.
inline void fraction(qEqWriter& w) {
    w.insertTemplate(EQT_FRACTION, 1, 0, 0, nullptr);
    typeVariables(w, "ab");
}
// A sum over i with limits and a body.
inline void sumWithLimits(qEqWriter& w) {
    w.insertTemplate(EQT_UNDER_OVER_SYM, 1, 0, 0, nullptr);
    typeVariables(w, "xi");
}
// A two by two matrix in brackets.
inline void matrix(qEqWriter& w) {
    w.insertTemplate(EQT_FENCE, 17, 0, 0, nullptr);
    const unsigned char params[2] = {2, 2};
    w.insertTemplate(EQT_ARRAY, 3, 4, 2, params);
    typeVariables(w, "abcd");
}

// A dialog as the writer sees it: Math or Text mode and a font.
class StandInDialog : public qEqDlg {
public:
    int textMode = 0, font = -1;
    int isTextMode() override { return textMode; }
    int isGreekInput() override { return 0; }
    int fontIndex() override { return font; }
    int size() override { return 12; }
    int italic() override { return 0; }
    int bold() override { return 0; }
    int underline() override { return 0; }
    int showSpaces() override { return 0; }
    void setMode(int) override {}
    void setFontIndex(int) override {}
    void setSize(int) override {}
    void setBaseSize(int) override {}
    void setItalic(int) override {}
    void setBold(int) override {}
    void setUnderline(int) override {}
    void setRowsAlignment(int) override {}
    void showArrayAtCursor(int, int, int) override {}
    void showNoArray() override {}
    void setHorizontalOffset(int) override {}
    void setVerticalOffset(int) override {}
    void clearHorizontalOffset() override {}
    void clearVerticalOffset() override {}
    void updateUndoButtons() override {}
    void updateClipboardButtons() override {}
};

// The runner tests install: edits the writer (when set) and answers.
struct RunnerInstalled {
    int answer = 1;
    int runs = 0;
    std::function<void(qEqWriter&)> edit;
    RunnerInstalled() {
        qEqEditor::setDialogRunner([this](zWindow*, qEqWriter& w) {
            ++runs;
            if (edit) edit(w);
            return answer;
        });
    }
    ~RunnerInstalled() { qEqEditor::setDialogRunner(nullptr); }
};

// The pixel size of each PNG picture in RTF text (from its IHDR chunk).
struct PngSize {
    int width = 0, height = 0;
};
inline std::vector<PngSize> rtfPngSizes(const std::string& rtf) {
    std::vector<PngSize> out;
    std::size_t at = 0;
    while ((at = rtf.find("\\pngblip", at)) != std::string::npos) {
        std::size_t hex = rtf.find('\n', at);
        if (hex == std::string::npos) break;
        std::string bytes;
        for (std::size_t i = hex; i < rtf.size() && bytes.size() < 24; ++i) {
            if (rtf[i] == '\n') continue;
            if (i + 1 >= rtf.size()) break;
            bytes.push_back(char(std::stoi(rtf.substr(i, 2), nullptr, 16)));
            ++i;
        }
        auto be32 = [&](int o) {
            return int(uint8_t(bytes[o]) << 24 | uint8_t(bytes[o + 1]) << 16 | uint8_t(bytes[o + 2]) << 8 |
                       uint8_t(bytes[o + 3]));
        };
        if (bytes.size() >= 24) out.push_back({be32(16), be32(20)});
        at = hex;
    }
    return out;
}

// The integer after a control word's first occurrence from `from` on; -1
// when absent.
inline long rtfNumber(const std::string& rtf, const std::string& word, std::size_t from = 0) {
    const std::size_t at = rtf.find(word, from);
    if (at == std::string::npos) return -1;
    return std::stol(rtf.substr(at + word.size()));
}

}  // namespace eqobj
