// Character positions and x offsets in a laid-out paragraph: the hit test
// that turns a document point into a line and a position (and tells what
// was hit), and the placement that turns a position into a line's y range
// and the caret's x. Both walk a line's text exactly as measuring and
// drawing do - the same fonts, raised-text sizes, overhang rule, stored
// tab widths, justification and element texts - so the caret and the
// hits agree with what is drawn. The caret moves of the paragraph queries
// (a step or a word left or right, then the caret placed again) are here
// too, since placing needs the line walk.
#pragma once

#include <cstdint>

class qEditLine;
class qDocInfo;
struct qDocLine;
struct qParaPosInfo;
struct qStyleAttr;

void hitTestParagraph(const qEditLine& para, double x, double y, int firstLine, double paraTop, qParaPosInfo& pos,
                      qDocInfo& info);
void locatePosition(const qEditLine& para, int32_t position, int targetLine, int firstLine, double paraTop,
                    qParaPosInfo& pos, qDocInfo& info);
void hitTestLine(const qDocLine& line, double x, const qStyleAttr& style, const uint8_t* text, int16_t length,
                 qParaPosInfo& pos, qDocInfo& info);
void locateInLine(const qDocLine& line, int32_t position, const qStyleAttr& style, const uint8_t* text,
                  int16_t length, qParaPosInfo& pos, qDocInfo& info);

// Caret moves: a step or a word, then the caret placed on its line.
void caretLeft(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info);
void caretRight(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info);
void caretWordLeft(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info);
void caretWordRight(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info);
void caretLineBack(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info);
void caretLineForward(const qEditLine& para, qParaPosInfo& pos, qDocInfo& info);
