// The fold list: sorted folds, the outer-fold view map and its cursor, and
// the fold-list record. Leans on the file stream only.
#include "editors/qfoldlist.h"

#include <algorithm>
#include <new>
#include <vector>

#include "foundation/qstream.h"

// ---- qFoldDynaArray ------------------------------------------------------

qFoldDynaArray::~qFoldDynaArray() { delete[] pairs; }

// The copy begins with no pairs and capacity 0, so a failed allocation leaves a valid empty array
// that still has the growth step and default pair.
qFoldDynaArray::qFoldDynaArray(const qFoldDynaArray& other)
    : capacity(0), growthStep(other.growthStep), defaultPair(other.defaultPair) {
    if (other.capacity > 0 && other.pairs) {
        pairs = new (std::nothrow) qFoldPair[size_t(other.capacity)];
        if (pairs) {
            capacity = other.capacity;
            std::copy(other.pairs, other.pairs + capacity, pairs);
        }
    }
}

// The old pairs move into the local copy by the swaps and are freed when it goes out of scope.
qFoldDynaArray& qFoldDynaArray::operator=(const qFoldDynaArray& other) {
    if (this == &other) return *this;
    qFoldDynaArray copy(other);
    std::swap(capacity, copy.capacity);
    std::swap(growthStep, copy.growthStep);
    std::swap(defaultPair, copy.defaultPair);
    std::swap(pairs, copy.pairs);
    return *this;
}

// The new block is filled before the old one is freed, so a failed allocation leaves the array
// unchanged. A successful growth ends every reference into the old block.
bool qFoldDynaArray::growTo(int32_t count) {
    if (count <= capacity) return true;
    qFoldPair* grown = new (std::nothrow) qFoldPair[size_t(count)];
    if (!grown) return false;
    if (pairs) std::copy(pairs, pairs + capacity, grown);
    std::fill(grown + capacity, grown + count, defaultPair);
    delete[] pairs;
    pairs = grown;
    capacity = count;
    return true;
}

bool qFoldDynaArray::growByStep() { return growTo(capacity + std::max(growthStep, 1)); }

qFoldPair& qFoldDynaArray::operator[](int32_t index) {
    if (index < 0) {
        scratch_ = defaultPair;
        return scratch_;
    }
    // Grows by a step, or straight to the index when that lies further: with capacity 10 and step
    // 10, index 10 gives 20 entries and index 35 gives 36.
    if (index >= capacity && !growTo(std::max(capacity + growthStep, index + 1))) {
        scratch_ = defaultPair;
        return scratch_;
    }
    return pairs[index];
}

// ---- qFoldList -----------------------------------------------------------

void qFoldList::init(int32_t step) {
    // Only the counts are reset. Both arrays keep their memory and old pairs, which the zero
    // counts put out of use.
    foldCount = hiddenLines = outerCount = mapCursor = 0;
    folds.growthStep = step;
    viewMap.growthStep = step;
}

int qFoldList::addFold(int headerLine, int lineCount) {
    int i = 0;
    while (i < foldCount && folds[i].first < headerLine) ++i;
    // Each fold is copied out before folds[k] is reached: that may grow the
    // array and free the one a reference to folds[k - 1] points into.
    for (int k = foldCount; k > i; --k) {
        const qFoldPair moved = folds[k - 1];
        folds[k] = moved;
    }
    folds[i] = {headerLine, lineCount};
    ++foldCount;
    return rebuildViewMap();
}

// Folds nested in the removed one stay in the list, and rebuilding the map makes the outermost of
// them outer folds.
void qFoldList::removeFold(int headerLine) {
    for (int i = 0; i < foldCount; ++i) {
        if (folds[i].first != headerLine) continue;
        for (int k = i; k + 1 < foldCount; ++k) folds[k] = folds[k + 1];
        --foldCount;
        rebuildViewMap();
        return;
    }
}

int qFoldList::foldLengthAt(int line) {
    // Sorted: a binary search keeps painting with many folds cheap.
    int lo = 0, hi = foldCount;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (folds[mid].first < line) lo = mid + 1;
        else hi = mid;
    }
    return lo < foldCount && folds[lo].first == line ? folds[lo].second : 0;
}

// The first fold that ends at or after the line decides. An enclosing fold sorts before its inner
// ones, so an inner fold cannot hide the answer.
int qFoldList::isInFold(int line) {
    for (int i = 0; i < foldCount; ++i) {
        const qFoldPair f = folds[i];
        if (f.first + f.second >= line) return f.first <= line ? 1 : 0;
    }
    return 0;
}

int qFoldList::rebuildViewMap() {
    int hidden = 0, j = 0, i = 0;
    while (i < foldCount) {
        const qFoldPair f = folds[i];
        hidden += f.second;
        viewMap[j] = {f.first + f.second + 1 - hidden, hidden};
        const int end = f.first + f.second;
        ++i;
        while (i < foldCount && folds[i].first <= end) ++i;
        ++j;
    }
    outerCount = j;
    hiddenLines = hidden;
    if (mapCursor >= outerCount) mapCursor = 0;
    return j;
}

int qFoldList::viewLineToTextLine(int row) {
    if (outerCount <= 0) return row;
    if (viewMap.capacity == 0) viewMap.growByStep();
    if (row < viewMap[0].first) return row;
    // The search starts at the previous answer and steps either way, so neighbouring rows cost a
    // step or two. The clamp keeps a stale cursor inside the map.
    int j = std::clamp(mapCursor, 0, outerCount - 1);
    while (j + 1 < outerCount && viewMap[j + 1].first <= row) ++j;
    while (j > 0 && viewMap[j].first > row) --j;
    mapCursor = j;
    return row + viewMap[j].second;
}

int qFoldList::textLineToViewLine(int line) {
    if (outerCount <= 0) return line;
    if (viewMap.capacity == 0) viewMap.growByStep();
    if (line < viewMap[0].first) return line;
    // The first text line below outer fold k: its row plus the lines hidden up to there.
    auto after = [this](int k) { return viewMap[k].first + viewMap[k].second; };
    int j = std::clamp(mapCursor, 0, outerCount - 1);
    while (j + 1 < outerCount && after(j + 1) <= line) ++j;
    while (j > 0 && after(j) > line) --j;
    mapCursor = j;
    const qFoldPair e = viewMap[j];
    int r = std::max(line, e.first + e.second - 1) - e.second;
    if (j + 1 < outerCount && r >= viewMap[j + 1].first) r = viewMap[j + 1].first - 1;
    return r;
}

void qFoldList::shiftFoldsFrom(int line, int delta) {
    if (foldCount == 0) return;
    for (int i = 0; i < foldCount; ++i)
        if (folds[i].first >= line) folds[i].first += delta;
    rebuildViewMap();
}

// delta is the positive number of deleted lines. A fold whose header is exactly at line stays,
// unlike in shiftFoldsFrom.
void qFoldList::shiftFoldsAfter(int line, int delta) {
    if (foldCount == 0) return;
    for (int i = 0; i < foldCount; ++i)
        if (folds[i].first > line) folds[i].first -= delta;
    rebuildViewMap();
}

int qFoldList::write(qFileStream& s) {
    s.writeChar(12);
    s.writeValue(int32_t(hiddenLines)).writeValue(int32_t(foldCount));
    s.writeValue(int32_t(outerCount)).writeValue(int32_t(mapCursor));
    for (int i = 0; i < foldCount && s.good(); ++i) s.writeValue(folds[i].first).writeValue(folds[i].second);
    for (int i = 0; i < outerCount && s.good(); ++i) s.writeValue(viewMap[i].first).writeValue(viewMap[i].second);
    return s.good() ? 1 : 0;
}

// A wrong tag or bad counts leave the list untouched. After init, the counts are set only once
// both sections are in, so a later failure leaves an empty list.
int qFoldList::read(qFileStream& s) {
    char tag = 0;
    s.readChar(tag);
    if (s.failed() || tag != 12) return 0;
    int32_t h = 0, f = 0, m = 0, c = 0;
    s.readValue(h).readValue(f).readValue(m).readValue(c);
    if (s.failed() || h < 0 || f < 0 || m < 0 || c < 0) return 0;
    init(folds.growthStep);
    // The pairs are read in bounded pieces: a count a damaged file claims
    // must not reserve memory before its bytes have been seen.
    std::vector<qFoldPair> got;
    auto readPairs = [&s, &got](int32_t n) {
        got.clear();
        for (int32_t i = 0; i < n; ++i) {
            qFoldPair p;
            s.readValue(p.first).readValue(p.second);
            if (s.failed()) return false;
            got.push_back(p);
        }
        return true;
    };
    if (!readPairs(f)) return 0;
    for (int32_t i = 0; i < f; ++i) folds[i] = got[size_t(i)];
    if (!readPairs(m)) return 0;
    for (int32_t i = 0; i < m; ++i) viewMap[i] = got[size_t(i)];
    hiddenLines = h;
    foldCount = f;
    outerCount = m;
    mapCursor = c;
    return 1;
}

bool qFoldList::isValidFor(int lineCount) {
    // A text has a line at least (an empty one when empty): a count below
    // one is no text, and no list fits it.
    if (lineCount < 1) return false;
    if (foldCount < 0 || outerCount < 0 || hiddenLines < 0 || foldCount > lineCount) return false;
    if (mapCursor < 0 || (outerCount > 0 ? mapCursor >= outerCount : mapCursor != 0)) return false;
    // Sorted, counts at least 1, hidden lines inside the text, nested.
    std::vector<int> ends;  // last hidden lines of the open enclosing folds
    for (int i = 0; i < foldCount; ++i) {
        const qFoldPair p = folds[i];
        // The sum is taken in 64 bits because values from a file could overflow 32. In a text of
        // 10 lines (5,4) fits, and (5,5) does not.
        if (p.second < 1 || p.first < 0 || int64_t(p.first) + p.second >= lineCount) return false;
        if (i > 0 && folds[i - 1].first >= p.first) return false;
        while (!ends.empty() && ends.back() < p.first) ends.pop_back();
        const int end = p.first + p.second;
        // ends holds the enclosing folds with the innermost last. After (2,5), which ends at 7, a
        // fold (4,3) nests, while (4,4) ends at 8 and crosses it.
        if (!ends.empty() && end > ends.back()) return false;
        ends.push_back(end);
    }
    // The map must be the one the folds give.
    qFoldList fresh;
    // The map is rebuilt in a separate list, so the check leaves this one's map and cursor alone.
    for (int i = 0; i < foldCount; ++i) fresh.folds[i] = folds[i];
    fresh.foldCount = foldCount;
    fresh.rebuildViewMap();
    if (fresh.outerCount != outerCount || fresh.hiddenLines != hiddenLines) return false;
    for (int i = 0; i < outerCount; ++i)
        if (fresh.viewMap[i].first != viewMap[i].first || fresh.viewMap[i].second != viewMap[i].second) return false;
    return true;
}
