// The line engine's side of the embedded objects: thin calls of qObject,
// and the lookup of an index in the document's object table.
#include "docmodel/lines/qlineobjects.h"

#include <algorithm>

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
    // An object never takes negative room: whatever its own sizes say, the
    // lines get widths and an ascent of 0 or more, and a descent that does
    // not make the object's height negative.
    ext[0] = std::max(pw, 0);
    ext[1] = std::max(pa, 0);
    ext[2] = std::max(pd, -ext[1]);
    ext[3] = std::max(dw, 0);
    ext[4] = std::max(dd, 0);
}

int32_t lineObjectPixelWidth(qObject* object, zDisplay* display) {
    return object ? std::max(object->pixelWidth(display), 0) : 0;
}
int32_t lineObjectPixelHeight(qObject* object, zDisplay* display) {
    return object ? std::max(object->pixelHeight(display), 0) : 0;
}
// Within the object's height: the baseline lies on it or below its top.
int32_t lineObjectPixelBaseline(qObject* object, zDisplay* display) {
    if (!object) return 0;
    return std::clamp(object->pixelBaseline(display), 0, lineObjectPixelHeight(object, display));
}

// Every pass that draws a document's objects comes through here. A pass
// off the screen (a printer, a PDF, a picture for the clipboard) draws an
// object from its data as it stands and leaves the screen's account alone:
// a refresh the screen still owes the object (its view out of sight when a
// run ended) stays owed, so that the screen draws the new data when it
// reaches the object, not the picture it kept from before.
void paintLineObject(qObject* object, int32_t x, int32_t yBottom, int32_t width, int32_t height, int32_t descent,
                     const qDrawTarget& target, int32_t number) {
    if (!object) return;
    const bool offScreen = target.display && target.display->kind() != zDisplayKind::Window;
    const bool owed = offScreen && object->needsRefresh();
    object->paint(x, yBottom, width, height, descent, target, number);
    if (owed) object->qObject::markForRefresh();
}
