// Editing an image in the Image dialog: the parts of the working copy that
// differ from the image are found, the image's old parts go to the undo
// tape and the new ones to the redo tape (the settings-record form that
// loadSettings applies), and the image takes the new parts over.
//
// The image never takes the dialog's variable references: changed names
// are bound again in the module, and frozen data is made afresh from the
// variables' current values, as an undo or redo makes it. So no frozen copy
// is ever shared between the image and the dialog's working copy.
#include <vector>

#include "foundation/qmessage.h"
#include "foundation/qstream.h"
#include "views/window/qimage.h"
#include "views/window/qimageeditdlg.h"

namespace {

template <class R> std::vector<uint8_t> tapeBytes(const R& r) {
    qTape t(64);
    r.writeToTape(t);
    return std::vector<uint8_t>(t.buffer(), t.buffer() + t.position());
}

// A scale's bytes without the bit that only says whether data was found.
std::vector<uint8_t> scaleBytes(qGraphScale s) {
    s.flags &= uint8_t(~qGraphScale::EXTENT_FOUND);
    return tapeBytes(s);
}

std::vector<uint8_t> axesBytes(qGraphAxes a) {
    a.scale.flags &= uint8_t(~qGraphScale::EXTENT_FOUND);
    return tapeBytes(a);
}

}  // namespace

int qImage::editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) {
    qImageEditDlg dlg(parent, this, module, standalone != 0);
    if (!dlg.built() || !dlg.ok()) return 0;
    qImage& copy = *dlg.workingCopy();

    const bool freezeToggled = copy.isFrozen() != isFrozen();
    const bool stillFrozen = !freezeToggled && isFrozen();
    uint16_t parts = 0;
    bool refreeze = false;
    for (int i = 0; i < 4; ++i)
        if (copy.binding.names[i] != binding.names[i]) {
            parts |= PART_NAMES;
            refreeze = stillFrozen;
        }
    if (refreeze) {
        qOKCMessage question("Data was modified while in Freeze Data mode!\nWill refresh and freeze again.", "Image",
                             parent);
        if (!question.ok()) return 0;
    }
    if (copy.orientation != orientation) parts |= PART_ORIENTATION;
    if (copy.windowWidth != windowWidth || copy.windowHeight != windowHeight) parts |= PART_WINDOW;
    if (copy.zoom != zoom) parts |= PART_ZOOM;
    if (tapeBytes(copy.style) != tapeBytes(style)) parts |= PART_STYLE;
    if (tapeBytes(copy.titles) != tapeBytes(titles)) parts |= PART_TITLES;
    if (axesBytes(copy.xAxes) != axesBytes(xAxes)) parts |= PART_X_AXES;
    if (axesBytes(copy.yAxes) != axesBytes(yAxes)) parts |= PART_Y_AXES;
    if (scaleBytes(copy.valueScale) != scaleBytes(valueScale)) parts |= PART_VALUE_SCALE;
    if (copy.imageFlags != imageFlags) parts |= PART_FLAGS;

    if (freezeToggled) {
        parts |= PART_FLAGS;
        if (isFrozen()) setFrozen(false);
    } else if (refreeze) {
        setFrozen(false);
        imageFlags &= uint8_t(~FROZEN);
    }
    if (parts || refreeze) {
        before.writeRaw(parts);
        after.writeRaw(parts);
    }
    if (parts & PART_NAMES) {
        binding.writeToTape(before);
        copy.binding.writeToTape(after);
        for (int i = 0; i < 4; ++i) binding.setName(i, copy.binding.names[i]);
        binding.bind(module);
    }
    if (parts & PART_ORIENTATION) {
        before.writeRaw(orientation);
        after.writeRaw(copy.orientation);
        orientation = copy.orientation;
    }
    if (parts & PART_WINDOW) {
        writeWindow(before);
        copy.writeWindow(after);
        windowWidth = copy.windowWidth;
        windowHeight = copy.windowHeight;
        windowWidthD = copy.windowWidthD;
        windowHeightD = copy.windowHeightD;
    }
    if (parts & PART_ZOOM) {
        before.writeRaw(zoom);
        after.writeRaw(copy.zoom);
        zoom = copy.zoom;
        updatePixelsPerElement();
    }
    if (parts & PART_STYLE) {
        style.writeToTape(before);
        copy.style.writeToTape(after);
        style = copy.style;
    }
    if (parts & PART_TITLES) {
        titles.writeToTape(before);
        copy.titles.writeToTape(after);
        titles = copy.titles;
    }
    if (parts & PART_X_AXES) {
        xAxes.writeToTape(before);
        copy.xAxes.writeToTape(after);
        xAxes = copy.xAxes;
    }
    if (parts & PART_Y_AXES) {
        yAxes.writeToTape(before);
        copy.yAxes.writeToTape(after);
        yAxes = copy.yAxes;
    }
    if (parts & PART_VALUE_SCALE) {
        valueScale.writeToTape(before);
        copy.valueScale.writeToTape(after);
        valueScale = copy.valueScale;
    }
    if (copy.isFrozen() && !binding.isFrozen()) {
        setFrozen(true);
        if (refreeze) imageFlags |= FROZEN;
    }
    if (parts & PART_FLAGS) {
        before.writeRaw(imageFlags);
        after.writeRaw(copy.imageFlags);
        imageFlags = copy.imageFlags;
    }
    computeScales(1);
    changedParts |= X_STALE | Y_STALE | MATRIX_STALE;
    qObject::markForRefresh();
    int w = 0, h = 0;
    dataDimensions(w, h);
    rememberedWidth = w;
    rememberedHeight = h;
    return 1;
}
