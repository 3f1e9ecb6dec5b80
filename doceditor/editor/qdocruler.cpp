// The ruler strip's state (see qdocruler.h).
#include "doceditor/editor/qdocruler.h"

qDocRuler::qDocRuler(qDocEditor& editor, qDocInfo& info, int height)
    : editor_(editor), info_(info), height_(height) {}

qDocRuler::~qDocRuler() = default;

void qDocRuler::setMargins(const double margins[4]) {
    for (int i = 0; i < 4; ++i) margins_[i] = margins[i];
}

void qDocRuler::setParaAttr(const qParaAttr& attr) { para_.copyFrom(attr); }
