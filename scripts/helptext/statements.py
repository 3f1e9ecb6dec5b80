"""The statement pages: flow of control, declarations, output, files and the
Input text, user libraries."""

from .core import EX, E, Page


def control():
    pg = Page("control.html", "Flow of control")
    pg.text(
        "Statements run one after the other, line by line. The statements on this page choose, repeat, "
        "jump, call and stop. Where a statement takes a body, the body is one statement on the same line "
        "or a block on the lines that follow; blocks are made with the editor's block command (Edit > "
        "Block, Ctrl+[), never with blanks, and are drawn here as the editor draws them, with a bracket "
        "in the margin (see [[blocks.html|Blocks]]).")

    pg.section("functions", "Functions")
    pg.entries([
        E("FUNCTION FUNC", ["FUNCTION name(a, b, ...)", "   block", "FUNCTION name(a, b, ...) = expression"],
          "Defines a function of the module. The block after the head is its body; the one-line form "
          "gives the function's value after `=`. A function may have no parameters (`FUNCTION f()`), "
          "may call itself, and may be called before its definition and from other modules. Its "
          "variables are local to each call; `%name` reaches a variable of the main program.\n\n"
          "Arguments: a variable written as an argument is passed **by reference**, so that an assignment "
          "to the parameter changes the caller's variable; `#name` passes a copy (see [[#]]); any other "
          "expression passes its value. A parameter takes whatever kind of value is passed: scalar or "
          "array, real, complex, Boolean or string. A function returns a value with [[RETURN]]; one whose "
          "body ends without RETURN gives no value and can only be called as a statement.",
          errors="\"Inconsistent number of arguments - calling 'f'\" for a call with the wrong number of "
          "arguments; \"Multiple declaration of function\" for a second function of the same name; "
          "\"Function with no return value is used in expression\" when a function that never returns a "
          "value is used in an expression; at run time \"Function didn't return a value\" when a call in "
          "an expression ends without RETURN. The notice \"Parameter 'x' is not used\" marks a parameter "
          "the body never reads.",
          ex=EX(r'''
FUNCTION hypotenuse(a, b) = SQRT(a ^ 2 + b ^ 2)
FUNCTION factorial(n)
 ┌IF n <= 1 THEN RETURN 1
 └RETURN n * factorial(n - 1)
FUNCTION scale(v, k)
 [v = v * k
ARRAY data = 1, 2, 3
scale(data, 10)
PRINTLN hypotenuse(3, 4), factorial(6), data
--- output
5 720 10 20 30
''')),
        E("RETURN", ["RETURN", "RETURN expression"],
          "Leaves the function. With an expression, the expression's value is the value of the call. "
          "In the main program RETURN without a value ends the run.",
          errors="\"Different return types in function\" when RETURN statements give values of "
          "different types.",
          ex=EX(r'''
FUNCTION sign_word(x)
 ┌IF x < 0 THEN RETURN "negative"
 │IF x = 0 THEN RETURN "zero"
 └RETURN "positive"
PRINTLN sign_word(-3), " ", sign_word(0), " ", sign_word(8)
--- output
negative   zero   positive
''')),
    ])

    pg.section("choices", "Choices")
    pg.entries([
        E("IF THEN ELSE", ["IF condition THEN statement ELSE statement", "IF condition", "   block",
                           "ELSE", "   block"],
          "Runs the statement or block after THEN when the condition is TRUE, else the one after ELSE. "
          "THEN may be left out; ELSE and its part are optional, and ELSE may begin the next line. An "
          "ELSE belongs to the nearest IF. The condition must be one Boolean value, not an array (use "
          "[[WHERE]] for arrays).",
          errors="The compiler warns \"Expecting a scalar\" for an array condition, and the run stops "
          "with \"Dimension error\".",
          ex=EX(r'''
x = 7
IF x > 5 THEN PRINTLN "large" ELSE PRINTLN "small"
IF x MOD 2 = 0
 [PRINTLN "even"
ELSE
 ┌PRINTLN "odd"
 └PRINTLN "and larger than 5"
--- output
large
odd
and larger than 5
''')),
        E("WHERE", ["WHERE mask assignment ELSE assignment", "WHERE mask", "   block of assignments",
                    "ELSE", "   block of assignments"],
          "Assignment under a mask: the mask is a Boolean array, and the assignments after it change only "
          "the elements where the mask is TRUE; those after ELSE only the elements where it is FALSE. The "
          "targets and the values in the assignments must have the mask's shape (or be scalars). Only "
          "assignments may stand in a WHERE.",
          errors="\"Length mismatch\" when an array does not have the mask's length.",
          ex=EX(r'''
ARRAY v = -2, 3, -1, 5
WHERE v < 0 v = 0
PRINTLN v
ARRAY w = 1, 2, 3, 4
WHERE w > 2
 [w = w * 10
ELSE
 [w = -w
PRINTLN w
--- output
0 3 0 5
-1 -2 30 40
''')),
        E("CASE", ["CASE value", "   block of alternatives: values: statement   ...   ELSE: statement",
                   "CASE", "   block of alternatives: condition: statement   ...   ELSE: statement"],
          "Chooses one of several alternatives. With a value after CASE, each line of the block begins with "
          "one or more values separated by commas, then a colon and the statement to run when the value "
          "equals one of them; without a value, each line begins with a condition, and the first line "
          "whose condition is TRUE is run. An ELSE line takes what no line matched. The colon may be left "
          "out, and a body of several lines is a block of its own below the line of the values. Only one "
          "alternative runs.",
          ex=EX(r'''
FOR k = 1 TO 4
 ┌CASE k
 │ ┌1: PRINT "one "
 │ │2, 3: PRINT "two-or-three "
 │ └ELSE: PRINT "other "
 │CASE
 │ ┌k < 2: PRINTLN "(small)"
 │ │k < 4: PRINTLN "(middle)"
 │ └ELSE PRINTLN "(large)"
 └
--- output
one  (small)
two-or-three  (middle)
two-or-three  (middle)
other  (large)
''')),
    ])

    pg.section("loops", "Loops")
    pg.entries([
        E("FOR TO DOWNTO BY DO", ["FOR i = first TO last BY step DO statement",
                                  "FOR i = first DOWNTO last BY step", "   block"],
          "Counts the variable from first to last (DOWNTO: down to last) in steps of BY, 1 when BY is left "
          "out, and runs the body for each value; the test comes before each pass, so a loop whose first "
          "value is already past the last runs no pass. The step after BY is a number without a sign or a "
          "variable (count down with DOWNTO, not with a negative step); first and last may be any "
          "expressions, real numbers too. DO may be left out. After the loop "
          "the variable holds the first value past the end. TO and BY also make ranges: `0 TO 1 BY 0.25` "
          "is a vector (see [[..]]); a range counts down by itself when last is below first and may end a "
          "little past last (`1 TO 2.96` is 1 2 3), while the loop stops at last.",
          errors="The compiler warns \"Dimension mismatch in for-loop\" when first, last or the step is "
          "an array.",
          ex=EX(r'''
FOR i = 1 TO 5 DO PRINT i
PRINTLN
FOR i = 10 DOWNTO 1 BY 3
 [PRINT i
PRINTLN
FOR x = 0 TO 1 BY 0.25 DO PRINT x
PRINTLN
r = 0 TO 6 BY 2
PRINTLN r
--- output
1 2 3 4 5
10 7 4 1
0 0.25 0.5 0.75 1
0 2 4 6
''')),
        E("WHILE", ["WHILE condition DO statement", "WHILE condition", "   block"],
          "Repeats the body as long as the condition is TRUE; the test comes before each pass. After a "
          "[[REPEAT]] body, WHILE at the start of the next line ends that loop instead.",
          ex=EX(r'''
n = 1
WHILE n < 100 DO n = n * 3
PRINTLN n
--- output
243
''')),
        E("UNTIL", ["UNTIL condition DO statement", "UNTIL condition", "   block"],
          "Repeats the body until the condition becomes TRUE; the test comes before each pass. After a "
          "[[REPEAT]] body, UNTIL at the start of the next line ends that loop instead.",
          ex=EX(r'''
n = 100
UNTIL n < 10 DO n = n / 2
PRINTLN n
--- output
6.25
''')),
        E("REPEAT", ["REPEAT statement", "UNTIL condition", "REPEAT", "   block", "WHILE condition"],
          "Runs the body, then tests: UNTIL repeats until the condition is TRUE, WHILE while it is TRUE. "
          "The body runs at least once. The UNTIL or WHILE stands at the start of the line after the body.",
          ex=EX(r'''
x = 1
REPEAT
 ┌x = x * 2
 └PRINT x
UNTIL x > 50
PRINTLN
--- output
2 4 8 16 32 64
''')),
        E("LOOP", ["LOOP statement", "LOOP", "   block"],
          "Repeats the body without end; [[BREAK]], [[RETURN]], [[GOTO]] or [[STOP]] leave it.",
          ex=EX(r'''
k = 0
LOOP
 ┌k = k + 1
 │IF k * k > 30 THEN BREAK
 └PRINT k * k
PRINTLN
--- output
1 4 9 16 25
''')),
        E("BREAK", ["BREAK", "BREAK n"],
          "Leaves the innermost loop at once; BREAK n leaves n nested loops (a number larger than the "
          "nesting leaves the outermost).",
          errors="\"Unexpected 'break'\" outside a loop.",
          ex=EX(r'''
FOR a = 1 TO 3
 ┌FOR b = 1 TO 3
 │ ┌IF a * b = 4 THEN BREAK 2
 │ └PRINT a * 10 + b
 └
PRINTLN
--- output
11 12 13 21
''')),
        E("NEXT", ["NEXT", "NEXT n"],
          "Goes on with the next pass of the innermost loop (of the n-th loop outward with NEXT n); in a "
          "FOR loop the variable is counted on first.",
          errors="\"Unexpected 'next'\" outside a loop.",
          ex=EX(r'''
FOR i = 1 TO 6
 ┌IF i MOD 3 = 0 THEN NEXT
 └PRINT i
PRINTLN
--- output
1 2 4 5
''')),
    ])

    pg.section("jumps", "Jumps, pauses and stops")
    pg.entries([
        E("GOTO", ["GOTO label", "label: statement"],
          "Goes on at the line that carries the label: a name or a whole number followed by a colon at "
          "the start of a line of the same function.",
          errors="\"Undefined label\" for a label the function does not have; \"Multiple declaration of "
          "label\" for a label defined twice.",
          ex=EX(r'''
i = 0
again: i = i + 1
PRINT i
IF i < 4 THEN GOTO again
PRINTLN
--- output
1 2 3 4
''')),
        E("STOP", "STOP",
          "Ends the program at once. It is a normal end: no message is written.",
          ex=EX(r'''
FOR i = 1 TO 10
 ┌IF i = 3 THEN STOP
 └PRINTLN i
--- output
1
2
''')),
        E("PAUSE", "PAUSE",
          "Pauses the program as the Pause command does: the window shows the line that runs next, the "
          "variables can be inspected, and Run goes on. `tavrun` goes on at once.",
          ex=EX(r'''
PRINTLN "before"
PAUSE
PRINTLN "after"
--- output
before
after
''')),
        E("WAIT", "WAIT seconds",
          "Waits for the given number of seconds (a real number; 0.5 is half a second) while the windows "
          "stay live. Zero or a negative time does not wait.",
          errors="The compiler refuses a string: \"String used where Numeric is expected\" for a string "
          "variable, \"Unexpected 'a'\" for `WAIT \"a\"`.",
          ex=EX(r'''
start = CLOCK
WAIT 0.25
PRINTLN CLOCK - start >= 250
--- output
T
''')),
        E("BEEP", "BEEP",
          "Sounds the computer's beep.",
          ex=EX(r'''
BEEP
PRINTLN "done"
--- output
done
--- dialogs
(beep)
''')),
    ])
    return pg


def declarations():
    pg = Page("declarations.html", "Arrays, constants and variables")
    pg.text(
        "Variables need no declaration: an assignment makes them. The statements here make arrays of a "
        "given kind and shape, name constants, share variables between modules, and clear or free "
        "variables.")
    pg.section("arrays", "Making arrays")
    pg.entries([
        E("ARRAY", ["ARRAY name = value, value, ...", "ARRAY name =", "   block of rows",
                    "ARRAY name = expression", "ARRAY name", "name[n, m, ...] : value"],
          "Makes an array. A list of values separated by commas makes a vector; a block of rows, each row "
          "a list, makes a matrix; a block of such blocks, separated by lines of the outer block, makes "
          "an array of three dimensions, and so on up to eight. The elements of a list take one type: "
          "numbers and complex numbers mix (giving a complex array), strings and Booleans do not. Without "
          "a value, ARRAY name only marks the variable as an array. The keyword ARRAY may be left out: "
          "`v = 1, 2, 3` makes the same vector.\n\n"
          "`name[n, m] : value` declares the shape: an array of n by m elements (any number of "
          "dimensions), each set to the value.\n\n"
          "An ARRAY multiplies element by element with `*`; see [[VECTOR]] and [[MATRIX]] for arrays "
          "that take part in linear-algebra products.",
          errors="The compiler refuses a list that mixes strings and numbers (\"String used where Numeric is "
          "expected\") and more than 8 dimensions; at run time a size that is not a whole number gives "
          "\"Index not integer\", one below 1 \"Dimension error\".",
          ex=EX(r'''
ARRAY v = 3, 1, 4
ARRAY names = "Ada", "Alan"
ARRAY grid =
 ┌1, 2, 3
 └4, 5, 6
ARRAY cube =
 ┌
 │ ┌1, 2
 │ └3, 4
 │
 │ ┌5, 6
 │ └7, 8
 └
zeros[2, 3] : 0
PRINTLN v, " ", names, " ", DIM(grid), " ", LENGTH(cube), " ", cube[2, 1, 2]
PRINTLN zeros
--- output
3 1 4   Ada Alan   2   2 2 2   6
0 0 0
0 0 0
''')),
        E("VECTOR", ["VECTOR name = value, value, ...", "VECTOR name = expression", "VECTOR name",
                     "VECTOR name[n] : value"],
          "Makes a vector (one dimension) that takes part in linear-algebra products: with another VECTOR "
          "`*` gives the dot product, and a [[MATRIX]] times a VECTOR the matrix-vector product.",
          errors="The compiler warns \"Vector must be 1-dimensional\" and the run stops with \"Dimension "
          "error\" when the value has more than one dimension.",
          ex=EX(r'''
VECTOR u = 1, 2, 3
VECTOR w = 4, 5, 6
VECTOR z[3] : 1
PRINTLN u * w, " ", u * z
--- output
32   6
''')),
        E("MATRIX", ["MATRIX name =", "   block of rows", "MATRIX name = expression", "MATRIX name",
                     "MATRIX name[n, m] : value"],
          "Makes a matrix (two dimensions) that takes part in linear-algebra products: `*` between a "
          "MATRIX and a MATRIX or [[VECTOR]] is the matrix product. Element-wise operations work as for "
          "any array.",
          errors="The compiler warns \"Matrix must be 2-dimensional\" and the run stops with "
          "\"Dimension error\" when the value does not have two dimensions.",
          ex=EX(r'''
MATRIX a =
 ┌1, 2
 └3, 4
MATRIX b =
 ┌0, 1
 └1, 0
PRINTLN a * b
PRINTLN a + b
--- output
2 1
4 3
1 3
4 4
''')),
        E("LEN", ["first .. last LEN count", "first TO last LEN count"],
          "In a range, the number of evenly spaced values from first to last, both included. A count of 0 "
          "or less gives the single value first.",
          errors="\"Type error\" for a count that is not a whole number.",
          ex=EX(r'''
PRINTLN (0 .. 1 LEN 5)
PRINTLN (10 TO 20 LEN 3)
--- output
0 0.25 0.5 0.75 1
10 15 20
''')),
        E("FIRSTINDEX", ["FIRSTINDEX n", "FIRSTINDEX -n"],
          "Sets the number of the first element of every dimension, from this statement on while the "
          "program runs (1 at the start; 0 is the other common choice). Indexes written in the program "
          "and the positions that [[LOC]], [[LOCMIN]], [[LOCMAX]] and [[IDENT]] give count from it. "
          "Positions in strings ([[STRPOS]], [[STRSUB]]) always count from 0.",
          ex=EX(r'''
ARRAY v = 10, 20, 30
PRINTLN v[1], LOC(20, v)
FIRSTINDEX 0
PRINTLN v[0], LOC(20, v)
--- output
10 2
10 1
''')),
    ])
    pg.section("constants", "Constants")
    pg.entries([
        E("CONST CONSTANT", ["CONST name = number", "CONST name = -number", "CONST name = \"text\"",
                             "CONST name = TRUE"],
          "Names a constant of the module: a number (real or imaginary, with a sign), a string or a Boolean "
          "value. Wherever the name is written afterwards, the compiler puts the value. Constants are "
          "declared outside functions, each name once.",
          errors="\"Constants cannot be declared inside a function\"; \"Multiple declaration of "
          "constant\".",
          ex=EX(r'''
CONST n = 4
CONST title = "Result"
CONST g = -9.81
PRINTLN title, ": ", n * g
--- output
Result :  -39.24
''')),
    ])
    pg.section("shared", "Shared, cleared and freed variables")
    pg.entries([
        E("COMMON", "COMMON name, name, ...",
          "Declares variables shared by the modules of a program: every module that names a variable in "
          "COMMON reaches the same variable. COMMON stands in the main program of a module, not in a "
          "function.",
          errors="\"Common variables cannot be declared inside a function\".",
          ex=EX(r'''
COMMON rate
rate = 0.05
PRINTLN 1000 * (1 + rate)
--- output
1050
''')),
        E("CLEAR", ["CLEAR name, name, ...", "CLEAR"],
          "CLEAR with names sets every element of the variables to zero, keeping their shape: numbers "
          "become 0, Booleans FALSE, a string the empty string and each element of a string array the text "
          "\"0\"; a file variable's file is emptied. CLEAR alone empties the Draft. (`tavrun`, "
          "which writes the Draft as the program runs, cannot take back what it wrote and ignores it.)",
          ex=EX(r'''
ARRAY v = 1, 2, 3
CLEAR v
PRINTLN v, LENGTH(v)
--- output
0 0 0 3
''')),
        E("FREE", "FREE name, name, ...",
          "Releases the values of the variables: they are undefined afterwards, as before their first "
          "assignment, and their memory is given back. A file variable's file is closed.",
          errors="Reading a freed variable stops the run with \"Undefined variable\".",
          ex=EX(r'''
big[1000, 1000] : 1
PRINTLN SUM(big)
FREE big
big = 2
PRINTLN big
--- output
1e+06
2
''')),
    ])
    return pg


def output():
    pg = Page("output.html", "Output")
    pg.text(
        "A running program writes text, graphs and tables into its **Draft**, the second document of the "
        "program window (the Report is yours to write; see [[documents.html|The documents]]). The output "
        "settings on this page shape the numbers written from then on; the error statements say whether "
        "a run-time error stops the program.")
    pg.section("print", "Writing into the Draft", keywords=("Draft output", "output"))
    pg.entries([
        E("PRINT PRINTLN PRINTPG", ["PRINT item, item, ...", "PRINTLN item, item, ...", "PRINTLN",
                                     "PRINTPG item, ...", "PRINTPG"],
          "Writes the items into the Draft. Each item is followed by a blank; numbers are written with the "
          "output settings ([[OUTPREC]]: 4 significant digits at the start), strings as they are, Booleans "
          "as T and F, complex numbers as `3+4i`. An array writes its elements in a row; a matrix one row a "
          "line. PRINT leaves the line open, PRINTLN ends it (PRINTLN alone ends the line or writes an "
          "empty one), PRINTPG ends it and begins a new page (the examples of this help show the text "
          "only; `tavrun` writes a form feed for the new page).",
          errors="\"Undefined variable\" for an item that has no value; \"Output error\" when the Draft "
          "cannot take more.",
          ex=EX(r'''
PRINT "x ="
PRINT 1.5
PRINTLN
ARRAY v = 1, 2, 3
MATRIX m =
 ┌1, 2
 └3, 4
PRINTLN "v:", v, 1 / 3, TRUE, 2 + 1i
PRINTLN m
PRINTPG "end of page one"
PRINTLN "page two"
--- output
x = 1.5
v: 1 2 3 0.3333 T 2+1i
1 2
3 4
end of page one
page two
''')),
        E("OUTWIDTH OUTW", "OUTWIDTH n",
          "The width in characters of every number and string written from now on; shorter items are "
          "padded with blanks, and no blank is added between items. A number is padded on the left "
          "(on the right after OUTFORMAT left); a string is always padded on the right, OUTFORMAT right "
          "included. "
          "OUTWIDTH 0 (the start) writes each item at its own width followed by a blank.",
          ex=EX(r'''
OUTWIDTH 8
PRINTLN 1, 22, 333
PRINTLN "ab", 1, "|"
OUTFORMAT left
PRINTLN "ab", 1, "|"
OUTWIDTH 0
PRINTLN 1, 22, 333
--- output
       1      22     333
ab             1|
ab      1       |
1 22 333
''')),
        E("OUTPREC OUTP", "OUTPREC n",
          "The number of digits of numbers written from now on: significant digits in the automatic "
          "format (4 at the start), digits after the point in the fixed and scientific formats (see "
          "[[OUTFORMAT]]). It applies to the Draft and to text files; [[NUMTOSTR]] keeps its own six "
          "digits.",
          ex=EX(r'''
PRINTLN PI
OUTPREC 10
PRINTLN PI
--- output
3.142
3.141592654
''')),
        E("OUTFORMAT OUTF", ["OUTFORMAT name", "OUTFORMAT -name", "OUTFORMAT"],
          "Sets the format of numbers written from now on, by one of these names (written in lower case): "
          "`fixed` (digits after the point), `sci` or `scientific` (a mantissa and an exponent), `point` "
          "(always show the point), `left` and `right` (where a number stands in the width of "
          "[[OUTWIDTH]]: `left` pads it on the right; strings are padded on the right either way); "
          "`auto` and OUTFORMAT alone go back to the automatic format of the start. `-name` takes a "
          "setting away. `fixed` and `sci` exclude each other, as do `left` and `right`.",
          errors="\"Unexpected 'name'\" for a name that is not one of these.",
          ex=EX(r'''
x = 1234.5678
OUTPREC 2
OUTFORMAT fixed
PRINTLN x
OUTFORMAT sci
PRINTLN x
OUTFORMAT
PRINTLN x
--- output
1234.57
1.23e+03
1.2e+03
''')),
        E("OUTZERO OUTZ", "OUTZERO n",
          "Numbers smaller in magnitude than 10 to the power -n are written as 0 (n is 15 at the start). "
          "This hides the tiny remainders of rounding. OUTZERO 0 turns the rule off: "
          "every number is written as it is. An n above 307 counts as 307.",
          ex=EX(r'''
x = 1e-12
PRINTLN x, 0.1 + 0.2 - 0.3
OUTZERO 10
PRINTLN x
OUTZERO 0
PRINTLN x, 0.1 + 0.2 - 0.3
OUTZERO 400
PRINTLN 1e-300, 1e-308
--- output
1e-12 0
0
1e-12 5.551e-17
1e-300 0
''')),
        E("REPORT DRAFT", ["REPORT", "DRAFT"],
          "Bring the Report or the Draft to the front of the program window while the program runs, for "
          "example to show the live views of the Report as the program changes their variables. Output "
          "still goes into the Draft. `tavrun` has no window and ignores them.",
          ex=EX(r'''
REPORT
PRINTLN "the Report is shown; this line is in the Draft"
DRAFT
--- output
the Report is shown; this line is in the Draft
''')),
    ])
    pg.section("graphs", "Graphs and tables in the Draft", keywords=("GRAPH statement", "TABLE statement"))
    pg.entries([
        E("GRAPH", ["GRAPH y, y2, ...", "GRAPH y : x, y2 : x2, ...", "GRAPH y : x : error : \"legend\"",
                    "GRAPH y : : : \"legend\""],
          "Puts a graph into the Draft, at the end of its text, with one curve for each item (at most 16). "
          "An item `y` alone plots the values of y against their index (1, 2, 3, ...); `y : x` plots y "
          "against x, point by point; a third part gives error bars, a fourth the curve's text in the "
          "legend (the middle parts may be left empty). So `GRAPH t, y` draws two curves, t and y, each "
          "against its index, while `GRAPH y : t` draws y against t.\n\n"
          "The graph is **frozen**: it keeps a copy of the values at the moment of the statement, so later "
          "changes of the variables do not change it. Open its dialog (double-click it) to change its "
          "look or to clear Freeze Data and bind it to the variables; see [[views.html|Live and frozen "
          "views]]. `tavrun` writes a line `[graph y,x,*,*]` in its place: the four parts of each curve, "
          "* for a part left out and ? for a value that is not a variable.",
          errors="\"Undefined variable\" for a part that has no value.",
          ex=EX(r'''
t = 0 TO 2 BY 0.5
y = t ^ 2
GRAPH y : t
GRAPH t, y
GRAPH y : t : : "t squared"
--- output
[graph y,t,*,*]
[graph t,*,*,*; y,*,*,*]
[graph y,t,*,?]
''')),
        E("TABLE", ["TABLE a, b, ...", "TABLE a : \"title\", b : \"title\", ..."],
          "Puts a table into the Draft with one column for each item (at most 16), titled by the item's "
          "name or by the string after the colon. Like a graph from [[GRAPH]], the table is frozen; its "
          "dialog (double-click it) sets its look and its binding to the variables. `tavrun` writes a "
          "line `[table ...]` in its place.",
          ex=EX(r'''
n = 1 TO 4
squares = n ^ 2
TABLE n, squares : "n squared"
--- output
[table n,*; squares,?]
''')),
        E("REFRESH", "REFRESH",
          "Redraws now the live views of both documents whose variables have changed, instead of at the "
          "end of the current time slice; a program that changes its variables in a loop and wants each "
          "step seen calls REFRESH after each change. Frozen views do not change. `tavrun` has no views.",
          ex=EX(r'''
x = 0
FOR k = 1 TO 3
 ┌x = x + k
 └REFRESH
PRINTLN x
--- output
6
''')),
    ])
    pg.section("errors", "Run-time errors in the program", keywords=("error handling", "hidden errors"))
    pg.text(
        "A run-time error (see [[errors.html|Run-time errors]]) stops the program at the end of the "
        "statement in which it happened and names the statement's line in the message pane. After "
        "HIDEERROR the program goes on instead; the first error is kept (ERRVAL gives its code) and "
        "reported when the program ends, unless RESETERROR forgot it.")
    pg.entries([
        E("HIDEERROR SHOWERROR RESETERROR", ["HIDEERROR", "SHOWERROR", "RESETERROR"],
          "HIDEERROR lets the program go on after a run-time error: the statement's result is whatever the "
          "failed operation left (a division by zero gives an infinite value), and the first such error is "
          "kept. SHOWERROR makes errors stop the program again, the kept one included at the next line. "
          "RESETERROR forgets the kept error. Errors 32 to 36 (memory, internal and stack errors) stop the "
          "program always.",
          ex=EX(r'''
HIDEERROR
ARRAY v = 1, 0, 2
w = 1 / v
PRINTLN w, " error", ERRVAL
RESETERROR
PRINTLN ERRVAL
SHOWERROR
PRINTLN v[5]
PRINTLN "not reached"
--- output
1 inf 0.5  error 2
0
--- messages
Main - Execution Error (line 8): Index out of range (5)
''')),
        E("ERRVAL", "ERRVAL",
          "The code of the kept run-time error (see [[errors.html|Run-time errors]] for the codes), 0 when "
          "there is none. Useful after [[HIDEERROR]] to find out whether a statement failed.",
          ex=EX(r'''
HIDEERROR
ARRAY v = 1, 2
total = v[1] + v[3]
IF ERRVAL = 15 THEN PRINTLN "index out of range"
RESETERROR
total = v[1] + v[2]
PRINTLN total
--- output
index out of range
3
''')),
    ])
    return pg


def files():
    pg = Page("files.html", "Files and the Input text")
    pg.text(
        "A program reads and writes its own data files through file variables, and reads the program's "
        "**Input text**, the text of the program window's Input pane (File > New Input File, Open Input "
        "File; with `tavrun`, the option `--input`). File names without a folder are found in the program's "
        "folder, or in the folder that [[DIRECTORY]] set.\n\n"
        "A file or folder name may hold any character of the program's strings, such as \u00e9, \u00fc "
        "or \u20ac: the name goes to the system as the system spells it (UTF-8 on Linux), so "
        "`FILE f = \"caf\u00e9.txt\"` opens the file that a file manager shows as caf\u00e9.txt. The "
        "same holds for [[DIRECTORY]], [[BITMAP]], the commands of [[SYSTEM]] and the names of DLLs, and "
        "a path that [[FOPENDLG]] or [[FSAVEDLG]] gives back holds one character for each the file "
        "system shows. A name that holds a character the program's strings cannot hold (one that "
        "came in as such, see [[READ]]) never reaches the system: FILE, READ, WRITE, [[EXISTS]], [[SIZE]], "
        "[[DELETE]], [[DIRECTORY]], [[BITMAP]], [[SYSTEM]], a DLL and the file dialogs refuse it with "
        "\"File Open error\" naming the character (such as \"name holds U+0434, which Windows-1252 "
        "lacks\"), and nothing is written, deleted, loaded or run; two such names never meet in one "
        "file. Strings go into a text data file in UTF-8 (ASCII is the same bytes), so that the names "
        "and labels a program writes read right in Linux tools; a binary file keeps its bytes.")
    pg.example(EX(r'''
FILE f = "café.txt"
WRITELN f 42
CLOSE f
PRINTLN EXISTS(f), SYSTEM("test -f café.txt"), STRLEN("café.txt")
--- output
T 0 8
'''), "Example: the file that FILE names is the one the shell finds under the same name (status 0):")
    pg.section("declare", "File variables")
    pg.entries([
        E("FILE BINFILE", ["FILE f = \"name\"", "BINFILE f = \"name\"", "FILE f \"name\""],
          "Makes f a file variable for the named file: FILE for a text file, BINFILE for a binary file that "
          "holds numbers in their 8-byte form. The file is opened by the first statement that reads, "
          "writes or moves in it: for reading when it exists, and writing starts it anew. The name is any "
          "string expression.",
          ex=EX(r'''
FILE notes = "notes.txt"
WRITELN notes "first line"
CLOSE notes
PRINTLN EXISTS(notes), SIZE(notes)
--- output
T 12
''')),
        E("CLOSE", "CLOSE f",
          "Closes the file; the next read starts at its beginning, and the next write starts the file "
          "anew.",
          ex=EX(r'''
FILE f = "numbers.txt"
WRITELN f 1, 2, 3
CLOSE f
a = 0; b = 0
READ f a, b
PRINTLN a + b
--- output
3
''')),
        E("DELETE", "DELETE f",
          "Closes and deletes the file.",
          ex=EX(r'''
FILE f = "scratch.txt"
WRITELN f "temporary"
CLOSE f
DELETE f
PRINTLN EXISTS(f)
--- output
F
''')),
        E("SIZE", "SIZE(f)",
          "The size of the file in bytes.",
          errors="\"File Open error\" when the file does not exist.",
          ex=EX(r'''
BINFILE b = "values.bin"
ARRAY v = 1, 2, 3
WRITE b v
CLOSE b
PRINTLN SIZE(b), SIZE(b) / 8
--- output
24 3
''')),
        E("POS", ["POS(f)", "POS f position", "POS INPUT line, column"],
          "As a function, the position of reading and writing in the file, in bytes from its start. As a "
          "statement, moves that position (0 is the start); `POS INPUT line, column` moves the reading "
          "place of the Input text (both counted from 1).",
          errors="\"File Position error\" for a position that is not a whole number.",
          ex=EX(r'''
BINFILE b = "values.bin"
ARRAY v = 1.5, 2.5, 3.5
WRITE b v
CLOSE b
x = 0
POS b 16
READ b x
PRINTLN x, POS(b)
--- output
3.5 24
''')),
        E("EOF", ["EOF(f)", "EOF(INPUT)"],
          "TRUE when reading has reached the end of the file, or of the Input text.",
          errors="\"File Open error\" (naming Input) for EOF(INPUT) when the program has no Input text.",
          ex=EX(r'''
FILE f = "lines.txt"
WRITELN f "one"
WRITELN f "two"
CLOSE f
line = ""
UNTIL EOF(f)
 ┌READLN f line
 └PRINTLN "read: ", line
--- output
read:  one
read:  two
''')),
        E("EXISTS", "EXISTS(f)",
          "TRUE when the file exists.",
          ex=EX(r'''
FILE f = "surely-not-here.txt"
PRINTLN EXISTS(f)
--- output
F
''')),
        E("DIRECTORY", ["DIRECTORY \"folder\"", "DIRECTORY = expression"],
          "Sets the folder in which file names without a folder are found, from this statement on: a "
          "folder name without a leading / is taken inside the current one. Commands of [[SYSTEM]] run "
          "there too.",
          errors="\"Path not found\" when the folder does not exist.",
          ex=EX(r'''
SYSTEM("mkdir -p results")
DIRECTORY "results"
FILE f = "out.txt"
WRITELN f 42
CLOSE f
DIRECTORY ".."
FILE g = "results/out.txt"
PRINTLN EXISTS(g)
--- output
T
''')),
    ])
    pg.section("readwrite", "Reading and writing")
    pg.entries([
        E("WRITE WRITETAB WRITELN", ["WRITE f value, value, ...", "WRITELN f value, ...", "WRITELN f",
                                     "WRITETAB f column, column, ...", "WRITE s value"],
          "WRITE writes the values into the file: in a text file each number is followed by a blank and "
          "written with the output settings ([[OUTPREC]], [[OUTFORMAT]], [[OUTWIDTH]]), and one smaller in "
          "magnitude than the limit of [[OUTZERO]] is written as 0, an array "
          "element after element; in a binary file each number takes 8 bytes. WRITELN (text files) "
          "ends the line after the values. WRITETAB (text files) writes vectors as columns: row j holds "
          "element j of each vector, a scalar stands in the first row only. WRITE into a string variable "
          "instead of a file makes the string the text of the value.",
          errors="\"Type error\" for WRITELN or WRITETAB on a binary file; \"File Write error\" when the "
          "disk refuses; \"Dimension error\" for a WRITETAB column of more than one dimension.",
          ex=EX(r'''
FILE f = "table.txt"
ARRAY x = 1, 2, 3
ARRAY y = 10, 20, 30
WRITELN f "x and y"
WRITETAB f x, y
CLOSE f
line = ""
UNTIL EOF(f)
 ┌READLN f line
 └PRINTLN line
--- output
x and y
1 10
2 20
3 30
''')),
        E("READ READTAB READLN", ["READ f variable, variable, ...", "READTAB f column, column, ...",
                                  "READLN f variable", "READLN f", "READ INPUT variable, ...",
                                  "READLN INPUT variable", "READ s variable, ..."],
          "READ reads values from the file into the variables, in order: a number for a scalar, one number "
          "per element for an array (of the shape it has), a word for a string. Numbers are found in any "
          "text: whatever stands between them (blanks, line ends, commas, units) is skipped, and a word (a "
          "letter followed by letters and digits) is skipped whole, digits included, together with the "
          "character that ends it. So `x2 = 3.5` reads 3.5, and the dashes of labels such as `x-5`, "
          "`Sample-042` or `run-7` go with the word: they read 5, 42 and 7. A sign or point directly "
          "before a digit belongs to the number (`-5`, `.5`, `-.5`); any other sign or point is dropped "
          "together with the character after it, so `--5` and `- 5` read 5. The same rule finds the numbers of "
          "the Input text, of strings and of the answers to INPUT. Where a read stops differs: READ from a "
          "data file also passes the blanks and tabs after the number and, when nothing else follows on "
          "its line, the line end, so that a READLN after it starts at the next item or on the next line; "
          "READ INPUT stops right after the number, and a READLN INPUT after it takes the rest of that line "
          "(the empty text when the number ended the line; \"File Read error\" only at the end of the "
          "text). READTAB reads columns: each line gives element j of each vector (or a row "
          "of a matrix). READLN reads the rest of the current line into a string variable, or skips it "
          "when no variable is given. With INPUT in place of the file they read the program's Input text; "
          "READ from a string variable reads the values out of the string.\n\n"
          "Give the variables a value first (of the shape to read), so that the compiler knows them; a "
          "variable without value is read as a number.\n\n"
          "A data file whose text holds no number where READ or READTAB reads one (a word and nothing "
          "after it, or the end of the file) leaves the variable as it was, without an error; [[EOF]] is "
          "then TRUE, and the next read gives \"End of file\". The Input text is stricter: when it runs "
          "out before a value is read, the read fails with \"File Read error\".\n\n"
          "All text from the system follows one rule, the rule of module texts: it is read as UTF-8 "
          "when its bytes are valid UTF-8, else as Windows-1252, so that a file a Linux tool wrote "
          "(`ls > list.txt`) and one in 1252 from another system both read right. The Input pane and "
          "`tavrun --input` decide for the whole Input text, and so do `tavrun --answers` for each "
          "answer and the INPUT dialog for what is typed; a text data file is decided for each line "
          "READLN takes and each word READ takes, since the program reads it a part at a time from "
          "wherever POS moved it. READLN turns control characters into blanks. A character that 1252 "
          "does not hold (\u03b1, \u0434, \u015d) is kept as one the strings cannot hold: it shows as "
          "\ufffd, and a name holding it is refused (see [[FILE]]) instead of naming another file. Saving "
          "an Input text read as UTF-8 that holds such a character asks first, since the file would get "
          "\ufffd in its place. "
          "READLN INPUT takes the line as the Input text holds it.",
          errors="\"End of file\" when reading starts at the end of a file; \"File Open error\" when the "
          "file does not exist, or (naming Input) when the program has no Input text; \"File Read error\" "
          "when the disk fails, or when the Input text runs out before what READ, READTAB or READLN INPUT "
          "reads (READLN INPUT at the end of the last line, a word with no number after it); \"Type error\" for "
          "READTAB or READLN on a binary file, or READLN into a number.",
          ex=[EX(r'''
n = 0
READ INPUT n
ARRAY v = 0, 0, 0
READ INPUT v
READLN INPUT
title = ""
READLN INPUT title
PRINTLN n, " | ", v, " | ", title
ARRAY a = 0, 0
ARRAY b = 0, 0
READTAB INPUT a, b
PRINTLN a, " | ", b, " | ", EOF(INPUT)
--- input
42
Sample-1 x-2, 3 kg
The title line
5 50
6 60
--- output
42  |  1 2 3  |  The title line
5 6  |  50 60  |  T
'''), EX(r'''
FILE f = "words.txt"
x = 5
READ f x
PRINTLN x, " ", EOF(f)
y = 0
READ INPUT y
PRINTLN y
--- file words.txt
abc
--- input
abc
--- output
5   T
--- messages
Main - Execution Error (line 6): File Read error (y)
'''), EX(r'''
FILE f = "data.txt"
x = 0
s = ""
READ f x
READLN f s
PRINTLN x, "[" & s & "]"
y = 0
READ INPUT y
READLN INPUT s
PRINTLN y, "[" & s & "]"
--- file data.txt
12   apples
--- input
12   apples
--- output
12 [apples]
12 [   apples]
'''), EX(r'''
FILE f = "menu.txt"
line = ""
READLN f line
PRINTLN "[", line, "]"
--- file menu.txt
café au lait
--- output
[ café au lait ]
''')]),
        E("INPUT", ["INPUT variable, variable, ...", "INPUT \"prompt\" variable, ..."],
          "Asks the user for values in a dialog, one dialog per variable, with the prompt or \"Input name\". "
          "The answer is read as a value of the variable's shape (a number, or numbers for an array, found "
          "in the answer's text as [[READ]] finds them; text for a string variable). Cancel stops the "
          "program with \"User Break\" (the answers given before stay in their variables). With `tavrun`, "
          "answers come from the `--answers` file (`input TEXT`, `cancel`).",
          ex=EX(r'''
x = 0
INPUT "How many?" x
name = ""
INPUT name
PRINTLN x * 2, " ", name
--- answers
input 21
input Grace
--- output
42   Grace
--- dialogs
[How many?]
  -> OK "21"
[Input name]
  -> OK "Grace"
''')),
    ])
    return pg


def libraries():
    pg = Page("libraries.html", "User libraries")
    pg.text(
        "A program can call the functions of a shared library (a `.so` file; a DLL on Windows) and read and "
        "write its variables. DLL names the library; DFUNC, SDFUNC and DVAR declare what the program uses "
        "of it, with the native types of the parameters. The library is loaded when the program is made "
        "(Make, Run); a library or a name that cannot be found gives a link error (\"Link Error: ...\"). "
        "A library named with a folder is looked for from the program's folder; a bare name is found as "
        "the system finds libraries. A library may report an error to the program through its exported "
        "variable `TavoretError`; the program then stops with \"DLL Error at line ...\" and the library's "
        "text.")
    pg.section("declare", "Declaring a library")
    pg.entries([
        E("DLL", ["DLL \"library\"", "DLL = \"library\""],
          "Names the library whose functions and variables the DFUNC, SDFUNC and DVAR declarations after "
          "it declare, up to the next DLL.",
          errors="\"Declaration of DLL function must be preceded by a 'dll' statement\"; the link error "
          "\"Cannot open ...\" when the library cannot be loaded.",
          ex=EX(r'''
DLL "libm.so.6"
DFUNC DOUBLE cbrt(DOUBLE x)
DFUNC DOUBLE hypot(DOUBLE, DOUBLE)
PRINTLN cbrt(27), hypot(3, 4)
--- output
3 5
''')),
        E("DFUNC DFUNCTION SDFUNC SDFUNCTION",
          ["DFUNC type name(type, type name, type&, type[], type[][], ...)",
           "DFUNC type name(...) : exported_name", "DFUNC", "   block of declarations",
           "SDFUNC type name(...)"],
          "Declares a function of the library: its result type (VOID or nothing for none), its name in the "
          "program, its parameters and, after a colon, the library's own name for it when that differs "
          "(the program's name must not be a keyword, and neither may the library's). A parameter is a native type, optionally "
          "with a name: passed by value; `type&` passes a variable by reference; `type[]` and `type[][]` "
          "pass a vector or matrix (the library receives a pointer to its elements, and may change them). "
          "A FUNCTION parameter takes a program function as a callback (see [[#callbacks|Callbacks]]); "
          "braces pass a structure (see [[#structures|Structures]]). Several declarations may follow in a "
          "block, one a line. SDFUNC declares a function with the standard calling convention of 32-bit "
          "Windows; on other systems it is the same as DFUNC.",
          errors="The link error \"Unresolved ... \" when the library has no such name; \"Type mismatch "
          "in a call to DLL function\" for an argument of the wrong type.",
          ex=EX(r'''
DLL "libm.so.6"
DFUNC
 ┌DOUBLE power(DOUBLE, DOUBLE) : pow
 └DOUBLE frexp(DOUBLE x, INT& exponent)
ex = 0
m = frexp(48, ex)
PRINTLN power(2, 10), m, ex
--- output
1024 0.75 6
''')),
        E("DVAR", ["DVAR type name()", "DVAR name(type)", "DVAR type name() : exported_name"],
          "Declares a variable of the library, used as a function: `DVAR type name()` makes `name()` read "
          "it, and `DVAR name(type)` makes `name(value)` write it.",
          ex=EX(r'''
DLL "libc.so.6"
DVAR INT optind()
DVAR set_optind(INT) : optind
PRINTLN optind()
set_optind(5)
PRINTLN optind()
--- output
1
5
''')),
        E("FREEDLL", ["FREEDLL", "FREEDLL \"library\""],
          "Unloads the user libraries of the program, or only the one named (by the name its DLL statement "
          "gives). Their functions cannot be called again in the same run (such a call stops the program "
          "with \"Internal error\"); the next Make or Run loads them again.",
          ex=EX(r'''
DLL "libm.so.6"
DFUNC DOUBLE cbrt(DOUBLE)
PRINTLN cbrt(8)
FREEDLL "libm.so.6"
PRINTLN "unloaded"
--- output
2
unloaded
''')),
    ])
    pg.section("types", "Native types")
    pg.entries([
        E("CHAR UCHAR SHORT USHORT INT UINT LONG ULONG FLOAT DOUBLE COMPLEX PTR POINTER UNSIGNED VOID",
          ["CHAR  UCHAR  SHORT  USHORT  INT  UINT  FLOAT  DOUBLE  COMPLEX  PTR",
           "UNSIGNED CHAR   UNSIGNED SHORT   UNSIGNED INT   VOID"],
          "The types of library parameters, results and variables: CHAR and UCHAR are 8-bit integers, "
          "SHORT and USHORT 16-bit, INT and UINT 32-bit, FLOAT and DOUBLE the 4- and 8-byte reals, COMPLEX "
          "a pair of DOUBLEs. LONG is INT and ULONG is UINT, 32 bits as on the system the language comes "
          "from; the 64-bit `long` and `size_t` of C on 64-bit Linux are declared as PTR. PTR and POINTER "
          "are unsigned integers of the size of an address (64 bits): an address or a size passed as a "
          "number. A string passed for a `CHAR[]` parameter reaches the library as a C string. UNSIGNED before CHAR, SHORT or INT is the same as UCHAR, USHORT, UINT. VOID is the "
          "result type of a function that returns nothing. The program's numbers are converted to and "
          "from these types at each call; a number outside the type's range gives \"Numeric error\".",
          ex=EX(r'''
DLL "libc.so.6"
DFUNC INT ffs(INT)
DFUNC INT upper(INT) : toupper
DFUNC UNSIGNED SHORT swap16(UNSIGNED SHORT) : htons
DFUNC PTR len_of(CHAR[], PTR) : strnlen
DLL "libm.so.6"
DFUNC FLOAT cbrtf(FLOAT)
PRINTLN ffs(8), upper(97), swap16(1), cbrtf(27), len_of("Tavoret", 100)
--- output
4 65 256 3 7
'''), title="Native types"),
    ])
    pg.section("callbacks", "Callbacks")
    pg.text(
        "A parameter written `type FUNCTION(parameters)` (optionally with a name after FUNCTION) takes a "
        "function of the program, passed as `@name`. When the library calls it, the program function "
        "runs with the converted arguments and its value goes back as the callback's result. The "
        "parameters are described like those of DFUNC; an array parameter gives its length as a number "
        "(`DOUBLE[3]`), as `#n` (the length is the value of the callback's n-th parameter) or as the "
        "name of an integer variable. Parameters passed by reference (`DOUBLE&`, and arrays without `~`) "
        "are written back into the library's memory when the program function returns; `~` after an "
        "array passes it by value, as a copy that is not written back. See [[@]] and [[~]] for "
        "examples.")
    pg.section("structures", "Structures")
    pg.text(
        "Braces in a parameter list describe a structure passed by address: `{INT, DOUBLE, CHAR[8]}`. The "
        "call gives one variable per field, in braces too: `f({count, value, name})`. The fields follow "
        "one another without gaps (a field of 4 bytes before one of 8 is not padded as a C compiler "
        "would: add an INT field where the C structure has a gap); a field passed by reference, an "
        "array without a length and a FUNCTION take the 8 bytes of an address. The fields are "
        "converted into the structure before the call and back into their variables after it, so the "
        "library's changes reach the program; structures cannot be nested "
        "(\"Unexpected '{' - structures cannot be nested\"). See [[{]] for an example.")
    return pg


def pages():
    return [control(), declarations(), output(), files(), libraries()]
