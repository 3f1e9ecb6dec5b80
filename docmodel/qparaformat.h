// The format record of a paragraph: qParaSpec while the paragraph belongs to
// the document (style, attribute overrides, character defaults and the
// results of the last layout), qParaAttrSpec while the undo log holds the
// line outside the document (attributes only). The paragraph-format
// record of document files and its tape form.
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"
#include "docmodel/qdocline.h"
#include "docmodel/qparaattr.h"
#include "foundation/qeditstr.h"

class qFileStream;
class qTape;
class qParaAttrSpec;

class qParaSpec : public qLineInfo {
public:
    uint8_t styleIndex = 0;
    qParaAttr para;
    qCharAttr chars;
    double top = 0;
    double bottom = 0;
    qDocLine* lines = nullptr;  // owned, the last layout's lines
    uint8_t laidSpaceBefore = 0;
    uint8_t laidLineSpacing = 0;

    qParaSpec() = default;
    // Attributes copied from source, layout empty.
    explicit qParaSpec(const qParaSpec& source);
    explicit qParaSpec(const qParaAttrSpec& source);
    ~qParaSpec() override;
    qParaSpec& operator=(const qParaSpec&) = delete;

    // Releases every laid-out line.
    void freeLines();

    int write(qFileStream& stream, int length) const;
    int read(qFileStream& stream, int& length);
    int writeToTape(qTape& tape, int length) const;
    int readFromTape(qTape& tape, int& length);
    int tapeSize() const { return 29 + 5 * para.tabs.count; }
};

class qParaAttrSpec : public qLineInfo {
public:
    uint8_t styleIndex = 0;
    qParaAttr para;
    qCharAttr chars;
};

// The line's qParaSpec, or null (no information, or a qParaAttrSpec).
inline qParaSpec* paraSpecOf(const qEditLine& line) { return dynamic_cast<qParaSpec*>(line.info); }

// The line leaves the document for the undo log: its qParaSpec becomes a
// qParaAttrSpec (kept when no memory).
void makeParaAttrSpec(qEditLine& line);
// The line comes back: a fresh qParaSpec copied from its attributes, layout empty
// (without memory the line is left without a format record).
void cloneParaSpec(qEditLine& line);
