// The table's stored forms: the file record in a document's object table,
// the tape record (clipboard, copies) with its size bound, the edit records
// of undo and redo (a mask of changed parts, then each part), and the RTF
// table of an export.
//
// A record is read within bounds: more than 16 columns fail a file read
// (the dialog and TABLE make 16 at most) and a tape drops the surplus; a
// negative first row reads as 0 and rows shown is kept to 0..999.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "docmodel/objects/qobjectrecordio.h"
#include "docmodel/qrtfout.h"
#include "foundation/qstream.h"
#include "interp/qvar.h"
#include "objects/qlabeltext.h"
#include "objects/qnumbertext.h"
#include "objects/window/qtable.h"
#include "values/qdata.h"

using namespace qrecordio;

namespace {

// Writes the form of one column, not its data. File, tape and edit records all use it, so a change
// in the order or size of a part must be made in getColumn too and allowed for in tapeSize.
template <class S> void putColumn(S& s, const qTableCol& c) {
    s.writeString(c.name);
    s.writeString(c.title);
    put(s, uint8_t(c.width));
    put(s, uint8_t(c.padding));
    put(s, c.format);
    put(s, uint8_t(c.precision));
}

// Reads into locals and stores them only when the whole column came through, so a record cut off
// in the middle leaves c as it was. The bytes go back through int8_t, which undoes the cast in
// putColumn: -1 is stored as 255 and read as -1.
template <class S> void getColumn(S& s, qTableCol& c) {
    std::string name, title;
    uint8_t width = 16, padding = 2, format = 0, precision = 2;
    getText(s, name);
    getText(s, title);
    get(s, width);
    get(s, padding);
    get(s, format);
    get(s, precision);
    if (s.error) return;
    c.setName(name);
    c.title = title;
    c.width = int8_t(width);
    c.padding = int8_t(padding);
    c.format = format;
    c.precision = int8_t(precision);
}

// The data item of a column: presence, then the variable's record with its
// value.
template <class S> void putData(S& s, qTableCol& c) {
    // A column without a displayable variable still writes its 0 byte: getData runs once per
    // column and relies on finding a presence byte for each.
    const bool present = qTableCol::displayable(c.shown);
    put(s, uint8_t(present ? 1 : 0));
    if (!present || s.error) return;
    qVar& v = *c.shown;
    // The variable may be the program's live one, so VF_RECORD_VALUE is raised only for the length
    // of writeVar and the flags are then put back exactly.
    const uint8_t before = v.flags;
    v.flags |= VF_RECORD_VALUE;
    writeVar(s, v);
    v.flags = before;
}

// Counterpart of putData. A presence byte of 0 leaves a frozen column without data, 1 is followed
// by the variable's record, and a larger value fails the read.
template <class S> void getData(S& s, qTableCol& c) {
    uint8_t present = 0;
    get(s, present);
    if (s.error) return;
    if (present > 1) {
        s.error = 1;
        return;
    }
    // What is read is the column's own copy; the live variable stays
    // where the binding put it.
    if (c.isFrozen() && c.shown) qVar::destroy(c.shown);
    c.shown = nullptr;
    // FROZEN marks shown as owned by the column, as the destroy test above relies on. It is set
    // before the variable is allocated, so the copy is never held by a column that counts as live.
    c.flags |= qTableCol::FROZEN;
    if (!present) return;
    c.shown = qVar::allocate();
    if (!c.shown) {
        s.error = 1;
        return;
    }
    readVar(s, *c.shown);
}

// The colour travels beside the font because the table keeps it as a field of its own, textColor.
// PART_FONT therefore covers both.
template <class S> void putFont(S& s, const qObjectFont& f, int16_t color) {
    put(s, f.style);
    put(s, f.font);
    put(s, f.size);
    put(s, color);
}

// All or nothing, like getColumn: the font and the colour change together, or neither does when
// the record ends early.
template <class S> void getFont(S& s, qObjectFont& f, int16_t& color) {
    qObjectFont r;
    int16_t c = 0;
    get(s, r.style);
    get(s, r.font);
    get(s, r.size);
    get(s, c);
    if (s.error) return;
    f = r;
    color = c;
}

// Brings a stored row count into range instead of rejecting the record: -5 becomes 0, and a count
// above MAX_ROWS becomes MAX_ROWS.
int16_t clampRows(int16_t n) { return int16_t(std::clamp<int>(n, 0, qTable::MAX_ROWS)); }

}  // namespace

// Writes the fixed parts first and the data items last. With frozenData the FROZEN bit is set in
// the written byte even for a live table, because that bit alone tells readRecord that one data
// item per column follows. The table's own ownFlags stay unchanged.
template <class S> void qTable::writeRecord(S& s, bool frozenData) {
    // Selection, pending refresh and overdraw are states of the moment and must not reach the
    // record. They are masked in flags_ itself because writeObjectPart reads the object, and are
    // restored right after.
    const uint8_t held = flags_;
    flags_ = uint8_t(flags_ & ~(OBJ_SELECTED | OBJ_NEEDS_REFRESH | OBJ_OVERDRAW));
    writeObjectPart(*this, s);
    flags_ = held;
    put(s, int16_t(columnCount()));
    for (const qTableCol& c : columns) putColumn(s, c);
    put(s, uint8_t(frozenData ? (ownFlags | FROZEN) : ownFlags));
    put(s, firstRow);
    put(s, rowsShown);
    putFont(s, font, textColor);
    put(s, backColor);
    put(s, border);
    if (frozenData)
        for (qTableCol& c : columns) putData(s, c);
}

// Reads what writeRecord wrote, in the same order; tape selects the lenient handling of surplus
// columns. A bad column count is refused before columns.clear(), so the old columns survive that
// failure, but not a later one.
template <class S> bool qTable::readRecord(S& s, bool tape) {
    if (!readObjectPart(*this, s)) return false;
    int16_t count = 0;
    get(s, count);
    if (s.error) return false;
    if (count < 0) {
        s.error = 1;
        return false;
    }
    // count steers the reading and keep the storing. With 20 columns on a tape and a limit of 16,
    // keep is 16 and all 20 are still read.
    int keep = count;
    if (count > MAX_COLUMNS) {
        if (!tape) {
            s.error = 1;
            return false;
        }
        keep = MAX_COLUMNS;
    }
    // The record's columns replace the table's: copies held go, live
    // variables are the program's.
    columns.clear();
    columns.resize(std::size_t(keep));
    for (int i = 0; i < count && !s.error; ++i) {
        if (i < keep) {
            getColumn(s, columns[std::size_t(i)]);
        } else {
            // A surplus column has to be read to be skipped, since its strings vary in length.
            // Otherwise the flags below would be taken from the middle of a column.
            qTableCol dropped;
            getColumn(s, dropped);
        }
    }
    uint8_t flags = 0;
    int32_t first = 0;
    int16_t rows = 0;
    int16_t back = 1;
    uint8_t frame = BORDER_NONE;
    get(s, flags);
    get(s, first);
    get(s, rows);
    getFont(s, font, textColor);
    get(s, back);
    get(s, frame);
    if (s.error) return false;
    ownFlags = uint8_t(flags & 0x0F);
    firstRow = std::max<int32_t>(first, 0);
    rowsShown = clampRows(rows);
    backColor = back;
    border = frame;
    // The data items run over count again, not keep, for the same reason: the tape must end up
    // behind the whole record, ready for whatever follows it.
    if (ownFlags & FROZEN) {
        for (int i = 0; i < count && !s.error; ++i) {
            if (i < keep) {
                getData(s, columns[std::size_t(i)]);
            } else {
                qTableCol dropped;
                getData(s, dropped);
            }
        }
        if (s.error) return false;
    }
    // Laid out again at the next computeExtents.
    keyDevice.clear();
    keyDpiX = -1;
    qObject::markForRefresh();
    return true;
}

// The data goes along only when the table is frozen. A live table stores just the names and forms
// of its columns.
int qTable::write(qFileStream& stream) {
    writeRecord(stream, isFrozen());
    return stream.good();
}

int qTable::writeFrozen(qFileStream& stream) {
    // The shown variables are the copies of a frozen table and the live
    // ones of a live table: either way the data of this moment.
    writeRecord(stream, true);
    return stream.good();
}

int qTable::read(qFileStream& stream) {
    if (!readRecord(stream, false)) return 0;
    return stream.good();
}

void qTable::writeToTape(qTape& tape) { writeRecord(tape, isFrozen()); }

// Nothing is returned here. A negative column count or a bad presence byte shows only in
// tape.error, which the caller has to look at.
void qTable::readFromTape(qTape& tape) { readRecord(tape, true); }

// Has to stay at or above what writeToTape writes, so a new field in the record needs its bytes
// here. Each column adds its two texts plus 14: name "x" and title "Rate" give 1 + 4 + 14 = 19. A
// frozen table adds the presence byte and the variable's record.
int qTable::tapeSize() {
    long size = 2 + OBJECT_BASE_TAPE_SIZE + 16;
    for (qTableCol& c : columns) {
        size += long(c.name.size() + c.title.size()) + 14;
        if (!isFrozen()) continue;
        size += 1;
        if (!qTableCol::displayable(c.shown)) continue;
        // The size is taken under the same flag that putData sets, so that both speak of the same
        // record, value included.
        const uint8_t before = c.shown->flags;
        c.shown->flags |= VF_RECORD_VALUE;
        size += long(c.shown->serialisedSize());
        c.shown->flags = before;
    }
    return int(std::min<long>(size, 0x7fffffff));
}

// ------------------------------------------------------------ edit records
namespace {
// Compares the forms by position, so swapping two columns counts as a change. Bindings, data and
// the frozen state are left out; takeEdit handles the frozen state through PART_FLAGS.
bool columnsDiffer(const qTable& a, const qTable& b) {
    if (a.columnCount() != b.columnCount()) return true;
    for (int i = 0; i < a.columnCount(); ++i) {
        const qTableCol& x = a.columns[std::size_t(i)];
        const qTableCol& y = b.columns[std::size_t(i)];
        if (x.name != y.name || x.title != y.title || x.format != y.format || x.width != y.width ||
            x.precision != y.precision || x.padding != y.padding)
            return true;
    }
    return false;
}

void putColumns(qTape& t, const qTable& table) {
    t.writeRaw(int16_t(table.columnCount()));
    for (const qTableCol& c : table.columns) putColumn(t, c);
}
}  // namespace

// Moves the edits from scratch into this table and writes two records of the same shape, the old
// parts to before and the new ones to after. loadSettings reads either. The mask is worked out
// before anything changes. Returns 0, with both tapes untouched, when there is nothing to do,
// otherwise 1.
int qTable::takeEdit(qTable& scratch, bool question, qExModule* module, qTape& before, qTape& after) {
    uint8_t mask = 0;
    const bool columnsChanged = columnsDiffer(*this, scratch);
    if (columnsChanged) mask |= PART_COLUMNS;
    if (firstRow != scratch.firstRow) mask |= PART_FIRST_ROW;
    if (rowsShown != scratch.rowsShown) mask |= PART_ROWS;
    if (font.style != scratch.font.style || font.font != scratch.font.font ||
        font.size != scratch.font.size || textColor != scratch.textColor)
        mask |= PART_FONT;
    if (border != scratch.border || backColor != scratch.backColor) mask |= PART_FRAME;
    const bool wasFrozen = isFrozen(), nowFrozen = scratch.isFrozen();
    if ((ownFlags & 0x0F) != (scratch.ownFlags & 0x0F) || wasFrozen != nowFrozen) mask |= PART_FLAGS;

    if (wasFrozen && !nowFrozen) {
        freezeColumns(false);
    } else if (question) {
        // Dropping the copies here makes the columns live, so the loop near the end finds them
        // unfrozen and takes fresh copies if the table is to stay frozen.
        freezeColumns(false);
        ownFlags &= uint8_t(~FROZEN);
    }
    // With question set the work goes on even when no part changed, as the data is to be
    // refreshed. Both records then hold just a zero mask, which loadSettings ignores.
    if (mask == 0 && !question) return 0;
    before.writeRaw(mask);
    after.writeRaw(mask);
    if (mask & PART_COLUMNS) {
        putColumns(before, *this);
        std::vector<qTableCol> next(scratch.columns.size());
        for (std::size_t i = 0; i < next.size(); ++i) {
            qTableCol& n = next[i];
            qTableCol& from = scratch.columns[i];
            // The match is by position and name. Inserting X before A and B compares X with A, A
            // with B, and finds no old column for B, so all three are bound anew.
            if (i < columns.size() && columns[i].name == from.name) {
                // Same variable: the column keeps its binding and data.
                n = std::move(columns[i]);
                n.title = from.title;
                n.format = from.format;
                n.width = from.width;
                n.precision = from.precision;
                n.padding = from.padding;
            } else {
                // Another variable: bound by its name, live until the
                // frozen state is applied below.
                n.copyFormOf(from);
                n.bind(module);
            }
        }
        columns = std::move(next);
        putColumns(after, *this);
    }
    if (mask & PART_FIRST_ROW) {
        before.writeRaw(firstRow);
        firstRow = scratch.firstRow;
        after.writeRaw(firstRow);
    }
    if (mask & PART_ROWS) {
        before.writeRaw(rowsShown);
        rowsShown = scratch.rowsShown;
        after.writeRaw(rowsShown);
    }
    if (mask & PART_FONT) {
        putFont(before, font, textColor);
        font = scratch.font;
        textColor = scratch.textColor;
        putFont(after, font, textColor);
    }
    if (mask & PART_FRAME) {
        before.writeRaw(border);
        before.writeRaw(backColor);
        border = scratch.border;
        backColor = scratch.backColor;
        after.writeRaw(border);
        after.writeRaw(backColor);
    }
    if (mask & PART_FLAGS) {
        // The question branch may already have cleared FROZEN in ownFlags, so the earlier state is
        // put back from wasFrozen; undo would otherwise lose it.
        before.writeRaw(uint8_t(ownFlags | (wasFrozen ? FROZEN : 0)));
        ownFlags = uint8_t((scratch.ownFlags & (VGRID | HGRID | SHADOW)) | (nowFrozen ? FROZEN : 0));
        after.writeRaw(ownFlags);
    }
    // Every column to the frozen state: a new frozen state, or after the
    // question, refreshed and frozen again.
    const bool frozenNow = nowFrozen;
    for (qTableCol& c : columns) {
        // Columns already in the right state are skipped, so a kept frozen column holds on to its
        // old data, while a newly bound one, still live, gets its copy now.
        if (c.isFrozen() != frozenNow) c.setFrozen(frozenNow);
    }
    // Needed even without PART_FLAGS in the mask: after the question the bit was cleared above and
    // nothing else sets it again.
    if (frozenNow) ownFlags |= FROZEN;
    else ownFlags &= uint8_t(~FROZEN);
    layout();
    qObject::markForRefresh();
    return 1;
}

// Applies one record of takeEdit, for undo and redo alike. Parts missing from the mask take no
// bytes, so the tests must keep the order in which takeEdit writes. Null or empty input and a zero
// mask change nothing.
void qTable::loadSettings(const uint8_t* bytes, int length, qExModule* module) {
    if (!bytes || length < 1) return;
    qTape t(bytes, uint32_t(length));
    uint8_t mask = 0;
    t.readRaw(mask);
    if (t.error || mask == 0) return;
    if (mask & PART_COLUMNS) {
        int16_t count = 0;
        t.readRaw(count);
        if (t.error || count < 0) return;
        // The columns go back live; the frozen state is restored below.
        freezeColumns(false);
        const int keep = std::min<int>(count, MAX_COLUMNS);
        std::vector<qTableCol> next(static_cast<std::size_t>(keep));
        for (int i = 0; i < count && !t.error; ++i) {
            if (i < keep) {
                getColumn(t, next[std::size_t(i)]);
            } else {
                qTableCol dropped;
                getColumn(t, dropped);
            }
        }
        if (t.error) return;
        columns = std::move(next);
        for (qTableCol& c : columns) c.bind(module);
    }
    if (mask & PART_FIRST_ROW) {
        int32_t v = 0;
        t.readRaw(v);
        if (!t.error) firstRow = std::max<int32_t>(v, 0);
    }
    if (mask & PART_ROWS) {
        int16_t v = 0;
        t.readRaw(v);
        if (!t.error) rowsShown = clampRows(v);
    }
    if (mask & PART_FONT) getFont(t, font, textColor);
    if (mask & PART_FRAME) {
        uint8_t frame = 0;
        int16_t back = 1;
        t.readRaw(frame);
        t.readRaw(back);
        if (!t.error) {
            border = frame;
            backColor = back;
        }
    }
    if (mask & PART_FLAGS) {
        uint8_t f = 0;
        t.readRaw(f);
        if (!t.error) ownFlags = uint8_t(f & 0x0F);
    }
    // Comes after the flags part, which may change the frozen state, and after the binding, since
    // freezing needs the variables in place.
    freezeColumns(isFrozen());
    layout();
    qObject::markForRefresh();
}

// -------------------------------------------------------------------- RTF
namespace {
// Millimetres to twips, 1440 to the inch, rounded to the nearest: 10 mm is 566.93 and gives 567.
int twips(double mm) { return int(std::floor(mm * 1440 * 0.03937007874015748 + 0.5)); }

void nbsp(qRtfOut& out, int n) {
    for (int i = 0; i < n; ++i) out.write("\\~");
}

// Backslash and braces are RTF syntax and get a backslash in front, so a text such as a{b cannot
// open a group and upset the brace balance of the export.
void escaped(qRtfOut& out, const std::string& s) {
    for (char c : s) {
        if (c == '\\' || c == '{' || c == '}') out.put('\\');
        out.put(c);
    }
}
}  // namespace

// Writes one outer group: the font settings, a heading row in its own group, then one RTF row per
// shown row. The outer brace is closed by the last data row or, when no rows are shown, by the
// branch at the end. Exactly one of the two must run.
int qTable::writeRtf(qRtfOut& out) {
    const int size = font.size;
    // Space above and below a row: a quarter of the font size, rounded up to whole points, at 20
    // twips each. Size 10 gives 2.5, then 3, so 60.
    const int e = int(std::ceil(size * 0.25)) * 20;
    out.write("{\\par\\pard\\sb").writeInt(e).write("\\sa").writeInt(e);
    out.write("\\plain\\f").writeInt(font.font).write("\\fs").writeInt(2 * size);
    if (font.style & 1) out.write("\\b");
    if (font.style & 2) out.write("\\i");
    if (font.style & 4) out.write("\\ul");
    // Colour 0 writes nothing and keeps the default; the others are shifted by one, so index 3
    // becomes \cf4.
    if (textColor > 0) out.write("\\cf").writeInt(textColor + 1);
    const bool vgrid = ownFlags & VGRID;
    const int n = columnCount();
    // Right edges of the cells, in twips.
    std::vector<int> edges;
    double x = 0;
    for (const qTableCol& c : columns) {
        // The sum stays in millimetres and only each edge is rounded, so errors don't pile up. Two
        // columns of 32.25 mm end at 1828 and 3657 twips, where adding rounded widths would give
        // 3656.
        x += c.width * charWidth + (vgrid ? 0.25 : 0.0);
        edges.push_back(twips(x));
    }
    // An RTF row needs a cell, so a table without columns gets one blank cell, 16 characters wide.
    const int emptyEdge = twips(16 * charWidth + 0.25);
    // The heading row.
    out.write("{\\trowd\\trhdr\\sb").writeInt(2 * e).write("\\sa").writeInt(2 * e);
    int top = 0, h = 0;
    titleExtent(top, h);
    // h is in pixels, so a positive yScale is needed to turn it into millimetres; without it no
    // height is written and the reader fits the row to its content. The height is rounded up to
    // whole points: 567 twips become 29 points, 580.
    if (n > 0 && h >= 1 && info_ && info_->yScale > 0) {
        const double t = twips(info_->snapUpToPixels(h / info_->yScale));
        char buf[64];
        std::snprintf(buf, sizeof buf, "%g", std::ceil(t * 0.05) * 20);
        out.write("\\trrh").write(buf);
    }
    const char* vborders = "\\clbrdrl\\brdrs\\clbrdrr\\brdrs";
    for (int i = 0; i < n; ++i) {
        const qTableCol& c = columns[std::size_t(i)];
        out.write("\\clbrdrt\\brdrdb\\clbrdrb\\brdrth");
        if (vgrid) out.write(vborders);
        out.write("\\cellx").writeInt(edges[std::size_t(i)]).write("\\qc\\intbl ");
        if (c.title.empty()) out.put(' ');
        else writeRtfLabelText(out, c.title.c_str(), font.font);
        out.write("\\cell\n");
    }
    if (n == 0) {
        out.write("\\clbrdrt\\brdrdb\\clbrdrb\\brdrth");
        if (vgrid) out.write(vborders);
        out.write("\\cellx").writeInt(emptyEdge).write("\\qc\\intbl  \\cell\n");
    }
    out.write("\\row}\n");
    // The data rows.
    const bool hgrid = ownFlags & HGRID;
    for (int r = 0; r < rowsShown; ++r) {
        // Widened before adding, as firstRow may lie near the top of int32_t. Rows beyond a
        // column's data then fail the rowCount test and come out blank.
        const int64_t k = int64_t(firstRow) + r;
        const bool last = r == rowsShown - 1;
        out.write("\\trowd");
        // Cell borders must stand before the cell's \cellx, so this runs first for each cell. The
        // closing double rule takes precedence over the grid line in the last row.
        auto bottomBorder = [&] {
            if (last) out.write("\\clbrdrb\\brdrdb");
            else if (hgrid) out.write("\\clbrdrb\\brdrs");
            if (vgrid) out.write(vborders);
        };
        for (int i = 0; i < n; ++i) {
            qTableCol& c = columns[std::size_t(i)];
            bottomBorder();
            out.write("\\cellx").writeInt(edges[std::size_t(i)]);
            qData* data = c.rowData();
            if (data && k < c.rowCount()) {
                const uint32_t el = uint32_t(k);
                if (c.showsText()) {
                    out.write("\\ql\\intbl ");
                    nbsp(out, c.padding);
                    if (c.shown->type == VT_BOOLEAN) {
                        out.write(data->boolAt(el) ? "True" : "False");
                    } else {
                        const std::string& s = data->stringAt(el);
                        if (s.empty()) out.put(' ');
                        else escaped(out, s);
                    }
                } else {
                    // Numbers are right-aligned, so their padding follows the text, while
                    // left-aligned texts have it in front.
                    out.write("\\qr\\intbl ");
                    const qCellText ct = cellText(c, *data, el);
                    if (ct.realIsStars()) out.write(ct.real);
                    else if (!ct.real.empty()) writeRtfNumber(out, ct.real.c_str(), 0);
                    if (ct.sign) out.put(' ').put(ct.sign).put(' ');
                    if (ct.imagIsStars()) out.write(ct.imag);
                    else if (!ct.imag.empty()) writeRtfNumber(out, ct.imag.c_str(), 0);
                    if (!ct.imag.empty()) out.put('i');
                    // Keeps the cell from being empty when neither part has any text.
                    if (ct.real.empty() && ct.imag.empty()) out.put(' ');
                    nbsp(out, c.padding);
                }
            } else {
                // A blank cell keeps the alignment of its column; a column with no variable has
                // none to keep.
                if (!c.shown) out.write("\\intbl  ");
                else if (c.showsText()) out.write("\\ql\\intbl  ");
                else out.write("\\qr\\intbl  ");
                nbsp(out, c.padding);
            }
            out.write("\\cell\n");
        }
        if (n == 0) {
            bottomBorder();
            out.write("\\cellx").writeInt(emptyEdge).write("\\intbl  \\cell\n");
        }
        out.write("\\row");
        if (last) out.write("}");
        out.write("\n");
    }
    // The loop above wrote nothing in this case, so one blank row carries the closing double rule
    // and the brace of the outer group.
    if (rowsShown <= 0) {
        out.write("\\trowd");
        for (int i = 0; i < n; ++i) {
            out.write("\\clbrdrb\\brdrdb");
            if (vgrid) out.write(vborders);
            out.write("\\cellx").writeInt(edges[std::size_t(i)]).write("\\intbl\\cell\n");
        }
        if (n == 0) {
            out.write("\\clbrdrb\\brdrdb");
            if (vgrid) out.write(vborders);
            out.write("\\cellx").writeInt(emptyEdge).write("\\intbl\\cell\n");
        }
        out.write("\\row}\n");
    }
    return out.good();
}
