// A caret: a rectangle a pane inverts over its picture while it has the
// focus, blinking at the desktop's cursor flash time. The pane paints it
// after its own drawing, so a pane's draw never has to avoid it. A caret
// made from a picture (a slanted caret) inverts the picture's white pixels
// only and takes the picture's size.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zgeom.h"

class zPane;

class zCaret {
public:
    // A solid caret of the size given, owned by the caller; the pane is the
    // one it shows in (setCaret attaches it).
    zCaret(int width, int height);
    ~zCaret();
    zCaret(const zCaret&) = delete;
    zCaret& operator=(const zCaret&) = delete;

    // A caret shaped by a picture: its white pixels are inverted, the rest
    // is left alone; the caret takes the picture's size. A null or empty
    // picture makes it a solid rectangle again.
    explicit zCaret(const zBitmap& shape);
    void setShape(const zBitmap* shape);
    const zBitmap* shape() const { return shape_.get(); }

    void setSize(int width, int height);
    // A grey caret (a read-only editor's) inverts only every other pixel.
    void setGrey(bool grey) { grey_ = grey; }
    bool grey() const { return grey_; }
    void setPos(int x, int y);
    // Show and hide nest: shown while the count is positive.
    void show();
    void hide();
    int showCount() const { return shows_; }
    int width() const { return w_; }
    int height() const { return h_; }
    zPoint pos() const { return {x_, y_}; }
    zRect rect() const { return {x_, y_, x_ + w_, y_ + h_}; }
    // Created while its pane has the focus.
    bool created() const { return created_; }
    // The blink phase: drawn now (shown, created and in its on phase).
    bool visibleNow() const;
    // Blink time in ms, one phase; 0 blinks not.
    int blinkTime() const { return blink_; }

    // The pane's side.
    void attach(zPane* pane) { pane_ = pane; }
    void create();
    void destroy();

private:
    void repaint();
    void toggle();
    zPane* pane_ = nullptr;
    std::unique_ptr<zBitmap> shape_;
    int w_, h_, x_ = 0, y_ = 0;
    int shows_ = 0;
    bool created_ = false;
    bool on_ = true;
    bool grey_ = false;
    int blink_ = 0;
    int timer_ = 0;
};
