#!/usr/bin/env python3
"""Writes Tavoret's help: the index "tavoret.hlp" and the HTML pages of
"help/" under resources/help/. The texts live here, in Tavoret's own words;
run the script after changing them and commit what it writes.

    python3 scripts/make_help.py

The index is text, one entry a line, fields separated by tabs (ui/qhelpindex.h
reads it): contents entries, keywords and context numbers, each leading to
a page and an anchor."""

import html
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "resources", "help")
PAGES = os.path.join(OUT, "help")

STYLE = """body { font-family: sans-serif; margin: 8px; }
h1 { font-size: 150%; color: #203060; }
h2 { font-size: 125%; color: #203060; margin-top: 18px; }
h3 { font-size: 110%; margin-bottom: 2px; }
code, pre { font-family: monospace; }
pre { background: #f0f0f0; padding: 4px; }
p.syntax { font-family: monospace; color: #404040; margin-top: 0; }
p.see { font-size: 90%; }"""


def esc(s):
    return html.escape(s, quote=True)


class Page:
    def __init__(self, name, title):
        self.name = name
        self.title = title
        self.body = []

    def h(self, level, text, anchors=()):
        marks = "".join('<a name="%s"></a>' % a for a in anchors)
        self.body.append("<h%d>%s%s</h%d>" % (level, marks, esc(text), level))

    def p(self, raw):
        self.body.append("<p>%s</p>" % raw)

    def raw(self, text):
        self.body.append(text)

    def write(self):
        text = ("<html><head><meta charset=\"utf-8\"><title>%s</title><style>%s</style></head><body>\n"
                % (esc(self.title), STYLE))
        text += "\n".join(self.body)
        text += '\n<p class="see"><a href="index.html">Contents</a></p>\n</body></html>\n'
        with open(os.path.join(PAGES, self.name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)


def link(target, text):
    return '<a href="%s">%s</a>' % (esc(target), esc(text))


contents = []   # (level, target, title)
keywords = []   # (target, word)
topics = []     # (id, target)

# ---------------------------------------------------------------- keywords
# Each entry: the words (synonyms first word first), a syntax line and what
# the word does. Every word of the language has its own anchor.

LANGUAGE = [
    ("Functions and flow of control", [
        (("FUNCTION", "FUNC"), "FUNCTION name(a, b) ... RETURN value   or   FUNCTION name(x) = expression",
         "Declares a function of the module. The lines of its block are its body; a one-line function gives its "
         "value after the equals sign. Arguments are passed by value; a name marked with % is passed by reference."),
        (("RETURN",), "RETURN   or   RETURN expression",
         "Leaves the function, giving the expression's value to the caller."),
        (("IF", "THEN", "ELSE"), "IF condition THEN statement ... ELSE statement",
         "Runs the statements after THEN when the condition is true, else those after ELSE. The THEN part may be "
         "a block of lines."),
        (("WHERE",), "WHERE condition statement",
         "Applies an assignment only to the elements of an array for which the Boolean array condition is true."),
        (("CASE",), "CASE value  /  1, 7: statement  /  ELSE: statement",
         "Chooses one of several branches: by the value of an expression (lines that begin with the values), "
         "or, without a value, by the first line whose condition is true. ELSE takes what is left."),
        (("WHILE",), "WHILE condition  (block)",
         "Repeats the block as long as the condition is true; the test comes before each pass."),
        (("REPEAT", "UNTIL"), "REPEAT statements UNTIL condition",
         "Repeats the statements until the condition becomes true; the test comes after each pass."),
        (("FOR", "TO", "DOWNTO", "BY", "DO"), "FOR i = first TO last BY step DO statement",
         "Counts a variable from the first value to the last (DOWNTO counts down) in steps of BY (1 when it is "
         "left out) and runs the statement or block for each value. DO introduces a statement on the same line."),
        (("IN",), "a IN b",
         "True when the value a is one of the elements of b."),
        (("LOOP",), "LOOP  (block)",
         "Repeats its block without end; BREAK or RETURN leaves it."),
        (("BREAK",), "BREAK", "Leaves the innermost loop at once."),
        (("NEXT",), "NEXT", "Goes on with the next pass of the innermost loop."),
        (("GOTO",), "GOTO label", "Continues at the line that carries the label (a name followed by a colon)."),
        (("STOP",), "STOP", "Ends the program."),
        (("PAUSE",), "PAUSE", "Pauses the program as the Pause command does; Run goes on."),
        (("WAIT",), "WAIT seconds", "Waits for the given time while the windows stay live."),
        (("BEEP",), "BEEP", "Sounds the computer's beep."),
        (("SYSTEM",), "SYSTEM(command)", "Hands a command line to the system."),
    ]),
    ("Values, operators and constants", [
        (("TRUE", "FALSE"), "TRUE  FALSE", "The two Boolean values."),
        (("MOD",), "a MOD b", "The remainder of a division."),
        (("NOT", "AND", "XOR", "OR"), "NOT a   a AND b   a XOR b   a OR b",
         "Boolean operators, element by element on arrays."),
        (("PI",), "PI", "The number pi, 3.14159..."),
        (("E",), "E", "The base of natural logarithms, 2.71828... (after a number's digits and a point, E begins "
         "its exponent instead)."),
        (("MAXNUM",), "MAXNUM", "The largest real number."),
        (("ERRVAL",), "ERRVAL", "The code of the last run-time error that was hidden with HIDEERROR."),
    ]),
    ("Declarations", [
        (("ARRAY", "VECTOR", "MATRIX"), "ARRAY v = 1, 2, 3   MATRIX m =  (rows of values)",
         "Declares an array: from a list of values, a range (first..last BY step), or lines of rows. VECTOR "
         "declares one dimension, MATRIX two."),
        (("DIM",), "DIM(a)", "The sizes of the dimensions of an array."),
        (("FIRSTINDEX",), "FIRSTINDEX 0", "Sets the index of the first element of every array (1 at the start); "
         "the indexes that built-in functions give count from it too."),
        (("COMMON",), "COMMON name", "Declares a variable shared by the modules of the program; it cannot be "
         "declared inside a function."),
        (("CONST", "CONSTANT"), "CONST name = value", "Declares a named constant of the module."),
        (("CLEAR",), "CLEAR name, ...", "Clears the values of the variables named."),
        (("FREE",), "FREE name", "Releases the memory of a variable's value."),
        (("COMPLEX",), "COMPLEX", "The complex type: a variable or a library parameter of two reals."),
    ]),
    ("Output to the Report and the Draft", [
        (("PRINT", "PRINTLN", "PRINTPG"), "PRINT a, b   PRINTLN a   PRINTPG",
         "Writes values into the Draft; PRINTLN ends the line, PRINTPG begins a new page."),
        (("REPORT", "DRAFT"), "REPORT ...   DRAFT ...", "Sends the output that follows to the Report or the Draft."),
        (("GRAPH",), "GRAPH x, y", "Puts a graph of the variables into the Report."),
        (("TABLE",), "TABLE a, b", "Puts a table of the variables into the Report."),
        (("BITMAP",), "BITMAP(file)", "Reads a picture file."),
        (("OUTWIDTH", "OUTW"), "OUTWIDTH n", "The width in characters of the numbers written next."),
        (("OUTPREC", "OUTP"), "OUTPREC n", "The number of digits of the numbers written next."),
        (("OUTFORMAT", "OUTF"), "OUTFORMAT n", "The number format of the numbers written next (fixed, exponent or general)."),
        (("OUTZERO", "OUTZ"), "OUTZERO 15", "Numbers smaller than 10 to the power -n (1e-15 at the start) are "
         "written as 0."),
        (("REFRESH",), "REFRESH", "Redraws the views of the documents now."),
        (("RESETERROR", "HIDEERROR", "SHOWERROR"), "HIDEERROR   SHOWERROR   RESETERROR",
         "HIDEERROR lets the program go on after a run-time error, keeping its code in ERRVAL; SHOWERROR "
         "makes errors stop the program again; RESETERROR clears the kept code."),
    ]),
    ("Files", [
        (("FILE", "BINFILE"), "FILE f = \"name.txt\"   BINFILE b = \"name.dat\"",
         "Declares a text file or a binary file of the program, by its name."),
        (("CLOSE",), "CLOSE f", "Closes a file; the next read or write opens it again from the start."),
        (("SIZE",), "SIZE(f)", "The size of a file in bytes."),
        (("POS",), "POS(f)   POS f n", "The position of reading and writing in a file; as a statement it moves "
         "the position."),
        (("EOF",), "EOF(f)", "True when reading has reached the end of the file."),
        (("EXISTS",), "EXISTS(f)", "True when the file exists."),
        (("DELETE",), "DELETE f", "Deletes the file."),
        (("INPUT",), "INPUT a   READ INPUT a", "Reads from the program's input file, or asks the user for a value "
         "with a prompt."),
        (("READ", "READTAB", "READLN"), "READ f a, b   READLN f a",
         "Reads values from a file: separated by blanks, by tabs (READTAB) or a line at a time (READLN)."),
        (("WRITE", "WRITETAB", "WRITELN"), "WRITE f a, b   WRITELN f a",
         "Writes values to a file: separated by blanks, by tabs (WRITETAB), ending the line (WRITELN)."),
        (("DIRECTORY",), "DIRECTORY = path", "The folder in which files named without a folder are found."),
    ]),
    ("User libraries", [
        (("DLL",), "DLL \"library\"", "Names a user library whose functions and variables follow."),
        (("FREEDLL",), "FREEDLL \"library\"", "Unloads a user library (every one when none is named)."),
        (("DFUNC", "DFUNCTION", "SDFUNC", "SDFUNCTION"), "DFUNCTION type name(type a, ...)",
         "Declares a function of the user library with the types of its result and parameters; SDFUNCTION one "
         "called with the standard calling convention."),
        (("DVAR",), "DVAR type name", "Declares a variable exported by the user library."),
        (("UNSIGNED", "VOID", "CHAR", "UCHAR", "SHORT", "USHORT", "INT", "UINT", "LONG", "ULONG", "FLOAT",
          "DOUBLE", "PTR", "POINTER"), "INT  DOUBLE  PTR ...",
         "Native types of library parameters, results and variables. LONG is INT, ULONG is UINT, POINTER is PTR."),
    ]),
]

FUNCTIONS = [
    ("Arrays", [
        (("LENGTH",), "LENGTH(a)", "The number of elements of an array."),
        (("LEN",), "ARRAY v = 0 .. 1 LEN 11", "In a range, the number of evenly spaced values from the first to the "
         "last."),
        (("MAX", "MIN"), "MAX(a)  MIN(a)", "The largest and smallest element."),
        (("INDEX", "LOC"), "LOC(condition)", "The indexes of the elements for which the condition is true."),
        (("LOCMIN", "LOCMAX"), "LOCMIN(a)  LOCMAX(a)", "The index of the smallest or largest element."),
        (("SORT",), "SORT(a)", "The elements in ascending order."),
        (("SUM", "PRODUCT", "PROD"), "SUM(a)  PRODUCT(a)", "The sum and the product of the elements."),
        (("MEAN", "STDEV", "VAR"), "MEAN(a)  STDEV(a)  VAR(a)", "Mean, standard deviation and variance."),
        (("ODD", "EVEN"), "ODD(n)  EVEN(n)", "True for odd and for even integers."),
    ]),
    ("Numbers", [
        (("ABS", "ABS2"), "ABS(x)  ABS2(x)", "The absolute value, and its square."),
        (("ARG", "PHASE", "ANGLE"), "ARG(z)", "The angle of a complex number."),
        (("REAL", "IMAG", "CONJ"), "REAL(z)  IMAG(z)  CONJ(z)", "Real part, imaginary part and conjugate."),
        (("SIGN",), "SIGN(x)", "-1, 0 or 1 by the sign."),
        (("ROUND", "FLOOR", "CEIL", "TRUNC"), "ROUND(x)", "Rounding to the nearest integer, down, up and toward zero."),
        (("SQRT", "EXP", "LOG", "LN", "LOG10"), "SQRT(x)  EXP(x)  LOG(x)  LOG10(x)",
         "Square root, exponential, natural logarithm (LN is LOG) and logarithm to base 10."),
        (("SIN", "COS", "TAN", "COT", "SEC", "CSC"), "SIN(x)", "Trigonometric functions of an angle in radians."),
        (("ASIN", "ACOS", "ATAN", "ATAN2", "ACOT"), "ATAN2(y, x)", "Inverse trigonometric functions; ATAN2 the angle of a point."),
        (("SINH", "COSH", "TANH", "COTH", "SECH", "CSCH", "ASINH", "ACOSH", "ATANH", "ACOTH"), "SINH(x)",
         "Hyperbolic functions and their inverses."),
        (("ERF", "GAMMA", "GAMMALN", "BESSJ", "BESSY"), "GAMMA(x)  BESSJ(n, x)",
         "Error function, gamma function and its logarithm, Bessel functions of the first and second kind."),
        (("RAND", "RANDOMIZE"), "RAND(x)  RANDOMIZE seed", "Random numbers; RANDOMIZE starts a new sequence."),
    ]),
    ("Numerical analysis", [
        (("LINTERP", "INTERP"), "INTERP(y, x, at)", "Linear and spline interpolation of sampled values."),
        (("FITLINE", "FITCHEBY", "FITPOLY", "FITBASIS"), "FITPOLY(x, y, degree)",
         "Least-squares fits: a straight line, Chebyshev and ordinary polynomials, a basis of given functions."),
        (("POLY",), "POLY(c, x)", "The value of a polynomial with the coefficients c, lowest first."),
        (("FFT", "IFFT", "FFTS", "IFFTS", "SHIFFT"), "FFT(a)",
         "The Fourier transform and its inverse (the length a power of 2); SHIFFT moves the zero frequency to the middle."),
        (("ROOT", "ZERO", "AROOT", "AZERO"), "ROOT(f($), start)", "A root of a function of $ near a starting value; "
         "AROOT of a sampled function."),
        (("INTEG", "DEFINT", "AINTEG", "ADEFINT"), "DEFINT(f($), a, b)",
         "The integral of a function of $ (running, INTEG, or over an interval, DEFINT); the A forms of sampled values."),
        (("DERIV", "ADERIV"), "DERIV(f($), x)", "The derivative of a function of $, or of sampled values."),
        (("TRANSPOSE", "TRANSP", "DET", "INV", "TRACE", "IDENT"), "INV(m)",
         "Matrix transpose, determinant, inverse, trace and the identity matrix."),
        (("LINSOL", "LINSOLSVD", "SVD"), "LINSOL(a, b)",
         "Solves a linear system; LINSOLSVD by the singular value decomposition, which SVD gives."),
        (("PACKCOMPLEX", "UNPACKCOMPLEX"), "PACKCOMPLEX(z)",
         "A complex array as a real array of pairs, and back."),
        (("__HFDI",), "(internal)", "A word the compiler keeps for its own use; programs do not write it."),
    ]),
    ("Strings", [
        (("STRLEN", "STRUPPER", "STRUPP", "STRLOWER", "STRLOW"), "STRUPPER(s)",
         "The length of a string, and the string in upper or lower case."),
        (("STRPOS", "STRSUB", "SUBSTR", "STRINS", "STRDEL"), "STRSUB(s, from, count)",
         "Finding, taking, inserting and deleting parts of a string."),
        (("STRTONUM", "NUMTOSTR"), "STRTONUM(s)", "A number from its text, and the text of a number."),
    ]),
    ("Dialogs and time", [
        (("MESSAGE", "WMESSAGE", "SMESSAGE"), "MESSAGE(text, title)",
         "A message box: information, warning (W) or stop (S)."),
        (("YNMESSAGE", "YNCMESSAGE", "OCMESSAGE"), "YNMESSAGE(text, title)",
         "A question with Yes and No, Yes, No and Cancel, or OK and Cancel; the answer is the button chosen."),
        (("MENU",), "MENU(x, y, items)", "A menu of the given items; the answer is the item chosen."),
        (("FOPENDLG", "FSAVEDLG"), "FOPENDLG(filter)", "The open-file and save-file dialogs; the answer is the path."),
        (("CLOCK", "TIME"), "CLOCK  TIME", "The time of the clock in seconds, and the date and time of day."),
    ]),
]

RUNTIME = {
    1: ("Numeric overflow", "A result was too large for a real number. The element is set to the largest value "
        "and the program goes on; check the sizes of the values involved."),
    2: ("Division by zero", "A number was divided by zero. The program goes on with an infinite or undefined "
        "element; guard the divisor, for example with WHERE."),
    3: ("Not converging", "An iteration (a root, an integral, a fit) did not reach its tolerance. Give a better "
        "starting value or a larger tolerance."),
    4: ("Numeric error", "An operation had no defined result, such as the square root of a negative real or the "
        "logarithm of zero."),
    5: ("Argument must be monotonic (increasing or decreasing)", "Interpolation and sampled integration need x "
        "values that only grow or only fall."),
    6: ("Complex is illegal", "This operation takes real values only."),
    7: ("Degree must be an integer - smaller than the number of data points", "A polynomial fit needs a whole "
        "degree and more points than its degree."),
    8: ("Dimension error", "The arrays of an operation do not have the dimensions it needs."),
    9: ("End of file", "Reading went past the end of a file; test EOF before reading."),
    10: ("File Open error", "A file could not be opened: check its name, folder and access rights."),
    11: ("File Position error", "The position given for a file lies outside it."),
    12: ("File Read error", "Reading a file failed, or its text did not hold the value asked for."),
    13: ("File Write error", "Writing a file failed: the disk may be full or the file read-only."),
    14: ("Index not integer", "An index must be a whole number."),
    15: ("Index out of range", "An index lies outside the array's size (counting from FIRSTINDEX)."),
    16: ("Kind error", "A value of one kind (scalar, array, file) was used where another kind is needed."),
    17: ("Length is not a power of 2", "The Fourier transforms need 2, 4, 8, 16, ... elements."),
    18: ("Length mismatch", "The arrays of an operation have different lengths."),
    19: ("Matrix must be square", "Determinant, inverse and linear systems need as many rows as columns."),
    20: ("Must be positive", "The value must be greater than zero."),
    21: ("Negative value not allowed", "The value must not be negative."),
    22: ("Non-integer order", "The order of a Bessel function or a fit must be a whole number."),
    23: ("Output error", "Output into the Report or the Draft failed."),
    24: ("Singular matrix", "The matrix has no inverse: the linear system has no single solution. LINSOLSVD "
         "gives a least-squares answer."),
    25: ("Type error", "A value of the wrong type (real, complex, Boolean, string) was used."),
    26: ("Undefined variable", "A variable was read before it was given a value."),
    27: ("Function didn't return a value", "The function ended without RETURN of a value but its value is used."),
    28: ("Variable capacity exceeded", "A value grew beyond what one variable can hold."),
    29: ("Array is empty", "The operation needs at least one element."),
    30: ("Path not found", "The folder of a file does not exist."),
    32: ("Compiler internal error", "The compiled code is not what the interpreter expects. Compile the program "
         "again (Make); if it stays, the program has found a fault of Tavoret."),
    33: ("Index error", "The indexes of an array access do not fit the array."),
    34: ("Internal error", "Tavoret met a state it does not expect; save your work and start it again."),
    35: ("Memory allocation failed", "There is not enough memory for a value. Free large variables (FREE) or "
         "work on smaller parts."),
    36: ("Stack error", "Functions called each other too deeply, usually a recursion without an end."),
}


def runtime_topic(code):
    # The same numbering as the interpreter's help topics.
    if code == 4:
        return 3000
    if code <= 3:
        return 3000 + code
    if code <= 30:
        return 2999 + code
    return 3100 + (code - 32)


def compile_codes():
    """(code, name) of the compile messages, read from the compiler's header."""
    import re
    out = []
    with open(os.path.join(ROOT, "compiler", "qcompilemessages.h"), encoding="utf-8") as f:
        for m in re.finditer(r"\b(CM_[A-Z0-9_]+)\s*=\s*(\d+)", f.read()):
            out.append((int(m.group(2)), m.group(1)))
    return out


COMPILE = {
    1000: ("Type not expected", "A value of this type cannot stand here (a file where a number is needed, say)."),
    1001: ("Nested formal expression", "A function of $ cannot contain another function of $."),
    1003: ("Different return types", "The RETURN statements of a function give values of different types."),
    1004: ("No return value", "A function with no return value is used in an expression."),
    1005: ("Illegal constant", "The text is not a number: check its digits, point and exponent."),
    1006: ("Illegal parameter", "A parameter cannot be declared this way (by reference with %, or as a complex "
           "array of a library function)."),
    1007: ("Incomplete instruction", "The statement ends before it is complete."),
    1008: ("Insufficient memory to complete compilation", "Memory ran out while compiling; close other programs."),
    1009: ("Loc argument", "LOC needs a Boolean argument, or arguments of one type."),
    1010: ("Multiple function", "Two functions of the module have the same name."),
    1011: ("Multiple label", "Two labels of the function have the same name."),
    1012: ("Name too long", "A name has more characters than the compiler keeps."),
    1013: ("Too many dimensions", "An array has more dimensions than allowed."),
    1015: ("String too long", "A string constant is longer than 1023 characters."),
    1016: ("Syntax error", "The line does not follow the language's grammar. Look at the words around the place "
           "shown; a missing operator or bracket is the usual cause."),
    1018: ("Call type mismatch", "An argument's type does not fit the parameter of the function."),
    1019: ("Type mismatch in assignment", "The value's type cannot be assigned to the variable."),
    1020: ("Comparison type mismatch", "The two sides of a comparison have types that cannot be compared."),
    1022: ("Unexpected word", "A word stands where the grammar does not allow it."),
    1023: ("Unexpected break", "BREAK stands outside a loop."),
    1024: ("Unexpected next", "NEXT stands outside a loop."),
    1025: ("Undefined label", "GOTO names a label that the function does not have."),
    1026: ("Unexpected end of program", "The module ends inside a statement or a block."),
    1027: ("Unterminated String", "A string constant has no closing double quote on its line."),
    1028: ("Argument count", "A built-in function has too many or too few arguments."),
    1029: ("Reroute parameter count", "The function passed to a library has the wrong number of parameters."),
    1030: ("Wrong parameter count", "The call gives another number of arguments than the function declares."),
    1031: ("Common in function", "Common variables cannot be declared inside a function."),
    1032: ("Library function without library", "DFUNCTION and DVAR need a DLL line before them."),
    1033: ("Too many function parameters", "The function declares more parameters than allowed."),
    1034: ("Constant in function", "Constants cannot be declared inside a function."),
    1035: ("Multiple constant", "Two constants have the same name."),
    1036: ("Braces", "A '{' has no matching '}', or a '}' stands alone."),
    1037: ("Too many", "A count, a number of lines or of names passes what a module can hold."),
    3100: ("Compiler internal error", "The compiler met a state it does not expect; the compilation stops."),
    2002: ("Arguments not one-dimensional", "The function expects one-dimensional arguments."),
    2003: ("Argument not two-dimensional", "The function expects a matrix."),
    2004: ("Scalar indexed", "A scalar is indexed as if it were an array."),
    2005: ("Index dimensions", "The number of indexes differs from the array's dimensions."),
    2006: ("Formal parameter has dimensions", "A parameter's declared dimensions differ from the argument's."),
    2007: ("Index item dimensions", "An index is an array of the wrong dimensions."),
    2008: ("Order not scalar", "The order argument must be a scalar."),
    2009: ("Defint dimensions", "The arguments of DEFINT must have the same dimensions."),
    2010: ("Dimension above one", "A one-dimensional value is needed here."),
    2011: ("Dimension mismatch", "The two sides of an assignment have different dimensions."),
    2012: ("Comparison dimension mismatch", "The two sides of a comparison have different dimensions."),
    2013: ("Dimension mismatch in for-loop", "The limits of a FOR loop have different dimensions."),
    2014: ("Operation dimension mismatch", "The operands of an operation have different dimensions."),
    2015: ("Expecting a scalar", "A scalar is needed here, not an array."),
    2016: ("Range has dimensions", "Expressions in a range definition cannot be arrays."),
    2017: ("Argument not an array", "The function expects an array."),
    2018: ("First argument not an array", "The function's first argument must be an array."),
    2019: ("Second argument not a scalar", "The function's second argument must be a scalar."),
    2020: ("Fitted arrays not one-dimensional", "The data of a fit must be one-dimensional arrays."),
    2021: ("Fit order not scalar", "The order of a fit must be a scalar."),
    2022: ("Basis not two-dimensional", "The basis of FITBASIS must be a matrix."),
    2023: ("Integ second argument", "The second argument of INTEG must be one-dimensional."),
    2024: ("Interpolation arrays", "The arrays of an interpolation must be one-dimensional."),
    2025: ("Used before defined", "A variable is read before any line gives it a value."),
    2026: ("Linsol first argument", "The first argument of LINSOL must be a matrix."),
    2027: ("Linsol second argument", "The second argument of LINSOL must be one-dimensional."),
    2028: ("Loc dimensions", "The arguments of LOC have the wrong dimensions."),
    2029: ("Argument must be an array", "The function expects an array."),
    2030: ("Matrix not two-dimensional", "A matrix operation needs a two-dimensional array."),
    2031: ("Outer operands", "The operands of an outer operation should be one-dimensional."),
    2032: ("Poly first argument", "The coefficients of POLY must be one-dimensional."),
    2033: ("Tolerance not scalar", "A tolerance must be a scalar."),
    2034: ("Vector not one-dimensional", "A vector is needed here."),
    2035: ("Argument seems complex", "The argument seems to be complex but must be real."),
    2036: ("Tolerance seems complex", "The tolerance seems to be complex but must be real."),
    2038: ("PackComplex argument", "PACKCOMPLEX takes a complex array, or a real and an imaginary real array."),
    2039: ("UnPackComplex argument", "UNPACKCOMPLEX takes a real array of pairs."),
    2100: ("Parameter not used", "A parameter of the function is never used."),
    2101: ("Not used", "A variable is declared or set but never used."),
}


def main():
    os.makedirs(PAGES, exist_ok=True)
    for f in os.listdir(PAGES):
        if f.endswith(".html"):
            os.remove(os.path.join(PAGES, f))
    pages = []

    # ---- contents page
    idx = Page("index.html", "Tavoret Help")
    idx.h(1, "Tavoret Help", ["contents"])
    idx.p("Tavoret is a desktop environment for numerical computing: you write programs in its array language, "
          "run them step by step or at full speed, and present the results in two documents, the Report and the Draft.")
    idx.raw("<ul>")
    for target, title in [("start.html", "Getting started"), ("windows.html", "Windows, menus and commands"),
                          ("language.html", "The language"), ("functions.html", "Built-in functions"),
                          ("errors.html", "Run-time errors"), ("messages.html", "Compiler messages"),
                          ("documents.html", "Documents"), ("equations.html", "The equation dialog")]:
        idx.raw("<li>%s</li>" % link(target, title))
    idx.raw("</ul>")
    idx.p("Press F1 on a message line for help on that message, or right-click a keyword of a program (F12 at "
          "the caret) for help on the keyword. Search opens the keyword index.")
    pages.append(idx)
    contents.append((0, "index.html", "Contents"))

    # ---- getting started
    st = Page("start.html", "Getting started")
    st.h(1, "Getting started", ["top"])
    st.p("Tavoret opens with a new program. Type the program into the program pane, for example:")
    st.raw("<pre>FOR k = 1 TO 5 DO PRINTLN k, \"  \", k * k</pre>")
    st.p("Press F9 (Run): the program is compiled, linked and run, and its output appears in the Draft. "
         "Errors are listed in the message pane; select a line and press F1 for its explanation.")
    st.h(2, "Saving and opening", ["files"])
    st.p("File Save writes the program file (.tav) that holds the modules, the compiled code and both documents. "
         "File Open opens it again; the recently used files are listed at the end of the File menu.")
    st.h(2, "Next steps", ["next"])
    st.p("Read about %s, the %s and the %s." % (link("windows.html", "the program window"),
                                                 link("language.html", "language"),
                                                 link("functions.html", "built-in functions")))
    pages.append(st)
    contents.append((0, "start.html", "Getting started"))

    # ---- windows
    win = Page("windows.html", "Windows, menus and commands")
    win.h(1, "Windows, menus and commands", ["top"])
    sections = [
        ("program", "The program window", "Every open program has its own window: the program pane with a tab "
         "for each module, the Report and Draft documents beside it, and the message pane below. The separators "
         "between them can be dragged; Horizontal Split and Vertical Split arrange the areas."),
        ("modules", "Modules", "A program is a main module and further modules that it names (File Modules). "
         "The Extra module is a separate program that runs beside the main one. The input file is a text the "
         "program reads with INPUT."),
        ("editor", "The program pane", "The program pane highlights keywords, folds blocks (Ctrl+[ makes a block, "
         "Ctrl+Shift+F folds it), and sets breakpoints (F4, or a click in the left margin). Right-click a keyword, "
         "or press F12 on it, for its help; right-click a variable to inspect it."),
        ("run", "Compiling and running", "Make (Ctrl+F9) compiles the changed modules and links them; Run (F9) "
         "runs, Step Into (F7) and Step Over (F8) run a line at a time, Pause (F6) and Stop (F5) interrupt. While "
         "paused, Inspect (F12) shows the variables."),
        ("messages", "The message pane", "Errors, warnings and notices of the compiler and run-time errors are "
         "listed here. Selecting a line shows its place in the module; F1 on it opens its help topic; Next Error "
         "and Previous Error move through the list."),
        ("menus", "Menus", "File: programs, modules, input file, documents, printing. Edit: undo, clipboard, "
         "blocks. Search: find, replace, go to. Program: make, run, step, breakpoints. Window: panes and "
         "windows. Options: desktop settings. Help: this help."),
        ("help", "Help", "F1 opens the topic of the selected message, or the help on the keyword at the caret, "
         "or these contents. In the Index tab, type the first letters of a keyword: the nearest keyword is "
         "selected; Enter shows it."),
    ]
    for anchor, title, text in sections:
        win.h(2, title, [anchor])
        win.p(esc(text))
    pages.append(win)
    contents.append((0, "windows.html", "Windows, menus and commands"))
    for anchor, title, _ in sections:
        contents.append((1, "windows.html#" + anchor, title))
    for word, anchor in [("program window", "program"), ("modules", "modules"), ("Extra module", "modules"),
                         ("input file", "modules"), ("breakpoints", "editor"), ("folding", "editor"),
                         ("Make", "run"), ("Run", "run"), ("Step", "run"), ("message pane", "messages"),
                         ("menus", "menus"), ("Help", "help"), ("keyword index", "help")]:
        keywords.append(("windows.html#" + anchor, word))

    # ---- keyword pages
    def keyword_page(name, title, groups):
        pg = Page(name, title)
        pg.h(1, title, ["top"])
        contents.append((0, name, title))
        for gi, (group, entries) in enumerate(groups):
            ga = "g%d" % (gi + 1)
            pg.h(2, group, [ga])
            contents.append((1, "%s#%s" % (name, ga), group))
            for words, syntax, text in entries:
                pg.h(3, ", ".join(words), words)
                pg.raw('<p class="syntax">%s</p>' % esc(syntax))
                pg.p(esc(text))
                for w in words:
                    keywords.append(("%s#%s" % (name, w), w))
        pages.append(pg)

    keyword_page("language.html", "The language", LANGUAGE)
    keyword_page("functions.html", "Built-in functions", FUNCTIONS)

    # ---- run-time errors
    er = Page("errors.html", "Run-time errors")
    er.h(1, "Run-time errors", ["top"])
    er.p("A run-time error stops the program and names its line in the message pane. Codes 1 to 4 are warnings "
         "under which the rest of an array operation goes on. HIDEERROR lets a program handle errors itself.")
    contents.append((0, "errors.html", "Run-time errors"))
    for code in sorted(RUNTIME):
        text, why = RUNTIME[code]
        topic = runtime_topic(code)
        anchor = "t%d" % topic
        er.h(2, "%s (code %d)" % (text, code), [anchor])
        er.p(esc(why))
        topics.append((topic, "errors.html#" + anchor))
        keywords.append(("errors.html#" + anchor, text))
    er.h(2, "User Break (code 31)", ["userbreak"])
    er.p("The program was stopped with Stop (F5) and the question \"Interrupt Process?\" was answered Yes.")
    keywords.append(("errors.html#userbreak", "User Break"))
    pages.append(er)

    # ---- compile messages
    ms = Page("messages.html", "Compiler messages")
    ms.h(1, "Compiler messages", ["top"])
    ms.p("The compiler reports errors (1000-1037, 3100), which stop the compilation of the module, warnings "
         "(2002-2039), which the program may run with, and notices (2100, 2101). Options - Ignore Compiler "
         "Warnings keeps the last two from being asked about.")
    contents.append((0, "messages.html", "Compiler messages"))
    codes = compile_codes()
    missing = [c for c, _ in codes if c not in COMPILE]
    if missing:
        sys.exit("make_help.py: no text for compile message codes %s" % missing)
    for kind, lo, hi in [("Errors", 1000, 1999), ("Warnings", 2000, 2099), ("Notices", 2100, 2999),
                         ("Internal", 3000, 3999)]:
        group = [c for c, _ in codes if lo <= c <= hi]
        if not group:
            continue
        ms.h(2, kind, [kind.lower()])
        for c in sorted(group):
            title, text = COMPILE[c]
            ms.h(3, "%d %s" % (c, title), ["m%d" % c])
            ms.p(esc(text))
            # 3100 is also the run-time topic of the same name, which the
            # index already leads to.
            if c != 3100:
                topics.append((c, "messages.html#m%d" % c))
                keywords.append(("messages.html#m%d" % c, title))
    pages.append(ms)

    # ---- documents
    doc = Page("documents.html", "Documents")
    doc.h(1, "Documents", ["top"])
    for anchor, title, text in [
        ("report", "The Report", "The Report is the program's finished document: formatted text, equations, "
         "pictures, and live graphs, tables and values of program variables that redraw when the variables change."),
        ("draft", "The Draft", "The Draft receives the program's PRINT output; Clear Draft empties it."),
        ("views", "Views of variables", "A graph, image, table or value view is bound to a variable by its name "
         "(function:variable); Freeze Data keeps a copy of the values of one moment."),
        ("export", "Saving documents", "The Report and the Draft are saved inside the program file, and can be "
         "saved as separate files (.rep, .drf) or exported as RTF."),
    ]:
        doc.h(2, title, [anchor])
        doc.p(esc(text))
        contents.append((1, "documents.html#" + anchor, title))
        keywords.append(("documents.html#" + anchor, title))
    contents.insert(len(contents) - 4, (0, "documents.html", "Documents"))
    pages.append(doc)

    # ---- equations
    eq = Page("equations.html", "The equation dialog")
    eq.h(1, "The equation dialog", ["top", "eq6000"])
    eq.p("The equation dialog edits an equation of a document. Type the text of the equation; the palettes "
         "above it insert templates - fractions, radicals, scripts, fences, sums and integrals, matrices - and "
         "special characters. Tab moves to the next slot of a template. OK puts the equation into the document.")
    topics.append((6000, "equations.html#eq6000"))
    contents.append((0, "equations.html", "The equation dialog"))
    keywords.append(("equations.html#eq6000", "equation dialog"))
    pages.append(eq)

    for pg in pages:
        pg.write()

    lines = ["TAVORET HELP 1",
             "# Tavoret's help index, written by scripts/make_help.py.",
             "pages\thelp/"]
    lines += ["contents\t%d\t%s\t%s" % c for c in contents]
    lines += ["keyword\t%s\t%s" % k for k in keywords]
    lines += ["topic\t%d\t%s" % t for t in sorted(topics)]
    with open(os.path.join(OUT, "tavoret.hlp"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
