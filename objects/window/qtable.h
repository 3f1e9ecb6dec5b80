// qTable: the live table a Report, Draft or stand-alone document embeds
// (kind letter 'T'): program variables as columns of values under a heading
// row of titles (label texts). Each column binds a variable by qualified
// name, optionally one row of a matrix ("m.3"); Freeze Data keeps private
// deep copies instead. A program's TABLE makes one frozen.
//
// Tables are laid out on the document's fixed 600-dpi measuring display, so
// a printer never changes a table's size. The object is spread over
// qtable*.cpp: the object, its columns, binding and layout (qtable.cpp),
// cell texts, drawing and painting (qtabledraw.cpp), the stored forms, the
// edit records and RTF (qtablestore.cpp); the dialogs are qtabledlg.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "docmodel/objects/qobject.h"
#include "docmodel/qdocinfo.h"
#include "objects/qcelltext.h"

class qData;
class qExModule;
struct qVar;

class qTableCol {
public:
    enum : uint8_t { FROZEN = 0x01 };

    uint8_t flags = 0;
    std::string name;      // as typed: qualifier, variable, "." and row
    std::string variable;  // the name bound (without the row selector)
    std::string title;     // a label text
    uint32_t rowSelector = 0;
    uint8_t format = CELL_AUTO;
    int8_t width = 16;
    int8_t precision = 2;
    int8_t padding = 2;
    qVar* shown = nullptr;  // live variable, or the owned copy while frozen
    qVar* other = nullptr;  // while frozen: the live variable (null for a temporary)

    qTableCol() = default;
    ~qTableCol();
    qTableCol(const qTableCol&) = delete;
    qTableCol& operator=(const qTableCol&) = delete;
    // Moving hands the copy over: the moved-from column owns nothing.
    qTableCol(qTableCol&& from) noexcept;
    qTableCol& operator=(qTableCol&& from) noexcept;

    bool isFrozen() const { return flags & FROZEN; }
    void setName(const std::string& typed);
    // Rows the column shows (0 without displayable data).
    int rowCount() const;
    // The value whose elements are the rows: a matrix's selected row, or
    // the variable's value; null without displayable data.
    qData* rowData() const;
    // String or Boolean (left-aligned texts), else numeric.
    bool showsText() const;
    void setFrozen(bool on);
    void swapFrozenAndLive();
    void bind(const qExModule* module);
    int usesVariable(const char* function, const char* variableName) const;
    // Forgets both variables without destroying either (a dialog's record
    // whose variables belong to the table or the program).
    void release();
    // The column's fields other than its variables and flags.
    void copyFormOf(const qTableCol& from);

    // Valid for display: a valid value of type String and above, fewer
    // than 3 dimensions.
    static bool displayable(const qVar* v);
    // The rule of a qualified name matching (function or null, variable).
    static int nameMatches(const std::string& name, const char* function, const char* variableName);
    // Valid column names: see the Table dialog.
    static bool validColumnName(const std::string& text);
    static bool validVariableName(const std::string& text);

private:
    void destroyCopy();
};

class qTable : public qObject {
public:
    enum : uint8_t { FROZEN = 0x01, VGRID = 0x02, HGRID = 0x04, SHADOW = 0x08 };
    enum : uint8_t { BORDER_THIN = 0, BORDER_MEDIUM = 1, BORDER_THICK = 2, BORDER_NONE = 3 };
    // Parts of an edit record, in record order.
    enum : uint8_t {
        PART_COLUMNS = 0x01, PART_FIRST_ROW = 0x02, PART_ROWS = 0x04, PART_FONT = 0x08, PART_FRAME = 0x10,
        PART_FLAGS = 0x20,
    };
    static constexpr int MAX_COLUMNS = 16;
    static constexpr int MAX_ROWS = 999;

    // An empty table for a document (null: a temporary that only reads);
    // with defaults set, the defaults of a new table.
    explicit qTable(qDocInfo* info, int withDefaults = 0);
    // A program's TABLE: one column per variable and title, frozen.
    qTable(qDocInfo* info, qVar* const* variables, qVar* const* titles, int count);
    ~qTable() override;

    void applyDefaults();
    void setColumnsFromVariables(qVar* const* variables, qVar* const* titles, int count);
    bool isFrozen() const { return ownFlags & FROZEN; }
    void freezeColumns(bool on);
    void swapFrozenAndLive();
    bool anyDataChanged() const;
    qDocInfo* document() const { return info_; }
    int columnCount() const { return int(columns.size()); }

    // Border width in millimetres of the style; the margin with a border.
    double borderWidth() const;
    double margin() const { return border <= BORDER_THICK ? 1.5 : 0.0; }
    // Lays the table out on the measuring display and the current scale.
    void layout();
    // The union of the titles' boxes in the table font (current scale).
    void titleExtent(int& top, int& height) const;
    // The cell texts of element i of a numeric column.
    qCellText cellText(const qTableCol& column, const qData& data, uint32_t i) const;
    // Draws the whole table into (left, top, right, bottom) of display at
    // the document's current scale.
    void draw(int left, int top, int right, int bottom, zDisplay& display);
    zColor tableColor(int index) const;

    // qObject operations.
    char kindLetter() override { return 'T'; }
    void kindName(std::string& out) override { out += "Table"; }
    int isViewer() override { return 1; }
    void markForRefresh() override;
    int pixelWidth(zDisplay* display) override;
    int pixelHeight(zDisplay* display) override;
    void computeExtents(int& printerWidth, int& printerAscent, int& printerDescent, int& displayWidth,
                        int& displayDescent) override;
    int editInDialog(zWindow* parent, qTape& before, qTape& after, qExModule* module, int standalone) override;
    void paint(int x, int bottom, int widthPx, int heightPx, int descent, const qDrawTarget& target,
               int equationNumber) override;
    void loadSettings(const uint8_t* bytes, int length, qExModule* module) override;
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& from, qFontTable& document) override;
    void remapColors(const qColorTable& from, qColorTable& document) override;
    void bindVariables(qExModule* module) override;
    void clearVariableChanges() override;
    int usesVariable(const char* function, const char* name) override;
    void invalidateCache() override { qObject::markForRefresh(); }

    // Stored forms (qtablestore.cpp).
    int read(qFileStream& stream) override;
    int write(qFileStream& stream) override;
    int writeFrozen(qFileStream& stream) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int tapeSize() override;
    int writeRtf(qRtfOut& out) override;
    // The edit's records: compares the dialog's scratch copy with the table,
    // writes the old parts to before and the new to after and takes them.
    // question: the Freeze Data question was asked and accepted; columns
    // of a new name are bound in module.
    int takeEdit(qTable& scratch, bool question, qExModule* module, qTape& before, qTape& after);

    uint8_t ownFlags = 0;
    int32_t firstRow = 0;
    int16_t rowsShown = 0;
    qObjectFont font{0, 0, 10};
    int16_t textColor = 0;
    int16_t backColor = 1;
    uint8_t border = BORDER_NONE;
    std::vector<qTableCol> columns;
    double charWidth = 0;  // mm: the digit "0" on the measuring display
    double rowHeight = 0;  // mm
    // The layout key: measuring display's name and resolution, the current
    // scales at the layout.
    std::string keyDevice;
    int16_t keyDpiX = 0, keyDpiY = 0;
    double keyScaleX = 0, keyScaleY = 0;
    int32_t printerWidth = 0, printerHeight = 0, currentWidth = 0, currentHeight = 0;

private:
    template <class S> void writeRecord(S& s, bool frozenData);
    template <class S> bool readRecord(S& s, bool tape);
    bool keyDiffers() const;
    qDocInfo* info_ = nullptr;
};
