// qDocBar: the document bar. It shows and changes the formatting at the
// caret of the active document: style, font and size boxes (the size box
// with a spin pair), three-state buttons for the character attributes and
// the alignment, two-state buttons for the tab kind, special characters and
// the whole page, and plain buttons for equations, the character map and
// spelling. The document editor pushes the caret's formatting through
// setters that change nothing when the value shown is the same, and reads
// the boxes back through the change queries after the user picked.
//
// The font and style lists belong to the application shell; the bar is
// given them and copies them into its boxes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/qt/zcombobox.h"
#include "ui/qcontbutton.h"
#include "ui/qtoolbar.h"

// A drop-down list for a bar.
class qComboBoxBar : public zComboBoxStatic {
public:
    qComboBoxBar(zWindow* parent, int id, int width) : zComboBoxStatic(parent, id, width) {}
};

// Commands that reach the bar (ids of its boxes, the keys that open them
// and the size spin).
enum : int {
    qDOCBAR_STYLEBOX = 10,
    qDOCBAR_FONTBOX = 20,
    qDOCBAR_SIZEBOX = 30,
    qCMD_OPEN_STYLEBOX = 9821,  // Ctrl+T
    qCMD_OPEN_FONTBOX = 8213,   // Ctrl+Shift+F
    qCMD_OPEN_SIZEBOX = 9822,   // Ctrl+Shift+H
    qCMD_SIZE_UP = 9823,        // Ctrl with plus
    qCMD_SIZE_DOWN = 9824,      // Ctrl with minus
};
// The notification code of a command from an accelerator.
constexpr int qCODE_ACCELERATOR = 1;

class qDocBar : public qToolBar {
public:
    static constexpr int kHeight = 26;
    static constexpr int kItems = 19;
    explicit qDocBar(zMDIAppFrame* parent);
    ~qDocBar() override;

    // The shell's lists (the caller keeps them; null: empty).
    void setLists(const zStringList* fonts, const zStringList* styles);
    // Called when the font index changes (the character map follows).
    void setFontFollower(std::function<void()> f) { fontFollower_ = std::move(f); }

    void destroyControls() override;
    void addButtons() override;
    void addToolTips() override;
    void applyStates() override;
    void releaseAndGrayAll() override;
    void enableAll() override;
    int onCommand(int id, int code) override;

    void reloadFontList();
    void reloadStyleList();
    void setStyleIndex(int index);
    void setFontIndex(int index);
    void setFontSize(int points);
    void setBold(int value);
    void setItalic(int value);
    void setUnderline(int value);
    void setGreek(int value);
    void setSuperscript(int value);
    void setSubscript(int value);
    void setAlignment(int value);
    void setTabKind(int kind);
    void setSpecialCharsShown(bool on);
    void setWholePage(bool on);
    // The Whole page button back to the document's state after a refused
    // click.
    void restoreWholePage(bool on);
    int styleChanged();
    int fontChanged();
    int sizeChanged();
    int styleIndex() const { return styleIndex_; }
    int fontIndex() const { return fontIndex_; }
    int fontSize() const;

    int32_t enabled() const { return enabled_; }
    int32_t alignment() const { return alignment_; }
    int32_t tabKind() const { return tabKind_; }
    qComboBoxBar* styleBox() const { return styleBox_.get(); }
    qComboBoxBar* fontBox() const { return fontBox_.get(); }
    qComboBoxBar* sizeBox() const { return sizeBox_.get(); }
    qUpButton* upButton() const { return up_.get(); }
    qDownButton* downButton() const { return down_.get(); }

    // The layout for a screen width: box widths, the gap after each group
    // and the remainder after the spin pair (gap <= 0: no gaps).
    struct Layout {
        int style, font, size, r, gap, rest;
    };
    static Layout layoutFor(int screenWidth);

private:
    void enableControls(bool on);
    // The current alignment or tab kind: its button pressed and not
    // clickable, the others of its group released and enabled.
    void pressOneOf(int first, int last, int chosen);
    int changed(qComboBoxBar* box, int32_t& stored);

    std::unique_ptr<qComboBoxBar> styleBox_, fontBox_, sizeBox_;
    std::unique_ptr<qUpButton> up_;
    std::unique_ptr<qDownButton> down_;
    int32_t enabled_ = 0;
    int32_t styleIndex_ = -1, fontIndex_ = -1, sizeIndex_ = -1;
    int32_t alignment_ = 0, tabKind_ = 0;
    const zStringList* fonts_ = nullptr;
    const zStringList* styles_ = nullptr;
    std::function<void()> fontFollower_;
};

// The main frame's accelerators for the bar: Ctrl+T, Ctrl+Shift+F and
// Ctrl+Shift+H open the style, font and size lists; Ctrl with plus and
// with minus step the size.
void qAddDocBarAccelerators(zMDIAppFrame* frame);
