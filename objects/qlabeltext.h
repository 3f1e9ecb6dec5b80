// Label texts: titles, axis titles, legend entries and table column titles
// are plain bytes in which backslash codes switch bold (\b), italic (\i),
// underline (\u), the Symbol face (\g), superscript (\sp) and subscript
// (\sb), return to the label's size (\s, \s0), break lines (\n) and raise
// or lower the rest (\up and \dn with half-points). "\\" is one backslash.
//
// One tokenizer serves the three readers: measuring and drawing (in
// objects/window/qlabeldraw.h) and the RTF writer here.
#pragma once

#include <cstdint>

class qRtfOut;

enum class qLabelCode : uint8_t {
    Run,        // text bytes
    Bold,       // \b, \b0
    Italic,     // \i, \i0
    Underline,  // \u, \u0
    Greek,      // \g, \g0
    Super,      // \sp
    Sub,        // \sb
    Size,       // \s, \s0
    Line,       // \n, \n0
    Up,         // \up digits
    Down,       // \dn digits
    Other,      // any other letter: no effect
};

struct qLabelToken {
    qLabelCode code = qLabelCode::Run;
    bool off = false;          // the code's '0' form
    int number = 0;            // \up, \dn: the first three digits
    const char* text = nullptr;  // Run: its bytes
    int length = 0;
    bool pairedBackslash = false;  // Run: ended at "\\" (its last byte is one backslash)
};

class qLabelReader {
public:
    // rtf: \up and \dn take no digits and no blank (the RTF writer passes
    // them on as text).
    explicit qLabelReader(const char* text, bool rtf = false) : p_(text ? text : ""), rtf_(rtf) {}
    // The next run or code; false at the NUL (or at a last lone backslash).
    bool next(qLabelToken& token);

private:
    const char* p_;
    bool rtf_;
};

// The label as RTF; fontNumber is the RTF font of the label's own face.
void writeRtfLabelText(qRtfOut& out, const char* text, int fontNumber);
