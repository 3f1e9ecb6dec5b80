// qStyleAttr, one paragraph style (paragraph attributes and character
// attributes), and qStyleTable, a document's styles with the default style
// that stands in for an index outside the table. Tagged records, tape forms
// and the RTF stylesheet group. The global style count and names are the
// application's (eight styles, "Normal" to "User4").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/qcharattr.h"
#include "docmodel/qparaattr.h"

class qFileStream;
class qTape;
class qRtfOut;

struct qStyleAttr {
    qParaAttr para;
    qCharAttr chars;

    void copyFrom(const qStyleAttr& other) {
        para.copyFrom(other.para);
        chars = other.chars;
    }
    // Inherit fields take ref's values (paragraph and characters).
    void resolve(const qStyleAttr& ref) {
        para.resolve(ref.para);
        resolveCharAttr(chars, ref.chars);
    }

    int read(qFileStream& stream);
    int write(qFileStream& stream) const;
    int readFromTape(qTape& tape);
    int writeToTape(qTape& tape) const;
    int writeRtf(qRtfOut& out, const qStyleAttr& ref) const;
};

// The state an RTF reader starts each paragraph in after "\pard\plain":
// font 0, 12 points, the automatic colour, normal position, bold, italic and
// underline off; left aligned, no indents, no spacing, no stops, no keep.
const qStyleAttr& rtfResetState();
// The automatic colour of the reset state: no colour-table index equals it.
inline constexpr uint8_t RTF_AUTO_COLOR = 0xFE;

extern int16_t g_styleCount;
extern std::vector<std::string> g_styleNames;

class qStyleTable {
public:
    int16_t count = 0;
    qStyleAttr* styles = nullptr;  // owned; count styles
    qStyleAttr defaultStyle;

    qStyleTable();
    ~qStyleTable();
    qStyleTable(const qStyleTable&) = delete;
    qStyleTable& operator=(const qStyleTable&) = delete;

    // Style i; the default style outside the table or without a style array.
    const qStyleAttr& style(int i) const { return (styles && i >= 0 && i < count) ? styles[i] : defaultStyle; }
    qStyleAttr& style(int i) { return (styles && i >= 0 && i < count) ? styles[i] : defaultStyle; }
    // The style of a paragraph: an index outside the table counts as 0.
    const qStyleAttr& paragraphStyle(int i) const {
        if (!styles) return defaultStyle;
        return styles[(i >= 0 && i < count) ? i : 0];
    }
    // Style i with its remaining inherit values taken from the default style.
    void resolvedStyle(int i, qStyleAttr& out) const;

    void copyTo(qStyleTable& other) const;

    // The table's record; fromStream (when given) receives how many of
    // the table's styles came from the stream - the others are copies of
    // defaultStyle.
    int read(qFileStream& stream, int* fromStream = nullptr);
    int write(qFileStream& stream) const;
    int readFromTape(qTape& tape);
    int writeToTape(qTape& tape) const;
    int tapeSize() const;
    int writeRtf(qRtfOut& out) const;
};
