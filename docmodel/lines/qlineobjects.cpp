// Until the document's object table is wired in, no index has an object.
#include "docmodel/lines/qlineobjects.h"

qObject* lineObjectAt(const qDocInfo&, int) { return nullptr; }
void measureLineObject(qObject*, qDocInfo&, int32_t, int32_t ext[5]) {
    for (int i = 0; i < 5; ++i) ext[i] = 0;
}
int32_t lineObjectPixelWidth(qObject*, zDisplay*) { return 0; }
int32_t lineObjectPixelHeight(qObject*, zDisplay*) { return 0; }
int32_t lineObjectPixelBaseline(qObject*, zDisplay*) { return 0; }
void paintLineObject(qObject*, zDisplay*, int32_t, int32_t, int32_t, int32_t, int32_t, const qLineDrawInfo&, int32_t) {}
