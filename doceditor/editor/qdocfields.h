// The states a range scan works in: qScanInfo (the range and its mode, and
// during a paste the fragment's font, colour and object-index tables) and
// qFieldsInfo (the caption and equation counts of the range, the totals of
// the document, the flags of a renumbering pass and the numbers that the
// fields of a copied fragment held for captions outside it). Copy, Cut,
// Paste and Delete fill them; the two renumbering passes read them.
#pragma once

#include <cstdint>

#include "docmodel/qcolortable.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qparatext.h"
#include "docmodel/qshortarray.h"

// The four numbered kinds, in this order.
enum qFieldKind : int { FK_FIGURE = 0, FK_TABLE = 1, FK_REFERENCE = 2, FK_EQUATION = 3, FK_COUNT = 4 };

// The kind of a caption or equation code, or -1.
inline int captionKind(unsigned code) {
    switch (code) {
    case PC_FIGURE_CAPTION: return FK_FIGURE;
    case PC_TABLE_CAPTION: return FK_TABLE;
    case PC_REFERENCE_CAPTION: return FK_REFERENCE;
    case PC_EQUATION: return FK_EQUATION;
    default: return -1;
    }
}
// The kind of a number field code, or -1 (the fields are in kind order).
inline int numberFieldKind(unsigned code) {
    return isNumberFieldCode(code) ? int(code - PC_FIGURE_NUMBER) : -1;
}
// The caption (equation) code of a kind.
inline uint8_t captionCodeOf(int kind) {
    static constexpr uint8_t codes[FK_COUNT] = {PC_FIGURE_CAPTION, PC_TABLE_CAPTION, PC_REFERENCE_CAPTION, PC_EQUATION};
    return codes[kind];
}

struct qScanInfo {
    int32_t remapping = 0;   // a pasted fragment is being fitted in
    int32_t collecting = 0;  // a copied or cut range is being gathered
    int32_t rangeStartPara = 0, rangeEndPara = 0;
    int32_t rangeStartChar = 0, rangeEndChar = 0;  // end exclusive
    qFontTable clipFonts;     // the pasted fragment's tables
    qColorTable clipColors;
    qShortArray clipObjects;  // object indexes; its cursor is the base of list positions
};

struct qFieldsInfo {
    int32_t origFirst[FK_COUNT] = {}, origLast[FK_COUNT] = {};
    int32_t first[FK_COUNT] = {}, last[FK_COUNT] = {};
    int32_t rangeStartPara = 0, rangeEndPara = 0, rangeStartChar = 0, rangeEndChar = 0;
    int32_t recordUndo = 0;    // a pass records its changes and closes the step
    int32_t clearMarks = 0;    // pending marks become "_"
    int32_t markRemoved = 0;   // fields of removed captions become pending
    int32_t renumberRefs = 0;  // number fields follow their captions
    int32_t present[FK_COUNT] = {};
    int32_t count[FK_COUNT] = {};
    int32_t cursor = 0;        // the paragraph a pass continues at
    // The numbers the fields of a copied fragment held for captions outside
    // it, in the order met.
    qShortArray fieldQ[FK_COUNT];

    // Flags, counters and range cleared; the lists stay.
    void clearCounters() {
        for (int k = 0; k < FK_COUNT; ++k) origFirst[k] = origLast[k] = first[k] = last[k] = present[k] = count[k] = 0;
        rangeStartPara = rangeEndPara = rangeStartChar = rangeEndChar = 0;
        recordUndo = clearMarks = markRemoved = renumberRefs = 0;
        cursor = 0;
    }
    bool anyPresent() const { return present[0] || present[1] || present[2] || present[3]; }
};
