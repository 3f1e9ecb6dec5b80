// Bitmap and tool-bar buttons: pictures from the resources, recoloured.
#include "ui/qbitmapbutton.h"

#include "platform/qt/qfixbitmap.h"
#include "platform/qt/zresource.h"

// Loads button pictures in the desktop's colours and builds the tool-bar buttons on them. The
// constructors get their pictures through loadBitmap, whose first call also sets the design face
// colour before anything is recoloured. While the gray flag is set, press and release both return
// 1; otherwise a release first moves the focus to the parent.
zBitmap qBitmapButton::loadBitmap(int resourceId) {
    static bool designRead = false;
    if (!designRead) {
        qFixBitmap::setDesignFaceColorFrom(zLoadBitmapResource(9841));
        designRead = true;
    }
    zBitmap b = zLoadBitmapResource(resourceId);
    if (!b.isNull()) qFixBitmap::fixColors(b);
    return b;
}

qBitmapButton::qBitmapButton(zWindow* parent, int id, int width, int height, uint32_t style, int bitmapId)
    : zBitmapButton(parent, id, width, height, style, loadBitmap(bitmapId < 0 ? id : bitmapId)) {}

qBitmapButton::~qBitmapButton() = default;

qToolbarButton::qToolbarButton(zWindow* parent, int id, int width, int height, uint32_t style)
    : qBitmapButton(parent, id, width, height, style) {}

int qToolbarButton::onButtonDown(int, int) { return grayFlag ? 1 : 0; }

int qToolbarButton::onButtonUp(int, int) {
    if (grayFlag) return 1;
    if (parent()) parent()->setFocus();
    return 0;
}

// The base constructor has already loaded the id's picture, so bitmap() supplies the normal one;
// holding both lets showMixed swap without reloading.
qToolbarButton3S::qToolbarButton3S(zWindow* parent, int id, int width, int height, int mixedBitmapId, uint32_t style)
    : qToolbarButton2S(parent, id, width, height, style), normal_(bitmap()), mixed_(loadBitmap(mixedBitmapId)) {}

void qToolbarButton3S::showMixed(bool on) {
    if (on == mixedShown_) return;
    mixedShown_ = on;
    setBitmap(on ? mixed_ : normal_);
}
