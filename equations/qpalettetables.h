// The contents of the equation dialog's five palettes: for every cell of a
// palette's grid, what a click on it inserts. Each table is a stateless
// object answering the same four questions about a cell (its code byte, a
// second parameter, a font and an italic flag); a cell outside the grid is
// empty. The only mutable cell is the Symbols palette's script small l,
// which the palette control clears when the system has no face for it.
#pragma once

#include <cstdint>

class qPaletteTable {
public:
    virtual ~qPaletteTable() = default;
    // The cell's code byte; 0 for an empty cell and outside the grid.
    virtual int code(int row, int column) const = 0;
    // Templates: the variant byte; Symbols: the operator flag; else 0.
    virtual int param(int row, int column) const { (void)row, (void)column; return 0; }
    // A document font number for the cell, -1 for none.
    virtual int font(int row, int column) const { (void)row, (void)column; return -1; }
    // The italic flag that comes with the cell's character.
    virtual int italic(int row, int column) const { (void)row, (void)column; return 1; }
    // The grid: rows and columns, and the cell width in pixels (the height
    // is kPaletteCellHeight for every palette).
    virtual int rows() const = 0;
    virtual int columns() const = 0;
    virtual int cellWidth() const { return 21; }
};

inline constexpr int kPaletteCellHeight = 22;

// Templates: (template code, variant) per cell.
class qTemTable : public qPaletteTable {
public:
    int code(int row, int column) const override;
    int param(int row, int column) const override;
    int rows() const override { return 5; }
    int columns() const override { return 20; }
};

// Spaces: one column, codes 1-4 the spaces and 5 the tab stop.
class qSpaceTable : public qPaletteTable {
public:
    int code(int row, int column) const override;
    int rows() const override { return 5; }
    int columns() const override { return 1; }
};

// Hats: one row of the eight accent codes.
class qHatTable : public qPaletteTable {
public:
    int code(int row, int column) const override;
    int rows() const override { return 1; }
    int columns() const override { return 8; }
};

// Symbols: Symbol-set codes (and the special characters below 32), with
// the operator flag as param.
class qSymTable : public qPaletteTable {
public:
    int code(int row, int column) const override;
    int param(int row, int column) const override;
    int font(int row, int column) const override;
    int italic(int row, int column) const override;
    int rows() const override { return 5; }
    int columns() const override { return 16; }

    // The script small l's cell.
    static constexpr int kScriptLRow = 2, kScriptLColumn = 15, kScriptLCode = 108;
    // Clears the script l's cell for the rest of the run (no face draws it).
    static void clearScriptL();
    static bool scriptLCleared();
    // Puts the cell back, for a test that installs a face after another
    // test ran without one in the same process.
    static void restoreScriptL();
};

// Greek: the small letters on row 0 (italic), the capitals on row 1.
class qGreekTable : public qPaletteTable {
public:
    int code(int row, int column) const override;
    int italic(int row, int column) const override;
    int rows() const override { return 2; }
    int columns() const override { return 28; }
    int cellWidth() const override { return 18; }
};

// The one table of each palette.
const qTemTable& paletteTemplates();
const qSpaceTable& paletteSpaces();
const qHatTable& paletteHats();
const qSymTable& paletteSymbols();
const qGreekTable& paletteGreek();
