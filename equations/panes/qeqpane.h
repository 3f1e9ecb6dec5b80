// qEqPane: the editing surface of the equation dialog. It draws its
// writer's equation at the writer's zoom with the selection inverted and a
// caret shaped as a bar crossed at the baseline, scrolls in units of the
// scaled base size so that the caret stays in view, and turns the mouse and
// every key (Tab, Enter and Escape included: the pane takes them all inside
// the dialog) into the writer's editing operations. The dialog owns it and
// hears back for palette tabs, offset counter steps and help.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/qt/zbitmap.h"
#include "platform/qt/zgeom.h"
#include "ui/qpane.h"

class qEqDialog;
class qEqGroup;
class qEqWriter;
class zCaret;

class qEqPane : public qPane {
public:
    // A pane in the dialog's window on the writer (both outlive it).
    qEqPane(qEqDialog* dialog, qEqWriter& writer);
    ~qEqPane() override;

    qEqWriter& writer() const { return writer_; }

    int draw(const zRect& update) override;
    int onKeyDown(int key, uint32_t modifiers) override;
    int onChar(uint8_t ch) override;
    int onButtonDown(qMouseButton button, int x, int y, uint32_t modifiers, bool doubleClick) override;
    int onButtonUp(qMouseButton button, int x, int y, uint32_t modifiers) override;
    int onMouseMove(int x, int y, uint32_t modifiers, bool leftDown) override;
    int onSize(int width, int height) override;

    // After every change of the equation: layout, scroll ranges, caret,
    // caret kept in view, and a repaint of what the change altered: the
    // rows whose picture differs from the one shown, the slot frame where
    // it was and where it goes, and the selection (the whole pane after a
    // change of zoom, sizes, fonts or the Show spaces box).
    void refresh();
    // The caret's shape and place from the writer's caret geometry.
    void updateCaret();
    // The caret to its rectangle (client coordinates), then the dialog's
    // controls to the attributes at the caret.
    void placeCaret();
    void scrollCaretIntoView();
    void updateScrollRanges();
    // The display's window origin from the scroll position.
    void setWindowOrigin();
    // Clears a shown selection and repaints where it was.
    void hideSelection();

    // The clipboard operations the dialog's buttons share with the keys.
    void copySelection();
    void cutSelection();
    void pasteClipboard();
    // Deletes the selection and repaints where it was.
    void deleteSelectionShown();

    // ---- state, for the dialog and the tests ----
    zCaret* eqCaret() const { return caret_.get(); }
    const zBitmap* caretBitmap() const { return caretBitmap_.get(); }
    // Left, top, right, bottom of the caret in pane pixels.
    zRect caretRect() const { return {caretLeft_, caretTop_, caretRight_, caretBottom_}; }
    int baselineOffset() const { return baselineOffset_; }
    bool caretShown() const { return caretVisible_ != 0; }
    bool dragging() const { return dragging_ != 0; }
    // Pane pixels to client pixels and back (the window origin).
    zPoint origin() const { return {originX_, originY_}; }
    // Times the pane painted, and was refreshed after a change (a refused
    // key refreshes nothing).
    int paintCount() const { return paints_; }
    // The client rectangle the last paint covered.
    zRect lastPaintedRect() const { return lastPainted_; }
    int refreshCount() const { return refreshes_; }

private:
    // The writer's measuring and painting displays are the pane's own.
    void holdDisplay();
    // A rectangle of pane pixels (all zeros: nothing) repainted.
    void invalidatePaneRect(const int32_t rect[4]);
    void invalidateSlotFrames(qEqGroup* a, qEqGroup* b);
    // One row of the equation as a paint of the pane draws it: the box
    // around its groups and a digest of everything its drawing reads
    // (groups' places, characters, kinds and attributes).
    struct RowPrint {
        zRect box;
        uint64_t digest = 0;
    };
    void takeRowPrints(std::vector<RowPrint>& rows);
    // What every row's drawing shares: zoom, sizes, fonts, spacing, the
    // Show spaces box, the equation's own head.
    uint64_t sharedDigest();
    // Invalidates what the last layout changed of the picture shown.
    void repaintChanges();
    // A box of pane pixels widened by the ink a paint may lay around it,
    // invalidated.
    void invalidateAround(const zRect& box, int margin);
    void prepareMove();
    void finishMove();
    // One caret movement by key: prepare, move, finish; beeps on 0.
    template <class Move>
    void moveBy(Move move);
    // Ctrl+End: the equation's last row current, the caret at its end.
    int toLastRowEnd();
    void extendSelectionShown();
    void selectSlotShown();
    void selectAllShown();
    void typeCharacter(uint8_t ch, uint32_t modifiers);
    void typeSpace(uint32_t modifiers);
    int handleCtrlLetter(int code, uint32_t modifiers);
    void beep();

    qEqDialog* dialog_;
    qEqWriter& writer_;
    std::unique_ptr<zCaret> caret_;
    std::unique_ptr<zBitmap> caretBitmap_;
    int32_t caretLeft_ = 0, caretTop_ = 0, caretRight_ = 0, caretBottom_ = 0;
    int32_t baselineOffset_ = 0;
    int32_t caretVisible_ = 1;
    qEqGroup* previousSlot_ = nullptr;
    int32_t dragging_ = 0;
    int32_t extending_ = 0;
    int32_t originX_ = 0, originY_ = 0;
    // How far the view starts before 0 for what is nudged left or up (the
    // part of the origin that is no scroll), now and at the last refresh.
    int32_t leadX_ = 0, leadY_ = 0, shownLeadX_ = 0, shownLeadY_ = 0;
    // A Ctrl letter came by its key: the toolkit's character copy of it
    // that may follow is not handled again.
    int32_t ctrlLetterByKey_ = 0;
    // A change waits for its paint to show the attributes at the caret.
    int32_t syncPending_ = 1;
    int paints_ = 0;
    int refreshes_ = 0;
    zRect lastPainted_{};
    // The rows as the window shows them (after the last refresh), the
    // shared digest then, and the slot frame and selection the last paint
    // drew (pane pixels; empty when none).
    std::vector<RowPrint> shownRows_;
    uint64_t shownShared_ = 0;
    bool shownValid_ = false;
    zRect frameShown_{};
    zRect selectionShown_{};
};
