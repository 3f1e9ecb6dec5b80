// The Style and Define Styles dialogs: their resource tables, the style
// list, the paragraph and character attributes of a style edited through
// the format dialogs, and style files loaded and saved through the user
// interface's file forms. Leans on the style file reader and writer
// (docmodel/qstylefile.h), the font and colour tables and the application's
// font list.
#include "doceditor/editor/qstyledlgs.h"

#include <algorithm>
#include <vector>

#include "doceditor/editor/qdocoptions.h"
#include "doceditor/editor/qformatchardlg.h"
#include "doceditor/editor/qformatparadlg.h"
#include "docmodel/qcolortable.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qfonttable.h"
#include "docmodel/qstylefile.h"
#include "foundation/qsavefile.h"
#include "foundation/qmessage.h"
#include "platform/qui.h"

namespace {

// Lets the user pick a style by list position, or edit a private copy of a style table. Both lists
// are filled in style order, so a selection serves directly as a style index. In the editing
// dialog, Paragraph and Character pass the selected style through a nested dialog and write the
// answer to the working table only after OK, while Load replaces that table from a file and Save
// writes it to one. The font and colour tables are held by pointer, not copied, and must outlive
// the dialog.
const zDlgResource kFormatStyleDialog{
    4125,
    "Style",
    {
        {-1, zCtlKind::Label, "&Select Style:", 0, 0},
        {qFormatStyleDlg::kList, zCtlKind::ListBox, "", 1, 0, 3, 1, 0, 150, 130},
        {zIDOK, zCtlKind::DefPushButton, "OK", 1, 1},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 2, 1},
    },
};

const zDlgResource kFormatDefStyleDialog{
    4126,
    "Define Styles",
    {
        {-1, zCtlKind::Label, "&Styles:", 0, 0},
        {qFormatDefStyleDlg::kList, zCtlKind::ListBox, "", 1, 0, 6, 1, 0, 150, 150},
        {zIDOK, zCtlKind::DefPushButton, "OK", 1, 1},
        {zIDCANCEL, zCtlKind::PushButton, "Cancel", 2, 1},
        {qFormatDefStyleDlg::kParagraph, zCtlKind::PushButton, "&Paragraph...", 3, 1},
        {qFormatDefStyleDlg::kCharacter, zCtlKind::PushButton, "&Character...", 4, 1},
        {qFormatDefStyleDlg::kLoad, zCtlKind::PushButton, "Load...", 5, 1},
        {qFormatDefStyleDlg::kSave, zCtlKind::PushButton, "Save...", 6, 1},
    },
};

const std::vector<qFileFilter>& styleFileFilters() {
    static const std::vector<qFileFilter> filters{{"Styles (*.sty)", "*.sty"}};
    return filters;
}

// List positions must equal style indexes, so names are cut only from the end: with eight names
// and a count of five, the first five are listed.
void fillStyleList(zListBox& list) {
    std::vector<std::string> names(g_styleNames.begin(), g_styleNames.end());
    if (names.size() > std::size_t(std::max<int>(g_styleCount, 0))) names.resize(std::size_t(g_styleCount));
    list.addStrings(names);
}

// Limits the index before it is narrowed to a byte, where 300 would otherwise wrap round to 44.
uint8_t clampTableIndex(int i) { return uint8_t(std::clamp(i, 0, 223)); }

// A two-bit character state as the Character Format dialog shows it: on
// for 0 and 1, off for 2 (off) and 3 (inherit).
int charStateShown(int bits) { return bits <= 1 ? 1 : 0; }

}  // namespace

const zDlgResource& qFormatStyleDialogResource() { return kFormatStyleDialog; }
const zDlgResource& qFormatDefStyleDialogResource() { return kFormatDefStyleDialog; }

// ---------------------------------------------------------------- Style

qFormatStyleDlg::qFormatStyleDlg(zWindow* parent, int current, bool runNow)
    : qFormDialog(parent, kFormatStyleDialog), styleIndex(current) {
    list_ = std::make_unique<zListBox>(this, kList, &styleIndex);
    if (!built()) return;
    fillStyleList(*list_);
    list_->setDoubleClickHandler([this] { onStyleDoubleClick(); });
    loadData();
    list_->setFocus();
    if (runNow) run();
}

qFormatStyleDlg::~qFormatStyleDlg() = default;

int qFormatStyleDlg::run() {
    if (!built()) return zIDCANCEL;
    return runCentred();
}

void qFormatStyleDlg::onStyleDoubleClick() {
    // Taken from the list first, so that the index is current when onOK ends the dialog.
    styleIndex = list_->selection();
    onOK();
}

// ---------------------------------------------------------------- Define Styles

qFormatDefStyleDlg::qFormatDefStyleDlg(zWindow* parent, int current, const qStyleTable& table, qFontTable* fonts,
                                       qColorTable* colors, bool inches, bool runNow)
    : qFormDialog(parent, kFormatDefStyleDialog),
      fontTable(fonts),
      colorTable(colors),
      useInches(inches ? 1 : 0),
      tabLimit(inches ? 1016.0 : 1000.0),
      selected_(current) {
    table.copyTo(styles);
    styles.defaultStyle.copyFrom(table.defaultStyle);
    list_ = std::make_unique<zListBox>(this, kList, &selected_);
    load_ = std::make_unique<zPushButton>(this, kLoad);
    save_ = std::make_unique<zPushButton>(this, kSave);
    paragraph_ = std::make_unique<zPushButton>(this, kParagraph);
    character_ = std::make_unique<zPushButton>(this, kCharacter);
    // The handlers use the style storage and both shared tables unchecked, so a null one ends the
    // setup here, before a handler is connected.
    built_ = styles.styles && fontTable && colorTable && list_->exists() && load_->exists() && save_->exists() &&
             paragraph_->exists() && character_->exists();
    if (!built_) return;
    fillStyleList(*list_);
    load_->setClickHandler([this] { onLoad(); });
    save_->setClickHandler([this] { onSave(); });
    paragraph_->setClickHandler([this] { onParagraph(); });
    character_->setClickHandler([this] { onCharacter(); });
    loadData();
    list_->setFocus();
    if (runNow) run();
}

qFormatDefStyleDlg::~qFormatDefStyleDlg() = default;

int qFormatDefStyleDlg::run() {
    if (!built_) return zIDCANCEL;
    return runCentred();
}

// A row beyond the table also falls back to style 0, so Paragraph and Character have a style to
// work on even with nothing highlighted.
int qFormatDefStyleDlg::selectedStyle() const {
    const int sel = list_ ? list_->selection() : -1;
    return sel >= 0 && sel < styles.count ? sel : 0;
}

// Offers the last path chosen, even if its load or save failed. The default name is joined
// straight to installDir, so that string has to end with its own separator.
std::string qFormatDefStyleDlg::startFileName() const {
    return styleFilePath.empty() ? docEditorEnv().installDir + kDefaultStyleFile : styleFilePath;
}

void qFormatDefStyleDlg::onParagraph() {
    qStyleAttr& style = styles.style(selectedStyle());
    // The nested dialog has already run when its constructor returns. A left margin of 0 makes
    // tabLimit the whole tab range: 1000 mm is 100 cm and 1016 mm is 40 inches, matching that
    // dialog's indent limits.
    qFormatParaDlg dlg(this, style.para, 0, 0, tabLimit, useInches != 0);
    if (dlg.ok()) {
        // The returned mask is not needed: nothing was passed in as mixed, so a set bit marks an
        // indent or tab list left untouched, and the record already holds its entry value.
        style.para.base = dlg.attr.base;
        style.para.tabs.assign(dlg.attr.tabs);
    }
    paragraph_->setFocus();
}

void qFormatDefStyleDlg::onCharacter() {
    qStyleAttr& style = styles.style(selectedStyle());
    qCharAttr& c = style.chars;
    const int fontIndex = fontTable->item(c.fontIndex).listIndex;
    const qColorEntry& entry = colorTable->entry(c.colorIndex);
    const qColorEntry& autoEntry = colorTable->entry(0);
    const qColor4 colour{entry.red, entry.green, entry.blue, entry.spare};
    const qColor4 automatic{autoEntry.red, autoEntry.green, autoEntry.blue, autoEntry.spare};
    // Positive is subscript, negative superscript and 0 neither. A vpos of -4 opens with
    // superscript on by 4 and subscript off, offering 3.
    const int vpos = c.vpos;
    qFormatCharDlg dlg(this, fontIndex, c.size, c.colorIndex, colour, automatic, charStateShown(c.bold()),
                       charStateShown(c.italic()), charStateShown(c.underline()), vpos > 0 ? 1 : 0,
                       vpos > 0 ? vpos : 3, vpos < 0 ? 1 : 0, vpos < 0 ? -vpos : 3);
    if (dlg.ok()) {
        // The dialog answers with a position in the application's font list, while the style
        // stores an index into the font table. A font already in the table is reused before one is
        // added, and a failed lookup keeps the style's old index.
        if (dlg.font >= 0 && dlg.font != fontIndex) {
            int at = fontTable->findByFontIndex(dlg.font);
            if (at < 0 && dlg.font < g_fontComboBox.count()) at = fontTable->findOrAdd(g_fontComboBox.at(dlg.font), dlg.font);
            if (at >= 0) c.fontIndex = clampTableIndex(at);
        }
        // A size of 0 or less leaves the style's size alone; the cap makes the value fit the byte,
        // so 300 is stored as 223.
        if (dlg.size > 0) c.size = uint8_t(std::min(dlg.size, 223));
        if (dlg.color >= 0) {
            qColor4 chosen;
            colorFromIndex(chosen, *dlg.colorBox(), dlg.color);
            // Compares the colours rather than their list positions, so choosing the same shade
            // again keeps the style's present index.
            if (chosen.red != colour.red || chosen.green != colour.green || chosen.blue != colour.blue) {
                // Entry 0 is the automatic colour, so that choice needs no search of the table.
                int at = 0;
                if (dlg.color != qCOLOR_AUTO) {
                    at = colorTable->find(chosen.red, chosen.green, chosen.blue);
                    if (at < 0) at = colorTable->findOrAdd(qRgb{chosen.red, chosen.green, chosen.blue, chosen.extra});
                }
                if (at >= 0) c.colorIndex = clampTableIndex(at);
            }
        }
        // Writes 1 for on and 2 for off, so a 3 (inherit), shown as off, becomes 2 after OK. Bold
        // has bits 4 and 5, italic 2 and 3, underline 0 and 1, and the top two bits are kept. Bold
        // and underline on with italic off give 0x19.
        const auto bits = [](int value) { return value == 0 ? 2 : 1; };
        c.styleBits = uint8_t((c.styleBits & 0xC0) | (bits(dlg.bold) << 4) | (bits(dlg.italic) << 2) |
                              bits(dlg.underline));
        // The cap of 112 keeps either sign within int8_t; a superscript by 4 is stored as -4.
        if (dlg.position == qFormatCharDlg::kSubscript) c.vpos = int8_t(std::min(dlg.subscriptBy, 112));
        else if (dlg.position == qFormatCharDlg::kSuperscript) c.vpos = int8_t(-std::min(dlg.superscriptBy, 112));
        else c.vpos = 0;
    }
    character_->setFocus();
}

void qFormatDefStyleDlg::onLoad() {
    std::string path;
    if (!qUI().fileDialog(qFileDialogKind::Open, "Load Styles From", startFileName(), styleFileFilters(), path, this))
        return;
    styleFilePath = path;
    // The file is read into a fresh table that starts with the present default style, so a read
    // that fails halfway leaves the working styles as they were.
    qStyleTable fresh;
    fresh.defaultStyle.copyFrom(styles.defaultStyle);
    if (fresh.styles && readStyleFile(fresh, path, *fontTable, *colorTable)) {
        fresh.copyTo(styles);
        return;
    }
    qEMessage("File read error - styles not loaded", "Styles", this);
}

// Writes the working table with edits not yet confirmed by OK, and cancelling the dialog
// afterwards does not undo the file.
void qFormatDefStyleDlg::onSave() {
    std::string path;
    if (!qUI().fileDialog(qFileDialogKind::Save, "Save Styles In", startFileName(), styleFileFilters(), path, this))
        return;
    styleFilePath = path;
    qSaveFailure failure;
    if (!writeStyleFile(styles, path, *fontTable, *colorTable, &failure))
        qEMessage(qSaveFailureText("File write error - styles not saved", path, failure.error), "Styles", this);
}
