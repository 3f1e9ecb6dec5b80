// qColorTable: a document's colours, named by index from character
// attributes and objects. Entries below firstOpen are reserved for the
// editor's fixed colours and never found or reused; the table grows by 5 up
// to maxCount. Tagged record, tape form and the RTF colour table group.
#pragma once

#include <cstdint>

class qFileStream;
class qTape;
class qRtfOut;

struct qColorEntry {
    uint8_t used = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t spare = 0;
};

// A colour as four bytes: red, green, blue and a spare byte.
struct qRgb {
    uint8_t red = 0, green = 0, blue = 0, spare = 0;
};

class qColorTable {
public:
    qColorEntry* entries = nullptr;  // owned; null when empty
    qColorEntry defaultEntry;        // stands in for an index outside the table
    int16_t maxCount = 1024;
    int16_t capacity = 0;
    int16_t count = 0;
    int16_t firstOpen = 0;

    qColorTable() = default;
    ~qColorTable();
    qColorTable(const qColorTable&) = delete;
    qColorTable& operator=(const qColorTable&) = delete;

    const qColorEntry& entry(int i) const { return (entries && i >= 0 && i < count) ? entries[i] : defaultEntry; }
    void clear();

    int find(uint8_t red, uint8_t green, uint8_t blue) const;
    int findOrAdd(qRgb colour);
    // The colour box's choice for the entry: 0 outside firstOpen..count-1,
    // 1-16 for the sixteen standard colours, 17 for any other (whose colour
    // goes to custom when given).
    int choiceAt(int index, qRgb* custom = nullptr) const;
    // Entries 0-2 from the document options, whatever a file held there:
    // the text colour, the background (the text inverted when the two are
    // equal, so text never vanishes) and the field grey (128 on a grey-192
    // background, else 192); added first when the table is shorter. Search
    // and reuse then start at entry 3.
    void setFixedColors(qRgb text, qRgb background);

    // Undo and redo of a format that added a colour: the table takes the
    // count again (entries past it cleared) and the entry at index, when
    // the count holds it. 0 when the table could not grow.
    int putEntry(int index, const qColorEntry& entry, int newCount);

    int read(qFileStream& stream);
    int write(qFileStream& stream) const;
    int readFromTape(qTape& tape);
    int writeToTape(qTape& tape) const;
    int writeRtf(qRtfOut& out) const;

private:
    bool reserve(int n);
};

// The colour box's sixteen standard colours, codes 1 to 16; 0 for any other.
int standardColorCode(uint8_t red, uint8_t green, uint8_t blue);
// The standard colour of a code 1 to 16 (black for any other code).
qRgb standardColor(int code);
