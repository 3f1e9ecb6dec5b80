// The colour table, the entry mapping and the colour box.
#include "ui/qcolorbox.h"

#include "platform/qt/zapp.h"
#include "platform/qt/zcolorform.h"

namespace {

// Maps between colours and the entry numbers 0 to 17, and runs the drop-down list that offers
// them. The names here are indexed by entry number, while the colour table begins at entry 1,
// hence the shift by one in both mapping functions. The box is itself a palette, so a colour
// confirmed in the dialog is stored in its custom member before entry 17 is selected and the
// handler runs.
const char* const kNames[18] = {
    "Auto",       "Black",       "Dark Red",     "Dark Green", "Dark Blue",     "Dark Yellow",
    "Dark Megenta", "Dark Cyan", "Dark Gray",    "Light Red",  "Light Green",   "Light Blue",
    "Light Yellow", "Light Magenta", "Light Cyan", "Light Gray", "White",       "Custom",
};

}  // namespace

const std::array<qColor4, 16>& standardColors() {
    static const std::array<qColor4, 16> colors = {{
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},   {0, 0, 128, 0},
        {128, 128, 0, 0},   {128, 0, 128, 0},   {0, 128, 128, 0}, {128, 128, 128, 0},
        {255, 0, 0, 0},     {0, 255, 0, 0},     {0, 0, 255, 0},   {255, 255, 0, 0},
        {255, 0, 255, 0},   {0, 255, 255, 0},   {192, 192, 192, 0}, {255, 255, 255, 0},
    }};
    return colors;
}

const char* colorEntryName(int index) { return index >= 0 && index < 18 ? kNames[index] : ""; }

int colorToIndex(qColorPalette& palette, const qColor4& color) {
    const auto& table = standardColors();
    // {255, 0, 0} matches index 8 and gives 9, "Light Red"; {10, 20, 30} matches nothing, so it
    // becomes the custom colour and gives 17.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].red == color.red && table[i].green == color.green && table[i].blue == color.blue)
            return static_cast<int>(i) + 1;
    palette.custom.red = color.red;
    palette.custom.green = color.green;
    palette.custom.blue = color.blue;
    return qCOLOR_CUSTOM;
}

qColor4& colorFromIndex(qColor4& out, const qColorPalette& palette, int index) {
    // Both ends are caught first, so the table index stays within 0 to 15: entry 16 reads index
    // 15, white.
    if (index <= 0) out = palette.automatic;
    else if (index >= qCOLOR_CUSTOM) out = palette.custom;
    else out = standardColors()[static_cast<std::size_t>(index - 1)];
    return out;
}

qColorComboBox::qColorComboBox(zFormDialog* dialog, int id, int* bound, int, zPushButton* customButton)
    : zComboBoxStatic(dialog, id, bound), customButton_(customButton) {
    custom = automatic = qColor4{};
    resetContent();
    for (int i = 0; i < 18; ++i) addString(kNames[i]);
    if (customButton_) customButton_->setClickHandler([this] { chooseCustomColor(); });
}

qColorComboBox::~qColorComboBox() = default;

void qColorComboBox::setChangeHandler(std::function<void(int)> handler) {
    // An empty handler leaves an earlier one in place, so the lambda below never calls an empty
    // function.
    if (!handler) return;
    handler_ = std::move(handler);
    setSelChangeHandler([this] { handler_(zCBN_SELCHANGE); });
}

void qColorComboBox::selectColor(int index, const qColor4& color) {
    setSelection(index);
    if (index == qCOLOR_CUSTOM) {
        custom.red = color.red;
        custom.green = color.green;
        custom.blue = color.blue;
    }
}

void qColorComboBox::chooseCustomColor() {
    // Keeps a second colour dialog from opening over the first; the flag is cleared at the end,
    // whether the dialog was confirmed or cancelled.
    if (colorDialogOpen_) {
        zApp::instance().beep();
        return;
    }
    colorDialogOpen_ = 1;
    zColorForm form(parent(), zRGB(custom.red, custom.green, custom.blue));
    if (form.run()) {
        const zColor c = form.color();
        custom.red = static_cast<uint8_t>(zRed(c));
        custom.green = static_cast<uint8_t>(zGreen(c));
        custom.blue = static_cast<uint8_t>(zBlue(c));
        setSelection(qCOLOR_CUSTOM);
        if (handler_) handler_(0);
    }
    if (customButton_ && customButton_->exists()) customButton_->setFocus();
    colorDialogOpen_ = 0;
}
