// The five palette tables against their full contents, written out here a
// second time row by row: every cell's code and parameter, the fonts and
// italic flags, the grids' sizes and cell widths, empty cells and cells
// outside the grid, and the script small l's cell cleared and put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "equations/qpalettetables.h"

namespace {

// Templates, "code/variant" per cell, "-" for an empty one.
const char* const kTemplateRows[5] = {
    "2/17 2/34 2/51 2/68 2/102 2/85 2/18 2/33 2/100 2/70 3/1 3/2 2/16 2/32 2/48 2/96 2/1 2/2 2/3 2/6",
    "4/1 4/2 4/3 5/1 5/2 7/1 6/1 8/1 8/2 9/1 11/1 10/1 12/1 28/16 28/1 28/32 28/2 29/1 30/1 -",
    "13/229 14/229 16/229 15/229 17/229 13/213 14/213 16/213 15/213 17/213 26/174 26/172 26/171 27/174 27/172 "
    "27/171 - - - -",
    "13/242 14/242 16/242 15/242 17/242 18/2 19/2 21/2 20/2 22/2 18/3 19/3 21/3 20/3 22/3 - - - - -",
    "23/1 24/1 25/1 23/2 24/2 25/2 23/3 24/3 25/3 - - - - - - - - - - -",
};

// Splits at single spaces only, so two in a row would give an empty entry and upset the count of
// 20. Where a row is written as two adjoining literals, the first must therefore end in its one
// space.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t j = s.find(' ', i);
        out.push_back(s.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    return out;
}

TEST(PaletteTables, TemplatesHoldEveryCellWithItsVariant) {
    const qTemTable& t = paletteTemplates();
    EXPECT_EQ(t.rows(), 5);
    EXPECT_EQ(t.columns(), 20);
    EXPECT_EQ(t.cellWidth(), 21);
    for (int r = 0; r < 5; ++r) {
        const std::vector<std::string> cells = words(kTemplateRows[r]);
        // The count must be an ASSERT: the loop below indexes twenty entries, and a short row
        // would be read past its end.
        ASSERT_EQ(cells.size(), 20u) << r;
        for (int c = 0; c < 20; ++c) {
            int code = 0, variant = 0;
            if (cells[std::size_t(c)] != "-") {
                // "28/16" has its slash at 2 and gives code 28, variant 16. A "-" skips the
                // parsing, which std::stoi would answer with an exception, and both numbers stay
                // 0.
                const std::size_t slash = cells[std::size_t(c)].find('/');
                code = std::stoi(cells[std::size_t(c)].substr(0, slash));
                variant = std::stoi(cells[std::size_t(c)].substr(slash + 1));
            }
            EXPECT_EQ(t.code(r, c), code) << r << "," << c;
            EXPECT_EQ(t.param(r, c), variant) << r << "," << c;
            // The font -1 and the italic flag 1 are expected of empty cells too, not just of those
            // with a code.
            EXPECT_EQ(t.font(r, c), -1);
            EXPECT_EQ(t.italic(r, c), 1);
        }
    }
}

TEST(PaletteTables, SymbolsHoldTheirCodesOperatorFlagsAndTheHBarsFont) {
    // A 0 marks an empty cell: the last two of row 3 and the last four of row 4.
    const int codes[5][16] = {
        {163, 179, 185, 186, 187, 64, 181, 177, 19, 184, 180, 215, 183, 217, 218, 94},
        {199, 200, 201, 202, 204, 205, 203, 206, 207, 92, 20, 188, 22, 21, 23, 24},
        {182, 209, 165, 176, 162, 15, 16, 214, 216, 229, 213, 242, 34, 36, 39, 108},
        {17, 18, 192, 193, 194, 195, 196, 197, 198, 208, 210, 211, 212, 161, 0, 0},
        {25, 26, 174, 172, 171, 173, 175, 222, 220, 219, 221, 223, 0, 0, 0, 0},
    };
    const qSymTable& t = paletteSymbols();
    // Clearing the script l is a static switch shared by the whole run, so it is put back first;
    // otherwise an earlier clearing would make cell (2, 15) read 0 instead of 108.
    qSymTable::restoreScriptL();
    EXPECT_EQ(t.rows(), 5);
    EXPECT_EQ(t.columns(), 16);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 16; ++c) {
            EXPECT_EQ(t.code(r, c), codes[r][c]) << r << "," << c;
            // The flag covers all of rows 0 and 4, empty cells included, and row 1 up to column 10
            // (code 20); column 11 (code 188) already has 0.
            const bool op = r == 0 || r == 4 || (r == 1 && c <= 10);
            EXPECT_EQ(t.param(r, c), op ? 1 : 0) << r << "," << c;
            const bool hbar = r == 3 && c == 0;
            EXPECT_EQ(t.font(r, c), hbar ? 0 : -1);
            EXPECT_EQ(t.italic(r, c), hbar ? 1 : 0);
        }
    // The script l's cell: cleared for the rest of the run, put back.
    qSymTable::clearScriptL();
    EXPECT_TRUE(qSymTable::scriptLCleared());
    EXPECT_EQ(t.code(2, 15), 0);
    // The neighbour keeps its code, so clearing touches one cell and not the end of the row.
    EXPECT_EQ(t.code(2, 14), 39);
    // Needed for later tests as well, since the switch outlives this one.
    qSymTable::restoreScriptL();
    EXPECT_EQ(t.code(2, 15), 108);
}

TEST(PaletteTables, GreekSmallLettersAreItalicCapitalsUprightAndCellsEighteenWide) {
    const std::string small = "abcdefjghiklmnopqJrsVtuwvxyz";
    // A dash is an empty cell. The four stand under j, J, V and v, at columns 6, 17, 20 and 24, so
    // both strings have 28 places and one index serves both rows.
    const std::string capital = "ABCDEF-GHIKLMNOPQ-RS-TUW-XYZ";
    const qGreekTable& t = paletteGreek();
    EXPECT_EQ(t.rows(), 2);
    EXPECT_EQ(t.columns(), 28);
    EXPECT_EQ(t.cellWidth(), 18);
    for (int c = 0; c < 28; ++c) {
        EXPECT_EQ(t.code(0, c), small[std::size_t(c)]) << c;
        EXPECT_EQ(t.code(1, c), capital[std::size_t(c)] == '-' ? 0 : capital[std::size_t(c)]) << c;
        EXPECT_EQ(t.italic(0, c), 1);
        EXPECT_EQ(t.italic(1, c), 0);
        EXPECT_EQ(t.param(0, c), 0);
        EXPECT_EQ(t.font(1, c), -1);
    }
}

TEST(PaletteTables, HatsAndSpacesAndCellsOutsideEveryGrid) {
    const qHatTable& h = paletteHats();
    // The hat codes are not in column order: code 6 sits in column 1, and 2 to 5 move one place
    // right.
    const int hats[8] = {1, 6, 2, 3, 4, 5, 7, 8};
    EXPECT_EQ(h.rows(), 1);
    EXPECT_EQ(h.columns(), 8);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(h.code(0, c), hats[c]);
    const qSpaceTable& s = paletteSpaces();
    EXPECT_EQ(s.rows(), 5);
    EXPECT_EQ(s.columns(), 1);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(s.code(r, 0), r + 1);
        EXPECT_EQ(s.italic(r, 0), 1);
    }
    // Beyond the grid every table answers an empty cell.
    const std::vector<const qPaletteTable*> tables = {&paletteTemplates(), &paletteSpaces(), &paletteHats(),
                                                      &paletteSymbols(), &paletteGreek()};
    // Checks the first row and column past the end and the first before the start, through the
    // base class, so that each table's own size sets its limits.
    for (const qPaletteTable* t : tables) {
        EXPECT_EQ(t->code(t->rows(), 0), 0);
        EXPECT_EQ(t->code(0, t->columns()), 0);
        EXPECT_EQ(t->code(-1, 0), 0);
        EXPECT_EQ(t->code(0, -1), 0);
        EXPECT_EQ(t->param(t->rows(), 0), 0);
        // Grid sizes give the pictures' sizes.
        const int width = t->columns() * t->cellWidth() - 1, height = t->rows() * kPaletteCellHeight - 1;
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
    }
    // The last cell has no separating pixel after it: 20 cells of 21 less 1 make 419. The hats' 21
    // for a single row fixes kPaletteCellHeight at 22.
    EXPECT_EQ(paletteTemplates().columns() * 21 - 1, 419);
    EXPECT_EQ(paletteSpaces().columns() * 21 - 1, 20);
    EXPECT_EQ(paletteHats().rows() * kPaletteCellHeight - 1, 21);
    EXPECT_EQ(paletteSymbols().columns() * 21 - 1, 335);
    EXPECT_EQ(paletteGreek().columns() * 18 - 1, 503);
}

}  // namespace
