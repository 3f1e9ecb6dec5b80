// breakParagraphLines: lays out one paragraph of a document - resolves its
// attributes, measures its lines (or keeps the lines it has, in the
// placing modes), advances the vertical position line by line with the
// spacing before and after, and applies the page rules (page-break bytes,
// keep-together, widow and orphan control) while the editor paginates.
// While it lays out the new lines it replays the old layout's positions so
// that the editor learns where the new layout meets the old one and how
// far the screen must be repainted.
#pragma once

#include <cstdint>

class qEditLine;
struct qDocLine;
struct qLayoutState;

void breakParagraphLines(qEditLine& para, qLayoutState& state);

// The steps on the paragraph's line list and on the old layout's tracking.
void nextLineRecord(qEditLine& para, qLayoutState& state, qDocLine*& line, double minHeight);
void truncateLines(qEditLine& para, qLayoutState& state, qDocLine* line);
void advanceLineY(qEditLine& para, qLayoutState& state, qDocLine* line, double minHeight);
void settleLayoutMode(qEditLine& para, qLayoutState& state, qDocLine* line);

// Points as millimetres snapped up to whole screen pixels; 0 points give 0.
double pointsToSnappedMm(double points, const class qDocInfo& info);
