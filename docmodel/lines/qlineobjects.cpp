// The line engine's side of the embedded objects: thin calls of qObject,
// and the lookup of an index in the document's object table.
#include "docmodel/lines/qlineobjects.h"

#include "docmodel/objects/qobject.h"
#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocinfo.h"

qObject* lineObjectAt(const qDocInfo& info, int index) {
    // The document's first word points to its object table.
    auto* table = static_cast<const qObjectList*>(info.objectList);
    return table ? table->objectAt(index) : nullptr;
}

void measureLineObject(qObject* object, qDocInfo& info, int32_t maxWidth, int32_t ext[5]) {
    for (int i = 0; i < 5; ++i) ext[i] = 0;
    if (!object) return;
    if (object->isFullWidth()) {
        ext[0] = maxWidth;
        // The room for the line in mm on the measuring display.
        object->setWidth(maxWidth > 0 ? maxWidth / info.printerXScale : 0.0);
    }
    int pw = ext[0], pa = 0, pd = 0, dw = 0, dd = 0;
    object->computeExtents(pw, pa, pd, dw, dd);
    ext[0] = pw;
    ext[1] = pa;
    ext[2] = pd;
    ext[3] = dw;
    ext[4] = dd;
}

int32_t lineObjectPixelWidth(qObject* object, zDisplay* display) { return object ? object->pixelWidth(display) : 0; }
int32_t lineObjectPixelHeight(qObject* object, zDisplay* display) { return object ? object->pixelHeight(display) : 0; }
int32_t lineObjectPixelBaseline(qObject* object, zDisplay* display) {
    return object ? object->pixelBaseline(display) : 0;
}

void paintLineObject(qObject* object, int32_t x, int32_t yBottom, int32_t width, int32_t height, int32_t descent,
                     const qDrawTarget& target, int32_t number) {
    if (object) object->paint(x, yBottom, width, height, descent, target, number);
}
