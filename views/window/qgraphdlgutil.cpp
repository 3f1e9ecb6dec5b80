// The graph dialogs' shared pieces: length choices, colours of records
// shown in colour boxes and stored back, and the font choice.
#include "views/window/qgraphdlgutil.h"

#include <charconv>

#include "docmodel/fonts/qdocfonts.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qdocinfo.h"
#include "docmodel/qfacelist.h"
#include "foundation/qmessage.h"
#include "platform/qt/zwindow.h"
#include "ui/qfontdlg.h"
#include "views/qgraphlinestyle.h"
#include "views/qgraphrecords.h"

const char* const lineWidthChoices[] = {"0", "0.1", "0.25", "0.5", "1", "1.5", "2", "3", "4", nullptr};
const char* const symbolSizeChoices[] = {"0.5", "1", "2", "3", "4", "5", nullptr};

int lineStyleCount() { return qLineStyleCount; }
int symbolStyleCount() { return qSymbolCount; }
int fillStyleCount() { return qFillCount; }

qColor4 documentColorOf(const qDocInfo& doc, int index) {
    const qColorEntry& e = doc.colorTable.entry(index < 0 ? 0 : index);
    return qColor4{e.red, e.green, e.blue, e.spare};
}

void qGraphColorChoice::load(const qDocInfo& doc, int index) {
    choice = doc.colorTable.choiceAt(index);
    color = documentColorOf(doc, index);
}

int16_t qGraphColorChoice::index(qDocInfo& doc, int autoIndex, int16_t old, const char* caption,
                                 zWindow* owner) const {
    // Auto takes the caller's fixed index without a table lookup, so a full table cannot refuse it
    // and old plays no part.
    if (choice == qCOLOR_AUTO) return int16_t(autoIndex);
    return addDocumentColor(doc, color, old, caption, owner);
}

void attachColorChoice(qColorComboBox& box, qGraphColorChoice& choice) {
    box.custom = choice.color;
    // The handler keeps references to the box and the choice, so both must live as long as the
    // handler can run. The new selection is stored first because the colour is then resolved from
    // it.
    box.setChangeHandler([&box, &choice](int) {
        choice.choice = box.selection();
        colorFromIndex(choice.color, box, choice.choice);
    });
}

std::string twoDecimalText(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    // The conversion fails only when the text does not fit: 64 characters hold 61 digits, the
    // point and two decimals, so 1e61 already comes out as "0.00".
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.00");
}

double typedNumber(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    while (first < last && *first == ' ') ++first;
    // from_chars accepts a minus sign but no plus, so without this step "+1.5" would read as 0.
    // Reading stops at the first character that cannot continue the number ("12ab" gives 12), and
    // a value too large for a double gives 0.
    if (first < last && *first == '+') ++first;
    double v = 0;
    if (std::from_chars(first, last, v).ec != std::errc()) return 0;
    return v;
}

int16_t addDocumentColor(qDocInfo& doc, const qColor4& color, int16_t old, const char* caption, zWindow* owner) {
    // The fourth component is passed as 0 whatever the colour carries. A negative answer means
    // that nothing was found and nothing could be added.
    const int found = doc.colorTable.findOrAdd(qRgb{color.red, color.green, color.blue, 0});
    if (found >= 0) return int16_t(found);
    qEMessage("Too many colors in document", caption, owner);
    return old;
}

int16_t addDocumentFont(qDocInfo& doc, int listIndex, int16_t old, const char* caption, zWindow* owner) {
    if (listIndex < 0 || listIndex >= g_fontComboBox.count()) return old;
    const int found = doc.fontTable.findOrAdd(g_fontComboBox.at(listIndex), listIndex);
    if (found >= 0) return int16_t(found);
    qEMessage("Too many fonts in document", caption, owner);
    return old;
}

void qGraphFontChoice::load(const qDocInfo& doc, const qGraphTextFont& font) {
    automatic = documentColorOf(doc, 0);
    custom = documentColorOf(doc, font.color);
    style = font.style;
    size = uint8_t(font.size);
    listIndex = doc.fontTable.item(font.font < 0 ? 0 : font.font).listIndex;
    colorChoice = int16_t(doc.colorTable.choiceAt(font.color));
}

void qGraphFontChoice::edit(zWindow* parent) {
    // The dialog works on this local record and on local colours, so leaving it without OK changes
    // nothing in the choice.
    qFontRecord record{style, listIndex, size, colorChoice};
    // The Font dialog gives back the chosen colour in place of the
    // automatic one: the choice keeps its own.
    qColor4 chosen = automatic, customColor = custom;
    qFontDlg dlg(parent, record, chosen, customColor, &applicationFaceList(), false);
    if (dlg.run() != zIDOK) return;
    style = record.style;
    listIndex = record.fontIndex;
    size = record.pointSize;
    colorChoice = record.colorEntry;
    custom = customColor;
}

void qGraphFontChoice::store(qDocInfo& doc, qGraphTextFont& font, const char* caption, zWindow* owner) const {
    font.font = addDocumentFont(doc, listIndex, font.font, caption, owner);
    if (colorChoice == qCOLOR_AUTO) {
        font.color = 0;
    } else {
        qColor4 c;
        // The choice number is resolved against the custom and automatic colours that load kept.
        // The record's present index goes along as old in the next call, so a full table assigns
        // the same index again.
        colorFromIndex(c, qColorPalette{custom, automatic}, colorChoice);
        font.color = addDocumentColor(doc, c, font.color, caption, owner);
    }
    font.style = style;
    font.size = int8_t(size);
}
