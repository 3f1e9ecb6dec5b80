// The fold list of a text editor: the blocks of lines that are folded away,
// and a small map from view rows (what the pane shows) to text lines (what
// the line store holds). Every painted row, every caret move and every line
// number the compiler reports goes through the two conversions, so the map
// holds only the outer folds and a cursor that keeps neighbouring lookups
// constant-time. Window-free: the fold list and its record live beside the
// line store, and the text editor pane keeps one.
#pragma once

#include <cstdint>

class qFileStream;

struct qFoldPair {
    int32_t first = 0;
    int32_t second = 0;
};

// A growable array of pairs. An index at or past the capacity grows it; when
// growing fails the access lands on a scratch pair and the fold is lost
// rather than the editor.
class qFoldDynaArray {
public:
    int32_t capacity = 0;
    int32_t growthStep = 10;
    qFoldPair defaultPair;
    qFoldPair* pairs = nullptr;

    qFoldDynaArray() = default;
    ~qFoldDynaArray();
    qFoldDynaArray(const qFoldDynaArray& other);
    qFoldDynaArray& operator=(const qFoldDynaArray& other);

    qFoldPair& operator[](int32_t index);
    // Grows by one step (at least one pair); false when memory is short.
    bool growByStep();

private:
    bool growTo(int32_t count);
    qFoldPair scratch_;
};

class qFoldList {
public:
    int32_t hiddenLines = 0;  // lines hidden by the outer folds together
    int32_t foldCount = 0;
    int32_t outerCount = 0;   // folds inside no other fold; entries of viewMap
    int32_t mapCursor = 0;    // where the last conversion ended
    qFoldDynaArray folds;     // (header line, line count), sorted by header
    qFoldDynaArray viewMap;   // (view row after the outer fold, hidden up to it)

    qFoldList() { init(10); }

    void init(int32_t step);
    // Inserts a fold keeping the list sorted; answers outerCount.
    int addFold(int headerLine, int lineCount);
    void removeFold(int headerLine);
    // The line count of the fold whose header is the line; 0 when none.
    int foldLengthAt(int line);
    // Whether the line is hidden by a fold or is a fold's header.
    int isInFold(int line);
    int viewLineToTextLine(int row);
    int textLineToViewLine(int line);
    // Lines were inserted at `line`: folds from there move down.
    void shiftFoldsFrom(int line, int delta);
    // Lines were deleted at `line`: folds after it move up.
    void shiftFoldsAfter(int line, int delta);
    int rebuildViewMap();

    // The fold-list record: tag 12, four counts, the folds, the map.
    int read(qFileStream& stream);
    int write(qFileStream& stream);
    // Whether the list fits a text of lineCount lines: folds sorted and
    // properly nested, counts at least 1, hidden lines inside the text, and
    // counts, map and cursor those the folds give. A list read from a file
    // is outside input: the editor drops one that fails. A text has one
    // line at least, so nothing fits a count below one.
    bool isValidFor(int lineCount);
};
