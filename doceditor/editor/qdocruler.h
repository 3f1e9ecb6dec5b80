// qDocRuler: the band above a document editor's text that shows the page
// on a centimetre or inch scale, the left and right page margins, the
// indents of the caret's paragraph (or those the selected paragraphs share)
// and its tab stops, and lets the user drag them. It is no window of its
// own: it draws into the editor pane's display, in the top `height` pixels,
// and gets the pane's mouse events from the editor.
//
// The ruler never changes the document: a drag edits its own copy of the
// paragraph attributes and margins and raises pendingChange; the editor's
// next paint queues DOP_RULER_FORMAT, which applies the copy through the
// ordinary formatting and undo paths (applyRulerFormat).
//
// A drag never repaints the band on a move: the move records the position
// and invalidates, and the next paint inverts the old ghost away and the new
// one in over the picture the pane keeps (qdocrulerpaint.cpp). State and
// geometry here; the paint in qdocrulerpaint.cpp, the mouse in
// qdocrulermouse.cpp.
#pragma once

#include <cstdint>

#include "docmodel/qparaattr.h"
#include "platform/qt/zbitmap.h"
#include "platform/qt/zgeom.h"

class qDocInfo;
class qDocEditor;
class zDisplay;

class qDocRuler {
public:
    // An inclusive pixel rectangle of a marker as last drawn.
    struct Hit {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };

    qDocRuler(qDocEditor& editor, qDocInfo& info, int height);
    virtual ~qDocRuler();
    qDocRuler(const qDocRuler&) = delete;
    qDocRuler& operator=(const qDocRuler&) = delete;

    int height() const { return height_; }
    bool shown() const { return shown_; }
    // The band is as wide as the pane's client area.
    void setWidth(int width) { width_ = width; }
    int width() const { return width_; }
    // Shown only when the digits loaded.
    virtual void setShown(bool on) { shown_ = on && !digits.isNull(); }
    // The page's left, top, right and bottom margins (mm).
    virtual void setMargins(const double margins[4]);
    // The caret paragraph's attributes, copied; an unset indent becomes 0.
    virtual void setParaAttr(const qParaAttr& attr);
    // The paragraph attributes to show with the mask (PAM_ bits) of those
    // that vary over the selection, and the page's shown margins; 1 (and
    // the band invalidated) when anything shown changed. The record is
    // taken whatever the answer.
    virtual int showParaState(const qParaAttr& attr, uint16_t mixed, const qDocInfo& info);
    uint16_t mixedMask() const { return mixed_; }
    // A marker or tab stop is being dragged.
    bool dragging() const { return marginDrag >= 0 || indentDrag >= 0 || tabDrag >= 0; }
    // Marks the whole band, or the tab row below the scale, for redrawing
    // (nothing while hidden).
    virtual void invalidate(bool erase = false);
    void invalidateTabs(bool erase = false);

    // Paints for a paint of the editor (its update rectangle).
    void draw(const zRect& update);
    // Mouse (client pixels); 1 when the event was the ruler's.
    int buttonDown(int x, int y, bool leftButton);
    int mouseMove(int x, int y);
    void buttonUp();
    // The grid position (mm from the page's left edge) under pixel x.
    double snapToGrid(int x) const;
    // The tab stop drawn under pixel x, or -1.
    int tabAt(int x) const;
    // Pixel column of a length from the page's left edge.
    int xOf(double mm) const;

    const double* margins() const { return margins_; }
    const qParaAttr& paraAttr() const { return para_; }
    int invalidations() const { return invalidations_; }
    // Paints of the band since construction: full ones and drag ghosts.
    int fullPaints() const { return fullPaints_; }
    int ghostPaints() const { return ghostPaints_; }

    // ---- drag state (read by the editor and its tests) ----
    int32_t pendingChange = 0;  // 0 none, 1 paragraph attributes, 2 a margin
    int32_t marginDrag = -1;    // 0 left, 1 right
    int32_t indentDrag = -1;    // 1 first line, 2 left box, 3 left pointer, 4 right
    int32_t tabDrag = -1;       // index of the dragged stop
    int32_t tabCreated = 0;     // the dragged stop was set by this press
    int16_t ghostPhase = -1;    // -1 mark the marker first; 0 ghost at currentPos; 1 a move waits
    uint16_t tabOutside = 0;    // 0 inside, 1 just left, 2 just came back, 3 outside
    int16_t scrollState = -1;   // 0 first paint of a new stop pending; 1 scrolled, repaint all
    int16_t redrawPending = 0;
    double previousPos = -1.0, currentPos = -1.0;
    // Geometry of the last full paint.
    int32_t leftMarginX = 0, bandTop = 0, rightMarginX = 0, bandBottom = 0;
    Hit firstIndentHit, leftIndentBoxHit, leftIndentPointerHit, rightIndentHit, rightMarginHit, leftMarginHit;
    // The scale's digit glyphs (bitmap 9841, recoloured); null when it did
    // not load, and the ruler is then never shown.
    zBitmap digits;

protected:
    qDocEditor& editor_;
    qDocInfo& info_;

private:
    void fullPaint(zDisplay& d, const zRect& update);
    void dragPaint(zDisplay& d);
    void drawScale(zDisplay& d, int xFrom, int xTo);
    void drawIndentMarkers(zDisplay& d);
    void drawTabs(zDisplay& d);
    // The marker of the drag at position p: its normal shape (asGhost
    // false) or its ghost.
    void drawDragged(zDisplay& d, double p, bool asGhost);
    void drawMarginBracket(zDisplay& d, int x, bool left);
    void drawIndentBox(zDisplay& d, int x, int top, bool raised, zColor ink);
    void drawTabMark(zDisplay& d, int x, int kind);
    void drawDigit(zDisplay& d, int x, int y, int digit);
    double draggedRealPos() const;
    void endDrag();

    int height_;
    bool shown_ = false;
    double margins_[4] = {0, 0, 0, 0};
    qParaAttr para_;
    int invalidations_ = 0;
    int fullPaints_ = 0, ghostPaints_ = 0;
    int width_ = 0;
    uint16_t mixed_ = 0;
};
