// The frame's Character Map: the one map of the application, made on the
// Tools command when none is open, pointed at the active program window's
// document, following the document bar's font, and forgotten when it
// closes so that the next command makes a new one.
#include "platform/qt/zapp.h"
#include "program/panes/qprogramframe.h"
#include "ui/qdocbar.h"
#include "foundation/qmessage.h"

namespace {

// The least memory the command runs with.
constexpr uint64_t kCharMapMemoryFloor = 262144;

}  // namespace

void qProgramFrame::attachCharMap(qDocumentPane* document) {
    charMapDocument = document;
    if (charMap_) charMap_->attachDocument(document);
}

void qProgramFrame::openCharMap() {
    if (availableMemory() < kCharMapMemoryFloor) {
        qHMessage("Memory is very low.  \nOperation aborted.   ", "Tavoret", this);
        return;
    }
    closedCharMap_.reset();
    if (!charMap_) {
        charMap_ = qCharMapWindow::make(this, [this] { forgetCharMap(); });
        if (!charMap_) return;
        charMapShown = true;
        // The bar's font box and the editor's font command both end in the
        // bar's font index: the map follows it there.
        docBar_->setFontFollower([this] {
            if (charMap_) charMap_->followFont();
        });
    }
    if (qProgram* p = activeProgram()) p->attachCharMap();
}

void qProgramFrame::forgetCharMap() {
    if (!charMap_) return;
    docBar_->setFontFollower(nullptr);
    charMapShown = false;
    charMapDocument = nullptr;
    closedCharMap_ = std::move(charMap_);
}
