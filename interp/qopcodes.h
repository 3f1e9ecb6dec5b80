// The instruction set shared by the compiler and the interpreter: every
// opcode from 0 to 275, declared once, with its name, the kind of its 16-bit
// operand, its effect on the operand stack and a one-line comment.
//
// The compiler's emitters, the module-stream validator, the interpreter loop,
// the quick path and the statement plans all use these names; nothing else
// numbers an opcode. The numbers are those of compiled module files and never
// change. Leans on nothing.
//
// Stack effects read "before -- after", the top on the right; `n` is the
// operand, `c` the count register that OP_SET_COUNT set just before.
#pragma once

#include <cstdint>

// What the operand of an instruction means (and which values are valid).
enum class qOperandKind : uint8_t {
    // Saying None does not mean that the instruction takes no input: OP_ADD has this kind and
    // still pops two items. An instruction of this kind finds what it works on on the stack or in
    // the run state. The kind is also what qOperandKindOf answers for a number outside the set, so
    // None alone does not prove that an opcode exists.
    None,         // always 0
    // Two opcodes carry it, OP_LINE_ALT and OP_LINE. OP_SLICE_POINT is a line mark too, but it
    // keeps the current line and so has kind None. Because the count starts at 0, the first source
    // line is operand 0, and a message that shows lines counted from 1 must add one. The two
    // negative values are markers and must not be used as line numbers.
    Line,         // 0-based source line of a line mark (-2: none, -1: not yet placed)
    // The same number can mean two variables: after OP_SCOPE_MAIN it addresses the MAIN's locals,
    // after OP_SCOPE_OWN those of the current instance. Moving an instruction across a scope
    // bracket therefore changes what it touches. Indexed forms also put the variable here; their
    // subscripts travel separately, as one item that OP_PUSH_INDEX must have put on the index
    // stack before the instruction runs.
    Local,        // index into the locals register (the MAIN's between scope brackets)
    // OP_EOF is the one opcode with this kind. Reading from the Input text has opcodes of its own,
    // such as OP_READ_INPUT beside OP_READ_FILE, but the end test shares one opcode and tells the
    // cases apart by -1. Test for -1 before using the operand as an index. As the kind differs
    // from Local, qOpcodeTakesLocal answers false for OP_EOF even when its operand is a File
    // local.
    FileOrInput,  // a File local, or -1 for the Input text
    // Used by OP_PUSH_CONSTANT alone. TRUE, FALSE, PI, E and MAXNUM have push opcodes of their own
    // and need no entry in the module's constants. That instruction pushes the constant itself,
    // not a copy, so an instruction that changes a stacked item in place would reach the module's
    // own value.
    Constant,     // index into the module's constants
    // The three jumps and OP_LABEL share it. A jump names an entry of the table, not a distance or
    // an address, so the code between a jump and its target can grow or shrink without the operand
    // changing; the table entry is what has to follow. Two jumps to one place can carry the same
    // index.
    Label,        // index into the function's jump-target table
    // Rerouting needs two instructions, since one operand holds one index: for f -> g,
    // OP_SELECT_FUNCTION carries g and the OP_BIND_FUNCTION_PARAM after it carries f. Their order
    // matters, because the second uses the selection made by the first. OP_CALL uses the same
    // numbering, for program and DLL functions alike.
    Function,     // index into the module's function table
    // ROOT, INTEG, DEFINT and DERIV name here the expression they have to evaluate repeatedly,
    // which is why it cannot be passed as a finished value on the stack. OP_FORMAL_BEGIN n marks
    // where its code starts and OP_NESTED_END where the nested run finishes. The array versions,
    // such as OP_FN_AINTEG, work on stacked data and take no index of this kind.
    Formal,       // index of a formal expression of the function
    // The unit depends on the opcode, so the operand is not always the number of items popped.
    // OP_PRINT 3 takes 3 items, OP_TABLE 3 takes 6, OP_GRAPH 3 takes 12, and OP_INPUT_DIALOG 3
    // takes 6 as prompt/variable pairs. An instruction whose operand is already a local gets its
    // count another way: OP_SET_COUNT 3 followed by OP_ASSIGN_LIST assigns three values to that
    // local.
    Count,        // number of stacked items (0 or more)
    // Kept apart from Count because its upper limit comes from the function being entered, not
    // from the instruction alone. OP_BIND_PARAMS is its one user, and the items it binds lie on
    // the caller's stack. With operand 2 in a function of three parameters, numbers 1 and 2 are
    // bound and the third is not.
    ParamCount,   // number of parameters being bound (0 to the function's count)
    // What 1 means differs by opcode, so never derive a stack depth from the flag alone. OP_FN_SUM
    // takes one more item with 1, the dimension; OP_FN_INDEX takes one fewer, as 0 is its
    // two-argument form; OP_FN_FFT takes the same single item either way and switches to FFTS. In
    // the stack effects, square brackets mark the items that depend on it.
    Flag,         // a 0 / 1 selector of the instruction's form
    // Unlike the index kinds, a negative value is legal here and can carry meaning: OP_SET_FORMAT
    // sets flags for n > 0, clears them for n < 0 and resets them for 0. The value is read by the
    // rule of each opcode, so OP_SET_ZERO 12 stands for a threshold of 10^-12, not of 12.
    Setting,      // an output-setting value, any int16
};

// TAV_OPCODES(X) calls X(number, name, operand kind, "stack effect",
// "comment") once per opcode, in number order.
// clang-format off
#define TAV_OPCODES(X) \
    X(0,   OP_END,                 None,       "--",                   "end of a MAIN's code: ends the run, or returns from a called module's MAIN") \
    X(1,   OP_PAUSE,               None,       "--",                   "PAUSE: run state 4; a following OP_LINE is consumed") \
    X(2,   OP_REFRESH,             None,       "--",                   "REFRESH: run state 5, the window redraws and resumes") \
    X(3,   OP_LINE_ALT,            Line,       "--",                   "line mark that PAUSE does not consume") \
    X(4,   OP_LINE,                Line,       "--",                   "line mark of a statement's start") \
    X(5,   OP_SLICE_POINT,         None,       "--",                   "line mark at a loop body's end that keeps the current line") \
    X(6,   OP_HIDE_ERRORS,         None,       "--",                   "HIDEERROR: errors are latched and the run goes on") \
    X(7,   OP_SHOW_ERRORS,         None,       "--",                   "SHOWERROR: a latched error stops the run") \
    X(8,   OP_RESET_ERROR,         None,       "--",                   "RESETERROR: forget the latched error") \
    X(9,   OP_PUSH_ERRVAL,         None,       "-- e",                 "ERRVAL: push the latched error's code") \
    X(10,  OP_WAIT,                None,       "s --",                 "WAIT s seconds (timed waiting)") \
    X(11,  OP_BEEP,                None,       "--",                   "BEEP") \
    X(12,  OP_PUSH_CONSTANT,       Constant,   "-- k",                 "push a module constant itself") \
    X(13,  OP_PUSH_LOCAL,          Local,      "-- v",                 "push a local itself") \
    X(14,  OP_PUSH_INDEXED,        Local,      "-- part",              "push the part of a local that the top index item selects") \
    X(15,  OP_PUSH_COPY,           Local,      "-- copy",              "push a deep copy of a local (#x argument)") \
    X(16,  OP_PUSH_NULL,           None,       "-- null",              "push an empty placeholder item") \
    X(17,  OP_ASSIGN,              Local,      "x --",                 "local := x") \
    X(18,  OP_ASSIGN_WHERE,        Local,      "m x -- m",             "local := x where the WHERE mask is TRUE") \
    X(19,  OP_ASSIGN_ELSEWHERE,    Local,      "m x -- m",             "local := x where the WHERE mask is FALSE") \
    X(20,  OP_ASSIGN_LIST,         Local,      "x1 .. xc --",          "local := list of c values") \
    X(21,  OP_ASSIGN_LIST_WHERE,   Local,      "m x1 .. xc -- m",      "list assignment where the mask is TRUE") \
    X(22,  OP_ASSIGN_LIST_ELSEWHERE, Local,    "m x1 .. xc -- m",      "list assignment where the mask is FALSE") \
    X(23,  OP_ASSIGN_INDEXED,      Local,      "x --",                 "local[index item] := x") \
    X(24,  OP_ASSIGN_INDEXED_WHERE, Local,     "m x -- m",             "indexed assignment where the mask is TRUE") \
    X(25,  OP_ASSIGN_INDEXED_ELSEWHERE, Local, "m x -- m",             "indexed assignment where the mask is FALSE") \
    X(26,  OP_ASSIGN_INDEXED_LIST, Local,      "x1 .. xc --",          "local[index item] := list of c values") \
    X(27,  OP_ASSIGN_INDEXED_LIST_WHERE, Local, "m x1 .. xc -- m",     "indexed list assignment where the mask is TRUE") \
    X(28,  OP_ASSIGN_INDEXED_LIST_ELSEWHERE, Local, "m x1 .. xc -- m", "indexed list assignment where the mask is FALSE") \
    X(29,  OP_PUSH_ROWS,           Count,      "r1 .. rn -- a",        "an array one rank up from n stacked rows") \
    X(30,  OP_PUSH_LIST,           Count,      "x1 .. xn -- v",        "a vector of n stacked values") \
    X(31,  OP_BIND_PARAMS,         ParamCount, "(caller) a1 .. an --", "bind the caller's n arguments to parameters 1 to n") \
    X(32,  OP_DROP_ASSIGN,         Local,      "x --",                 "local << x: refused (error 16), x popped") \
    X(33,  OP_DROP_ASSIGN_WHERE,   Local,      "m x -- m",             "the same inside WHERE") \
    X(34,  OP_DROP_ASSIGN_ELSEWHERE, Local,    "m x -- m",             "the same inside WHERE's ELSE") \
    X(35,  OP_DROP_ASSIGN_LIST,    Local,      "x1 .. xc --",          "local << list: refused, the c items popped") \
    X(36,  OP_DROP_ASSIGN_LIST_WHERE, Local,   "m x1 .. xc -- m",      "the same inside WHERE") \
    X(37,  OP_DROP_ASSIGN_LIST_ELSEWHERE, Local, "m x1 .. xc -- m",    "the same inside WHERE's ELSE") \
    X(38,  OP_DROP_ASSIGN_INDEXED, Local,      "x --",                 "local[index] << x: refused, x and the index item dropped") \
    X(39,  OP_DROP_ASSIGN_INDEXED_WHERE, Local, "m x -- m",            "the same inside WHERE") \
    X(40,  OP_DROP_ASSIGN_INDEXED_ELSEWHERE, Local, "m x -- m",        "the same inside WHERE's ELSE") \
    X(41,  OP_DROP_ASSIGN_INDEXED_LIST, Local, "x1 .. xc --",          "local[index] << list: refused, items and index item dropped") \
    X(42,  OP_DROP_ASSIGN_INDEXED_LIST_WHERE, Local, "m x1 .. xc -- m", "the same inside WHERE") \
    X(43,  OP_DROP_ASSIGN_INDEXED_LIST_ELSEWHERE, Local, "m x1 .. xc -- m", "the same inside WHERE's ELSE") \
    X(44,  OP_DIM,                 Local,      "x --",                 "name[dims] : x: shape from the index item, x in every element") \
    X(45,  OP_DIM_VECTOR,          Local,      "x --",                 "VECTOR name[n] : x") \
    X(46,  OP_DIM_MATRIX,          Local,      "x --",                 "MATRIX name[n, m] : x") \
    X(47,  OP_SCOPE_MAIN,          None,       "--",                   "local operands address the MAIN's locals") \
    X(48,  OP_SCOPE_OWN,           None,       "--",                   "local operands address the current instance's locals") \
    X(49,  OP_MAKE_ORDINARY,       Local,      "--",                   "ARRAY name: the local becomes an ordinary variable") \
    X(50,  OP_DECLARE_VECTOR,      Local,      "--",                   "VECTOR name: rank 1 is required") \
    X(51,  OP_DECLARE_MATRIX,      Local,      "--",                   "MATRIX name: rank 2 is required") \
    X(52,  OP_PUSH_INDEX,          Count,      "i1 .. in --",          "move n index values onto the index stack as one item") \
    X(53,  OP_SET_COUNT,           Count,      "--",                   "count register := n (for the next list-taking op)") \
    X(54,  OP_JUMP,                Label,      "--",                   "continue at the jump target") \
    X(55,  OP_JUMP_IF_FALSE,       Label,      "b --",                 "jump when b is FALSE") \
    X(56,  OP_JUMP_IF_TRUE,        Label,      "b --",                 "jump when b is TRUE") \
    X(57,  OP_SELECT_FUNCTION,     Function,   "--",                   "rerouting f -> g: select the receiving function g") \
    X(58,  OP_BIND_FUNCTION_PARAM, Function,   "--",                   "rerouting f -> g: calls of f now go to the selected g") \
    X(59,  OP_UNUSED_59,           None,       "--",                   "no instruction: error 34") \
    X(60,  OP_CALL,                Function,   "args -- args",         "call a program or DLL function; its result replaces the first argument slot") \
    X(61,  OP_RETURN_VALUE,        None,       "x --",                 "RETURN x from a function") \
    X(62,  OP_RETURN,              None,       "--",                   "RETURN from a function without a value") \
    X(63,  OP_POP,                 None,       "x --",                 "drop the top item") \
    X(64,  OP_ADD,                 None,       "a b -- r",             "a + b") \
    X(65,  OP_SUB,                 None,       "a b -- r",             "a - b") \
    X(66,  OP_MUL,                 None,       "a b -- r",             "a * b (matrix product of two matrices)") \
    X(67,  OP_DIV,                 None,       "a b -- r",             "a / b") \
    X(68,  OP_MOD,                 None,       "a b -- r",             "a MOD b") \
    X(69,  OP_POW,                 None,       "a b -- r",             "a ^ b") \
    X(70,  OP_FACTORIAL,           None,       "a -- r",               "a!") \
    X(71,  OP_NEG,                 None,       "a -- r",               "-a") \
    X(72,  OP_CONCAT,              None,       "a b -- r",             "string a & b") \
    X(73,  OP_ADD_BROADCAST,       None,       "a b -- r",             "outer operation (+) (handler)") \
    X(74,  OP_SUB_BROADCAST,       None,       "a b -- r",             "outer operation (-) (handler)") \
    X(75,  OP_MUL_BROADCAST,       None,       "a b -- r",             "outer operation (*) (handler)") \
    X(76,  OP_DIV_BROADCAST,       None,       "a b -- r",             "outer operation (/) (handler)") \
    X(77,  OP_POW_BROADCAST,       None,       "a b -- r",             "outer operation (^) (handler)") \
    X(78,  OP_ADD_ASSIGN,          Local,      "x --",                 "local += x (also FOR ... TO steps)") \
    X(79,  OP_SUB_ASSIGN,          Local,      "x --",                 "local -= x (also FOR ... DOWNTO steps)") \
    X(80,  OP_MUL_ASSIGN,          Local,      "x --",                 "local *= x") \
    X(81,  OP_DIV_ASSIGN,          Local,      "x --",                 "local /= x") \
    X(82,  OP_CONCAT_ASSIGN,       Local,      "x --",                 "string local &= x") \
    X(83,  OP_INDEXED_ADD_ASSIGN,  Local,      "x --",                 "local[index] += x (handler)") \
    X(84,  OP_INDEXED_SUB_ASSIGN,  Local,      "x --",                 "local[index] -= x (handler)") \
    X(85,  OP_INDEXED_MUL_ASSIGN,  Local,      "x --",                 "local[index] *= x (handler)") \
    X(86,  OP_INDEXED_DIV_ASSIGN,  Local,      "x --",                 "local[index] /= x (handler)") \
    X(87,  OP_INDEXED_CONCAT_ASSIGN, Local,    "x --",                 "local[index] &= x (handler)") \
    X(88,  OP_GT,                  None,       "a b -- r",             "a > b") \
    X(89,  OP_LT,                  None,       "a b -- r",             "a < b") \
    X(90,  OP_GE,                  None,       "a b -- r",             "a >= b") \
    X(91,  OP_LE,                  None,       "a b -- r",             "a <= b") \
    X(92,  OP_EQ,                  None,       "a b -- r",             "a = b") \
    X(93,  OP_NE,                  None,       "a b -- r",             "a <> b") \
    X(94,  OP_CASE_EQ,             None,       "a b -- a r",           "CASE item test, keeping the CASE value") \
    X(95,  OP_IN,                  None,       "e c -- r",             "e IN c") \
    X(96,  OP_AND,                 None,       "a b -- r",             "a AND b") \
    X(97,  OP_XOR,                 None,       "a b -- r",             "a XOR b") \
    X(98,  OP_OR,                  None,       "a b -- r",             "a OR b") \
    X(99,  OP_NOT,                 None,       "a -- r",               "NOT a") \
    X(100, OP_SEQ2,                None,       "a b -- s",             "range a .. b") \
    X(101, OP_SEQ3,                None,       "a b c -- s",           "range a .. b BY c (a TO b pushes step 1)") \
    X(102, OP_SEQ_COUNT,           None,       "a b c -- s",           "range a .. b LEN c") \
    X(103, OP_OPEN_FILE,           Local,      "name --",              "FILE f = name: open a text file") \
    X(104, OP_OPEN_BINFILE,        Local,      "name --",              "BINFILE f = name: open a binary file") \
    X(105, OP_CLOSE_FILE,          Local,      "--",                   "CLOSE f") \
    X(106, OP_FILE_SIZE,           Local,      "-- size",              "SIZE(f)") \
    X(107, OP_SEEK_FILE,           Local,      "pos --",               "POS f pos") \
    X(108, OP_FILE_POS,            Local,      "-- pos",               "POS(f)") \
    X(109, OP_EOF,                 FileOrInput, "-- b",                "EOF(f), or EOF(INPUT) with operand -1") \
    X(110, OP_FILE_EXISTS,         Local,      "-- b",                 "EXISTS(f)") \
    X(111, OP_DELETE_FILE,         Local,      "--",                   "DELETE f") \
    X(112, OP_INPUT_DIALOG,        Count,      "p1 v1 .. pn vn --",    "INPUT with n prompt/variable pairs (modal dialog)") \
    X(113, OP_PRINT,               Count,      "x1 .. xn --",          "PRINT n items") \
    X(114, OP_PRINTLN,             Count,      "x1 .. xn --",          "PRINTLN n items") \
    X(115, OP_PRINTPG,             Count,      "x1 .. xn --",          "PRINTPG n items") \
    X(116, OP_GRAPH,               Count,      "4n items --",          "GRAPH n curves") \
    X(117, OP_TABLE,               Count,      "2n items --",          "TABLE n columns") \
    X(118, OP_SEEK_INPUT,          None,       "line col --",          "POS INPUT line, column") \
    X(119, OP_READ_INPUT,          None,       "y1 .. yc --",          "READ INPUT c targets") \
    X(120, OP_READTAB_INPUT,       None,       "y1 .. yc --",          "READTAB INPUT c targets") \
    X(121, OP_READLN_INPUT,        None,       "v --",                 "READLN INPUT target") \
    X(122, OP_READ_FILE,           Local,      "y1 .. yc --",          "READ f c targets") \
    X(123, OP_READTAB_FILE,        Local,      "y1 .. yc --",          "READTAB f c targets") \
    X(124, OP_READLN_FILE,         Local,      "v --",                 "READLN f target") \
    X(125, OP_WRITE_FILE,          Local,      "x1 .. xc --",          "WRITE f c items") \
    X(126, OP_WRITETAB_FILE,       Local,      "x1 .. xc --",          "WRITETAB f c items") \
    X(127, OP_WRITELN_FILE,        Local,      "x1 .. xc --",          "WRITELN f c items") \
    X(128, OP_SET_WIDTH,           Setting,    "--",                   "OUTWIDTH n") \
    X(129, OP_SET_PRECISION,       Setting,    "--",                   "OUTPREC n") \
    X(130, OP_SET_FORMAT,          Setting,    "--",                   "OUTFORMAT: set (n > 0) or clear (n < 0) format flags, 0 resets") \
    X(131, OP_SET_ZERO,            Setting,    "--",                   "OUTZERO n: zero threshold 10^-n") \
    X(132, OP_SET_FIRST_INDEX,     Setting,    "--",                   "FIRSTINDEX n") \
    X(133, OP_CLEAR_OUTPUT,        None,       "--",                   "CLEAR: clear the Draft") \
    X(134, OP_CLEAR_VARS,          Count,      "x1 .. xn --",          "CLEAR n variables: every element zero") \
    X(135, OP_FREE_VARS,           Count,      "x1 .. xn --",          "FREE n variables: data released") \
    X(136, OP_PUSH_TRUE,           None,       "-- TRUE",              "push TRUE") \
    X(137, OP_PUSH_FALSE,          None,       "-- FALSE",             "push FALSE") \
    X(138, OP_PUSH_PI,             None,       "-- PI",                "push PI") \
    X(139, OP_PUSH_E,              None,       "-- E",                 "push E") \
    X(140, OP_PUSH_MAXNUM,         None,       "-- MAXNUM",            "push MAXNUM") \
    X(141, OP_PUSH_SAMPLES,        None,       "-- s",                 "push the formal variable $ (a nested run's sample vector)") \
    X(142, OP_FN_DIM,              None,       "x -- r",               "DIM(x) (handler)") \
    X(143, OP_FN_LENGTH,           None,       "x -- r",               "LENGTH(x) (handler)") \
    X(144, OP_FN_MAX,              None,       "x -- r",               "MAX(x) (handler)") \
    X(145, OP_FN_MIN,              None,       "x -- r",               "MIN(x) (handler)") \
    X(146, OP_FN_INDEX,            Flag,       "x [y] -- r",           "INDEX / LOC: n 0 two arguments, 1 one (handler)") \
    X(147, OP_FN_LOCMAX,           None,       "x -- r",               "LOCMAX(x) (handler)") \
    X(148, OP_FN_LOCMIN,           None,       "x -- r",               "LOCMIN(x) (handler)") \
    X(149, OP_FN_SORT,             None,       "x -- r",               "SORT(x) (handler)") \
    X(150, OP_FN_SUM,              Flag,       "x [d] -- r",           "SUM: n 1 with a dimension argument (handler)") \
    X(151, OP_FN_PROD,             Flag,       "x [d] -- r",           "PROD / PRODUCT (handler)") \
    X(152, OP_FN_MEAN,             Flag,       "x [d] -- r",           "MEAN (handler by the operand)") \
    X(153, OP_FN_STDEV,            Flag,       "x [d] -- r",           "STDEV: VAR's handler, then the square root") \
    X(154, OP_FN_VAR,              Flag,       "x [d] -- r",           "VAR (handler by the operand)") \
    X(155, OP_FN_ABS,              None,       "x -- r",               "ABS(x), in the loop") \
    X(156, OP_FN_ABS2,             None,       "x -- r",               "ABS2(x), in the loop") \
    X(157, OP_FN_ARG,              None,       "x -- r",               "ARG(x), in the loop") \
    X(158, OP_FN_REAL,             None,       "x -- r",               "REAL(x), in the loop") \
    X(159, OP_FN_IMAG,             None,       "x -- r",               "IMAG(x), in the loop") \
    X(160, OP_FN_CONJ,             None,       "x -- r",               "CONJ(x), in the loop") \
    X(161, OP_FN_SIGN,             None,       "x -- r",               "SIGN(x), in the loop") \
    X(162, OP_FN_ROUND,            Flag,       "x [p] -- r",           "ROUND, n 1 with a power of ten, in the loop") \
    X(163, OP_FN_FLOOR,            Flag,       "x [p] -- r",           "FLOOR, n 1 with a power of ten, in the loop") \
    X(164, OP_FN_CEIL,             Flag,       "x [p] -- r",           "CEIL, n 1 with a power of ten, in the loop") \
    X(165, OP_FN_TRUNC,            Flag,       "x [p] -- r",           "TRUNC, n 1 with a power of ten, in the loop") \
    X(166, OP_FN_SQRT,             None,       "x -- r",               "SQRT(x), in the loop") \
    X(167, OP_FN_LN,               None,       "x -- r",               "LN / LOG(x) (handler)") \
    X(168, OP_FN_LOG10,            None,       "x -- r",               "LOG10(x) (handler)") \
    X(169, OP_FN_SIN,              None,       "x -- r",               "SIN(x) (handler)") \
    X(170, OP_FN_COS,              None,       "x -- r",               "COS(x) (handler)") \
    X(171, OP_FN_TAN,              None,       "x -- r",               "TAN(x) (handler)") \
    X(172, OP_FN_COT,              None,       "x -- r",               "COT(x) (handler)") \
    X(173, OP_FN_ASIN,             None,       "x -- r",               "ASIN(x) (handler)") \
    X(174, OP_FN_ACOS,             None,       "x -- r",               "ACOS(x) (handler)") \
    X(175, OP_FN_ATAN,             None,       "x -- r",               "ATAN(x) (handler)") \
    X(176, OP_FN_ATAN2,            None,       "y x -- r",             "ATAN2(y, x) (handler)") \
    X(177, OP_FN_ACOT,             None,       "x -- r",               "ACOT(x) (handler)") \
    X(178, OP_FN_SINH,             None,       "x -- r",               "SINH(x) (handler)") \
    X(179, OP_FN_COSH,             None,       "x -- r",               "COSH(x) (handler)") \
    X(180, OP_FN_TANH,             None,       "x -- r",               "TANH(x) (handler)") \
    X(181, OP_FN_COTH,             None,       "x -- r",               "COTH(x) (handler)") \
    X(182, OP_FN_ASINH,            None,       "x -- r",               "ASINH(x) (handler)") \
    X(183, OP_FN_ACOSH,            None,       "x -- r",               "ACOSH(x) (handler)") \
    X(184, OP_FN_ATANH,            None,       "x -- r",               "ATANH(x) (handler)") \
    X(185, OP_FN_ACOTH,            None,       "x -- r",               "ACOTH(x) (handler)") \
    X(186, OP_FN_SEC,              None,       "x -- r",               "SEC(x) (handler)") \
    X(187, OP_FN_CSC,              None,       "x -- r",               "CSC(x) (handler)") \
    X(188, OP_FN_SECH,             None,       "x -- r",               "SECH(x) (handler)") \
    X(189, OP_FN_CSCH,             None,       "x -- r",               "CSCH(x) (handler)") \
    X(190, OP_FN_EXP,              None,       "x -- r",               "EXP(x) (handler)") \
    X(191, OP_FN_RAND,             None,       "x -- r",               "RAND(x) (handler)") \
    X(192, OP_RANDOMIZE,           None,       "--",                   "RANDOMIZE: seed from the clock (handler)") \
    X(193, OP_RANDOMIZE_SEED,      None,       "s --",                 "RANDOMIZE s (handler)") \
    X(194, OP_FN_ERF,              None,       "x -- r",               "ERF(x) (handler)") \
    X(195, OP_FN_GAMMA,            None,       "x -- r",               "GAMMA(x) (handler)") \
    X(196, OP_FN_GAMMALN,          None,       "x -- r",               "GAMMALN(x) (handler)") \
    X(197, OP_FN_BESSJ,            None,       "n x -- r",             "BESSJ(n, x) (handler)") \
    X(198, OP_FN_BESSY,            None,       "n x -- r",             "BESSY(n, x) (handler)") \
    X(199, OP_FN_BESSI,            None,       "--",                   "no keyword; the handler does nothing") \
    X(200, OP_FN_BESSK,            None,       "--",                   "no keyword; the handler does nothing") \
    X(201, OP_FN_LINTERP,          None,       "x y t -- r",           "LINTERP(x, y, t) (handler)") \
    X(202, OP_FN_LINTERP_ALT,      None,       "x y t -- r",           "LINTERP's second form, never emitted (handler)") \
    X(203, OP_FN_INTERP,           None,       "x y t -- r",           "INTERP(x, y, t) (handler)") \
    X(204, OP_FN_INTERP_ALT,       None,       "x y t -- r",           "INTERP's second form, never emitted (handler)") \
    X(205, OP_FN_FITLINE,          None,       "x y w -- r",           "FITLINE (w a placeholder when omitted) (handler)") \
    X(206, OP_FN_FITCHEBY,         None,       "k x y w -- r",         "FITCHEBY (handler)") \
    X(207, OP_FN_FITPOLY,          None,       "k x y w -- r",         "FITPOLY (handler)") \
    X(208, OP_FN_FITBASIS,         None,       "b y w -- r",           "FITBASIS (handler)") \
    X(209, OP_FN_POLY,             None,       "c x -- r",             "POLY(c, x) (handler)") \
    X(210, OP_FN_SHIFFT,           None,       "x -- r",               "SHIFFT(x) (handler)") \
    X(211, OP_FN_SHIFFT_DIM,       None,       "x d -- r",             "SHIFFT(x, d) (handler)") \
    X(212, OP_SHIFFT,              None,       "v --",                 "SHIFFT(v) statement (handler)") \
    X(213, OP_SHIFFT_DIM,          None,       "v d --",               "SHIFFT(v, d) statement (handler)") \
    X(214, OP_FN_FFT,              Flag,       "x -- r",               "FFT(x), FFTS(x) with n 1 (handler)") \
    X(215, OP_FN_IFFT,             Flag,       "x -- r",               "IFFT(x), IFFTS(x) with n 1 (handler)") \
    X(216, OP_FN_FFT_DIM,          Flag,       "x d -- r",             "FFT(x, d), FFTS with n 1 (handler)") \
    X(217, OP_FN_IFFT_DIM,         Flag,       "x d -- r",             "IFFT(x, d), IFFTS with n 1 (handler)") \
    X(218, OP_FFT,                 Flag,       "v --",                 "FFT(v) statement, FFTS with n 1 (handler)") \
    X(219, OP_IFFT,                Flag,       "v --",                 "IFFT(v) statement, IFFTS with n 1 (handler)") \
    X(220, OP_FFT_DIM,             Flag,       "v d --",               "FFT(v, d) statement, FFTS with n 1 (handler)") \
    X(221, OP_IFFT_DIM,            Flag,       "v d --",               "IFFT(v, d) statement, IFFTS with n 1 (handler)") \
    X(222, OP_FN_AROOT,            None,       "x y -- r",             "AROOT / AZERO (handler)") \
    X(223, OP_FN_ROOT,             Formal,     "x0 tol -- r",          "ROOT / ZERO of formal expression n (handler)") \
    X(224, OP_FN_AINTEG,           None,       "x y -- r",             "AINTEG (handler)") \
    X(225, OP_FN_INTEG,            Formal,     "x tol -- r",           "INTEG of formal expression n (handler)") \
    X(226, OP_FN_ADEFINT,          Flag,       "x y [a b] -- r",       "ADEFINT, n 1 with bounds (handler)") \
    X(227, OP_FN_DEFINT,           Formal,     "a b tol -- r",         "DEFINT of formal expression n (handler)") \
    X(228, OP_FN_ADERIV,           None,       "x y -- r",             "ADERIV (handler)") \
    X(229, OP_FN_DERIV,            Formal,     "x -- r",               "DERIV of formal expression n (handler)") \
    X(230, OP_FN_TRANSPOSE,        None,       "x -- r",               "TRANSPOSE / TRANSP (handler)") \
    X(231, OP_FN_DET,              None,       "x -- r",               "DET (handler)") \
    X(232, OP_FN_INV,              None,       "x -- r",               "INV (handler)") \
    X(233, OP_FN_TRACE,            None,       "x -- r",               "TRACE (handler)") \
    X(234, OP_FN_IDENT,            None,       "n -- r",               "IDENT (handler)") \
    X(235, OP_FN_RESERVED_235,     None,       "--",                   "no keyword; the handler does nothing") \
    X(236, OP_FN_RESERVED_236,     None,       "--",                   "no keyword; the handler does nothing") \
    X(237, OP_FN_LINSOL,           None,       "a b -- r",             "LINSOL (handler)") \
    X(238, OP_FN_LINSOLSVD,        None,       "a b -- r",             "LINSOLSVD (handler)") \
    X(239, OP_FN_SVD,              None,       "x -- r",               "SVD (handler)") \
    X(240, OP_FN_PACKCOMPLEX,      Flag,       "x [v1 v2] -- r",       "PACKCOMPLEX; n 1 the statement form (handler)") \
    X(241, OP_FN_UNPACKCOMPLEX,    Flag,       "x [v1 v2] -- r",       "UNPACKCOMPLEX; n 1 the statement form (handler)") \
    X(242, OP_FN_HFDI,             None,       "a1 .. a7 -- r",        "__HFDI, the diffraction integral (handler)") \
    X(243, OP_FN_STRLEN,           Flag,       "s [n] -- r",           "STRLEN; n 1 the two-argument form (handler by the operand)") \
    X(244, OP_FN_STRUPPER,         None,       "s -- r",               "STRUPPER (handler)") \
    X(245, OP_FN_STRLOWER,         None,       "s -- r",               "STRLOWER (handler)") \
    X(246, OP_FN_STRPOS,           None,       "s t -- r",             "STRPOS (handler)") \
    X(247, OP_FN_STRSUB,           Flag,       "s p [n] -- r",         "STRSUB / SUBSTR, n 1 with a length (handler)") \
    X(248, OP_STRINS,              None,       "v p t -- v",           "STRINS statement (handler)") \
    X(249, OP_STRDEL,              Flag,       "v p [n] -- v",         "STRDEL statement, n 1 with a length (handler)") \
    X(250, OP_FN_STRTONUM,         None,       "s -- r",               "STRTONUM (handler), then the FP flags are cleared") \
    X(251, OP_FN_NUMTOSTR,         None,       "x -- r",               "NUMTOSTR (handler)") \
    X(252, OP_MESSAGE,             None,       "t s -- r",             "MESSAGE statement (handler)") \
    X(253, OP_WMESSAGE,            None,       "t s -- r",             "WMESSAGE statement (handler)") \
    X(254, OP_SMESSAGE,            None,       "t s -- r",             "SMESSAGE statement (handler)") \
    X(255, OP_YNMESSAGE,           Flag,       "t s -- r",             "YNMESSAGE; n 1 used as a value (handler)") \
    X(256, OP_YNCMESSAGE,          Flag,       "t s -- r",             "YNCMESSAGE; n 1 used as a value (handler)") \
    X(257, OP_OCMESSAGE,           Flag,       "t s -- r",             "OCMESSAGE; n 1 used as a value (handler)") \
    X(258, OP_FN_ODD,              None,       "x -- r",               "ODD (handler)") \
    X(259, OP_FN_EVEN,             None,       "x -- r",               "EVEN (handler)") \
    X(260, OP_FN_BITMAP,           None,       "name -- r",            "BITMAP (handler)") \
    X(261, OP_MENU,                None,       "x y items -- k",       "MENU: popup menu, answer collected on a second dispatch") \
    X(262, OP_FILE_OPEN_DIALOG,    None,       "title dir filter -- path", "FOPENDLG (modal dialog)") \
    X(263, OP_FILE_SAVE_DIALOG,    None,       "title dir filter -- path", "FSAVEDLG (modal dialog)") \
    X(264, OP_FN_CLOCK,            None,       "-- t",                 "CLOCK (handler)") \
    X(265, OP_FN_TIME,             None,       "-- t",                 "TIME (handler)") \
    X(266, OP_DIRECTORY,           None,       "name --",              "DIRECTORY name (handler)") \
    X(267, OP_FORMAL_BEGIN,        Formal,     "--",                   "compiler pseudo-op: start of formal expression n (error 34 if run)") \
    X(268, OP_NESTED_END,          None,       "--",                   "end of a formal expression: the nested run finishes") \
    X(269, OP_LABEL,               Label,      "--",                   "compiler pseudo-op: position of jump target n (error 34 if run)") \
    X(270, OP_SHOW_REPORT,         None,       "--",                   "REPORT: run state 7") \
    X(271, OP_SHOW_DRAFT,          None,       "--",                   "DRAFT: run state 8") \
    X(272, OP_FREEDLL,             Flag,       "[name] --",            "FREEDLL; n 1 releases the named DLL only (handler)") \
    X(273, OP_UNUSED_273,          None,       "--",                   "no instruction: error 34") \
    X(274, OP_UNUSED_274,          None,       "--",                   "no instruction: error 34") \
    X(275, OP_SYSTEM,              None,       "cmd -- r",             "SYSTEM(command) (handler)")
// clang-format on

enum qExOpcode : int16_t {
// Keeps the number and the name of a row and drops the other three fields, so the row for 64
// becomes "OP_ADD = 64,". All five parameters must still be listed, because TAV_OPCODES passes
// five arguments for each row; a new column in the table means changing this macro and
// TAV_OPCODE_INFO together. Undefining it after use keeps the helper name out of the files that
// include this header.
#define TAV_OPCODE_ENUM(number, name, kind, effect, comment) name = number,
    // Each value is written out, not counted up by the compiler, so moving a row would not
    // renumber anything here. C++ also accepts two enumerators with the same value, which means
    // that a repeated number compiles at this point; it is the order check on kOpTable that
    // rejects it. OP_LAST, added after the rows, is a second name for the last opcode and not a
    // further one.
    TAV_OPCODES(TAV_OPCODE_ENUM)
#undef TAV_OPCODE_ENUM
    OP_LAST = OP_SYSTEM,
};

// What the table says of one opcode.
struct qOpInfo {
    // Repeats what the entry's position already says. That redundancy is deliberate use of the
    // row's own number: inNumberOrder compares the two, and without the field a misplaced row
    // could not be detected. The type matches the underlying type of qExOpcode.
    int16_t opcode;
    // Made from the enumerator's own spelling with the preprocessor's # operator, so text and
    // enumerator cannot drift apart and renaming a row changes both. It points to a string
    // literal, which lives as long as the program and must not be freed or written to.
    const char* name;
    // Says how to read the 16-bit operand, not what is on the stack. The rows write the bare word,
    // such as Local, and the macro puts qOperandKind:: in front, so a misspelt kind fails to
    // compile.
    qOperandKind operand;
    // Text for readers, not a depth that can be computed by counting words: "4n items --" depends
    // on the operand, "x1 .. xc --" on the count register, and "x [d] -- r" on the flag. Index
    // items are left out, as they sit on a separate stack; OP_ASSIGN_INDEXED shows "x --" although
    // it also uses one. In the WHERE forms the mask m stays below the values and is still there
    // afterwards.
    const char* stackEffect;
    // The row's description in words, kept in the program as a string literal and so available at
    // run time, unlike an ordinary source comment. Like the stack effect it is never null for an
    // entry of the table.
    const char* comment;
};

// The position of an entry is its opcode, which lets a lookup index directly instead of searching:
// kOpTable[64] describes OP_ADD. The array takes its length from the rows, and the assertions
// below tie that length and order to the enum. The word inline gives all files that include the
// header one shared table; qOpcodeInfo hands out addresses into it, so the same opcode yields the
// same pointer everywhere.
inline constexpr qOpInfo kOpTable[] = {
#define TAV_OPCODE_INFO(number, name, kind, effect, comment) {number, #name, qOperandKind::kind, effect, comment},
    TAV_OPCODES(TAV_OPCODE_INFO)
#undef TAV_OPCODE_INFO
};

// Comes to 275 + 1 = 276, since numbering starts at 0. It follows OP_LAST, which names OP_SYSTEM
// by hand: when a row is appended, OP_LAST has to move to the new last opcode, or the length
// assertion stops the build.
inline constexpr int kOpcodeCount = OP_LAST + 1;
// Dividing the size of the array by that of one entry gives the number of rows. A dropped row
// gives 275 against 276 and fails to compile. One row missing and another listed twice would still
// add up, and that case is left to the order check. Equal length also guarantees that the loop in
// inNumberOrder and the lookup in qOpcodeInfo stay inside the array.
static_assert(sizeof(kOpTable) / sizeof(kOpTable[0]) == kOpcodeCount, "one entry per opcode 0 to 275");

namespace qopcodes_detail {
// Being constexpr, it can run inside the static_assert that follows, so the check is made during
// compilation and costs nothing at run time. It looks at numbers alone and does not compare names,
// kinds or texts.
constexpr bool inNumberOrder() {
    // Stops at the first entry whose number differs from its position. If the rows for 64 and 65
    // changed places, entry 64 would hold opcode 65 and the result would be false at i = 64. A
    // repeated number is caught the same way, since one number cannot equal two positions.
    for (int i = 0; i < kOpcodeCount; ++i)
        if (kOpTable[i].opcode != i) return false;
    // Reached once all 276 entries have matched their positions, which rules out gaps, repeats and
    // swapped rows together.
    return true;
}
}  // namespace qopcodes_detail
// Direct indexing in qOpcodeInfo depends on this: with two rows exchanged, each opcode would
// silently get the other's name and operand kind. It cannot notice a consistent renumbering. A row
// put in the middle, with all later numbers raised by one, would pass both assertions and yet
// change the meaning of compiled module files, so a new opcode belongs at the end or on an unused
// number.
static_assert(qopcodes_detail::inNumberOrder(), "the table lists every opcode once, in number order");

// The table's entry for an opcode; null outside 0 to 275.
constexpr const qOpInfo* qOpcodeInfo(int opcode) {
    // The range is tested before the address is taken, so -1 and 276 give null and 275 gives the
    // last entry. The parameter is an int, which lets a raw 16-bit value, negative ones included,
    // be passed without a cast. A result that is not null does not mean the opcode can run: the
    // unused numbers and the pseudo-ops have entries too, and qOpcodeRuns is the test for that.
    // The entry belongs to the constant table, so the caller must not free it.
    return opcode >= 0 && opcode < kOpcodeCount ? &kOpTable[opcode] : nullptr;
}

// The opcode's name ("OP_ADD"), or null outside the set.
constexpr const char* qOpcodeName(int opcode) {
    // The range check is left to the lookup, so the limits of the set are stated in one place for
    // the name and the operand kind.
    const qOpInfo* info = qOpcodeInfo(opcode);
    // A caller that prints the result must handle null first, for instance when showing a number
    // read from a damaged module. Unused numbers inside the range do have a name: 59 gives
    // "OP_UNUSED_59", not null.
    return info ? info->name : nullptr;
}

// Answers for any int, and falls back to a valid kind where the two lookups above return null, so
// callers can compare the result at once. qOpcodeTakesLocal relies on that: for 300 the kind is
// None, which is not Local, and the answer is false without a separate range test.
constexpr qOperandKind qOperandKindOf(int opcode) {
    // Null here means that the number lies outside the set, and it must be tested before the
    // entry's operand is read.
    const qOpInfo* info = qOpcodeInfo(opcode);
    // None is also the true kind of many real opcodes, so a caller that has to tell "no operand"
    // from "no such opcode" should ask qOpcodeInfo instead.
    return info ? info->operand : qOperandKind::None;
}

// Whether the interpreter loop has an instruction for the opcode. The
// compiler's pseudo-ops (formal-expression start and label) are removed when
// the op list is built; those and the unused numbers give error 34 if run.
constexpr bool qOpcodeRuns(int opcode) {
    // Of the 276 numbers five are refused, 59, 267, 269, 273 and 274, which leaves 271. They are
    // named here by hand and not read from the table, so putting an unused number to work, or
    // adding another pseudo-op, means changing this list as well. Having an instruction is not the
    // same as having an effect: OP_FN_BESSI answers true although its handler does nothing.
    // OP_NESTED_END also answers true, unlike OP_FORMAL_BEGIN, because a nested run really
    // executes it to finish.
    return opcode >= 0 && opcode <= OP_LAST && opcode != OP_UNUSED_59 && opcode != OP_FORMAL_BEGIN &&
           opcode != OP_LABEL && opcode != OP_UNUSED_273 && opcode != OP_UNUSED_274;
}

// Whether the operand names a variable of the locals register.
constexpr bool qOpcodeTakesLocal(int opcode) { return qOperandKindOf(opcode) == qOperandKind::Local; }
