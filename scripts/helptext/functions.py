"""The built-in function pages: elementary and special functions, arrays and
statistics, numerical analysis and linear algebra, strings, dialogs and the
system."""

from .core import EX, E, Page

ELEMENTWISE = (
    "It works element by element: a scalar gives a scalar, an array of any rank an array of the same "
    "shape.")


def math():
    pg = Page("math.html", "Mathematical functions")
    pg.text(
        "These functions take a number or an array of numbers (real or complex) and work on every element: "
        "the result has the shape of the argument. An argument must be numeric: the compiler refuses a "
        "string (\"String used where Numeric is expected\" for a string variable, \"Unexpected ...\" for a "
        "string written in quotes, see [[messages.html#kinds|Kinds of values]]); where the result of a real argument is not real (the square root or logarithm of a "
        "negative number, the arcsine of 2), the result is complex. Booleans are not numbers: the compiler "
        "refuses them here. Angles are in radians.")
    pg.section("parts", "Parts of numbers, signs and rounding")
    pg.entries([
        E("ABS ABS2", ["ABS(x)", "ABS2(x)"],
          "ABS is the absolute value (the magnitude of a complex number), ABS2 its square. Both are real. "
          + ELEMENTWISE,
          ex=EX(r'''
ARRAY v = -2, 0, 3
PRINTLN ABS(v), ABS(3 + 4i), ABS2(3 + 4i)
--- output
2 0 3 5 25
''')),
        E("ARG PHASE ANGLE", "ARG(z)",
          "The angle of a complex number in the plane, from -pi to pi; 0 for a positive real number and "
          "pi for a negative one. PHASE and ANGLE are the same function. " + ELEMENTWISE,
          ex=EX(r'''
PRINTLN ARG(1i), PHASE(-1), ANGLE(1 + 1i)
--- output
1.571 3.142 0.7854
''')),
        E("REAL IMAG CONJ", ["REAL(z)", "IMAG(z)", "CONJ(z)"],
          "The real part, the imaginary part and the complex conjugate. A real argument is its own real "
          "part and conjugate, and has the imaginary part 0. " + ELEMENTWISE,
          ex=EX(r'''
z = 3 - 4i
PRINTLN REAL(z), IMAG(z), CONJ(z), IMAG(5)
--- output
3 -4 3+4i 0
''')),
        E("SIGN", "SIGN(x)",
          "-1, 0 or 1 by the sign of x. " + ELEMENTWISE,
          ex=EX(r'''
ARRAY v = -2.5, 0, 7
PRINTLN SIGN(v)
--- output
-1 0 1
''')),
        E("ROUND FLOOR CEIL TRUNC", ["ROUND(x)   FLOOR(x)   CEIL(x)   TRUNC(x)",
                                     "ROUND(x, n)   FLOOR(x, n)   CEIL(x, n)   TRUNC(x, n)"],
          "Rounding to whole numbers: ROUND adds one half and rounds down, FLOOR(x + 0.5) (so halves go "
          "upward: 2.5 gives 3, -2.5 gives -2; x + 0.5 is taken in extended precision, so the largest "
          "double below one half, 0.49999999999999994, gives 0, for a number and for an array alike), "
          "FLOOR down, CEIL up, TRUNC toward zero. With a second argument n, to a multiple of 10 to the "
          "power n: n = -2 rounds to hundredths, n = 2 to hundreds. " + ELEMENTWISE,
          errors="\"Non-integer order\" when n is not a whole number.",
          ex=EX(r'''
ARRAY v = -2.5, -0.5, 0.5, 2.5
PRINTLN ROUND(v), FLOOR(v), CEIL(v), TRUNC(v)
PRINTLN ROUND(3.14159, -2), ROUND(1234, 2), FLOOR(-3.14159, -1)
ARRAY h = 0.49999999999999994, 0.5
PRINTLN ROUND(0.49999999999999994), ROUND(h)
--- output
-2 0 1 3 -3 -1 0 2 -2 0 1 3 -2 0 0 2
3.14 1200 -3.2
0 0 1
''')),
    ])
    pg.section("powers", "Roots, exponentials and logarithms")
    pg.entries([
        E("SQRT", "SQRT(x)",
          "The square root; of a negative number it is imaginary. " + ELEMENTWISE,
          ex=EX(r'''
ARRAY v = 1, 4, 9
PRINTLN SQRT(2), SQRT(v), SQRT(-4)
--- output
1.414 1 2 3 0+2i
''')),
        E("EXP", "EXP(x)",
          "The exponential, E to the power x. " + ELEMENTWISE,
          errors="\"Numeric overflow\" above about 709.78 (EXP(709) is 8.2e+307).",
          ex=EX(r'''
PRINTLN EXP(1), EXP(0), EXP(PI * 1i)
--- output
2.718 1 -1+0i
''')),
        E("LOG LN LOG10", ["LOG(x)   LN(x)", "LOG10(x)"],
          "The natural logarithm (LN is the same) and the logarithm to base 10. Of a negative number the "
          "result is complex; of 0 it is minus infinity, with the error \"Division by zero\". "
          + ELEMENTWISE,
          ex=EX(r'''
PRINTLN LOG(E), LN(10), LOG10(1000), LOG(-1)
--- output
1 2.303 3 0+3.142i
''')),
    ])
    pg.section("trig", "Trigonometric and hyperbolic functions")
    pg.entries([
        E("SIN COS TAN COT SEC CSC", "SIN(x)   COS(x)   TAN(x)   COT(x)   SEC(x)   CSC(x)",
          "Sine, cosine, tangent, cotangent, secant (1/cos) and cosecant (1/sin) of an angle in radians. "
          + ELEMENTWISE,
          ex=EX(r'''
PRINTLN SIN(PI / 6), COS(0), TAN(PI / 4), COT(PI / 4), SEC(0), CSC(PI / 2)
--- output
0.5 1 1 1 1 1
''')),
        E("ASIN ACOS ATAN ACOT ATAN2", ["ASIN(x)   ACOS(x)   ATAN(x)   ACOT(x)", "ATAN2(y, x)"],
          "The inverse functions: arcsine and arccosine (complex outside -1 to 1), arctangent and "
          "arccotangent, in radians. ATAN2(y, x) is the angle of the point (x, y), from -pi to pi; y and x "
          "are real, and arrays of one shape (or a scalar with an array). " + ELEMENTWISE,
          errors="ATAN2: \"Type error\" for an argument with a non-zero imaginary part.",
          ex=EX(r'''
PRINTLN ASIN(1), ACOS(1), ATAN(1), ACOT(1), ATAN2(1, -1)
PRINTLN ASIN(2)
--- output
1.571 0 0.7854 0.7854 2.356
1.571+1.317i
''')),
        E("SINH COSH TANH COTH SECH CSCH", "SINH(x)   COSH(x)   TANH(x)   COTH(x)   SECH(x)   CSCH(x)",
          "The hyperbolic sine, cosine, tangent, cotangent, secant and cosecant. " + ELEMENTWISE,
          ex=EX(r'''
PRINTLN SINH(1), COSH(1), TANH(1), COTH(1), SECH(0), CSCH(1)
--- output
1.175 1.543 0.7616 1.313 1 0.8509
''')),
        E("ASINH ACOSH ATANH ACOTH", "ASINH(x)   ACOSH(x)   ATANH(x)   ACOTH(x)",
          "The inverse hyperbolic functions; ACOSH below 1, ATANH outside -1 to 1 and ACOTH inside it give "
          "complex results. " + ELEMENTWISE,
          ex=EX(r'''
PRINTLN ASINH(1), ACOSH(1), ATANH(0.5), ACOTH(2), ACOSH(0.5)
--- output
0.8814 0 0.5493 0.5493 0+1.047i
''')),
    ])
    pg.section("special", "Special functions")
    pg.entries([
        E("ERF", "ERF(x)",
          "The error function, 2/sqrt(pi) times the integral of exp(-t^2) from 0 to x; real arguments "
          "only. " + ELEMENTWISE,
          errors="\"Type error\" for a complex argument (the compiler warns \"Erf - Argument seems to be "
          "Complex (must be Real)\").",
          ex=EX(r'''
ARRAY x = 0, 0.5, 1, 2
PRINTLN ERF(x)
--- output
0 0.5205 0.8427 0.9953
''')),
        E("GAMMA GAMMALN", ["GAMMA(x)", "GAMMALN(x)"],
          "The gamma function (GAMMA(n + 1) is n factorial) and the natural logarithm of its magnitude, "
          "which stays finite where GAMMA overflows. " + ELEMENTWISE,
          ex=EX(r'''
PRINTLN GAMMA(5), GAMMA(0.5) ^ 2, GAMMALN(200)
--- output
24 3.142 857.9
''')),
        E("BESSJ BESSY", ["BESSJ(n, x)", "BESSY(n, x)"],
          "The Bessel functions of the first and second kind of the whole order n (a scalar, 0 or more) at "
          "x (a real scalar or array); BESSY only for x above 0. " + ELEMENTWISE,
          errors="\"Non-integer order\" for an order that is not a whole number of 0 or more; \"Complex "
          "is illegal\" for a complex argument; \"Negative value not allowed\" for BESSY of a negative x.",
          ex=EX(r'''
ARRAY x = 1, 2, 3
PRINTLN BESSJ(0, x)
PRINTLN BESSY(1, 2)
--- output
0.7652 0.2239 -0.2601
-0.107
''')),
    ])
    pg.section("random", "Random numbers and parity")
    pg.entries([
        E("RAND RANDOMIZE", ["RAND(x)", "RANDOMIZE seed", "RANDOMIZE"],
          "RAND(x) is a random number from 0 to x, both included, a new one for each element of an array "
          "argument: x times k / 32767 for a whole k from 0 to 32767, each k as likely, so RAND(x) is x "
          "itself about once in 32768 draws. Whole numbers from 1 to 6 with even chances (as near as "
          "32768 values allow) come from `FLOOR(RAND(5.9999)) + 1`; `FLOOR(RAND(6)) + 1` gives 7 when "
          "RAND(6) is 6. RANDOMIZE with a seed starts the sequence anew, so that the same seed gives the "
          "same numbers; without a seed it starts from the clock.",
          ex=EX(r'''
RANDOMIZE 7
a = RAND(1)
RANDOMIZE 7
PRINTLN a = RAND(1), a >= 0 AND a <= 1
r = RAND(1 + 0 * (1 TO 200000))
PRINTLN MIN(r) = 0, MAX(r) = 1
dice = FLOOR(RAND(5.9999 + 0 * (1 TO 100000))) + 1
PRINTLN MIN(dice), MAX(dice)
PRINTLN MAX(FLOOR(RAND(6 + 0 * (1 TO 100000))) + 1)
--- output
T T
T T
1 6
7
''')),
        E("ODD EVEN", ["ODD(n)", "EVEN(n)"],
          "TRUE for odd, or even, whole numbers; FALSE for numbers that are not whole. The result is "
          "Boolean, of the argument's shape.",
          errors="\"Complex is illegal\" for a complex number with an imaginary part.",
          ex=EX(r'''
ARRAY n = 1, 2, 3, 4.5
PRINTLN ODD(n), EVEN(n)
--- output
T F T F F T F F
''')),
    ])
    return pg


def arrays():
    pg = Page("arrays.html", "Arrays and statistics")
    pg.text(
        "Functions that ask about the shape of a value, find and sort its elements, and reduce it to sums, "
        "means and spreads. Positions are counted from the first index (1 unless [[FIRSTINDEX]] changed "
        "it).")
    pg.section("shape", "Shape")
    pg.entries([
        E("DIM", "DIM(a)",
          "The rank of a: the number of its dimensions, 0 for a scalar, 1 for a vector, 2 for a matrix, "
          "up to 8. (The sizes of the dimensions are given by [[LENGTH]].)",
          ex=EX(r'''
ARRAY v = 1, 2, 3
MATRIX m =
 ┌1, 2, 3
 └4, 5, 6
PRINTLN DIM(7), DIM(v), DIM(m), DIM("text")
--- output
0 1 2 0
''')),
        E("LENGTH", "LENGTH(a)",
          "The size of a: 1 for a scalar, the number of elements for a vector, and for an array of two or "
          "more dimensions a vector of the sizes of its dimensions (rows first).",
          ex=EX(r'''
ARRAY v = 1, 2, 3, 4
m[2, 3] : 0
PRINTLN LENGTH(5), LENGTH(v), LENGTH(m)
--- output
1 4 2 3
''')),
        E("TRANSPOSE TRANSP", "TRANSPOSE(a)",
          "The matrix with rows and columns exchanged; for more dimensions the last dimension becomes the "
          "first. A scalar or vector is returned as it is.",
          ex=EX(r'''
MATRIX m =
 ┌1, 2, 3
 └4, 5, 6
PRINTLN TRANSPOSE(m)
--- output
1 4
2 5
3 6
''')),
    ])
    pg.section("search", "Searching and sorting")
    pg.entries([
        E("MAX MIN", ["MAX(a)", "MIN(a)"],
          "The largest and the smallest element of a real or string array (of any rank); a scalar gives "
          "itself.",
          errors="\"Complex is illegal\" for complex values; \"Array is empty\" for a vector without "
          "elements.",
          ex=EX(r'''
ARRAY v = 3, -1, 4
MATRIX m =
 ┌1, 9
 └5, 2
PRINTLN MAX(v), MIN(v), MAX(m)
--- output
4 -1 9
''')),
        E("INDEX LOC", ["LOC(x, a)", "LOC(mask)"],
          "LOC(x, a) is the position of the first element of a equal to x: a number for a vector, a "
          "vector of indexes (one per dimension) for a larger array; when no element is equal the result "
          "is one past the last position. LOC(mask) of a Boolean vector is the vector of the positions of "
          "its TRUE elements. INDEX is the same function.",
          errors="\"Dimension error\" for an x that is not a scalar or an a that is; the compiler's \"Loc - Arguments are of different types\" when x "
          "and a are not both numbers or both strings.",
          ex=EX(r'''
ARRAY v = 3, 1, 4, 1, 5
MATRIX m =
 ┌1, 2, 3
 └4, 5, 6
PRINTLN LOC(4, v), LOC(9, v), INDEX(5, m)
PRINTLN LOC(v > 2)
--- output
3 6 2 2
1 3 5
''')),
        E("LOCMIN LOCMAX", ["LOCMIN(a)", "LOCMAX(a)"],
          "The position of the smallest or largest element: a number for a vector, a vector of indexes for "
          "a larger array.",
          errors="\"Dimension error\" for a scalar; \"Complex is illegal\"; \"Array is empty\".",
          ex=EX(r'''
ARRAY v = 3, 1, 4, 1, 5
MATRIX m =
 ┌1, 9
 └5, 2
PRINTLN LOCMIN(v), LOCMAX(v), LOCMAX(m)
--- output
2 5 1 2
''')),
        E("SORT", "SORT(v)",
          "The elements of a vector in ascending order: numbers by value, strings in the order of their "
          "characters. A single number is its own value.",
          errors="\"Dimension error\" for a matrix; \"Complex is illegal\" for complex numbers, which "
          "have no order.",
          ex=EX(r'''
ARRAY v = 3, 1, 4, 1, 5
ARRAY s = "pear", "apple", "fig"
PRINTLN SORT(v), SORT(s)
--- output
1 1 3 4 5 apple fig pear
''')),
    ])
    pg.section("reduce", "Sums and statistics")
    pg.entries([
        E("SUM PRODUCT PROD", ["SUM(a)   PRODUCT(a)", "SUM(a, k)   PRODUCT(a, k)"],
          "The sum and the product of all elements (real or complex). With k, along dimension k only: the "
          "result has one dimension less (the sums of the columns of a matrix for k = 1, of its rows for "
          "k = 2). A scalar or a vector has no dimension to keep: k is not looked at, and the result is "
          "the sum or product of all elements. PROD is PRODUCT.",
          errors="\"Dimension error\" for an array of two or more dimensions and a k that is not a whole "
          "number from 1 to its number of dimensions; \"Array is empty\".",
          ex=[EX(r'''
ARRAY v = 1, 2, 3, 4
MATRIX m =
 ┌1, 2, 3
 └4, 5, 6
PRINTLN SUM(v), PRODUCT(v), PROD(m)
PRINTLN SUM(m, 1), " | ", SUM(m, 2)
PRINTLN SUM(v, 2), SUM(7, 3)
--- output
10 24 720
5 7 9  |  6 15
10 7
'''), EX(r'''
MATRIX m =
 ┌1, 2, 3
 └4, 5, 6
PRINTLN SUM(m, 3)
--- output
--- messages
Main - Execution Error (line 4): Dimension error (m)
''')]),
        E("MEAN VAR STDEV", ["MEAN(a)   VAR(a)   STDEV(a)", "MEAN(a, k)   VAR(a, k)   STDEV(a, k)"],
          "The mean of the elements, their variance (the mean squared deviation from the mean, divided "
          "by N, not N - 1) and standard deviation (the square root of the variance). With k, along "
          "dimension k: the result has one dimension less. Unlike SUM, they take a k outside 1 to the "
          "number of dimensions as 1, without an error: `MEAN(m, 5)` of a matrix averages its columns. A "
          "scalar or a vector ignores k.",
          errors="A vector without elements has no mean: MEAN and VAR of it give nan and stop the program "
          "with \"Numeric error\" (`PRINTLN MEAN(v)` writes the nan before it stops); STDEV gives the "
          "complex nan+0i (the square root takes that nan for a negative number, as [[SQRT]] does) and "
          "stops it the same way. After [[HIDEERROR]] the program goes on with the nan. SUM and PROD say "
          "\"Array is empty\".",
          ex=[EX(r'''
ARRAY v = 1, 2, 3, 4
PRINTLN MEAN(v), VAR(v), STDEV(v), MEAN(v, 2)
MATRIX m =
 ┌1, 2, 3
 └4, 5, 9
PRINTLN MEAN(m, 1), " | ", MEAN(m, 2)
PRINTLN MEAN(m, 5), " | ", VAR(m, 0)
--- output
2.5 1.25 1.118 2.5
2.5 3.5 6  |  2 6
2.5 3.5 6  |  2.25 2.25 9
'''), EX(r'''
ARRAY b = FALSE, FALSE
v = LOC(b)
PRINTLN LENGTH(v)
PRINTLN MEAN(v)
--- output
0
nan
--- messages
Main - Execution Error (line 4): Numeric error
'''), EX(r'''
ARRAY b = FALSE, FALSE
v = LOC(b)
HIDEERROR
x = VAR(v)
s = STDEV(v)
PRINTLN x, " ", DIM(x), " ", s
--- output
nan   0   nan+0i
--- messages
Main - Execution Error (line 4): Numeric error
''')]),
    ])
    return pg


def analysis():
    pg = Page("analysis.html", "Numerical analysis and linear algebra")
    pg.text(
        "Interpolation and least-squares fits of sampled data, Fourier transforms, roots, integrals and "
        "derivatives, and matrix functions. Sampled data are two vectors of the same length: the values y "
        "and the points x where they were taken (x increasing or decreasing).")
    pg.section("interp", "Interpolation and fitting")
    pg.entries([
        E("LINTERP INTERP", ["LINTERP(y, x, t)", "INTERP(y, x, t)"],
          "The sampled values y (at the points x) interpolated at t: LINTERP along straight lines, INTERP "
          "along a natural cubic spline. t may be a scalar or an array; the result has its shape. Outside "
          "the points the first and last pieces go on.",
          errors="\"Argument must be monotonic (increasing or decreasing)\" when x is not; \"Length "
          "mismatch\" for vectors of different lengths or of fewer than 2 points; \"Complex is "
          "illegal\".",
          ex=EX(r'''
ARRAY x = 1, 2, 3, 4
ARRAY y = 10, 20, 40, 80
PRINTLN LINTERP(y, x, 2.5), INTERP(y, x, 2.5)
ARRAY t = 1.5, 3.5
PRINTLN LINTERP(y, x, t)
--- output
30 27.75
15 60
''')),
        E("FITLINE", ["FITLINE(x, y)", "FITLINE(x, y, s)"],
          "The straight line through sampled data by least squares: the vector (intercept, slope). With "
          "s, the errors of the values (positive), each point is weighted by 1/s^2.",
          errors="\"Length mismatch\"; \"Must be positive\" for an error of 0 or less.",
          ex=EX(r'''
ARRAY x = 0, 1, 2, 3
ARRAY y = 1, 3, 5, 7
PRINTLN FITLINE(x, y)
--- output
1 2
''')),
        E("FITPOLY FITCHEBY", ["FITPOLY(x, y, n)   FITPOLY(x, y, n, s)",
                               "FITCHEBY(x, y, n)   FITCHEBY(x, y, n, s)"],
          "The polynomial of degree n through sampled data by least squares: FITPOLY gives its n + 1 "
          "coefficients, lowest power first (for [[POLY]]); FITCHEBY gives the coefficients c0, c1, ... of "
          "the same fit as a sum of Chebyshev polynomials T0(u), T1(u), ... of u = (2x - (lo + hi)) / (hi - "
          "lo), which maps the range lo to hi of the points onto -1 to 1. With s, the errors of the values, "
          "the points are weighted by 1/s^2.",
          errors="\"Degree must be an integer - smaller than the number of data points\".",
          ex=EX(r'''
ARRAY x = 0, 1, 2, 3
ARRAY y = 1, 2, 5, 10
c = FITPOLY(x, y, 2)
OUTZERO 10
PRINTLN c
PRINTLN POLY(c, 4)
--- output
1 0 1
17
''')),
        E("FITBASIS", ["FITBASIS(B, y)", "FITBASIS(B, y, s)"],
          "A least-squares fit of y by any functions: each column of the matrix B holds one function's "
          "values at the points (one row per point); the result holds one coefficient per column.",
          errors="\"Degree must be an integer - smaller than the number of data points\" when B has "
          "more columns than rows; \"Length mismatch\".",
          ex=EX(r'''
x = 0 TO 3 BY 1
y = 2 + 3 * EXP(x)
B[4, 2] : 1
B[*, 2] = EXP(x)
PRINTLN FITBASIS(B, y)
--- output
2 3
''')),
        E("POLY", "POLY(c, t)",
          "The polynomial with the coefficients c (lowest power first) at t; t may be an array.",
          ex=EX(r'''
ARRAY c = 1, 0, 2
ARRAY t = 0, 1, 2
PRINTLN POLY(c, 3), POLY(c, t)
--- output
19 1 3 9
''')),
    ])
    pg.section("fourier", "Fourier transforms")
    pg.entries([
        E("FFT IFFT", ["FFT(a)   IFFT(a)", "FFT(a, k)   IFFT(a, k)", "FFT(v)   IFFT(v)   (as statements)"],
          "The discrete Fourier transform of a real or complex array along every dimension (or along "
          "dimension k only): X[k] = sum of x[j] exp(2 pi i j k / n) for FFT and with -i for IFFT, "
          "without normalisation, so IFFT(FFT(x)) is n times x. Every transformed dimension must have a "
          "length that is a power of 2. The result is complex. Written as a statement with a variable, "
          "`FFT(v)` transforms the variable itself.",
          errors="\"Length is not a power of 2\"; \"Dimension error\" for a scalar or a k outside the "
          "rank.",
          ex=EX(r'''
ARRAY s = 1, 2, 3, 4
f = FFT(s)
PRINTLN f
PRINTLN REAL(IFFT(f)) / 4
FFT(s)
PRINTLN s
--- output
10+0i -2-2i -2+0i -2+2i
1 2 3 4
10+0i -2-2i -2+0i -2+2i
''')),
        E("FFTS IFFTS SHIFFT", ["FFTS(a)   IFFTS(a)   SHIFFT(a)", "FFTS(a, k)   IFFTS(a, k)   SHIFFT(a, k)"],
          "FFTS and IFFTS are FFT and IFFT with the zero frequency moved to the middle of each transformed "
          "dimension (IFFTS expects it there); SHIFFT makes that move alone, exchanging the two halves. "
          "They also work as statements on a variable.",
          errors="As [[FFT]].",
          ex=EX(r'''
ARRAY s = 1, 2, 3, 4
PRINTLN SHIFFT(s)
PRINTLN FFTS(s)
--- output
3 4 1 2
-2+0i -2+2i 10+0i -2-2i
''')),
    ])
    pg.section("calculus", "Roots, integrals and derivatives")
    pg.text(
        "ROOT, INTEG, DEFINT and DERIV take as first argument an expression in `$`, the formal variable "
        "(see [[$]]), which may call the program's functions; the method evaluates it as often as it "
        "needs. AROOT, AINTEG, ADEFINT and ADERIV work on sampled data, through the natural cubic spline "
        "of the samples.")
    pg.entries([
        E("ROOT ZERO", ["ROOT(expression in $, start)", "ROOT(expression in $, start, tolerance)"],
          "A root of the expression near the start value, to the tolerance (1e-6 when left out; a tolerance "
          "of 0 or less is taken as 1e-6). With an array of start values, one root per start "
          "value. ZERO is ROOT.",
          errors="\"Not converging\" when no root is found.",
          ex=EX(r'''
FUNCTION f(x) = x ^ 3 - 2 * x - 5
PRINTLN ROOT(f($), 2), ROOT(COS($) - $, 1, 1e-10)
--- output
2.095 0.7391
''')),
        E("DEFINT", ["DEFINT(expression in $, a, b)", "DEFINT(expression in $, a, b, tolerance)"],
          "The integral of the expression from a to b, to the tolerance (1e-6 when left out); with arrays "
          "of limits, one integral per pair.",
          errors="\"Dimension error\" for limits of different ranks; \"Not converging\".",
          ex=EX(r'''
PRINTLN DEFINT($ ^ 2, 0, 3), DEFINT(EXP(-$ ^ 2), -10, 10) ^ 2
--- output
9 3.142
''')),
        E("INTEG", ["INTEG(expression in $, x)", "INTEG(expression in $, x, tolerance)"],
          "The running integral over the vector x: element i is the integral from x[1] to x[i].",
          errors="\"Dimension error\" when x is not a vector.",
          ex=EX(r'''
x = 0 TO 3 BY 1
PRINTLN INTEG(2 * $, x)
--- output
0 1 4 9
''')),
        E("DERIV", "DERIV(expression in $, x)",
          "The derivative of the expression at x (a scalar or an array).",
          ex=EX(r'''
ARRAY x = 0, 1, 2
PRINTLN DERIV($ ^ 3, x), DERIV(SIN($), 0)
--- output
0 3 12 1
''')),
        E("AROOT AZERO", "AROOT(y, x)",
          "The first point where the sampled values y (at x) cross zero, found on their cubic spline. "
          "AZERO is AROOT.",
          errors="\"Not converging\" when the values do not change sign; \"Length mismatch\"; "
          "\"Argument must be monotonic (increasing or decreasing)\" for x.",
          ex=EX(r'''
x = 0 TO 3 BY 0.5
y = x ^ 2 - 2
PRINTLN AROOT(y, x)
--- output
1.414
''')),
        E("AINTEG ADEFINT", ["AINTEG(y, x)", "ADEFINT(y, x)", "ADEFINT(y, x, a, b)"],
          "The integral of sampled values over their natural cubic spline (the spline whose curvature is 0 "
          "at the first and last points, so that it differs a little from the sampled function near the "
          "ends): AINTEG the running integral from the first point to each point, ADEFINT the integral "
          "over all points, or from a to b.",
          errors="\"Length mismatch\"; \"Argument must be monotonic (increasing or decreasing)\"; ADEFINT: "
          "\"Complex is illegal\".",
          ex=EX(r'''
x = 0 TO 2 BY 0.5
y = x ^ 2
PRINTLN AINTEG(y, x)
PRINTLN ADEFINT(y, x), ADEFINT(y, x, 0, 1)
--- output
0 0.04911 0.3393 1.129 2.679
2.679 0.3393
''')),
        E("ADERIV", "ADERIV(y, x)",
          "The derivative of sampled values at each point, from their natural cubic spline (see [[AINTEG]]).",
          ex=EX(r'''
x = 0 TO 2 BY 0.5
y = x ^ 2
PRINTLN ADERIV(y, x)
--- output
0.2857 0.9286 2 3.071 3.714
''')),
    ])
    pg.section("linear", "Linear algebra")
    pg.entries([
        E("DET INV TRACE", ["DET(A)", "INV(A)", "TRACE(A)"],
          "The determinant, the inverse and the trace (sum of the diagonal) of a square matrix, real or "
          "complex. The inverse of a [[MATRIX]] is a MATRIX.",
          errors="\"Matrix must be square\"; \"Dimension error\" for a vector; INV: \"Singular matrix\"; DET: "
          "\"Singular matrix\" for a matrix of 4 rows or more whose pivots differ by more than a number's "
          "precision (an exactly singular matrix has determinant 0 without an error). After "
          "[[HIDEERROR]] a failed DET or TRACE gives 0, a failed INV leaves A.",
          ex=EX(r'''
MATRIX A =
 ┌4, 7
 └2, 6
PRINTLN DET(A), TRACE(A)
PRINTLN INV(A)
PRINTLN A * INV(A)
--- output
10 10
0.6 -0.7
-0.2 0.4
1 0
0 1
''')),
        E("IDENT", "IDENT(n)",
          "The identity matrix whose last index is n: n by n with the first index 1. It is a [[MATRIX]].",
          errors="\"Index not integer\"; \"Index out of range\" when n is below the first index.",
          ex=EX(r'''
PRINTLN IDENT(3)
--- output
1 0 0
0 1 0
0 0 1
''')),
        E("LINSOL", "LINSOL(A, b)",
          "The solution x of the linear system A x = b, for a square matrix A (real or complex) and a "
          "vector b of its size.",
          errors="\"Singular matrix\" when the system has no single solution; \"Matrix must be square\"; "
          "\"Length mismatch\". After [[HIDEERROR]] a singular system gives b: the result is a vector of "
          "b's length either way.",
          ex=[EX(r'''
MATRIX A =
 ┌2, 1
 └1, 3
ARRAY b = 3, 5
PRINTLN LINSOL(A, b)
--- output
0.8 1.4
'''), EX(r'''
MATRIX Z =
 ┌1, 2
 └2, 4
ARRAY u = 5, 6
HIDEERROR
x = LINSOL(Z, u)
PRINTLN DIM(x), " ", x, " error", ERRVAL
--- output
1   5 6  error 24
--- messages
Main - Execution Error (line 6): Singular matrix
''')]),
        E("LINSOLSVD SVD", ["LINSOLSVD(A, b)", "SVD(A)"],
          "SVD(A) is the singular value decomposition of a real m by n matrix, as one matrix of m + n + 1 "
          "rows: the m rows of U, the n rows of V, and one row of the n singular values (A = U diag(w) "
          "V transposed). LINSOLSVD(A, b) solves A x = b through it, also for a matrix that is not square "
          "or is singular: the least-squares solution of smallest length.",
          errors="\"Complex is illegal\"; \"Length mismatch\" when b does not have A's row count.",
          ex=EX(r'''
MATRIX A =
 ┌1, 1
 │1, 2
 └1, 3
ARRAY b = 1, 2, 2
PRINTLN LINSOLSVD(A, b)
s = SVD(A)
PRINTLN LENGTH(s)
--- output
0.6667 0.5
6 2
''')),
        E("PACKCOMPLEX UNPACKCOMPLEX", ["PACKCOMPLEX(c)   UNPACKCOMPLEX(r)", "PACKCOMPLEX(c, r)   "
                                         "UNPACKCOMPLEX(r, c)"],
          "PACKCOMPLEX makes a complex array a real one whose last dimension is twice as long, real and "
          "imaginary parts in turn; UNPACKCOMPLEX goes back. With a second argument they write into that "
          "variable, which must have the right type and length.",
          errors="\"Type error\" when the argument is not complex (PACKCOMPLEX) or not real "
          "(UNPACKCOMPLEX); \"Length mismatch\" for a target of the wrong length.",
          ex=EX(r'''
VECTOR c = 1 + 2i, 3 - 4i
r = PACKCOMPLEX(c)
PRINTLN r
PRINTLN UNPACKCOMPLEX(r)
--- output
1 2 3 -4
1+2i 3-4i
''')),
    ])
    pg.section("diffraction", "Diffraction")
    pg.entries([
        E("__HFDI", "__HFDI(A, s, t, u, v, w, z)",
          "The field of a plane wave front carried to a parallel plane at the distance s: the "
          "Rayleigh-Sommerfeld diffraction integral of the first kind, summed directly with trapezoid "
          "weights. A is the field in the first plane, a real or complex matrix whose rows lie at the "
          "coordinates v and whose columns lie at the coordinates u (vectors as long as A has rows and "
          "columns); t is the wavelength, in the unit of the coordinates. The result is a complex matrix of "
          "the field at the rows z and the columns w of the second plane:\n\n"
          "R(q, d) = s / (i t) \u00b7 \u03a3p \u03a3c wv(p) wu(c) A(p, c) e^(i k r) / r\u00b2,\n\n"
          "with k = 2\u03c0 / t, r the distance from the point (v(p), u(c)) of the first plane to the "
          "point (z(q), w(d)) of the second, and wv, wu the trapezoid weights of the coordinates (1 for a "
          "single point). The work grows with the product of the four lengths and may take long: Stop "
          "(F5), or Ctrl+C in `tavrun`, ends it with \"User Break\". The name begins with two underscores, "
          "so that it stays out of the way of the program's own names; the program editor does not show it "
          "as a keyword.",
          errors="\"Length mismatch\" when u or v does not fit A; \"Must be positive\" for a wavelength of "
          "0 or less; \"Dimension error\" for a scalar A or a coordinate that is no vector; \"Complex is "
          "illegal\" for complex coordinates, distance or wavelength.",
          ex=EX(r'''
a[1, 1] : 1
p[1] : 0
PRINTLN __HFDI(a, 1, 1, p, p, p, p)
ARRAY w = 0, 0.5, 1
PRINTLN ABS(__HFDI(a, 2, 0.5, p, p, w, p))
--- output
0-1i
1 0.9412 0.8
''')),
    ])
    return pg


def strings():
    pg = Page("strings.html", "Strings")
    pg.text(
        "String functions work on a string or, element by element, on a string array. Positions in a "
        "string count from 0 (the first character is at position 0), whatever [[FIRSTINDEX]] says. A "
        "further argument (a position, a length, a text) is a scalar that applies to every element, or "
        "an array of the string array's shape. Strings are joined with [[&]].")
    pg.entries([
        E("STRLEN", ["STRLEN(s)", "STRLEN(s, n)   (a statement)"],
          "The number of characters. As a statement with a variable and a length, it sets the length of "
          "the string: shorter cuts it, longer pads it with blanks.",
          ex=EX(r'''
ARRAY w = "one", "three"
PRINTLN STRLEN("Hello"), STRLEN(w)
s = "abcdef"
STRLEN(s, 3)
PRINTLN s
--- output
5 3 5
abc
''')),
        E("STRUPPER STRUPP STRLOWER STRLOW", ["STRUPPER(s)", "STRLOWER(s)"],
          "The string in upper case and in lower case. STRUPP and STRLOW are the same functions.",
          ex=EX(r'''
PRINTLN STRUPPER("Tavoret 1.7"), " ", STRLOWER("ABC")
--- output
TAVORET 1.7   abc
''')),
        E("STRPOS", "STRPOS(s, t)",
          "The position of the first occurrence of t in s (from 0), or -1 when there is none.",
          ex=EX(r'''
s = "Hello, World"
PRINTLN STRPOS(s, "World"), STRPOS(s, "H"), STRPOS(s, "xyz")
--- output
7 0 -1
''')),
        E("STRSUB SUBSTR", ["STRSUB(s, p)", "STRSUB(s, p, n)"],
          "The part of s from position p (from 0) to the end, or n characters from p. A part beyond the "
          "end is empty. SUBSTR is STRSUB.",
          ex=EX(r'''
s = "Hello, World"
PRINTLN STRSUB(s, 7), " | ", SUBSTR(s, 0, 5), " | ", STRSUB(s, 3, 2)
--- output
World  |  Hello  |  lo
''')),
        E("STRINS", "STRINS(s, p, t)",
          "A statement: inserts t into the string variable s before position p (from 0).",
          ex=EX(r'''
s = "abcdef"
STRINS(s, 3, "XY")
PRINTLN s
--- output
abcXYdef
''')),
        E("STRDEL", ["STRDEL(s, p)", "STRDEL(s, p, n)"],
          "A statement: deletes from the string variable s the characters from position p (from 0) to the "
          "end, or n characters from p.",
          ex=EX(r'''
s = "abcXYdef"
STRDEL(s, 3, 2)
PRINTLN s
STRDEL(s, 4)
PRINTLN s
--- output
abcdef
abcd
''')),
        E("STRTONUM", "STRTONUM(s)",
          "The number that the text of s reads as; 0 when it holds no number.",
          ex=EX(r'''
ARRAY s = "42", "-1.5", "2.5e3"
PRINTLN STRTONUM(s), STRTONUM("12") + 1
--- output
42 -1.5 2500 13
''')),
        E("NUMTOSTR", "NUMTOSTR(x)",
          "The text of a number, with six significant digits (whatever [[OUTPREC]] says); element by "
          "element for arrays. A number of more than six digits before the point, or one below 0.0001, is "
          "written with an exponent (`1E+06`, `1.23457E+06`, `1E-05`); a complex number is written as its "
          "real part, \" + \" and its imaginary part with its own sign and an i (`1 + -2i`).",
          errors="The compiler refuses a string: \"String used where Numeric is expected\" for a string "
          "variable, \"Unexpected 'a'\" for `NUMTOSTR(\"a\")`.",
          ex=EX(r'''
PRINTLN "pi is about " & NUMTOSTR(PI)
ARRAY v = 1, 2.5
PRINTLN NUMTOSTR(v) & "!"
PRINTLN NUMTOSTR(1000000), " ", NUMTOSTR(1234567), " ", NUMTOSTR(0.00001)
PRINTLN NUMTOSTR(1 - 2i), " ", NUMTOSTR(3 + 0.5i)
--- output
pi is about 3.14159
1! 2.5!
1E+06   1.23457E+06   1E-05
1 + -2i   3 + 0.5i
''')),
    ])
    return pg


def dialogs():
    pg = Page("dialogs.html", "Dialogs, time and the system")
    pg.text(
        "A running program can show message boxes, ask questions, offer a menu and the file dialogs; it "
        "waits until the user answers. `tavrun` takes the answers from the file given with `--answers` "
        "(see [[tavrun.html|The player tavrun]]) and reports each dialog on its error output. The "
        "arguments of the message functions are two strings: the **title** first, then the text.")
    pg.section("messages", "Message boxes and questions")
    pg.entries([
        E("MESSAGE WMESSAGE SMESSAGE", ["MESSAGE(title, text)", "WMESSAGE(title, text)",
                                        "SMESSAGE(title, text)"],
          "Shows a message box with the title in its caption, the text and an OK button: MESSAGE with the "
          "information icon, WMESSAGE with the warning icon, SMESSAGE with the stop icon. They are "
          "statements.",
          errors="The compiler warns \"Message text cannot be an array\" (\"Message title ...\"), and "
          "the run stops with \"Dimension error\".",
          ex=EX(r'''
MESSAGE("Result", "The computation is done.")
WMESSAGE("Careful", "The values are large.")
--- output
--- dialogs
[Result] The computation is done.
  style 0x40 -> OK
[Careful] The values are large.
  style 0x30 -> OK
''')),
        E("YNMESSAGE YNCMESSAGE OCMESSAGE", ["YNMESSAGE(title, text)", "YNCMESSAGE(title, text)",
                                            "OCMESSAGE(title, text)"],
          "Asks a question: YNMESSAGE with Yes and No, YNCMESSAGE with Yes, No and Cancel, OCMESSAGE with "
          "OK and Cancel. As functions they give 1 for Yes (or OK), -1 for No and 0 for Cancel; they may "
          "also stand as statements, when the answer does not matter.",
          ex=EX(r'''
a = YNMESSAGE("Question", "Go on?")
b = YNCMESSAGE("Question", "Save the results?")
c = OCMESSAGE("Question", "Start?")
PRINTLN a, b, c
--- answers
button No
button Cancel
button OK
--- output
-1 0 1
--- dialogs
[Question] Go on?
  style 0x24 -> No
[Question] Save the results?
  style 0x23 -> Cancel
[Question] Start?
  style 0x21 -> OK
''')),
    ])
    pg.section("menus", "Menus and file dialogs")
    pg.entries([
        E("MENU", "MENU(x, y, items)",
          "Shows a pop-up menu of the strings of the vector items at the point (x, y) of the program "
          "window and gives the number of the item chosen (from 1), or 0 when the menu was closed "
          "without a choice.",
          errors="\"Dimension error\" for x or y not scalars, or items of more than one dimension.",
          ex=EX(r'''
ARRAY colours = "Red", "Green", "Blue"
k = MENU(10, 20, colours)
PRINTLN "chosen: ", k
--- answers
menu 2
--- output
chosen:  2
--- dialogs
[menu at 10,20] 1:Red 2:Green 3:Blue
  -> Green
''')),
        E("FOPENDLG FSAVEDLG", ["FOPENDLG(title, name, filters)", "FSAVEDLG(title, name, filters)"],
          "The Open and Save As dialogs: the title, the file name proposed, and a matrix of strings with "
          "one row per file type: its description and its pattern. The result is the chosen path, or an "
          "empty string when the user cancels. The path holds one character for each the file system "
          "shows (\u00e9 is one character); a path with a character that the program's strings cannot "
          "hold (such as \u015d) gives an empty string and \"File Open error\".",
          errors="\"Dimension error\" when filters is not a matrix; \"File Open error (the chosen name "
                 "holds a character Windows-1252 lacks)\" for a path no string of the program can hold.",
          ex=EX(r'''
MATRIX types =
 ┌"Text files", "*.txt"
 └"All files", "*"
p = FOPENDLG("Open data", "", types)
q = FSAVEDLG("Save data", "out.txt", types)
PRINTLN "[", p, "] [", q, "]"
--- answers
open /home/ada/data.txt
save
--- output
[ /home/ada/data.txt ] [  ]
--- dialogs
[Open data] Open dialog, name ""
  -> "/home/ada/data.txt"
[Save data] Save As dialog, name "out.txt"
  -> Cancel
''')),
    ])
    pg.section("time", "Time and the system")
    pg.entries([
        E("CLOCK", "CLOCK",
          "The time in milliseconds (1000 per second) since Tavoret, or `tavrun`, started: a clock that "
          "only goes forward, whatever the time of day does. The difference of two readings measures the "
          "time between them.",
          ex=EX(r'''
t0 = CLOCK
WAIT 1
elapsed = CLOCK - t0
PRINTLN elapsed >= 1000
--- output
T
''')),
        E("TIME", "TIME",
          "The current date and time as a string: month/day/year hours:minutes:seconds, as "
          "`12/24/25 18:30:05`.",
          ex=EX(r'''
now = TIME
PRINTLN STRLEN(now), STRSUB(now, 2, 1), STRSUB(now, 11, 1)
--- output
17 / :
''')),
        E("SYSTEM", ["SYSTEM(command)", "r = SYSTEM(command)"],
          "Runs a command of the operating system (with the shell, in the folder that [[DIRECTORY]] set) "
          "and gives its exit status: 0 for success. It may also stand as a statement. What the command "
          "writes does not go into the Draft: it goes where Tavoret's own output goes (the terminal that "
          "started Tavoret, if any). With `tavrun` that is its standard output, so the command's lines "
          "stand among the Draft's lines, after what the program printed before. To use a command's "
          "output in the program, send it into a file and read the file, as below.",
          ex=EX(r'''
r = SYSTEM("echo made by a command > note.txt")
FILE f = "note.txt"
line = ""
READLN f line
PRINTLN r, " ", line, " ", SYSTEM("exit 3")
--- output
0   made by a command   3
''')),
        E("BITMAP", "BITMAP(file)",
          "Reads a picture file (BMP, PNG, JPEG, PGM and the other formats of the system's image reader) into a "
          "real matrix of its height by its width; each element is the colour of a pixel as red x 65536 + "
          "green x 256 + blue. Graphs and images of the documents show such matrices.",
          errors="\"File Open error\" when the file cannot be read as a picture.",
          ex=EX(r'''
b = BITMAP("gray.pgm")
PRINTLN LENGTH(b)
PRINTLN b / 65793
--- file gray.pgm
P2
3 2
255
0 128 255
255 128 0
--- output
2 3
0 128 255
255 128 0
''')),
    ])
    return pg


def pages():
    return [math(), arrays(), analysis(), strings(), dialogs()]
