// The three writers that turn a paragraph into bytes for the outside world:
// the raw text for the private clipboard format, plain text for the text
// clipboard format (fields become their texts, codes without text vanish)
// and RTF for the export of documents (formatting as control words relative
// to the state already written, escaped text, fields, objects, breaks).
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"
#include "docmodel/qparaattr.h"

class qEditLine;
class qTape;
class qRtfOut;
class qStyleTable;

// What the writers need of a document's object table: the objects the text
// names by index. The object table implements it.
class qParaObjects {
public:
    virtual ~qParaObjects() = default;
    // The kind letter of the object at index; 0 when the index holds none.
    virtual char kindLetter(int index) const = 0;
    virtual void writePlainText(int index, qTape& tape) = 0;
    virtual void writeRtf(int index, qRtfOut& out) = 0;
    // A numbered equation's picture with its number.
    virtual void writeEquationRtf(int index, qRtfOut& out, int number) = 0;
};

// The formatting state an RTF section is in, carried from paragraph to
// paragraph. A new state (style -1, every attribute inherit) makes the first
// paragraph open with "\pard\plain".
struct qRtfParaState {
    int lastStyle = -1;
    qParaAttr lastPara;
    qCharAttr lastChars;
};

// The text bytes from start to end (or the length) as they stand; a byte 10
// follows when end lies beyond the length.
void copyRangeToTape(const qEditLine& para, qTape& tape, int32_t start, int32_t end);
// The plain text of the range; 13, 10 follow when end lies beyond the length.
void writeParaPlainText(const qEditLine& para, qTape& tape, int32_t start, int32_t end, qParaObjects* objects);
// One whole paragraph as RTF; 1 when the output is still good.
int writeParaRtf(const qEditLine& para, qRtfOut& out, qParaObjects* objects, const qStyleTable& styles,
                 qRtfParaState& state);
