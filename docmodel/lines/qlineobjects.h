// What the line engine asks of the document's embedded objects: the entry
// at an index of the object table, whether it spans the line, its extents
// on the two displays, its width on a display, and painting it. Kept in
// one place so that measuring, positions and drawing agree on what an
// index without an object means (nothing measured, nothing drawn).
#pragma once

#include <cstdint>

class qDocInfo;
class qObject;
class zDisplay;
struct qDrawTarget;

// The object at index of the document's object table; null when the table
// has no entries, the index is outside it or the entry is empty.
qObject* lineObjectAt(const qDocInfo& info, int index);
// Full-width objects get the line's room in mm before they are measured;
// then the five extents: printer width, printer ascent, printer descent,
// display width, display descent (the first preset to maxWidth for a
// full-width object, the others to 0).
void measureLineObject(qObject* object, qDocInfo& info, int32_t maxWidth, int32_t ext[5]);
int32_t lineObjectPixelWidth(qObject* object, zDisplay* display);
int32_t lineObjectPixelHeight(qObject* object, zDisplay* display);
int32_t lineObjectPixelBaseline(qObject* object, zDisplay* display);
void paintLineObject(qObject* object, int32_t x, int32_t yBottom, int32_t width, int32_t height, int32_t descent,
                     const qDrawTarget& target, int32_t number);
