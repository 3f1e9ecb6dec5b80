// The five palette tables as constant grids.
#include "equations/qpalettetables.h"

namespace {

// code() and param() each read one half of the same cell, so a pair must stay together when cells
// move. {0, 0} is an empty cell. Row 0, column 2 holds {2, 51}, and 51 = 3 x 16 + 3 puts a brace
// on both sides.
struct TemCell {
    uint8_t code, variant;
};

// Fences: left delimiter x 16 + right (0 none, 1 parenthesis, 2 bracket,
// 3 brace, 4 angle bracket, 5 double bar, 6 bar). Big symbols: the sign's
// Symbol-set code (229 sum, 213 product, 242 integral); arrows: 174 right,
// 172 left, 171 double; lines: 16 and 32 over, 1 and 2 under.
constexpr TemCell kTemplates[5][20] = {
    {{2, 17}, {2, 34}, {2, 51}, {2, 68}, {2, 102}, {2, 85}, {2, 18}, {2, 33}, {2, 100}, {2, 70},
     {3, 1}, {3, 2}, {2, 16}, {2, 32}, {2, 48}, {2, 96}, {2, 1}, {2, 2}, {2, 3}, {2, 6}},
    {{4, 1}, {4, 2}, {4, 3}, {5, 1}, {5, 2}, {7, 1}, {6, 1}, {8, 1}, {8, 2}, {9, 1},
     {11, 1}, {10, 1}, {12, 1}, {28, 16}, {28, 1}, {28, 32}, {28, 2}, {29, 1}, {30, 1}, {0, 0}},
    {{13, 229}, {14, 229}, {16, 229}, {15, 229}, {17, 229}, {13, 213}, {14, 213}, {16, 213}, {15, 213}, {17, 213},
     {26, 174}, {26, 172}, {26, 171}, {27, 174}, {27, 172}, {27, 171}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{13, 242}, {14, 242}, {16, 242}, {15, 242}, {17, 242}, {18, 2}, {19, 2}, {21, 2}, {20, 2}, {22, 2},
     {18, 3}, {19, 3}, {21, 3}, {20, 3}, {22, 3}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{23, 1}, {24, 1}, {25, 1}, {23, 2}, {24, 2}, {25, 2}, {23, 3}, {24, 3}, {25, 3}, {0, 0},
     {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
};

// Other methods know cells by position: param() by rows and columns, font() and italic() by row 3,
// column 0, and code() by the script l at row 2, column 15. Moving a symbol means changing those
// too.
constexpr uint8_t kSymbols[5][16] = {
    {163, 179, 185, 186, 187, 64, 181, 177, 19, 184, 180, 215, 183, 217, 218, 94},
    {199, 200, 201, 202, 204, 205, 203, 206, 207, 92, 20, 188, 22, 21, 23, 24},
    {182, 209, 165, 176, 162, 15, 16, 214, 216, 229, 213, 242, 34, 36, 39, 108},
    {17, 18, 192, 193, 194, 195, 196, 197, 198, 208, 210, 211, 212, 161, 0, 0},
    {25, 26, 174, 172, 171, 173, 175, 222, 220, 219, 221, 223, 0, 0, 0, 0},
};

// 28 cells and the closing zero. Each \0 among the capitals is an empty cell that keeps the later
// capitals below their small letters: the gaps at columns 6, 17, 20 and 24 stand under j, J, V and
// v.
constexpr char kGreek[2][29] = {
    "abcdefjghiklmnopqJrsVtuwvxyz",
    "ABCDEF\0GHIKLMNOPQ\0RS\0TUW\0XYZ",
};

constexpr uint8_t kHats[8] = {1, 6, 2, 3, 4, 5, 7, 8};

// Returned by reference so that clearing and restoring can assign through it; one flag serves the
// whole process.
bool& scriptLCleared() {
    static bool cleared = false;
    return cleared;
}

// The bounds come from the table's own rows() and columns(), so these must match the dimensions of
// the array that the caller then indexes.
bool inGrid(const qPaletteTable& t, int row, int column) {
    return row >= 0 && column >= 0 && row < t.rows() && column < t.columns();
}

}  // namespace

int qTemTable::code(int row, int column) const { return inGrid(*this, row, column) ? kTemplates[row][column].code : 0; }

int qTemTable::param(int row, int column) const {
    return inGrid(*this, row, column) ? kTemplates[row][column].variant : 0;
}

int qSpaceTable::code(int row, int column) const { return inGrid(*this, row, column) ? row + 1 : 0; }

int qHatTable::code(int row, int column) const { return inGrid(*this, row, column) ? kHats[column] : 0; }

int qSymTable::code(int row, int column) const {
    if (!inGrid(*this, row, column)) return 0;
    if (row == kScriptLRow && column == kScriptLColumn && ::scriptLCleared()) return 0;
    return kSymbols[row][column];
}

int qSymTable::param(int row, int column) const {
    if (!inGrid(*this, row, column)) return 0;
    // The whole || chain is the condition of the ?:. In row 1, column 10 gives 1 and column 11
    // gives 0. The empty cells ending row 4 also give 1, so only code() tells whether a cell is
    // filled.
    return row == 0 || row == 4 || (row == 1 && column <= 10) ? 1 : 0;
}

// The h-bar is the one symbol with a font of its own (the document's
// first entry) and the one that comes italic.
int qSymTable::font(int row, int column) const { return row == 3 && column == 0 ? 0 : -1; }
int qSymTable::italic(int row, int column) const { return row == 3 && column == 0 ? 1 : 0; }

void qSymTable::clearScriptL() { ::scriptLCleared() = true; }
// The :: is needed: without it the name would find this member, which would call itself.
bool qSymTable::scriptLCleared() { return ::scriptLCleared(); }
void qSymTable::restoreScriptL() { ::scriptLCleared() = false; }

int qGreekTable::code(int row, int column) const {
    return inGrid(*this, row, column) ? static_cast<unsigned char>(kGreek[row][column]) : 0;
}

int qGreekTable::italic(int row, int column) const {
    (void)column;
    // Overrides the default of 1, which would make the capitals italic as well.
    return row == 0 ? 1 : 0;
}

const qTemTable& paletteTemplates() {
    static const qTemTable t;
    return t;
}
const qSpaceTable& paletteSpaces() {
    static const qSpaceTable t;
    return t;
}
const qHatTable& paletteHats() {
    static const qHatTable t;
    return t;
}
const qSymTable& paletteSymbols() {
    static const qSymTable t;
    return t;
}
const qGreekTable& paletteGreek() {
    static const qGreekTable t;
    return t;
}
