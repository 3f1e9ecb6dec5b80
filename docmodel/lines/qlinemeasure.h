// measureLine: lays out one line of a document paragraph. It walks the
// paragraph text from the line's start, measures every run of characters
// and every inline element on the measuring display (where the break is
// decided, so a line breaks alike on screen and on paper) and on the
// current display (whose widths drawing uses), decides where the line
// ends and records the line's height, descents and widths. On the way it
// writes the gaps of tab elements into the text and clears code bytes the
// text format gives no meaning.
#pragma once

#include <cstdint>

class qTabArray;
struct qDocLine;
struct qLayoutState;
struct qStyleAttr;

// line: start and startAttr set by the caller; text: the paragraph's bytes
// (written: tab gaps, meaningless codes become 0); x0: mm from the left
// margin where the line starts; maxWidth: room in measuring pixels; tabs:
// the paragraph's stops with inherit values resolved. Returns the end of
// the line (the next line's start) and sets state.endAttr.
int32_t measureLine(qDocLine& line, uint8_t* text, int32_t length, qLayoutState& state, double x0, int32_t maxWidth,
                    const qStyleAttr& style, const qTabArray& tabs);

// Extent calls made by measureLine so far (benchmarks).
long measureLineExtentCalls();
