/*
 * Stores colours in a growable array whose indexes serve as the colours' names, so an entry keeps
 * its position when the array grows. A new colour goes through an exact search, then a slot not
 * marked used, then an append. Reading clears the table first, including the start of the
 * searchable range, so setFixedColors has to run after a read to reserve the first three entries
 * again. The file record holds bare RGB triples, while the tape form also carries the used and
 * spare bytes.
 */
#include "docmodel/qcolortable.h"

#include "docmodel/qdocrecord.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {
// The position in this table plus one is the colour's code, so reordering rows would change what
// existing codes mean.
constexpr uint8_t kStandard[16][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},   {0, 0, 128},     {128, 128, 0},   {128, 0, 128},
    {0, 128, 128},   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
    {255, 0, 255},   {0, 255, 255},   {192, 192, 192}, {255, 255, 255},
};
}  // namespace

int standardColorCode(uint8_t r, uint8_t g, uint8_t b) {
    for (int i = 0; i < 16; ++i)
        if (kStandard[i][0] == r && kStandard[i][1] == g && kStandard[i][2] == b) return i + 1;
    return 0;
}

qRgb standardColor(int code) {
    if (code < 1 || code > 16) return qRgb{};
    const uint8_t* c = kStandard[code - 1];
    return qRgb{c[0], c[1], c[2], 0};
}

qColorTable::~qColorTable() { qFree(entries); }

void qColorTable::clear() {
    qFree(entries);
    entries = nullptr;
    capacity = count = 0;
    firstOpen = 0;
}

// The old array is freed after its entries are copied, so a failed allocation leaves the table as
// it was. Pointers into entries do not survive growth.
bool qColorTable::reserve(int n) {
    if (n <= capacity) return true;
    auto* block = static_cast<qColorEntry*>(qAlloc(sizeof(qColorEntry) * std::size_t(n), true));
    if (!block) return false;
    for (int i = 0; i < count; ++i) block[i] = entries[i];
    qFree(entries);
    entries = block;
    capacity = int16_t(n);
    return true;
}

// The match is on red, green and blue alone; the used and spare bytes play no part.
int qColorTable::find(uint8_t r, uint8_t g, uint8_t b) const {
    for (int i = firstOpen < 0 ? 0 : firstOpen; i < count; ++i)
        if (entries[i].red == r && entries[i].green == g && entries[i].blue == b) return i;
    return -1;
}

int qColorTable::findOrAdd(qRgb c) {
    int i = find(c.red, c.green, c.blue);
    if (i >= 0) return i;
    int at = -1;
    for (int k = firstOpen < 0 ? 0 : firstOpen; k < count; ++k) {
        if (!entries[k].used) {
            at = k;
            break;
        }
    }
    if (at < 0) {
        // Reaching this point means no slot could be reused. With count and capacity both 3, the
        // array grows to 8 and the colour lands at index 3. The caller must handle -1 for a full
        // table or failed allocation.
        if (count >= maxCount) return -1;
        if (count == capacity && !reserve(capacity + 5)) return -1;
        at = count++;
    }
    entries[at] = qColorEntry{1, c.red, c.green, c.blue, c.spare};
    return at;
}

void qColorTable::setFixedColors(qRgb text, qRgb background) {
    text.spare = background.spare = 0;
    // Inversion comes before the grey test so that the field grey suits the final background. Text
    // and background both at 63 give a background of 192, and the field grey is then 128.
    if (text.red == background.red && text.green == background.green && text.blue == background.blue)
        background = qRgb{uint8_t(~text.red), uint8_t(~text.green), uint8_t(~text.blue), 0};
    const bool greyBack = background.red == 192 && background.green == 192 && background.blue == 192;
    const qRgb fixed[3] = {text, background, greyBack ? qRgb{128, 128, 128, 0} : qRgb{192, 192, 192, 0}};
    // Missing fixed entries are appended whatever they hold (two may be
    // equal): the search starts past the ones already there.
    for (int i = count; i < 3; ++i) {
        // With the start equal to count, findOrAdd has nothing to match or reuse and must append.
        // From a count of 1 it fills index 1, then index 2.
        firstOpen = count;
        if (findOrAdd(fixed[i]) < 0) break;
    }
    // Entries that were already present are overwritten too, so attributes naming indexes 0 to 2
    // follow the current options.
    for (int i = 0; i < 3 && i < count; ++i)
        entries[i] = qColorEntry{1, fixed[i].red, fixed[i].green, fixed[i].blue, 0};
    firstOpen = 3;
}

int qColorTable::putEntry(int index, const qColorEntry& entry, int newCount) {
    if (newCount < 0 || newCount > maxCount) return 0;
    // Growth is tried before anything changes, so a return of 0 leaves the table intact.
    if (newCount > capacity && !reserve(newCount)) return 0;
    // Going from 5 entries to 4 blanks index 4. The next loop blanks slots gained by a larger
    // count, which may hold leftover data.
    for (int i = newCount; i < count; ++i) entries[i] = qColorEntry{};
    for (int i = count; i < newCount; ++i) entries[i] = qColorEntry{};
    count = int16_t(newCount);
    if (index >= 0 && index < count) entries[index] = entry;
    return 1;
}

int qColorTable::choiceAt(int index, qRgb* custom) const {
    // Fixed entries below firstOpen also give 0, even when their colour is a standard one.
    if (index < firstOpen || index >= count || !entries) return 0;
    const qColorEntry& e = entries[index];
    int code = standardColorCode(e.red, e.green, e.blue);
    if (code) return code;
    if (custom) *custom = qRgb{e.red, e.green, e.blue, e.spare};
    return 17;
}

int qColorTable::read(qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    // The tag is checked before clear, so a wrong tag leaves the current colours in place.
    if (stream.failed() || tag != TAG_COLOR_TABLE) return 0;
    clear();
    int16_t n = 0;
    stream.readInt16(n);
    if (stream.failed() || n < 0) return 0;
    int keep = n < maxCount ? n : maxCount;
    if (keep > 0 && !reserve(keep)) return 0;
    for (int i = 0; i < n && stream.good(); ++i) {
        unsigned char rgb[3];
        stream.readRaw(rgb, 3);
        // Triples beyond maxCount are still read but dropped, which keeps the stream in step for
        // the next record. Kept entries start as not used, so findOrAdd may overwrite them until
        // they are marked.
        if (stream.good() && i < keep) entries[count++] = qColorEntry{0, rgb[0], rgb[1], rgb[2], 0};
    }
    return stream.good() ? 1 : 0;
}

int qColorTable::write(qFileStream& stream) const {
    stream.writeByte(TAG_COLOR_TABLE).writeInt16(count);
    for (int i = 0; i < count; ++i) {
        unsigned char rgb[3] = {entries[i].red, entries[i].green, entries[i].blue};
        stream.writeRaw(rgb, 3);
    }
    return stream.good() ? 1 : 0;
}

int qColorTable::readFromTape(qTape& tape) {
    clear();
    int16_t n = 0;
    tape.readInt16(n);
    if (tape.failed() || n < 0) return 0;
    if (n > 0 && !reserve(n)) return 0;
    for (int i = 0; i < n && tape.good(); ++i) {
        unsigned char b[5];
        tape.readBytes(b, 5);
        if (tape.good()) entries[count++] = qColorEntry{b[0], b[1], b[2], b[3], b[4]};
    }
    return tape.good() ? 1 : 0;
}

int qColorTable::writeToTape(qTape& tape) const {
    tape.writeInt16(count);
    for (int i = 0; i < count; ++i) {
        const qColorEntry& e = entries[i];
        unsigned char b[5] = {e.used, e.red, e.green, e.blue, e.spare};
        tape.writeBytes(b, 5);
    }
    return tape.good() ? 1 : 0;
}

int qColorTable::writeRtf(qRtfOut& out) const {
    // The lone semicolon is the empty entry 0, which moves table index i to RTF colour i + 1, as
    // writeRtfCharAttrs expects.
    out.write("{\\colortbl;");
    for (int i = 0; i < count; ++i) {
        const qColorEntry& e = entries[i];
        out.write("\\red").writeUInt(e.red).write("\\green").writeUInt(e.green).write("\\blue").writeUInt(e.blue).put(';');
        // The line breaks after every eighth colour except the last: 9 colours give one break, 8
        // give none.
        if ((i + 1) % 8 == 0 && i + 1 < count) out.put('\n');
    }
    out.write("}\n");
    return out.good() ? 1 : 0;
}
