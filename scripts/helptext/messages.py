"""The pages of the messages: run-time errors, and the compiler's and the
linker's messages. Each message the program window can show has its topic
(F1 on the selected line of the message pane opens it)."""

import os
import re

from .core import EX, Page

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Run-time errors: code -> (text as the message pane shows it, cause and cure).
RUNTIME = {
    1: ("Numeric overflow", "A result was too large for a real number (above about 1.8e308), for example EXP of "
        "a large argument or a product of large values. Scale the values down, or work with logarithms "
        "(GAMMALN instead of GAMMA)."),
    2: ("Division by zero", "A number was divided by zero, or the logarithm of 0 was taken. Guard the "
        "divisor (IF, or WHERE for arrays); after HIDEERROR the result is an infinite value and the run "
        "goes on."),
    3: ("Not converging", "An iterative method (ROOT, AROOT, an integral, a fit, the singular value decomposition) "
        "did not reach its tolerance. Give a start value nearer the answer, a larger "
        "tolerance, or check that a root exists (the values must change sign)."),
    4: ("Numeric error", "An operation had no defined result, such as 0/0, infinity minus infinity, or a "
        "function outside its domain for real arguments. Check the values that reach the statement."),
    5: ("Argument must be monotonic (increasing or decreasing)", "The points x of LINTERP, INTERP or of the "
        "sampled AROOT, AINTEG, ADEFINT and ADERIV must only increase or only decrease. Put the samples "
        "in the order of their x, and remove repeated points."),
    6: ("Complex is illegal", "The function takes real values only (MAX, MIN, the fits, the Bessel "
        "functions, ERF, ODD ...), and got a complex one. Take REAL, IMAG or ABS of the value first."),
    7: ("Degree must be an integer - smaller than the number of data points", "FITPOLY and FITCHEBY need a "
        "whole degree below the number of points; FITBASIS needs no more basis functions than points. "
        "Lower the degree or give more points."),
    8: ("Dimension error", "The values have the wrong number of dimensions for the operation: an array "
        "where a scalar is needed (an IF condition, a scalar argument), a matrix where a vector is "
        "needed, the wrong number of indexes. The message names the variable; compare its shape "
        "(DIM, LENGTH) with what the statement needs."),
    9: ("End of file", "Reading went past the end of a file or of the Input text. Test EOF(f) before each "
        "read."),
    10: ("File Open error", "A file could not be opened: it does not exist (for reading), its folder cannot "
         "be written, or the program has no Input text (the message then names Input). Check the name, "
         "the folder (DIRECTORY) and the access rights. When the message says \"name holds U+0434, "
         "which Windows-1252 lacks\" (or \"command holds\" for SYSTEM), the name came into the "
         "program with a character its strings cannot hold (from the module text, the Input text, an "
         "answer or a data file), and the system was not given it: the character's ~ would name another "
         "file. Use a name of the characters of Windows-1252. After FOPENDLG or FSAVEDLG the message may say "
         "\"the chosen name holds a character Windows-1252 lacks\": the path chosen has a character "
         "(such as \u03b1 or \u015d) that the program's strings cannot hold, so no string could name that "
         "file; rename it, or choose another."),
    11: ("File Position error", "The position given to POS is not a whole number, or lies outside the "
         "file."),
    12: ("File Read error", "Reading a file failed (the disk or the device), or the Input text ran out "
          "before what READ, READTAB or READLN INPUT reads (READLN INPUT at the end of a line, a word with "
          "no number after it). Look at the text at the place of the read. A data file whose text holds "
          "no number where one is read gives no error: the variable keeps its value and EOF(f) is TRUE."),
    13: ("File Write error", "Writing failed: the disk may be full, or the file read-only."),
    14: ("Index not integer", "An index, or a size in a shape declaration, is not a whole number. Round it "
         "(ROUND, FLOOR)."),
    15: ("Index out of range", "An index lies outside the array: below the first index (1, or what "
         "FIRSTINDEX set) or above the size. The message names the index's value; compare it with "
         "LENGTH of the array."),
    16: ("Kind error", "A value of one kind was used where another kind is needed, such as the append "
         "assignment << (which the language does not carry out)."),
    17: ("Length is not a power of 2", "FFT, IFFT, FFTS and IFFTS need lengths of 2, 4, 8, 16, ... in every "
         "transformed dimension. Pad the data with zeros to the next power of 2."),
    18: ("Length mismatch", "Two arrays of an operation have different lengths (element-wise arithmetic, "
         "LINSOL with a vector that does not fit the matrix, sampled data of unequal lengths, a WHERE "
         "mask and its targets)."),
    19: ("Matrix must be square", "DET, INV, TRACE and LINSOL need as many rows as columns. For other "
         "systems use LINSOLSVD."),
    20: ("Must be positive", "The value must be greater than zero (the errors s of a fit)."),
    21: ("Negative value not allowed", "The value must not be negative (BESSY of a negative argument)."),
    22: ("Non-integer order", "The order of a Bessel function, or the power of ten of ROUND, FLOOR, CEIL and "
         "TRUNC, must be a whole number."),
    23: ("Output error", "The Draft could not take the program's output: a paragraph or the document "
         "reached its limit, or (with tavrun) the output could not be written. Write less, or clear the "
         "Draft (CLEAR) now and then."),
    24: ("Singular matrix", "The matrix has no inverse, so the linear system has no single solution. "
         "LINSOLSVD gives the least-squares solution of smallest length."),
    25: ("Type error", "A value of the wrong type was used: a string where a number is needed (or the "
         "other way round), a complex value where a real one is needed, a non-Boolean condition. The "
         "message names the variable."),
    26: ("Undefined variable", "A variable was read before it was given a value (or after FREE). Give it a "
         "value first; check the spelling, since names are case-sensitive, and remember that the variables "
         "of a function are its own (use %name for those of the main program)."),
    27: ("Function didn't return a value", "A function used in an expression ended without RETURN with a "
         "value. Make every way through its body end in RETURN value."),
    28: ("Variable capacity exceeded", "A value would have more elements than a variable can hold (a range "
         "of more than 536870880 values, an array too large to index). Work on smaller parts."),
    29: ("Array is empty", "The operation needs at least one element (MAX, MIN, SUM, LOC ... of an empty "
         "vector)."),
    30: ("Path not found", "The folder given to DIRECTORY, or the folder of a file, does not exist. Create "
         "it first (SYSTEM(\"mkdir ...\")) or correct the name."),
    32: ("Compiler internal error", "The compiled code is not what the interpreter expects. Make the program "
         "again (Make); if the error stays, Tavoret has a fault: save your work and report the program."),
    33: ("Index error", "The indexes of an indexed compound assignment (v[i] += x) could not be used. Write "
         "the assignment out (v[i] = v[i] + x)."),
    34: ("Internal error", "Tavoret met a state it does not expect (also: a call of a library function "
         "after FREEDLL unloaded its library). Save your work, and make and run the program again."),
    35: ("Memory allocation failed", "There is not enough memory for a value, a string or a built-in's "
          "work (or it would pass the memory limit: the [memory] setting, or tavrun's --memory-limit), or "
          "a recursion's calls hold more arrays (their own and those passed to them) than a recursion may. "
          "The statement's variable keeps the value it had. FREE large variables you no longer need, or "
          "work on smaller parts."),
    36: ("Stack error", "Functions called each other too deeply, usually a recursion without an end, or an "
         "expression too large for the operand stack. Check the condition that ends the recursion."),
}


def runtime_topic(code):
    """The help topic of a run-time error code, as the program window gives it
    (values/qruntimeerror.h)."""
    if code == 4:
        return 3000
    if code <= 3:
        return 3000 + code
    if code <= 30:
        return 2999 + code
    return 3100 + (code - 32)


def compile_codes():
    """(code, name) of the compile messages, read from the compiler's header."""
    out = []
    with open(os.path.join(ROOT, "compiler", "qcompilemessages.h"), encoding="utf-8") as f:
        for m in re.finditer(r"\b(CM_[A-Z0-9_]+)\s*=\s*(\d+)", f.read()):
            out.append((int(m.group(2)), m.group(1)))
    return out


def link_codes():
    """(code, name) of the link messages, read from the linker's header."""
    out = []
    with open(os.path.join(ROOT, "interp", "qlinker.h"), encoding="utf-8") as f:
        for m in re.finditer(r"\b(LM_[A-Z0-9_]+)\s*=\s*(\d+)", f.read()):
            out.append((int(m.group(2)), m.group(1)))
    return out


# Compile and link messages: code -> (title, text shown, cause and cure).
COMPILE = {
    1000: ("Type not expected", "File used where Numeric is expected (f)",
           "A variable or a function's value of one type stands where another is needed: a file variable in "
           "a calculation, a string variable added to a number, a string in a list of numbers. Use a value "
           "of the right type. A value written out (`\"a\"`, `5`, `TRUE`) or built with operators is no "
           "variable: in the wrong place it makes the line unreadable, and the message is \"Unexpected "
           "...\" or \"Incomplete instruction\" (see [[#kinds|Kinds of values]])."),
    1001: ("Nested formal expression", "Root - Nested formal expression is not allowed",
           "The expression of ROOT, INTEG, DEFINT or DERIV contains another of these. Put the inner one in "
           "a FUNCTION and call it."),
    1003: ("Different return types", "Different return types in function 'f'",
           "The RETURN statements of the function give values of different types (a number and a string). "
           "Make them all give the same type."),
    1004: ("No return value", "Function with no return value is used in expression",
           "The function never returns a value (no RETURN with a value in its body) but is used in an "
           "expression. Add RETURN value, or call it as a statement."),
    1005: ("Illegal constant", "Illegal constant '1.2.3'",
           "The text is not a number: check its digits, its one point and its exponent (`1.5e3`)."),
    1006: ("Illegal parameter", "Illegal parameter name 'x' (cannot appear more than once)",
           "A parameter is written twice, has the function's own name, or (in a library declaration) "
           "is of a form the declaration does not allow. Rename it or correct the declaration."),
    1007: ("Incomplete instruction", "Incomplete instruction",
           "The statement ends before it is complete: an operand or a closing parenthesis is missing at the "
           "end of the line. Complete the line, or end it with \\ to continue on the next. A value of the "
           "wrong kind at the end of the line gives it too: `b AND 1` with b Boolean (see "
           "[[#kinds|Kinds of values]])."),
    1008: ("Insufficient memory", "Insufficient memory to complete compilation",
           "Memory ran out while compiling or linking. The message stands at the line the compile had "
           "reached (the line after the last once the whole text was read); no code is kept. Close other "
           "programs or windows and make the program again."),
    1009: ("Loc argument", "Loc - Argument must be Boolean",
           "LOC with one argument needs a Boolean vector (a comparison); with two, a value and an array of "
           "the same type."),
    1010: ("Multiple function", "Multiple declaration of function 'f'",
           "Two functions of the module (or a function and a library declaration) have the same name. "
           "Rename one of them."),
    1011: ("Multiple label", "Multiple declaration of label 'a'",
           "Two lines of the function carry the same label. Rename one."),
    1012: ("Name too long", "Name too long",
           "A name has more than 63 characters. Shorten it."),
    1013: ("Too many dimensions", "Number of dimensions cannot exceed 8 (9)",
           "Arrays have at most 8 dimensions: an index, a table of values or a shape declaration with more "
           "is refused."),
    1015: ("String too long", "String too long",
           "A string constant has more than 1023 characters. Split it into parts joined with &."),
    1016: ("Syntax error", "Syntax error",
           "The line does not follow the language's grammar. Look at the words around the place shown; a "
           "missing operator, comma or parenthesis is the usual cause."),
    1018: ("Call type mismatch", "Type mismatch referring to function 'f': argument 1 (String)",
           "An argument's type does not fit the parameter of the function or library function it is "
           "passed to. Pass a value of the parameter's type."),
    1019: ("Type mismatch in assignment", "Type mismatch in assignment: x = s (Numeric <- String)",
           "A variable that holds values of one type is given a value of another (a number and then a "
           "string). Use a new variable for the other type."),
    1020: ("Comparison type mismatch", "Type mismatch in comparison: x <=> ? (Numeric <=> String)",
           "The two sides of a comparison (or of IN) have types that cannot be compared: a number and a "
           "string. Convert one side (NUMTOSTR, STRTONUM)."),
    1022: ("Unexpected word", "Unexpected 'PRINTLN'",
           "A word stands where the grammar does not allow it. Most often the line should be inside a "
           "block: the body of FOR, WHILE, IF, a FUNCTION or a CASE is one statement on the same line or a "
           "block, and lines indented with blanks are no block. Select the lines and make them a block "
           "with Edit > Block (Ctrl+[); see Blocks. Other causes: a keyword used as a name (`sum`, `e`, "
           "`len`, `table`), a word missing before this one, or a value written out of the wrong kind: "
           "`1 + \"a\"` gives Unexpected 'a' (see [[#kinds|Kinds of values]])."),
    1023: ("Unexpected break", "Unexpected 'break'",
           "BREAK stands outside a loop: in the main program or in a function body, not in the block of "
           "a FOR, WHILE, UNTIL, REPEAT or LOOP. Check that the loop's body is a block that holds it."),
    1024: ("Unexpected next", "Unexpected 'next'",
           "NEXT stands outside a loop. Check that the loop's body is a block that holds it."),
    1025: ("Undefined label", "Undefined label 'again'",
           "GOTO names a label that the function does not have. Labels belong to one function."),
    1026: ("Unexpected end of program", "Unexpected end of program",
           "The module ends inside a statement: a FOR, WHILE, IF or FUNCTION line with nothing after it. "
           "Give the statement its body, as a block on the next lines."),
    1027: ("Unterminated String", "Unterminated String",
           "A string constant has no closing double quote on its line. A string cannot span lines; join "
           "parts with &."),
    1028: ("Argument count", "Inconsistent number of arguments - calling 'f'",
           "A call gives another number of arguments than the function (or built-in) takes. Compare the "
           "call with the function's parameters."),
    1029: ("Reroute parameter count", "Inconsistent number of parameters - rerouting \"f(1) -> g(2)\"",
           "The two functions of a rerouting f -> g take different numbers of parameters."),
    1030: ("Wrong parameter count", "Wrong number of parameters - function 'f' has 2 paramaters",
           "A program function passed as a callback to a library function has another number of "
           "parameters than the callback's declaration."),
    1031: ("Common in function", "Common variables cannot be declared inside a function",
           "Put COMMON in the main program of the module."),
    1032: ("Library function without library", "Declaration of DLL function must be preceded by a 'dll' "
           "statement",
           "DFUNC, SDFUNC and DVAR need a DLL statement before them that names the library."),
    1033: ("Too many function parameters", "Number of parameters of type 'Function' cannot exceed 8",
           "A library function declares more than 8 callback (FUNCTION) parameters. Pass fewer program "
           "functions to one library function."),
    1034: ("Constant in function", "Constants cannot be declared inside a function",
           "Put CONST in the main program of the module."),
    1035: ("Multiple constant", "Multiple declaration of constant 'n'",
           "Two CONST declarations name the same constant. Rename one."),
    1036: ("Braces", "Unexpected '{' - structures cannot be nested",
           "The braces of a structure in a library declaration or call do not pair up, or are nested. "
           "Each '{' needs its '}', with no structure inside another."),
    1037: ("Too many", "Number of variables cannot exceed 32767",
           "A module or a function holds more variables, constants, functions, labels, list elements or "
           "lines than the compiled form can number. Split it into functions or modules."),
    1038: ("Nested too deeply", "Statement nested too deeply",
           "The statement nests deeper than the compiler can follow: about a thousand pairs of "
           "parentheses, or fewer levels of calls, of signs before an operand, or of blocks inside blocks. "
           "Split it: give inner parts their own variables first, or move inner blocks into functions."),
    3100: ("Compiler internal error", "Compiler internal error",
           "The compiler met a state it does not expect and stopped. Simplify the statement of the line "
           "shown; if the error stays, Tavoret has a fault: save your work and report the program."),
    2002: ("Arguments not one-dimensional", "Fitline - Arguments must be 1-dimensional (2,1)",
           "The function works on vectors, and an argument seems to have more dimensions. Pass vectors (a "
           "row of a matrix is m[i, *])."),
    2003: ("Argument not two-dimensional", "Svd - Argument must be 2-dimensional",
           "The function needs a matrix, and the argument seems to have another number of dimensions. Pass "
           "a two-dimensional array."),
    2004: ("Scalar indexed", "'x' seems to be a scalar but is indexed",
           "The variable holds a single value where it is indexed; the run will stop with \"Dimension "
           "error\". Make it an array first, or remove the index."),
    2005: ("Index dimensions", "'x' seems to be 2-dimensional but its index does not match",
           "The number of indexes differs from the array's number of dimensions: give one index per "
           "dimension (`m[i, j]`, or `m[i, *]` for a row)."),
    2006: ("Formal parameter has dimensions", "Root - Formal expression cannot have dimensions (1)",
           "The expression of ROOT, INTEG, DEFINT or DERIV must give one value for each value of $, not an "
           "array. Write an expression of $ that gives a scalar."),
    2007: ("Index item dimensions", "An index item cannot be 2-dimensional",
           "An index is a matrix; an index is a whole number or a vector of them. Index with a number, a "
           "vector or *."),
    2008: ("Order not scalar", "BessJ - Order must be a scalar (1)",
           "The order of a Bessel function must be one number. Pass a scalar; for several orders call the "
           "function once per order."),
    2009: ("Defint dimensions", "Defint - Arguments must have the same dimension (0,1)",
           "The lower and upper limits of DEFINT must both be scalars or both arrays of one shape. Give "
           "them the same shape."),
    2010: ("Dimension above one", "Dimension greater than 1 (2)",
           "A list, a row of a table or a similar place needs values of at most one dimension. Pick an "
           "element or a row."),
    2011: ("Dimension mismatch", "Dimension mismatch (1 <> 0)",
           "The value assigned has more dimensions than the selected part of the array can take (v[i] = a "
           "vector). Select as many elements as the value has (v[*] = vector), or assign a scalar."),
    2012: ("Comparison dimension mismatch", "Dimension mismatch in comparison (2 <=> 1)",
           "The two sides of a comparison have different numbers of dimensions. Compare arrays of one "
           "shape, or an array with a scalar."),
    2013: ("Dimension mismatch in for-loop", "Dimension mismatch in for-loop",
           "The first value, last value and step of FOR must be scalars. To go through an array, count its "
           "index: FOR i = 1 TO LENGTH(v)."),
    2014: ("Operation dimension mismatch", "Dimension mismatch in operation (2 <> 1)",
           "The operands of an operator seem to have different numbers of dimensions; the run stops with "
           "\"Dimension error\" if they really do not fit (a matrix times a vector is fine when both are "
           "MATRIX and VECTOR)."),
    2015: ("Expecting a scalar", "Expecting a scalar (1)",
           "A single value is needed here (an IF or WHILE condition, an argument of a message function, a "
           "size), and the expression seems to be an array. Use WHERE for arrays, or pick an element."),
    2016: ("Range has dimensions", "Expressions in Range definition cannot have dimensions",
           "The first, last, step or count of a range must be scalars. Pick the element you mean."),
    2017: ("Argument not an array", "LocMin - Argument must be an array",
           "The function works on arrays, not on a single value. Pass an array."),
    2018: ("First argument not an array", "Poly - First argument must be an array",
           "The function's first argument must be an array. Pass an array."),
    2019: ("Second argument not a scalar", "Sum - Second argument must be a scalar",
           "The function's second argument (a dimension number, a power of ten) must be one number. Pass a "
           "scalar."),
    2020: ("Fitted arrays not one-dimensional", "Fitline - Fitted arrays must be 1-dimensional (2,1)",
           "The data of a fit must be vectors. Pass the x and y values (and errors) as vectors."),
    2021: ("Fit order not scalar", "FitPoly - Order must be a scalar (1)",
           "The degree of FITPOLY or FITCHEBY must be one whole number. Pass a scalar."),
    2022: ("Basis not two-dimensional", "FitBasis - Basis must be 2-dimensional (1)",
           "The basis of FITBASIS is a matrix: one row per point, one column per function. Build it with a "
           "shape declaration (B[n, m] : 0) and fill its columns."),
    2023: ("Integ second argument", "Integ - Second argument must be 1-dimensional (2)",
           "The points of INTEG must be a vector. Pass a vector of points."),
    2024: ("Interpolation arrays", "Linterp - Interpolation arrays must be 1-dimensional (2,1)",
           "The values and points of LINTERP and INTERP must be vectors. Pass vectors."),
    2025: ("Used before defined", "It looks like 'x' is used before it is defined",
           "The variable is read on a line that comes before every line that gives it a value (often a "
           "misspelt name, since names are case-sensitive, or a variable of the main program used in a "
           "function: write %x there). Give it a value first. The program may still run when the value "
           "comes from a loop or a GOTO."),
    2026: ("Linsol first argument", "LinSol - First argument must be 2-dimensional",
           "The first argument of LINSOL or LINSOLSVD must be a matrix. Pass the system's matrix."),
    2027: ("Linsol second argument", "LinSol - Second argument must be 1-dimensional",
           "The second argument of LINSOL or LINSOLSVD must be a vector. Pass the right-hand side as a "
           "vector."),
    2028: ("Loc dimensions", "Loc - Wrong dimensions in argument (2)",
           "LOC with one argument needs a Boolean vector; with two, a scalar and an array."),
    2029: ("Argument must be an array", "Sort - Argument must be an array",
           "The function expects an array, and the argument seems to be a single value. Pass an array."),
    2030: ("Matrix not two-dimensional", "Matrix must be 2-dimensional (1)",
           "A MATRIX declaration or a matrix function got a value that is not a matrix. Give it a "
           "two-dimensional value."),
    2031: ("Outer operands", "Operands of outer operation should be 1-dimensional",
           "The outer operations (+) (-) (*) (/) (^) take vectors or scalars. Pass vectors, or use the "
           "plain operators for element-wise work."),
    2032: ("Poly first argument", "Poly - First argument must be 1-dimensional (2)",
           "The coefficients of POLY must be a vector, lowest power first. Pass a vector."),
    2033: ("Tolerance not scalar", "Tolerance must be a scalar",
           "The tolerance of ROOT, INTEG or DEFINT must be one number. Pass a scalar."),
    2034: ("Vector not one-dimensional", "Vector must be 1-dimensional (2)",
           "A VECTOR declaration got a value of more than one dimension. Use MATRIX or ARRAY for it, or "
           "give a vector."),
    2035: ("Argument seems complex", "Erf - Argument seems to be Complex (must be Real)",
           "The function takes real values only and the argument seems complex. Take REAL, IMAG or ABS of "
           "it first."),
    2036: ("Tolerance seems complex", "Tolerance seems to be Complex (must be Real)",
           "The tolerance must be a real number. Give a real tolerance."),
    2038: ("PackComplex argument", "PackComplex - First argument must be a Complex array",
           "PACKCOMPLEX takes a complex array (and, with two arguments, a real array to write into)."),
    2039: ("UnPackComplex argument", "UnPackComplex - First argument must be a Real array",
           "UNPACKCOMPLEX takes a real array of pairs (and, with two arguments, a complex array to write "
           "into)."),
    2100: ("Parameter not used", "Parameter 'x' is not used",
           "A parameter of the function is never read in its body. Remove it, or use it."),
    2101: ("Not used", "'x' is not used",
           "A variable is given a value that nothing reads afterwards (often a misspelt name). Remove the "
           "assignment, or use the value."),
    2500: ("Rerouting with different parameters", "Different number of parameters rerouting - \"f(1) -> g(2)\"",
           "A rerouting f -> g between modules joins functions that take different numbers of parameters."),
    2501: ("Callback parameter count", "Callback function \"f\" ...",
           "A program function passed to a library as a callback takes another number of parameters than "
           "the library's declaration of the callback. Give the function the declared number of parameters."),
    2502: ("Unresolved function", "Unresolved function \"f(1)\"",
           "A function is called that no module of the program defines (with this number of parameters). "
           "Check its name (names are case-sensitive) and add the module that defines it (File > "
           "Modules)."),
    2503: ("Cannot open library", "Cannot open DLL: \"libname.so\"",
           "The library of a DLL statement cannot be loaded: it is not found (a name with a folder is "
           "looked for from the program's folder, a bare name as the system finds libraries), or it is not "
           "a library for this system."),
    2504: ("Unresolved library name", "Unresolved DLL function \"name\"",
           "The library has no exported function or variable of the name declared by DFUNC, SDFUNC or "
           "DVAR. Check the name, or give the library's name after a colon."),
}


def errors_page():
    er = Page("errors.html", "Run-time errors")
    er.text(
        "A run-time error stops the program at the end of the statement in which it happened. The message "
        "pane shows it as `Main - Execution Error (line N): text`, with the name of the module in place "
        "of Main for another module and, in parentheses, the variable or value concerned; the program "
        "window shows the line. F1 on the message opens its topic here. After [[HIDEERROR]] the program "
        "goes on instead, and [[ERRVAL]] gives the code of the first error; errors 32 to 36 always stop "
        "it.")
    er.example(EX(r'''
ARRAY v = 1, 2, 3
FOR i = 1 TO 4
 [PRINTLN v[i]
--- output
1
2
3
--- messages
Main - Execution Error (line 3): Index out of range (i)
'''), "Example: an index past the end of an array:")
    for code in sorted(RUNTIME):
        text, why = RUNTIME[code]
        topic = runtime_topic(code)
        anchor = "t%d" % topic
        er.section(anchor, "%s (code %d)" % (text, code), why)
        er.topic(topic, anchor)
        er.keyword(text, anchor)
    er.section("userbreak", "User Break (code 31)",
               "The program was stopped by the user while it was inside a numerical routine that calls its "
               "own functions (ROOT, INTEG, DEFINT, DERIV), inside a long built-in call (any built-in whose work "
               "grows with its operands: an element function such as BESSJ or SIN of a large array, POLY, "
               "SUM, SORT, a search, INTERP, a fit, FFT, LINSOL, INV, DET or SVD of a large matrix, a matrix "
               "product, a string function of a large string array, a read of a data file or of the Input "
               "text, a long range or "
               "shape declaration) or inside a call of a user library: Stop (F5), or "
               "the question \"... Interrupt Process?\" that Pause and Close ask then, answered Yes; or "
               "Ctrl+C in tavrun. The message pane shows `Main - (line N): User Break`. The statement of that "
               "line leaves every variable as it was before it, or - when its write was short (a few elements, "
               "numbers copied, cleared or chosen by a mask up to 64 MB, numbers computed by +=, -=, *= or /= without "
               "a change of type up to 8 MB, a complex /= by complex numbers aside) or memory had no room for a copy of "
               "the variable it wrote - finishes first. A Stop at any other "
               "moment ends the run without a message.")
    er.keyword("User Break", "userbreak")
    er.section("dll", "Errors of user libraries",
               "A user library can report an error of its own through its exported variable `TavoretError`; "
               "the program stops with a box \"DLL Error at line N\" and the library's text. A library that "
               "crashes stops the program in the same way. See [[libraries.html|User libraries]].")
    er.keyword("DLL Error", "dll")
    return er


def messages_page():
    ms = Page("messages.html", "Compiler and link messages")
    ms.text(
        "Make (and Run, which makes first) compiles every changed module and links the program. The "
        "compiler reports **errors**, which stop the module from being compiled; **warnings**, about "
        "values whose types or shapes the compiler thinks do not fit (the program may still run; where "
        "the values really do not fit, the run stops with a run-time error); and **notices**, about "
        "variables and parameters that are not used. A module stops being compiled after ten errors. After "
        "a syntax error (the line cannot be read) the compiler skips ahead to a place where it can go on: "
        "to the next comma of a list, the end of a parenthesis or the end of the statement (the line's end "
        "or a `;`). A parenthesis or bracket that the error leaves open ends with its statement, so the "
        "next lines are read and their errors reported too. It reports the next syntax error only when it "
        "has read on without one: a second error within a few words of the first is not shown, unless a "
        "closing bracket, a `;` or a line end comes between them. An error can still mislead the compiler "
        "about what follows (a line after an IF whose condition is broken may be taken for its body), so "
        "correct the first error first and make again. The "
        "window asks \"Compilation Warnings. Ignore?\" (or Notices) before running a program that has "
        "them, unless Options > Ignore Compiler Warnings is checked. The linker then joins the modules and "
        "loads the user libraries; its **link errors** stop the run too.\n\n"
        "Each message is a line of the message pane: `Main - Error (line N): text`, `Main - Warning (line "
        "N): text`, `Main - Notice (line N): text`, `Main - Link Error: text`, with the module's name in "
        "place of Main for another module. Select it to see its line; F1 opens its topic here. The line number is the one the editor shows (a line inside a folded block counts as "
        "the fold's first line).")
    ms.example(EX(r'''
FOR i = 1 TO 3
    PRINTLN i
--- output
--- messages
Main - Error (line 2): Unexpected 'PRINTLN'
'''), "Example: a loop body indented with blanks, which makes no block (see 1022 below):")
    ms.example(EX(r'''
FUNCTION f(x, y) = 2 * x
total = 0
PRINTLN f(1, 2) + Total
--- output
--- messages
Main - Notice (line 1): Parameter 'y' is not used
Main - Notice (line 2): 'total' is not used
Main - Warning (line 3): It looks like 'Total' is used before it is defined
Main - Execution Error (line 3): Undefined variable (Total)
'''), "Example: warnings and notices, and the run-time error that follows:")
    ms.section("kinds", "Kinds of values", keywords=("kind of value", "String used where Numeric is expected"))
    ms.text(
        "A statement reads numbers, strings or Booleans in each place: `+` adds numbers, `&` joins "
        "strings, AND joins Booleans, SIN takes a number, WAIT a number of seconds. The compiler tells "
        "the kind of a value written out (`5`, `\"a\"`, `TRUE`) or built with operators (`x + 1`, `s & t`, "
        "`a > b`) from the words themselves, so such a value of the wrong kind makes the line unreadable: "
        "the message is a syntax error, \"Unexpected '...'\" at the word where reading failed, or "
        "\"Incomplete instruction\" when that is the end of the line. A variable or a call of a function "
        "could hold any kind; when it holds the wrong one, the message says so and names it: "
        "\"String used where Numeric is expected (s)\".\n\n"
        "| written | message\n"
        "| `x = 1 + \"a\"` | Unexpected 'a'\n"
        "| `x = \"a\" & 5` | Unexpected '5'\n"
        "| `WAIT \"a\"`, `x = NUMTOSTR(\"a\")`, `x = SIN(\"a\")` | Unexpected 'a'\n"
        "| `x = b AND 1` (b Boolean) | Incomplete instruction\n"
        "| `x = 1 + s` (s a string) | String used where Numeric is expected (s)\n"
        "| `x = \"a\" & n` (n a number) | Numeric used where String is expected (n)\n"
        "| `x = b AND n` (n a number) | Numeric used where Boolean is expected (n)")
    ms.example(EX(r'''
x = 1 + "a"
PRINTLN x
--- output
--- messages
Main - Error (line 1): Unexpected 'a'
'''), "Example: a string written out where a number is needed:")
    ms.example(EX(r'''
s = "a"
x = 1 + s
PRINTLN x
--- output
--- messages
Main - Error (line 2): String used where Numeric is expected (s)
'''), "Example: a string variable where a number is needed:")
    ms.example(EX(r'''
x = 1
x = = 1
x = 2
x = = 2
PRINTLN x
--- output
--- messages
Main - Error (line 2): Unexpected '='
Main - Error (line 4): Unexpected '='
'''), "Example: each statement's syntax error is reported at its line:")
    ms.example(EX(r'''
t = 1 TO 10
a = t[1 TO 3]
b = (2
c = 3 +
d = )
--- output
--- messages
Main - Error (line 2): Unexpected 'TO'
Main - Error (line 3): Incomplete instruction
Main - Error (line 4): Incomplete instruction
Main - Error (line 5): Unexpected ')'
'''), "Example: an error inside brackets ends with its line; the later lines are still read:")
    codes = [c for c, _ in compile_codes()] + [c for c, _ in link_codes()]
    missing = sorted(set(c for c in codes if c not in COMPILE))
    if missing:
        raise SystemExit("make_help.py: no text for message codes %s" % missing)
    for kind, lo, hi in [("Errors", 1000, 1999), ("Warnings", 2000, 2099), ("Notices", 2100, 2499),
                         ("Link errors", 2500, 2999), ("Internal errors", 3000, 3999)]:
        group = sorted(c for c in COMPILE if lo <= c <= hi)
        ms.section(kind.lower().replace(" ", "-"), kind)
        for c in group:
            title, shown, text = COMPILE[c]
            anchor = "m%d" % c
            ms.raw('<h3><a name="%s"></a>%d %s</h3>' % (anchor, c, title))
            ms.raw('<p class="syntax">%s</p>' % shown.replace("&", "&amp;").replace("<", "&lt;")
                   .replace(">", "&gt;"))
            ms.text(text)
            # 3100 is also the topic of the run-time error of the same name.
            if c != 3100:
                ms.topic(c, anchor)
                ms.keyword(title, anchor)
    return ms


def pages():
    return [errors_page(), messages_page()]
