// Small shared vocabulary of the run-time values: the type byte of a
// variable, the kind of a value object and the dimension vector.
#pragma once

#include <cstdint>

// Type byte of a variable. Integer and Imaginary exist only while compiling:
// at run time they are held as Real and Complex values.
enum qTypeKind : int {
    VT_NONE = 0,
    VT_FILE = 1,
    VT_STRING = 2,
    VT_BOOLEAN = 3,
    VT_INTEGER = 4,
    VT_REAL = 5,
    VT_IMAGINARY = 6,
    VT_COMPLEX = 7,
    VT_FUNCTION = 16,
    VT_STRUCTURE = 17,
};

// Which concrete class a value object is. The interpreter selects the class
// from the variable's type and rank; code that holds only a qData* can ask.
enum class qDataKind : int {
    Real,          // qReal: one double
    Complex,       // qComplex: two doubles, real part first
    Bool,          // qBool: one byte, 0 or 1
    Str,           // qStr: one string
    RealArray,     // qRealArray: rank 1, block of doubles
    ComplexArray,  // qComplexArray: rank 1, real block and imaginary block
    BoolArray,     // qBoolArray: rank 1, block of bytes (also Structure bytes)
    StrArray,      // qStrArray: rank 1, block of strings
    DataArray,     // qDataArray: rank 2 and more, a table of rows
    DataFile,      // qDataFile: a data file of the language
};

// Dimension vector: `rank` unsigned 32-bit extents, outermost first, owned by
// the variable. A value never stores its own shape; every operation that
// needs it is handed this vector. A rank-1 array reads dims[0] as its
// element count; a nested array hands dims + 1 to each row. In two-operand
// operations a null vector marks the operand that is a scalar.
using qDims = const uint32_t*;
