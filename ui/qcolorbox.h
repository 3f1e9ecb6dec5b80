// Colour boxes: the automatic colour, the 16 standard colours and one
// custom colour chosen in the system colour dialog, as entries 0 ("Auto"),
// 1 to 16 and 17 ("Custom"). Colours stored by entry number elsewhere use
// the same numbering. Colours are four bytes: red, green, blue and a
// fourth byte that is carried along.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/qt/zcombobox.h"

struct qColor4 {
    uint8_t red = 0, green = 0, blue = 0, extra = 0;
    friend bool operator==(const qColor4&, const qColor4&) = default;
};

enum : int { qCOLOR_AUTO = 0, qCOLOR_CUSTOM = 17 };

// The standard colours, entries 1 to 16 at indices 0 to 15.
const std::array<qColor4, 16>& standardColors();
// The entry text of entries 0 to 17 ("" outside).
const char* colorEntryName(int index);

// The custom and the automatic colour of a box.
struct qColorPalette {
    qColor4 custom;
    qColor4 automatic;
};

// 1 to 16 for a standard colour (red, green and blue equal; the first in
// table order), else 17 with the colour's red, green and blue stored as the
// palette's custom colour (its fourth byte left). Never 0.
int colorToIndex(qColorPalette& palette, const qColor4& color);
// The colour of an entry: 0 or below the automatic colour, 17 or above the
// custom colour; all four bytes. Writes it into out and answers out.
qColor4& colorFromIndex(qColor4& out, const qColorPalette& palette, int index);

class qColorComboBox : public zComboBoxStatic, public qColorPalette {
public:
    // On the dialog's drop-down list `id`, bound to the entry number;
    // customButton (may be null) opens the colour dialog.
    qColorComboBox(zFormDialog* dialog, int id, int* bound, int flags, zPushButton* customButton);
    ~qColorComboBox() override;

    // Called with the event code after every selection the user makes
    // (and after a confirmed custom colour, with 0). Empty: ignored.
    void setChangeHandler(std::function<void(int)> handler);
    // Selects an entry; for 17 the colour becomes the custom colour.
    void selectColor(int index, const qColor4& color);
    // The custom button's click: the colour dialog (a second click while
    // it is open only beeps).
    void chooseCustomColor();
    bool colorDialogOpen() const { return colorDialogOpen_ != 0; }

private:
    zPushButton* customButton_;
    std::function<void(int)> handler_;
    int32_t colorDialogOpen_ = 0;
};
