// Paragraph attribute setters: each changes one field of a paragraph's
// format record against a reference, the paragraph attributes of its style.
// A value equal to the style's is not stored: the field goes back to its
// inherit value, so the paragraph follows later changes of its style. Each
// answers 1 when the format record changed (the editor then records undo and
// lays the paragraph out again). Also the line-start fixes after edits.
#pragma once

#include <cstdint>

class qEditLine;
class qParaAttr;
class qTabArray;

int setParaSpaceBefore(qEditLine& line, uint8_t value, const qParaAttr& ref);
int setParaSpaceAfter(qEditLine& line, uint8_t value, const qParaAttr& ref);
int setParaLineSpacing(qEditLine& line, uint8_t value, const qParaAttr& ref);
int setParaAlignment(qEditLine& line, uint8_t value, const qParaAttr& ref);
int setParaFirstIndent(qEditLine& line, float value, const qParaAttr& ref);
int setParaLeftIndent(qEditLine& line, float value, const qParaAttr& ref);
int setParaRightIndent(qEditLine& line, float value, const qParaAttr& ref);
int setParaTabs(qEditLine& line, const qTabArray& stops, const qParaAttr& ref);
// state in bits 0-1: 1 on, 2 off, 3 inherit.
int setParaKeep(qEditLine& line, uint8_t state, const qParaAttr& ref);
// state already in bits 2-3: 4 on, 8 off, 12 inherit.
int setParaKeepWithNext(qEditLine& line, uint8_t state, const qParaAttr& ref);
// All ten setters with the fields of attrs; 1 when any changed.
int applyParaAttrs(qEditLine& line, const qParaAttr& attrs, const qParaAttr& ref);

// After delta bytes were inserted (delta > 0) or deleted at position: every
// line that begins after position moves by delta, not below position.
void shiftLineStarts(qEditLine& line, int32_t position, int32_t delta);
// Every line that begins after position gets start 0 until the next layout.
void resetLineStarts(qEditLine& line, int32_t position);
