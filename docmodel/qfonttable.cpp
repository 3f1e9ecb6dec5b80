/*
 * Keeps the fonts of a document in one growable block, where an entry's position is its font
 * number. findOrAdd hands out positions and reuses unused entries before it grows the block. The
 * stream form stores names only, so resolveFontIndexes has to run after read; the tape form
 * carries the list indexes along. The writers put out unused entries too, under a placeholder
 * name, because dropping one would shift the numbers of all that follow.
 */
#include "docmodel/qfonttable.h"

#include <new>

#include "docmodel/qdocrecord.h"
#include "docmodel/qfacelist.h"
#include "docmodel/qrtfout.h"
#include "foundation/qmemory.h"
#include "foundation/qstream.h"

namespace {
const std::string kUnused = "???";
}

qFontTable::~qFontTable() { clear(); }

void qFontTable::clear() {
    // Every slot up to capacity holds a constructed item, not just the first count, so all of them
    // are destroyed before the block is freed.
    for (int i = 0; i < capacity; ++i) items[i].~qFontItem();
    qFree(items);
    items = nullptr;
    capacity = count = 0;
}

bool qFontTable::reserve(int n) {
    if (n <= capacity) return true;
    auto* block = static_cast<qFontItem*>(qAlloc(sizeof(qFontItem) * std::size_t(n)));
    if (!block) return false;
    for (int i = 0; i < n; ++i) new (block + i) qFontItem();
    for (int i = 0; i < capacity; ++i) {
        block[i].used = items[i].used;
        block[i].listIndex = items[i].listIndex;
        // Swapping hands the text over without a copy. The old item is then destroyed at once,
        // since qFree releases only the raw block.
        block[i].name.swap(items[i].name);
        items[i].~qFontItem();
    }
    qFree(items);
    items = block;
    capacity = int16_t(n);
    return true;
}

int qFontTable::findByFontIndex(int key) const {
    for (int i = 0; i < count; ++i)
        if (items[i].listIndex == key) return i;
    return -1;
}

int qFontTable::findByName(const std::string& name) const {
    for (int i = 0; i < count; ++i)
        if (items[i].name == name) return i;
    return -1;
}

int qFontTable::findOrAdd(const std::string& name, int listIndex) {
    int i = findByName(name);
    if (i >= 0) {
        items[i].listIndex = int16_t(listIndex);
        return i;
    }
    // Taking over an unused entry leaves count and the other positions unchanged.
    for (int k = 0; k < count; ++k) {
        if (!items[k].used) {
            items[k].name = name;
            items[k].listIndex = int16_t(listIndex);
            items[k].used = 1;
            return k;
        }
    }
    if (count >= maxCount) return -1;
    // The block grows by five slots at a time: a first entry makes room for 5, a sixth for 10.
    if (count == capacity && !reserve(capacity + 5)) return -1;
    qFontItem& it = items[count];
    it.name = name;
    it.listIndex = int16_t(listIndex);
    it.used = 1;
    return count++;
}

int qFontTable::putItem(int index, const qFontItem& item, int newCount) {
    if (newCount < 0 || newCount > maxCount) return 0;
    if (newCount > capacity && !reserve(newCount)) return 0;
    // At most one of these two loops runs. Going from 2 to 4 entries resets slots 2 and 3; going
    // back to 2 blanks the same slots, so no old name lingers behind count.
    for (int i = newCount; i < count; ++i) items[i] = qFontItem{};
    for (int i = count; i < newCount; ++i) items[i] = qFontItem{};
    count = int16_t(newCount);
    // An index outside the new count still succeeds; only the size has changed then.
    if (index >= 0 && index < count) items[index] = item;
    return 1;
}

void qFontTable::resolveFontIndexes() {
    bool havePrevious = false;
    int previous = 0;
    for (int i = 0; i < count; ++i) {
        if (items[i].name.empty()) continue;
        int found = g_fontComboBox.selectString(items[i].name);
        // Only the last index found is compared, so neighbouring names do not share a face: finds
        // of 3, 3, 5, 3 are stored as 3, -1, 5, 3.
        if (havePrevious && found == previous) {
            items[i].listIndex = -1;
            continue;
        }
        items[i].listIndex = int16_t(found);
        previous = found;
        havePrevious = true;
    }
}

int qFontTable::read(qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    // The tag is checked before clear, so meeting another record leaves the table as it was.
    if (stream.failed() || tag != TAG_FONT_TABLE) return 0;
    clear();
    int16_t n = 0;
    stream.readInt16(n);
    if (stream.failed() || n < 0) return 0;
    int keep = n < maxCount ? n : maxCount;
    if (keep > 0 && !reserve(keep)) return 0;
    std::string name;
    // Names beyond keep are read and dropped, which leaves the stream just behind the record.
    for (int i = 0; i < n && stream.good(); ++i) {
        stream.readString(name);
        if (stream.good() && i < keep) {
            qFontItem& it = items[count++];
            // As long as used stays 0, the writers put out the placeholder instead of this name.
            it.used = 0;
            it.listIndex = -1;
            it.name = name;
        }
    }
    return stream.good() ? 1 : 0;
}

int qFontTable::write(qFileStream& stream) const {
    stream.writeByte(TAG_FONT_TABLE).writeInt16(count);
    // A used face keeps its name even when it is not installed here, so a
    // document moved between machines comes back with its fonts.
    for (int i = 0; i < count; ++i) stream.writeString(items[i].used ? items[i].name : kUnused);
    return stream.good() ? 1 : 0;
}

int qFontTable::readFromTape(qTape& tape) {
    clear();
    int16_t n = 0;
    tape.readInt16(n);
    if (tape.failed() || n < 0) return 0;
    int keep = n < maxCount ? n : maxCount;
    if (keep > 0 && !reserve(keep)) return 0;
    std::string name;
    for (int i = 0; i < n && tape.good(); ++i) {
        int16_t li = -1;
        // The index comes before the name, as writeToTape puts them.
        tape.readInt16(li).readString(name);
        if (tape.good() && i < keep) {
            qFontItem& it = items[count++];
            it.used = 0;
            it.listIndex = li;
            it.name = name;
        }
    }
    return tape.good() ? 1 : 0;
}

int qFontTable::writeToTape(qTape& tape) const {
    tape.writeInt16(count);
    for (int i = 0; i < count; ++i) tape.writeInt16(items[i].listIndex).writeString(items[i].used ? items[i].name : kUnused);
    return tape.good() ? 1 : 0;
}

int qFontTable::tapeSize() const {
    int n = 2;
    for (int i = 0; i < count; ++i) n += 7 + int(items[i].name.size());
    return n;
}

int qFontTable::writeRtf(qRtfOut& out, const qFaceFacts& screen, const qFaceFacts& printer) const {
    out.write("{\\fonttbl");
    for (int i = 0; i < count; ++i) {
        const qFontItem& it = items[i];
        out.write("{\\f").writeUInt(unsigned(i)).put('\\');
        if (it.used) {
            uint8_t pf = 0, cs = 0;
            // The printer is asked only when the screen has no answer; a face neither knows gets
            // plain fnil without charset or pitch.
            bool known = (screen && screen(it.name, pf, cs)) || (printer && printer(it.name, pf, cs));
            if (known) {
                static const char* const families[] = {"fnil", "froman", "fswiss", "fmodern", "fscript", "fdecor"};
                // A face's own class byte may call a fixed-pitch face swiss
                // (Courier New's stand-ins do); RTF readers pick a stand-in
                // by the family, and every fixed-pitch face is modern there.
                const bool fixedPitch = (pf & 1) == 0;
                // Bit 0 set means variable pitch, and the high four bits give the family: 33
                // yields 2, fswiss with fprq 2, while 48 has the bit clear and becomes fmodern
                // with fprq 1.
                int fam = fixedPitch ? 3 : pf >> 4;
                out.write(fam >= 1 && fam <= 5 ? families[fam] : families[0]);
                out.write("\\fcharset").writeUInt(cs).write("\\fprq").writeUInt((pf & 1) ? 2 : 1);
            } else {
                out.write("fnil");
            }
            out.put(' ').write(it.name).write(";}");
        } else {
            out.write("fnil ???;}");
        }
        // Breaks the line after every fourth entry but not after the last: eight fonts give one
        // break.
        if ((i + 1) % 4 == 0 && i + 1 < count) out.put('\n');
    }
    out.write("}\n");
    return out.good() ? 1 : 0;
}
