// The ruler strip's state (see qdocruler.h).
#include "doceditor/editor/qdocruler.h"

#include "docmodel/qdocinfo.h"

qDocRuler::qDocRuler(qDocEditor& editor, qDocInfo& info, int height)
    : editor_(editor), info_(info), height_(height) {}

qDocRuler::~qDocRuler() = default;

void qDocRuler::setMargins(const double margins[4]) {
    for (int i = 0; i < 4; ++i) margins_[i] = margins[i];
}

void qDocRuler::setParaAttr(const qParaAttr& attr) { para_.copyFrom(attr); }

int qDocRuler::showParaState(const qParaAttr& attr, uint16_t mixed, const qDocInfo& info) {
    const double shown[4] = {info.leftMargin, info.topMargin, info.rightMargin, info.bottomMargin};
    int changed = mixed != mixed_ || para_.differs(attr);
    for (int i = 0; i < 4; ++i) changed |= shown[i] != margins_[i];
    if (!changed) return 0;
    para_.copyFrom(attr);
    mixed_ = mixed;
    setMargins(shown);
    return 1;
}
