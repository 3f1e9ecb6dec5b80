"""The language page: program text, names, values, arrays, expressions and
every operator."""

from .core import EX, E, Page


def pages():
    pg = Page("language.html", "The language")
    pg.text(
        "A Tavoret program is text in modules: the main module, further modules it uses, and the Extra "
        "module. This page says how the text is written, what values there are, and what each operator "
        "does. The statements are described on [[control.html|Flow of control]], "
        "[[declarations.html|Arrays, constants and variables]], [[output.html|Output]], "
        "[[files.html|Files and the Input text]] and [[libraries.html|User libraries]]; the built-in "
        "functions on the pages listed in the [[index.html|contents]].")

    # ------------------------------------------------------------ program text
    pg.section("text", "Program text", keywords=("program text", "statement", "line",
                                                       "upper and lower case"))
    pg.text(
        "A module is a sequence of lines. Each line holds one statement, or several separated by `;`, "
        "or a label, or nothing. A statement ends at the end of its line; a `\\` at the end of a line "
        "continues the statement on the next line (messages then name the statement's first line).\n\n"
        "Keywords and built-in functions are written in any case: "
        "`PRINTLN`, `println` and `PrintLn` are the same word. The names of variables, functions and "
        "labels are case-sensitive: `x` and `X` are two variables. A keyword cannot be used as a name "
        "(a variable called `sum`, `e` or `len` is refused with \"Unexpected ...\").\n\n"
        "Statements that contain other statements (the body of a loop, a function, the branches of IF) "
        "take either one statement on the same line or a **block** on the lines after it. A block is "
        "made with the program editor's block commands, not with blanks: the editor draws its bracket "
        "in the left margin, and the compiler sees the block's start and end. Indenting lines with blanks "
        "or tabs makes no block; the compiler then reports \"Unexpected ...\" at the first line that "
        "should have been inside. See [[blocks.html|Blocks]].")
    pg.example(EX(r'''
FOR k = 1 TO 3
 ┌square = k * k
 └PRINTLN k, " squared is ", square
a = 1; b = 2
PRINTLN a + \
        b
--- output
1  squared is  1
2  squared is  4
3  squared is  9
3
'''), "Example (the two lines after FOR are a block of the loop):")

    pg.section("comments", "Comments", keywords=("comment", "``"))
    pg.entry(E(["`"], "` comment   `` comment",
               "A back-quote begins a comment: the rest of the line is not part of the program. The "
               "editor shows comments in their own colour. A disabled block (see [[blocks.html#disable|"
               "Disabling a block]]) is a comment as a whole.",
               ex=EX(r'''
`` The area of a circle
r = 2            ` the radius
PRINTLN PI * r ^ 2
--- output
12.57
'''), anchors=["op-comment"], title="` (comment)"))
    pg.entry(E(["\\"], "statement \\\n   continued",
               "A back-slash at the end of a line continues the statement on the next line; blanks after "
               "it are allowed. Messages about the statement name its first line.",
               ex=EX(r'''
total = 1 + 2 + 3 + \
        4 + 5
PRINTLN total
--- output
15
'''), anchors=["op-continue"], title="\\ (continuation)"))
    pg.entry(E([";"], "statement; statement",
               "Separates two statements on one line.",
               ex=EX(r'''
x = 1; y = 2; PRINTLN x + y
--- output
3
'''), anchors=["op-semicolon"], title="; (statement separator)"))

    # ------------------------------------------------------------ names
    pg.section("names", "Names and variables", keywords=("name", "variable", "local variable",
                                                         "global variable"))
    pg.text(
        "A name begins with a letter or `_` and goes on with letters, digits and `_`; it may be up to 63 "
        "characters long (\"Name too long\" beyond). The letters are those of ASCII, A to Z and a to z: "
        "a letter such as \u00e9 or \u00fc cannot stand in a name (nor anywhere else outside strings and "
        "comments); the compiler reads it as a blank and answers \"Unexpected ' '\". A variable comes into being when a statement gives it "
        "a value: an assignment, a declaration, a READ or INPUT, a FOR loop. Its type (real, complex, "
        "Boolean, string or file) and its shape (scalar, or an array of up to 8 dimensions) are those of "
        "the values it holds; assigning a value of another shape or type replaces them.\n\n"
        "The variables of the main program are those of the module's main function. Inside a "
        "[[FUNCTION]] every name is a local variable of the function; `%name` there is the variable "
        "`name` of the main program (see [[%]]). Variables shared by the modules of a program are "
        "declared with [[COMMON]].\n\n"
        "The compiler follows the types and shapes as far as it can and warns where they do not fit "
        "(\"It looks like 'x' is used before it is defined\", \"Dimension mismatch ...\"); a warning does "
        "not stop the program, but the run stops with a run-time error where the values really do not "
        "fit.")
    pg.example(EX(r'''
café = 1
PRINTLN "café"
--- output
--- messages
Main - Error (line 1): Unexpected ' '
'''), "Example: a name holds ASCII letters only; a string holds any of the 1252 characters:")

    # ------------------------------------------------------------ values
    pg.section("values", "Values", keywords=("number", "string", "Boolean", "complex number", "type",
                                              "integer", "real number", "imaginary number"))
    pg.text(
        "- **Real numbers**: `3`, `-2.5`, `.5`, `1.5e3`, `2E-8`. Integers are real numbers whose value "
        "is whole; there is no separate integer type at run time. Real numbers have 15 to 16 "
        "significant digits; the largest is [[MAXNUM]].\n"
        "- **Complex numbers**: a number with the suffix `i` or `j` is imaginary (`2i`, `0.5j`, `1e3i`); "
        "`3 + 4i` is complex. Functions whose result is not real for a real argument give a complex "
        "result (`SQRT(-4)` is `0+2i`). Output writes them as `3+4i`.\n"
        "- **Strings**: text in double quotes, `\"Hello\"`, at most 1023 characters, on one line. A "
        "string cannot hold a double quote; a back-slash is an ordinary character. `&` joins strings. "
        "Strings hold the characters of Windows-1252: ASCII and such as \u00e9, \u00b0, \u00fc and \u20ac, "
        "one character each. A module text file (the `.tvm` files of `tavrun`) is read as UTF-8, or as "
        "1252 when it is not valid UTF-8, as every text file the program editor reads; a character that "
        "1252 does not hold (\u03b1, \u2192) is kept as one character the strings cannot hold, shown as "
        "\ufffd, and a file name or command holding it is refused with \"File Open error\".\n"
        "- **Booleans**: [[TRUE]] and [[FALSE]], the results of comparisons; output writes them as T "
        "and F.\n"
        "- **Files**: variables made by [[FILE]] and [[BINFILE]].")
    pg.entries([
        E("TRUE FALSE", "TRUE   FALSE",
          "The two Boolean values. Comparisons give them; [[IF]], [[WHILE]], [[UNTIL]] and [[WHERE]] "
          "take them; [[NOT]], [[AND]], [[XOR]] and [[OR]] combine them. Output writes them as T and F. "
          "A Boolean array holds one truth value per element.",
          ex=EX(r'''
done = FALSE
big = 7 > 5
PRINTLN done, big, NOT done AND big
--- output
F T T
''')),
        E("PI", "PI",
          "The number pi, 3.14159265358979.",
          ex=EX(r'''
OUTPREC 10
PRINTLN PI, COS(PI)
--- output
3.141592654 -1
''')),
        E("E", "E",
          "The base of natural logarithms, 2.71828182845905. Right after the digits of a number, E (or e) "
          "begins the number's exponent instead: `1E3` is 1000, and `2*E` is twice E.",
          ex=EX(r'''
PRINTLN E, LOG(E), 1E3, 2 * E
--- output
2.718 1 1000 5.437
''')),
        E("MAXNUM", "MAXNUM",
          "The largest real number, about 1.798e+308. A result beyond it is an overflow (run-time error "
          "\"Numeric overflow\").",
          ex=EX(r'''
PRINTLN MAXNUM
--- output
1.798e+308
''')),
    ])

    # ------------------------------------------------------------ arrays
    pg.section("arrays", "Arrays and indexes", keywords=("arrays", "indexing", "rank",
                                                          "dimension", "element", "list", "table of values"))
    pg.text(
        "An array has from 1 to 8 dimensions (its **rank**, which [[DIM]] gives); [[LENGTH]] gives its "
        "sizes. All its elements have one type: real, complex, Boolean or string. Arrays are made by a "
        "list of values (`v = 1, 2, 3`), a table of rows in a block, a range (`0 TO 1 BY 0.25`), a shape "
        "declaration (`m[3, 4] : 0`), by operators and built-in functions, and by reading.\n\n"
        "[[ARRAY]], [[VECTOR]] and [[MATRIX]] say how an array takes part in products: the operator `*` "
        "multiplies two arrays element by element, but a VECTOR or MATRIX with another VECTOR or MATRIX "
        "gives the dot product or the matrix product. Everything else works element by element for all "
        "three.\n\n"
        "An element is written `v[i]`, `m[i, j]`: one index per dimension, counted from 1 (from 0 or "
        "any other first index after [[FIRSTINDEX]]). An index that is a vector selects several "
        "elements, and `*` selects a whole dimension: `m[2, *]` is row 2, `m[*, 1]` column 1. An index "
        "must be a whole number inside the array (\"Index not integer\", \"Index out of range\").")
    pg.entry(E(["[", "]"], ["name[i]   name[i, j, ...]   name[*, j]   name[vector]   name[d, d]"],
               "Indexing: selects elements of an array, to read them or to assign to them. Each index is a "
               "whole number, a vector of whole numbers (the elements at those positions) or `*` (the "
               "whole dimension). The result of a selection has one dimension for each index that "
               "selects more than one element, with one exception: the same vector variable at two places "
               "of the index goes through its positions once for both, so `m[d, d]` selects the elements "
               "m[d[1], d[1]], m[d[2], d[2]], ... (a diagonal, one dimension), not the block of all "
               "pairs. Two vector variables select the block, even when their elements are equal. The "
               "same holds when the selection is assigned to.",
               errors="\"Index out of range\" when an index lies outside the array, \"Index not integer\" for "
               "a fraction, \"Dimension error\" when the number of indexes differs from the array's rank; "
               "the compiler warns \"'v' seems to be 2-dimensional but its index does not match\" and "
               "\"'x' seems to be a scalar but is indexed\".",
               ex=[EX(r'''
MATRIX m =
 ┌1, 2, 3
 └4, 5, 6
PRINTLN m[2, 3], " | ", m[2, *], " | ", m[*, 1]
ARRAY v = 10, 20, 30, 40
ARRAY pick = 4, 1
PRINTLN v[pick]
v[2] = 0
m[1, *] = 0
PRINTLN v, " | ", m
--- output
6  |  4 5 6  |  1 4
40 10
10 0 30 40  |  0 0 0
4 5 6
'''), EX(r'''
MATRIX m =
 ┌1, 2, 3
 │4, 5, 6
 └7, 8, 9
ARRAY d = 1, 2, 3
ARRAY d2 = 1, 2, 3
PRINTLN m[d, d]
PRINTLN m[d, d2]
m[d, d] = 0
PRINTLN m
--- output
1 5 9
1 2 3
4 5 6
7 8 9
0 2 3
4 0 6
7 8 0
''')], anchors=["op-index", "op-index"], title="[ ] (index)"))

    # ------------------------------------------------------------ operators
    pg.section("operators", "Expressions and operators", keywords=("operator", "expression", "precedence",
                                                                     "element by element"))
    pg.text(
        "Operators work on scalars and, element by element, on arrays of the same shape; a scalar with "
        "an array works on every element. Their precedence, from the loosest to the tightest binding:\n\n"
        "| level | operators\n"
        "| 1 | `OR`\n"
        "| 2 | `XOR`\n"
        "| 3 | `AND`\n"
        "| 4 | `NOT`\n"
        "| 5 | `&` (joining strings)\n"
        "| 6 | `+`  `-`  `(+)`  `(-)`\n"
        "| 7 | `*`  `/`  `MOD`  `(*)`  `(/)`, and `-` `+` before an operand\n"
        "| 8 | `^`  `!`  `(^)`\n\n"
        "Operators of one level work from left to right: `2 ^ 3 ^ 2` is 64, `-2 ^ 2` is -4, and "
        "`3 * 4!` is 72. Comparisons (`=`, `<>`, `<`, `>`, `<=`, `>=`) and [[IN]] are not chained: "
        "each compares two operands, and AND and OR join comparisons. Parentheses group as usual, and an "
        "operand may stand in any number of them: `((a)) > 1` is `a > 1`.")
    pg.entries([
        E(["+"], "a + b   + a",
          "Addition of numbers (real or complex), element by element for arrays; `+a` is a. Two arrays "
          "must have the same shape.",
          errors="\"Dimension error\" or \"Length mismatch\" for arrays of different shapes (the compiler "
          "warns \"Dimension mismatch in operation\"); the compiler refuses strings (\"String used where "
          "Numeric is expected\" for a string variable, \"Unexpected 'a'\" for `1 + \"a\"`; join strings "
          "with `&`).",
          ex=EX(r'''
ARRAY a = 1, 2, 3
PRINTLN 2 + 3, a + 10, a + a, (1 + 2i) + 3
--- output
5 11 12 13 2 4 6 4+2i
'''), anchors=["op-add"], title="+ (addition)"),
        E(["-"], "a - b   -a",
          "Subtraction, and the negative of an operand; element by element for arrays.",
          ex=EX(r'''
ARRAY a = 5, 6, 7
PRINTLN 10 - 4, a - 1, -a
--- output
6 4 5 6 -5 -6 -7
'''), anchors=["op-sub"], title="- (subtraction, negation)"),
        E(["*"], "a * b",
          "Multiplication. Scalars multiply as numbers, a scalar and an array multiply every element. "
          "Two arrays made with [[ARRAY]] multiply element by element (they must have the same shape). "
          "When both are vectors or matrices made with [[VECTOR]] or [[MATRIX]] (or by [[IDENT]], "
          "[[INV]], [[TRANSPOSE]] of them), `*` is the linear-algebra product: vector by vector gives "
          "the dot product, matrix by vector and matrix by matrix the matrix product.",
          errors="\"Dimension error\" or \"Length mismatch\" when the shapes do not fit.",
          ex=EX(r'''
ARRAY a = 1, 2, 3
PRINTLN a * a, 2 * a
VECTOR u = 1, 2, 3
PRINTLN u * u
MATRIX m =
 ┌1, 2
 └3, 4
VECTOR v = 1, 1
PRINTLN m * v, " | ", m * m
--- output
1 4 9 2 4 6
14
3 7  |  7 10
15 22
'''), anchors=["op-mul"], title="* (multiplication, products)"),
        E(["/"], "a / b",
          "Division, element by element for arrays. Dividing by zero stops the program with \"Division "
          "by zero\" (see [[HIDEERROR]] to go on).",
          ex=EX(r'''
ARRAY a = 2, 4, 6
PRINTLN 7 / 2, a / 2, 1 / (1 + 1i)
--- output
3.5 1 2 3 0.5-0.5i
'''), anchors=["op-div"], title="/ (division)"),
        E(["^"], "a ^ b",
          "Power, element by element. A negative number to a fractional power is complex. `^` binds "
          "tighter than a leading minus: `-2 ^ 2` is -4.",
          ex=EX(r'''
ARRAY a = 1, 2, 3
PRINTLN 2 ^ 10, a ^ 2, 2 ^ a, -2 ^ 2, (-8) ^ 0.5
--- output
1024 1 4 9 2 4 8 -4 0+2.828i
'''), anchors=["op-pow"], title="^ (power)"),
        E(["MOD"], "a MOD b",
          "The remainder of a divided by b, with the sign of a (`-7 MOD 3` is -1); works on real numbers "
          "(`7 MOD 2.5` is 2) and element by element.",
          ex=EX(r'''
ARRAY a = 5, 6, 7
PRINTLN 17 MOD 5, -7 MOD 3, 7 MOD 2.5, a MOD 3
--- output
2 -1 2 2 0 1
''')),
        E(["!"], "n!",
          "Factorial: 5! is 120. For a number that is not whole it is GAMMA(n + 1). Binds tighter than "
          "`*` and `^`.",
          ex=EX(r'''
ARRAY n = 0, 1, 2, 3, 4
PRINTLN 5!, n!, 0.5!
--- output
120 1 1 2 6 24 0.8862
'''), anchors=["op-fact"], title="! (factorial)"),
        E(["&"], "s & t",
          "Joins strings; element by element for string arrays, and a string with a string array joins "
          "it to every element. Numbers are made strings with [[NUMTOSTR]].",
          errors="The compiler refuses a number (\"Numeric used where String is expected\" for a number "
          "variable, \"Unexpected '5'\" for `\"a\" & 5`): make it a string with NUMTOSTR first.",
          ex=EX(r'''
name = "World"
PRINTLN "Hello, " & name & "!"
ARRAY files = "a", "b"
PRINTLN files & ".txt"
PRINTLN "x = " & NUMTOSTR(2.5)
--- output
Hello, World!
a.txt b.txt
x = 2.5
'''), anchors=["op-cat"], title="& (joining strings)"),
        E(["(+)", "(-)", "(*)", "(/)", "(^)"], "u (+) v   u (-) v   u (*) v   u (/) v   u (^) v",
          "Outer operations: for a vector u of length m and a vector v of length n the result is the m by "
          "n matrix whose element [i, j] is u[i] op v[j]. With a scalar they work as the plain operator.",
          errors="\"Dimension error\" for operands of more than one dimension (the compiler warns "
          "\"Operands of outer operation should be 1-dimensional\").",
          ex=EX(r'''
ARRAY u = 1, 2, 3
ARRAY v = 10, 20
PRINTLN u (+) v
PRINTLN u (*) u
--- output
11 21
12 22
13 23
1 2 3
2 4 6
3 6 9
'''), anchors=["op-outer-add", "op-outer-sub", "op-outer-mul", "op-outer-div", "op-outer-pow"],
          title="(+) (-) (*) (/) (^) (outer operations)"),
        E(["=", "<>", "<", ">", "<=", ">="], ["a = b   a <> b   a < b   a > b   a <= b   a >= b",
                                               "name = expression"],
          "Comparisons give Boolean values: equal, not equal, less, greater, less or equal, greater or "
          "equal. Numbers compare by value (complex numbers only for = and <>), strings in the order of "
          "their characters, and arrays element by element, giving a Boolean array of their shape. "
          "Comparisons are not chained: write `0 < x AND x < 1`.\n\n"
          "At the start of a statement, `name = expression` is the assignment: the variable takes the "
          "value (with its type and shape). `name[index] = expression` assigns to the selected elements; "
          "a list (`v = 1, 2, 3`) or a table of rows in a block makes an array, a range (`r = 0 TO 1 BY "
          "0.5`) a vector.",
          errors="The compiler reports \"Type mismatch in comparison\" for a number against a string, and "
          "warns \"Dimension mismatch in comparison\" for arrays of different shapes.",
          ex=EX(r'''
ARRAY v = 1, 5, 3
PRINTLN v > 2, v = 5, 3 <> 3, "apple" < "banana"
x = 4
PRINTLN x >= 4 AND x < 10
--- output
F T T F T F F T
T
'''), anchors=["op-eq", "op-ne", "op-lt", "op-gt", "op-le", "op-ge"],
          title="= <> < > <= >= (comparison and assignment)"),
        E(["IN"], "x IN v",
          "TRUE when the scalar x is equal to one of the elements of the array v (or to v itself when v "
          "is a scalar). Numbers and strings both work.",
          errors="The compiler warns \"Expecting a scalar\" when x is an array.",
          ex=EX(r'''
ARRAY primes = 2, 3, 5, 7
ARRAY days = "Sat", "Sun"
PRINTLN 5 IN primes, 4 IN primes, "Sun" IN days
--- output
T F T
''')),
        E(["NOT"], "NOT a",
          "The Boolean negation; element by element for Boolean arrays.",
          ex=EX(r'''
ARRAY v = 1, 5, 3
PRINTLN NOT TRUE, NOT (v > 2)
--- output
F T F F
''')),
        E(["AND", "XOR", "OR"], "a AND b   a XOR b   a OR b",
          "Boolean operators: AND is TRUE when both operands are, OR when at least one is, XOR when exactly "
          "one is. Element by element for Boolean arrays. NOT binds tighter than AND, AND than XOR, XOR "
          "than OR.",
          errors="The operands must be Boolean: the compiler refuses numbers (\"Numeric used where Boolean is "
          "expected\" for a number variable; a number written out, as in `b AND 1`, makes the line "
          "unreadable: \"Incomplete instruction\" or \"Unexpected ...\").",
          ex=EX(r'''
ARRAY v = 1, 5, 3, 8
PRINTLN (v > 2) AND (v < 6)
PRINTLN TRUE XOR TRUE, FALSE OR TRUE
--- output
F T T F
F T
''')),
        E(["+=", "-=", "*=", "/=", "&="], "x += a   x -= a   x *= a   x /= a   s &= t   v[i] += a",
          "Compound assignment: `x += a` is `x = x + a`, and the same for the other operators; `&=` "
          "appends a string. On an indexed name only the selected elements change. The variable must "
          "already have a value.",
          errors="\"Undefined variable\" when the variable has no value yet; \"Length mismatch\" or "
          "\"Dimension error\" when an array does not fit the selected part.",
          ex=EX(r'''
total = 10
total += 5
total *= 2
ARRAY v = 1, 2, 3
v[2] += 100
s = "Tavo"
s &= "ret"
PRINTLN total, v, s
--- output
30 1 102 3 Tavoret
'''), anchors=["op-addassign", "op-subassign", "op-mulassign", "op-divassign", "op-catassign"],
          title="+= -= *= /= &= (compound assignment)"),
        E(["<<"], "name << value",
          "The append assignment is part of the grammar but not carried out: the statement compiles, and "
          "running it stops the program with \"Kind error\", naming the variable. Build a longer array "
          "with a list or a shape declaration instead.",
          ex=EX(r'''
ARRAY v = 1, 2
v << 3
PRINTLN v
--- output
--- messages
Main - Execution Error (line 2): Kind error (v)
'''), anchors=["op-append"], title="<< (append)"),
        E([".."], "first .. last   first .. last BY step   first .. last LEN count",
          "A range: a vector of evenly spaced values from first to last. Without BY or LEN it has 101 "
          "values (100 equal steps); BY gives the step, LEN the number of values. TO may stand for .. "
          "with BY or LEN; without them TO counts in steps of 1: `0 TO 1` has the two values 0 and 1, "
          "`0 .. 1` has 101. A range with a step (TO, or BY) counts down when last is below first, "
          "whatever the step's sign: `3 TO 0` is 3 2 1 0. Its number of steps is (last - first) / step "
          "plus 0.05, rounded down, so it may end a little past last: `1 TO 2.96` is 1 2 3, where a FOR "
          "loop from 1 TO 2.96 stops at 2, and `0 TO 1 BY 0.3` is 0 0.3 0.6 0.9. A negative step with last "
          "above first gives first alone. See [[TO]] and [[LEN]]. A range is written on the right of an "
          "assignment or, anywhere else, in parentheses.",
          ex=EX(r'''
a = 0 .. 1
PRINTLN LENGTH(a), a[2]
PRINTLN (0 .. 1 BY 0.25)
PRINTLN (0 .. 1 LEN 3)
b = 0 TO 1
PRINTLN LENGTH(b), " ", (1 TO 4)
PRINTLN (3 TO 0), " | ", (1 TO 2.96), " | ", (5 TO 1 BY 2), " | ", (1 TO 5 BY -1)
FOR i = 1 TO 2.96 DO PRINT i
PRINTLN
--- output
101 0.01
0 0.25 0.5 0.75 1
0 0.5 1
2   1 2 3 4
3 2 1 0  |  1 2 3  |  5 3 1  |  1
1 2
'''), anchors=["op-range"], title=".. (range)"),
        E([":"], "label:   name[n, m] : value   CASE values: statement   GRAPH y : x",
          "The colon ends a label (a name or a number that [[GOTO]] jumps to), gives the initial value of "
          "a shape declaration (see [[ARRAY]]), ends the values of a [[CASE]] alternative, separates the "
          "parts of a [[GRAPH]] curve and of a [[TABLE]] column, and names the exported name of a "
          "library function ([[DFUNC]]).",
          ex=EX(r'''
grid[2, 3] : 1
PRINTLN grid
--- output
1 1 1
1 1 1
'''), anchors=["op-colon"], title=": (colon)"),
        E(["#"], "f(#name)",
          "In the arguments of a call, `#name` passes a copy of the variable: the function may change its "
          "parameter without changing the variable. A name in parentheses, `(name)`, is a value and "
          "passes a copy as well. A plain name is passed by reference: an assignment to the parameter "
          "changes the caller's variable.\n\n"
          "This holds for the functions of the program only. A built-in statement that writes into its "
          "argument ([[STRDEL]], [[STRINS]], STRLEN(s, n), [[FFT]] and the other transforms in place, "
          "[[PACKCOMPLEX]] and [[UNPACKCOMPLEX]] with two arguments, [[READLN]]) needs a variable there, "
          "and a name in parentheses is that variable itself: `STRDEL((s), 1, 1)` changes s as "
          "`STRDEL(s, 1, 1)` does. To keep s, give the built-in a copy made first (`t = s`). The "
          "variables that [[READ]], READTAB and [[INPUT]] fill are written without parentheses.",
          ex=[EX(r'''
FUNCTION twice(x)
 [x = 2 * x
a = 5
b = 5
c = 5
twice(a)
twice(#b)
twice((c))
PRINTLN a, b, c
--- output
10 5 5
'''), EX(r'''
s = "abcd"
STRDEL((s), 1, 1)
PRINTLN s
--- output
acd
''')], anchors=["op-copy"], title="# (pass a copy)"),
        E(["%"], "%name",
          "Inside a [[FUNCTION]], `%name` is the variable `name` of the main program rather than a local "
          "variable of the function.",
          ex=EX(r'''
calls = 0
FUNCTION twice(x)
 ┌%calls = %calls + 1
 └RETURN 2 * x
PRINTLN twice(3), twice(4), calls
--- output
6 8 2
'''), anchors=["op-parent"], title="% (variable of the main program)"),
        E(["@"], "@name",
          "A reference to a program function, passed to a user library that calls it back (a callback "
          "parameter declared with FUNCTION in [[DFUNC]]).",
          ex=EX(r'''
DLL "libc.so.6"
DFUNC VOID qsort(DOUBLE[], PTR, PTR, INT FUNCTION(DOUBLE&, DOUBLE&))
FUNCTION descending(a, b) = SIGN(b - a)
ARRAY v = 3, 1, 4, 1, 5
qsort(v, 5, 8, @descending)
PRINTLN v
--- output
5 4 3 1 1
'''), anchors=["op-ref"], title="@ (function reference)"),
        E(["$"], "ROOT(expression in $, start)   INTEG(...)   DEFINT(...)   DERIV(...)",
          "The formal variable of the first argument of [[ROOT]], [[INTEG]], [[DEFINT]] and [[DERIV]]: the "
          "expression is evaluated for the values of $ that the method needs. Elsewhere `$` is not part "
          "of the language.",
          ex=EX(r'''
PRINTLN ROOT(COS($) - $, 1), DEFINT($ ^ 2, 0, 3)
--- output
0.7391 9
'''), anchors=["op-formal"], title="$ (formal variable)"),
        E(["->"], "function -> other",
          "Rerouting: from this statement on, calls of the first function go to the second, which must "
          "take the same number of parameters (\"Inconsistent number of parameters - rerouting\" "
          "otherwise).",
          ex=EX(r'''
FUNCTION f(x) = x + 1
FUNCTION g(x) = x * 100
PRINTLN f(1)
f -> g
PRINTLN f(1)
--- output
2
100
'''), anchors=["op-route"], title="-> (rerouting)"),
        E(["{", "}"], "DFUNC type name({type, type, ...})   name({a, b})",
          "Braces group the fields of a structure in the parameters of a user-library function and the "
          "arguments that fill it; see [[libraries.html#structures|Structures]].",
          ex=EX(r'''
DLL "libc.so.6"
DFUNC PTR timegm({INT, INT, INT, INT, INT, INT, INT, INT, INT, INT, PTR, PTR})
`` struct tm: seconds, minutes, hours, day, month from 0, years from 1900, weekday,
`` day of the year, summer time, a gap of 4 bytes, the zone's offset and name
ts = 0; tm = 0; th = 12; td = 2; tmon = 0; ty = 70
twday = 0; tyday = 0; tdst = 0; tgap = 0; toff = 0; tzone = 0
t = timegm({ts, tm, th, td, tmon, ty, twday, tyday, tdst, tgap, toff, tzone})
PRINTLN t / 3600, twday, tyday
--- output
36 5 1
'''), anchors=["op-braces", "op-braces"], title="{ } (structures)"),
        E(["~"], "DOUBLE[n]~",
          "In the description of a callback of a user-library function, `~` after an array parameter passes "
          "that array by value: the program function gets a copy, and what it changes does not go back to "
          "the library (without `~` the array's values are written back into the library's memory when the "
          "function returns); see [[libraries.html#callbacks|Callbacks]].",
          ex=EX(r'''
DLL "libc.so.6"
DFUNC VOID qsort(DOUBLE[], PTR, PTR, INT FUNCTION(DOUBLE[1]~, DOUBLE[1]~))
FUNCTION ascending(a, b) = SIGN(a[1] - b[1])
ARRAY v = 3, 1, 2
qsort(v, 3, 8, @ascending)
PRINTLN v
--- output
1 2 3
'''), anchors=["op-tilde"], title="~ (callback array passed by value)"),
    ])

    # ------------------------------------------------------------ functions and modules
    pg.section("functions", "Functions and modules", keywords=("dotted name", "user function",
                                                               "calling another module"))
    pg.text(
        "A program defines functions with [[FUNCTION]]; they may be called before their definition and "
        "from other modules. A call of a function that the module does not define goes to the modules "
        "that the calling module uses: for the main module the program's module list, for another module "
        "the list kept in its own module file. Of these, the first in the list that defines a function "
        "of that name with as many parameters serves the call. Within one module, though, every call of a "
        "function it does not define has one number of arguments: the first call fixes it, and a call "
        "with another number is refused (\"Inconsistent number of arguments - calling 'g'\"), so one "
        "module cannot call both a g of one parameter and a g of two. `geom.area(2, 3)` calls the function "
        "`area` of the module named `geom` in that list (a module's name is shown in the Modules window; "
        "it is its file name without extension unless changed there).\n\n"
        "Calls go down the tree of modules one step, never up and never further: a module cannot call a "
        "function of the main module or of the module that uses it (\"Unresolved function\"), and the "
        "modules that a module or a library uses in turn serve that module alone, not the program. A "
        "function that several modules need goes into a module that each of them uses. Variables shared "
        "by the modules are declared with [[COMMON]] in each module that uses them. See "
        "[[window.html#modules|Modules]] for adding modules to a program.")
    pg.example(EX(r'''
PRINTLN area(2, 3), " ", geom.area(4, 5)
--- module geom.tvm
FUNCTION area(a, b) = a * b
--- output
6   20
'''), "Example: the main module calls a function of its module geom:")
    pg.example(EX(r'''
PRINTLN g(1, 1)
--- module one.tvm
FUNCTION g(a) = 10 * a
--- module two.tvm
FUNCTION g(a, b) = a + b
--- output
2
'''), "Example: the call of two arguments passes over the g of one parameter:")
    pg.example(EX(r'''
PRINTLN g(1)
PRINTLN g(1, 1)
--- module one.tvm
FUNCTION g(a) = 10 * a
--- module two.tvm
FUNCTION g(a, b) = a + b
--- output
--- messages
Main - Error (line 2): Inconsistent number of arguments - calling 'g'
'''), "Example: one module cannot call g with one argument and with two:")
    pg.example(EX(r'''
FUNCTION half(x) = x / 2
PRINTLN twice(3)
--- module tools.tvm
FUNCTION twice(x) = 2 * x
FUNCTION quarter(x) = half(half(x))
--- output
--- messages
tools - Link Error: Unresolved function "half(1)"
'''), "Example: a module cannot call a function of the main module:")
    return [pg]
