// qFontTable: a document's fonts, named by index from character attributes
// and objects. Each item keeps its face name and its position in the
// application's font list (-1 when the face is not installed). Grows by 5 up
// to maxCount. Tagged record, tape form and the RTF font table group.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class qFileStream;
class qTape;
class qRtfOut;

struct qFontItem {
    uint8_t used = 0;
    int16_t listIndex = -1;
    std::string name;
};

// What a display knows of a face: its pitch-and-family byte and character
// set; false when the display has no font of that face.
using qFaceFacts = std::function<bool(const std::string& face, uint8_t& pitchAndFamily, uint8_t& charset)>;

class qFontTable {
public:
    qFontItem* items = nullptr;  // owned
    qFontItem defaultItem;       // stands in for an index outside the table
    int16_t maxCount = 1024;
    int16_t capacity = 0;
    int16_t count = 0;

    qFontTable() = default;
    ~qFontTable();
    qFontTable(const qFontTable&) = delete;
    qFontTable& operator=(const qFontTable&) = delete;

    const qFontItem& item(int i) const { return (items && i >= 0 && i < count) ? items[i] : defaultItem; }
    void clear();

    int findByFontIndex(int key) const;
    // Index of the item of exactly this name (case counts), -1 when none.
    int findByName(const std::string& name) const;
    int findOrAdd(const std::string& name, int listIndex);
    void resolveFontIndexes();

    // Undo and redo of a format that added a face: the table takes the
    // count again (items past it cleared) and the item at index, when the
    // count holds it. 0 when the table could not grow.
    int putItem(int index, const qFontItem& item, int newCount);

    int read(qFileStream& stream);
    int write(qFileStream& stream) const;
    int readFromTape(qTape& tape);
    int writeToTape(qTape& tape) const;
    int tapeSize() const;
    // The font table group; each display is asked in turn what it knows of
    // a used face.
    int writeRtf(qRtfOut& out, const qFaceFacts& screen, const qFaceFacts& printer) const;

private:
    bool reserve(int n);
};
