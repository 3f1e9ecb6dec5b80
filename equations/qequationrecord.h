// The equation record: the one stored form of an equation, kept by its
// document object on a memory tape and written length-prefixed into
// program files, document files and tapes. Little-endian, no header:
//   int32 N; N character bytes; N kind bytes; the runs offsetX, offsetY,
//   sizePercent, fontNumber (16-bit values), style, mode, hats[0..3]
//   (8-bit values), each in its record form; int16 baseSize, int16
//   lineSpacing, uint8 zoom, uint8 eqFlags, uint8 maxNameLength, int16
//   standardFont, int16 greekFont.
//
// A record comes from outside (files, clipboard, undo tapes), so the reader
// checks it before it trusts it: N from 5 to the line limit with both
// layers on the tape before anything is allocated, then the text's
// structure (checkEquationText), every run covering exactly N positions and
// a zoom of 1, 2 or 4. A record that fails leaves its writer invalid.
#pragma once

#include <cstdint>

class qEqWriter;
class qTape;

enum qEqRecordStatus : int32_t {
    EQR_OK = 0,
    EQR_SHORT = 1,     // the tape ends inside the record
    EQR_LENGTH = 2,    // N out of range, or its layers not on the tape
    EQR_TEXT = 3,      // the layers fail the structure check
    EQR_RUNS = 4,      // a run does not cover the text exactly
    EQR_SETTINGS = 5,  // zoom other than 1, 2 or 4
    EQR_MEMORY = 6,    // a block could not be had
};

// Smallest record text: an empty equation (30, Rows head, 30, 31, 31).
inline constexpr int EQ_MIN_TEXT_LENGTH = 5;

// Appends the writer's record at the tape's position (bits 0 and 1 of
// eqFlags are set from autoSpacing and inheritBaseSize first).
void writeEquationRecord(qTape& tape, qEqWriter& writer);
// Reads a record from the tape's position into a writer whose layers are
// still empty; the result (also left in writer.recordStatus) is EQR_OK or
// what failed.
int readEquationRecord(qTape& tape, qEqWriter& writer);

// The structure of a whole equation's two layers: one Rows group from 0 to
// n - 1; group marks 30 and 31 at the same places in both layers (parameter
// bytes aside); every head (kinds 33-62) right after an opening mark and
// followed by exactly its slot groups (the code's count when positive, at
// least one row for Rows, R x C cells after two parameter bytes R, C >= 1
// for the arrays); parameter bytes only there; the integrals (codes 18-25)
// with 1 to 10 signs; any other position of kind 120-126.
bool checkEquationText(const unsigned char* chars, const unsigned char* kinds, int n);
// The same rules for slot content (characters and whole template groups),
// as a fragment pasted into a slot holds.
bool checkEquationSlotText(const unsigned char* chars, const unsigned char* kinds, int n);
