// Questions about one paragraph (a line record with its qParaSpec) and the
// position walkers that define how the caret passes over inline codes:
// attribute codes are invisible, fields, captions and objects are passed as
// one unit, and number fields can be entered digit by digit. The walkers
// work on the text alone; the other queries do nothing, or give 0, for a
// line without a format record. Bytes at or beyond the paragraph's length read as 0.
#pragma once

#include <cstdint>

#include "docmodel/qcharattr.h"

class qEditLine;
class qDocInfo;
class qStyleTable;
struct qDocLine;

int paraLineCount(const qEditLine& para);
qDocLine* paraLineAt(const qEditLine& para, int n);
int paraLineOfPosition(const qEditLine& para, int32_t position, bool atEnd);
double paraLineHeight(const qEditLine& para, int n, const qDocInfo& info);
int paraKeepsWithNext(const qEditLine& para, const qStyleTable& styles);

void skipElementAt(const qEditLine& para, int32_t& position);
void skipToElementEnd(const qEditLine& para, int32_t& position);
void elementStartBefore(const qEditLine& para, int32_t& position);
void skipAttrCodesBack(const qEditLine& para, int32_t& position);
void skipAttrCodesForward(const qEditLine& para, int32_t& position);
void stepLeft(const qEditLine& para, int32_t& position);
void stepRight(const qEditLine& para, int32_t& position);
void skipGapForward(const qEditLine& para, int32_t& position);
void skipWordForward(const qEditLine& para, int32_t& position);
void toNextWordEnd(const qEditLine& para, int32_t& position);
void wordLeft(const qEditLine& para, int32_t& position);
void wordRight(const qEditLine& para, int32_t& position);

// Applies the attribute elements at position to attr; returns the first
// byte that is not an attribute code (0 at the end).
uint8_t applyAttrCodes(const qEditLine& para, int32_t position, qCharAttr& attr);
// applyAttrCodes, then attr resolved against the paragraph's style.
uint8_t charAttrAt(const qEditLine& para, const qDocInfo& info, int32_t position, qCharAttr& attr);
void settleOnAttrCodes(const qEditLine& para, const qDocInfo& info, int32_t& position, int32_t other,
                       qCharAttr& attr);
// The attributes of a range (start on line firstLine to end on line
// lastLine) and the mask of the fields that vary over it (127: all).
void rangeCharAttrs(const qEditLine& para, int firstLine, int32_t start, int lastLine, int32_t end,
                    const qDocInfo& info, qCharAttr& attr, uint16_t& mask);
