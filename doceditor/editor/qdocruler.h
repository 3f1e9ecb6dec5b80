// qDocRuler: the band above a document editor's text that shows the page
// margins and the caret paragraph's indents and tab stops. The editor holds
// one from construction on and gives it the margins and the caret's
// paragraph attributes; while it is shown the text area starts below its
// height. This strip keeps that state and takes its room; what it draws
// and how it is dragged belong to the ruler's own pane.
#pragma once

#include <cstdint>

#include "docmodel/qparaattr.h"

class qDocInfo;
class qDocEditor;

class qDocRuler {
public:
    qDocRuler(qDocEditor& editor, qDocInfo& info, int height);
    virtual ~qDocRuler();
    qDocRuler(const qDocRuler&) = delete;
    qDocRuler& operator=(const qDocRuler&) = delete;

    int height() const { return height_; }
    bool shown() const { return shown_; }
    virtual void setShown(bool on) { shown_ = on; }
    // The page's left, top, right and bottom margins (mm).
    virtual void setMargins(const double margins[4]);
    // The caret paragraph's attributes, copied.
    virtual void setParaAttr(const qParaAttr& attr);
    // Marks the whole band for redrawing.
    virtual void invalidate() { ++invalidations_; }

    const double* margins() const { return margins_; }
    const qParaAttr& paraAttr() const { return para_; }
    int invalidations() const { return invalidations_; }

protected:
    qDocEditor& editor_;
    qDocInfo& info_;

private:
    int height_;
    bool shown_ = false;
    double margins_[4] = {0, 0, 0, 0};
    qParaAttr para_;
    int invalidations_ = 0;
};
