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
    // The band is as wide as the pane's client area.
    void setWidth(int width) { width_ = width; }
    int width() const { return width_; }
    virtual void setShown(bool on) { shown_ = on; }
    // The page's left, top, right and bottom margins (mm).
    virtual void setMargins(const double margins[4]);
    // The caret paragraph's attributes, copied.
    virtual void setParaAttr(const qParaAttr& attr);
    // The paragraph attributes to show with the mask (PAM_ bits) of those
    // that vary over the selection, and the page's shown margins; 1 when
    // anything shown changed.
    virtual int showParaState(const qParaAttr& attr, uint16_t mixed, const qDocInfo& info);
    uint16_t mixedMask() const { return mixed_; }
    // A marker or tab stop is being dragged.
    bool dragging() const { return dragging_; }
    void setDragging(bool on) { dragging_ = on; }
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
    int width_ = 0;
    uint16_t mixed_ = 0;
    bool dragging_ = false;
};
