// Arrays (template codes 29 and 30): R x C cells in row-major order after
// the two parameter bytes, rows stacked with a gap, columns sharing one
// width and one alignment (left, centre, right, at "=" or at "."), the
// baseline on the middle row. Code 30 sets every cell a level smaller.
#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "equations/display/qeqtemplatekinds.h"
#include "equations/qeqcharkind.h"
#include "equations/qeqwriter.h"

using namespace eqtem;

namespace {

constexpr int kArrayColumnGap = 60;
constexpr int kArrayRowGap = 20;
// Kept in the template's layout cache when its measure could not run, so
// that the paint after it draws nothing.
constexpr int16_t kUnplaced = -1;

bool g_failColumns = false;

std::unique_ptr<int32_t[]> columnArray(int columns) {
    if (g_failColumns) {
        g_failColumns = false;
        return nullptr;
    }
    return std::unique_ptr<int32_t[]>(new (std::nothrow) int32_t[size_t(columns)]());
}

// The offset of a cell's alignment character from its left edge; -1 when
// it has none (or the alignment has no character).
int alignOffset(qEqWriter& w, qEqGroup* cell, int alignment) {
    if (alignment != 4 && alignment != 5) return -1;
    const int x = cell->findCharX(w, alignment == 4 ? '=' : '.', alignment == 4);
    return x < 0 ? -1 : x - cell->left;
}

}  // namespace

void qEqTemArray::failNextColumnAllocation() { g_failColumns = true; }

void qEqTemArray::measure(int variant, qEqGroup* group, qEqWriter& w, int level, int32_t box[4]) const {
    const int p = group->position;
    if (p + 3 >= w.textLength() || w.kindAt(p + 2) != EQK_PARAM || w.kindAt(p + 3) != EQK_PARAM) return;
    const int R = w.charAtPos(p + 2), C = w.charAtPos(p + 3);
    // An array of no rows or columns has nothing to place.
    if (R < 1 || C < 1) return;
    std::unique_ptr<int32_t[]> A = columnArray(C);
    std::unique_ptr<int32_t[]> B = A ? columnArray(C) : nullptr;
    if (!A || !B) {
        storeOffset(w, group, kUnplaced);
        return;
    }
    storeOffset(w, group, 0);
    std::vector<qEqGroup*> cells;
    for (qEqGroup* c = group->firstChild; c && int(cells.size()) < R * C; c = c->next) cells.push_back(c);
    for (qEqGroup* c : cells) measureSlot(w, c);
    const int L0 = slotLevel(code(), level, 0);
    const int rowGap = S(w, L0, kArrayRowGap), colGap = S(w, L0, kArrayColumnGap);
    const int n = int(cells.size());
    const int rows = (n + C - 1) / C;

    int y = 0;
    for (int r = 0; r < rows; ++r) {
        int rowTop = 0, rowBottom = 0;
        for (int j = 0; j < C && r * C + j < n; ++j) {
            qEqGroup* cell = cells[size_t(r * C + j)];
            rowTop = std::min(rowTop, int(cell->top));
            rowBottom = std::max(rowBottom, int(cell->bottom));
            const int cw = width(cell);
            if (variant >= 1 && variant <= 3) {
                B[j] = std::max(B[j], cw);
            } else if (variant == 4 || variant == 5) {
                int a = alignOffset(w, cell, variant);
                if (a >= 0) A[j] = std::max(A[j], a);
                else a = 0;
                B[j] = std::max(B[j], cw - a);
            }
        }
        for (int j = 0; j < C && r * C + j < n; ++j) cells[size_t(r * C + j)]->shiftY(y - rowTop);
        y += (rowBottom - rowTop) + rowGap;
    }
    const int H = y - rowGap;

    // The middle row's baseline; the mean of the two middle rows' when even.
    const int mid = std::min(R / 2, rows - 1) * C;
    int b = mid < n ? cells[size_t(mid)]->baseline : 0;
    if (R % 2 == 0 && mid > 0 && mid - 1 < n) b = (b + cells[size_t(mid - 1)]->baseline) / 2;
    for (qEqGroup* c : cells) c->shiftY(-b);
    box[1] = -b;
    box[3] = H - b;

    int x = 0;
    for (int r = 0; r < rows; ++r) {
        x = 0;
        for (int j = 0; j < C && r * C + j < n; ++j) {
            qEqGroup* cell = cells[size_t(r * C + j)];
            const int cw = width(cell);
            int dx = x;
            switch (variant) {
            case 1: x += B[j] + colGap; break;
            case 2: dx = x + (B[j] - cw) / 2; x += B[j] + colGap; break;
            case 3: dx = x + B[j] - cw; x += B[j] + colGap; break;
            case 4: case 5: {
                // A cell without the character stands at the alignment
                // point with its whole width right of it.
                const int a = std::max(0, alignOffset(w, cell, variant));
                dx = x + A[j] - a;
                x += A[j] + B[j] + colGap;
                break;
            }
            default: break;
            }
            cell->shiftX(dx);
        }
    }
    box[0] = 0;
    box[2] = x - colGap;
}

void qEqTemArray::paint(int variant, qEqGroup* group, qEqWriter& w, int, int) const {
    if (variant < 0 || storedOffset(w, group) == kUnplaced) return;
    for (qEqGroup* c = group->firstChild; c; c = c->next) c->paint(w);
}
