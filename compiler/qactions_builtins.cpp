// Rule actions of the built-in functions and procedures and of the heads
// of the built-ins that take a formal expression (rules 431 to 604).
#include "compiler/qactionutil.h"
#include "compiler/qtoken.h"

namespace {

// The rank of LENGTH, INDEX with two arguments, LOCMIN and LOCMAX.
int lengthRank(int r) { return r > 1 ? 1 : r < 0 ? r : 0; }

// For results with the type and rank of an argument: the value is passed on and its descriptor is
// not touched.
void valueOf(qParser& p, qParseValue* rhs, int k) { setValue(p, S(k)); }

void valueWithType(qParser& p, qParseValue* rhs, int k, int type)
{
    // The descriptor is set after the value, so the type given here is the one that stands. The
    // rest of the descriptor comes from operand k.
    setValue(p, S(k));
    setValueDescriptor(p, withType(I(k), type));
}

void valueAtLeastReal(qParser& p, qParseValue* rhs, int k)
{
    setValue(p, S(k));
    // Relies on the order of the type constants: a type below VT_REAL is raised to it, while
    // VT_REAL and those above it stay. A new type must be placed in that order with this test in
    // mind.
    qExprInfo i = I(k);
    if (i.type < VT_REAL)
        i.type = VT_REAL;
    setValueDescriptor(p, i);
}

// For results whose type and rank do not come from a passed-on value. Only a descriptor is set;
// rank 0 is a scalar, 1 a vector and 2 a matrix.
void fixedValue(qParser& p, int kind, int type, int rank) { setValueDescriptor(p, makeInfo(kind, type, rank, 0)); }

// SUM, PRODUCT, MEAN, STDEV, VAR with one or two arguments.
void reduction(qParser& p, qParseValue* rhs, int rule, void (*emit)(qParser&, int), const char* name)
{
    bool two = (rule & 1) != 0;  // the two-argument forms have the odd numbers 441 ... 449
    FIRST emit(p, two ? 1 : 0);
    LAST if (two) checkSecondScalar(p, name, I(5));
    setValue(p, S(3));
    // With a second argument one dimension is reduced away, so rank 3 gives 2 and rank 2 gives 1;
    // a rank of 1 or less gives 0. With one argument the whole array is reduced and the rank is 0.
    int r = I(3).rank;
    setValueDescriptor(p, withRank(I(3), two ? (r > 1 ? r - 1 : 0) : 0));
}

// ROUND, FLOOR, CEIL, TRUNC with one or two arguments.
void rounding(qParser& p, qParseValue* rhs, bool two, void (*emit)(qParser&, int), const char* name)
{
    // The flag tells the emitter whether a second argument is present. The caller works it out,
    // because the two-argument rules have even numbers here and odd ones in reduction().
    FIRST emit(p, two ? 1 : 0);
    LAST if (two) checkSecondScalar(p, name, I(5));
    valueWithType(p, rhs, 3, VT_INTEGER);
}

// Shared by the functions of one argument that work element by element: the result follows operand
// 3, but an integer argument gives a real result.
void elementwise(qParser& p, qParseValue* rhs, void (*emit)(qParser&))
{
    FIRST emit(p);
    valueAtLeastReal(p, rhs, 3);
}

// The statement forms of the transforms: a numeric variable changed in place.
void inPlaceTransform(qParser& p, qParseValue* rhs, bool two, const char* name)
{
    // The caller has already emitted the code, so only checks are left, and no value is set
    // because a statement has no result. The transform's own checks run only when checkInfoType
    // returns zero.
    LAST {
        if (!checkInfoType(p, S(3), VT_INTEGER)) {
            if (two)
                checkTransformArguments(p, name, I(3), I(5));
            else
                checkTransformArgument(p, name, I(3));
        }
    }
}

void formalMark(qParser& p, int depth, const char* name)
{
    // Opens what formalHead() closes, in mirrored order: raise and begin here, end and lower
    // there. Both must be given the same depth for one built-in.
    FIRST {
        emitRaiseDepth(p, depth);
        beginFormalExpression(p);
    }
    // The nesting check comes before the flag is set, while the flag still tells whether an outer
    // formal expression is open. After the assignment it would be 1 in every case.
    LAST checkFormalNesting(p, name);
    p.inFormalExpression = 1;
}

void formalHead(qParser& p, qParseValue* rhs, int depth)
{
    FIRST {
        endFormalExpression(p);
        emitLowerDepth(p, depth);
    }
    // The flag is a plain 0 or 1 and not a count, so closing a head clears it whatever it was
    // before the mark.
    p.inFormalExpression = 0;
    setValue(p, S(4));
}

}  // namespace

// Dispatches on the rule number. FIRST and LAST guard the statement or block after them, emission
// under the one and checks under the other; what stands outside them, mainly the result's value
// and descriptor, is done on each call. Several cases work out their variant from the rule number,
// so renumbering the grammar means revisiting the arithmetic, the comparisons and the name tables
// here.
void runBuiltinAction(qParser& p, int rule, qParseValue* rhs)
{
    switch (rule) {
    case 431:
        FIRST emitDim(p);
        fixedValue(p, VK_VARIABLE, VT_INTEGER, 0);
        break;
    case 432:
        FIRST emitLength(p);
        // A scalar or vector gives one number, and rank 2 or more gives a vector with one entry
        // per dimension. A negative rank passes through unchanged.
        fixedValue(p, VK_VARIABLE, VT_INTEGER, lengthRank(I(3).rank));
        break;
    case 433:
    case 434:
        FIRST {
            if (rule == 433)
                emitMax(p);
            else
                emitMin(p);
        }
        // The extreme element has the type of the array, so the descriptor is the argument's with
        // the rank set to 0.
        setValue(p, S(3));
        setValueDescriptor(p, withRank(I(3), 0));
        break;
    case 435:
        FIRST emitIndex(p, 0);
        LAST checkLoc2(p, I(3), I(5));
        fixedValue(p, VK_VARIABLE, VT_INTEGER, lengthRank(I(3).rank));
        break;
    case 436:
        // The flag 1 selects the one-argument form. Its result is a vector whatever the rank of
        // the argument, unlike rule 435, where the rank follows lengthRank().
        FIRST emitIndex(p, 1);
        LAST checkLoc(p, I(3));
        fixedValue(p, VK_VARIABLE, VT_INTEGER, 1);
        break;
    case 437:
    case 438:
        FIRST {
            if (rule == 437)
                emitLocMin(p);
            else
                emitLocMax(p);
        }
        LAST checkArrayArgument(p, rule == 437 ? "LocMin" : "LocMax", I(3));
        fixedValue(p, VK_VARIABLE, VT_INTEGER, lengthRank(I(3).rank));
        break;
    case 439:
        FIRST emitSort(p);
        LAST checkAtMostOneDim(p, I(3).rank);
        valueOf(p, rhs, 3);
        break;
    // Both rules of a pair go to the same call, and reduction() tells them apart by the lowest bit
    // of the rule: 440 has one argument and 441 two.
    case 440: case 441: reduction(p, rhs, rule, emitSum, "Sum"); break;
    case 442: case 443: reduction(p, rhs, rule, emitProduct, "Prod"); break;
    case 444: case 445: reduction(p, rhs, rule, emitMean, "Mean"); break;
    case 446: case 447: reduction(p, rhs, rule, emitStdev, "StDev"); break;
    case 448: case 449: reduction(p, rhs, rule, emitVar, "Var"); break;
    case 450: FIRST emitAbs(p); valueWithType(p, rhs, 3, VT_REAL); break;
    case 451: FIRST emitAbs2(p); valueWithType(p, rhs, 3, VT_REAL); break;
    case 452: FIRST emitArg(p); valueWithType(p, rhs, 3, VT_REAL); break;
    case 453: FIRST emitReal(p); valueWithType(p, rhs, 3, VT_REAL); break;
    case 454: FIRST emitImag(p); valueWithType(p, rhs, 3, VT_REAL); break;
    // The conjugate keeps the argument's type, so the descriptor is left alone, while the
    // neighbours that take a complex number apart force VT_REAL.
    case 455: FIRST emitConj(p); valueOf(p, rhs, 3); break;
    case 456: FIRST emitSign(p); valueWithType(p, rhs, 3, VT_INTEGER); break;
    case 457: case 458: rounding(p, rhs, rule == 458, emitRound, "Round"); break;
    case 459: case 460: rounding(p, rhs, rule == 460, emitFloor, "Floor"); break;
    case 461: case 462: rounding(p, rhs, rule == 462, emitCeil, "Ceil"); break;
    case 463: case 464: rounding(p, rhs, rule == 464, emitTrunc, "Trunc"); break;
    case 465: elementwise(p, rhs, emitSqrt); break;
    case 466: elementwise(p, rhs, emitLog); break;
    case 467: elementwise(p, rhs, emitLog10); break;
    case 468: elementwise(p, rhs, emitSin); break;
    case 469: elementwise(p, rhs, emitCos); break;
    case 470: elementwise(p, rhs, emitTan); break;
    case 471: elementwise(p, rhs, emitCot); break;
    case 472: elementwise(p, rhs, emitSec); break;
    case 473: elementwise(p, rhs, emitCsc); break;
    case 474: elementwise(p, rhs, emitAsin); break;
    case 475: elementwise(p, rhs, emitAcos); break;
    case 476: elementwise(p, rhs, emitAtan); break;
    case 477: {
        FIRST emitAtan2(p);
        LAST checkOperandDims(p, I(3), I(5), OPERATOR_OTHER);
        // The descriptor is first combined from both operands, then raised to real as in
        // valueAtLeastReal(). That helper cannot be used because it starts from a single operand.
        qExprInfo i = operatorResultInfo(I(3), I(5), OPERATOR_OTHER);
        if (i.type < VT_REAL)
            i.type = VT_REAL;
        setValueDescriptor(p, i, -1);
        break;
    }
    case 478: elementwise(p, rhs, emitAcot); break;
    case 479: elementwise(p, rhs, emitSinh); break;
    case 480: elementwise(p, rhs, emitCosh); break;
    case 481: elementwise(p, rhs, emitTanh); break;
    case 482: elementwise(p, rhs, emitCoth); break;
    case 483: elementwise(p, rhs, emitAsinh); break;
    case 484: elementwise(p, rhs, emitAcosh); break;
    case 485: elementwise(p, rhs, emitAtanh); break;
    case 486: elementwise(p, rhs, emitAcoth); break;
    case 487: elementwise(p, rhs, emitSech); break;
    case 488: elementwise(p, rhs, emitCsch); break;
    case 489: elementwise(p, rhs, emitExp); break;
    case 490:
        // Erf needs a check of its argument that elementwise() does not make, so it is done here
        // before the shared path.
        LAST checkErf(p, I(3));
        elementwise(p, rhs, emitErf);
        break;
    case 491: elementwise(p, rhs, emitGamma); break;
    case 492: elementwise(p, rhs, emitGammaln); break;
    case 493:
    case 494:
    case 495:
    case 496: {
        // Indexed by rule - 493, so the order must follow the rules: 495 gives entry 2, "BessI",
        // which matches emitBessi.
        static const char* const names[] = {"BessJ", "BessY", "BessI", "BessK"};
        FIRST {
            if (rule == 493)
                emitBessj(p);
            else if (rule == 494)
                emitBessy(p);
            else if (rule == 495)
                emitBessi(p);
            else
                emitBessk(p);
        }
        LAST checkBessel(p, names[rule - 493], I(3), I(5));
        setValueDescriptor(p, realResultInfo(I(3), I(5)), -1);
        break;
    }
    case 497: elementwise(p, rhs, emitRand); break;
    case 498:
    case 499:
        FIRST {
            if (rule == 498)
                emitLinterp(p);
            else
                emitInterp(p);
        }
        LAST checkInterpolation(p, rule == 498 ? "Linterp" : "Interp", I(3), I(5), I(7));
        // The type comes from operand 3 and the rank from operand 7, so a vector as the third
        // argument gives a vector of results.
        setValueDescriptor(p, makeInfo(VK_VARIABLE, I(3).type, I(7).rank, 0));
        break;
    case 500:
    case 501:
        // The short form pushes an empty operand where the optional last argument would be, so
        // that one emitter serves both forms. The push has to come before emitFitLine.
        FIRST {
            if (rule == 500)
                emitPushEmpty(p);
            emitFitLine(p);
        }
        // In the short form there is no operand 7 to read, so I(5) fills the parameter and the
        // flag says that it is not a real argument.
        LAST checkFitLine(p, rule == 501, I(3), I(5), rule == 501 ? I(7) : I(5));
        valueOf(p, rhs, 3);
        break;
    case 502:
    case 503:
    case 504:
    case 505: {
        // Two independent choices from one number: 502 is Chebyshev without the fourth argument,
        // 503 with it, 504 polynomial without and 505 with.
        bool four = rule == 503 || rule == 505;
        bool cheby = rule <= 503;
        FIRST {
            if (!four)
                emitPushEmpty(p);
            if (cheby)
                emitFitCheby(p);
            else
                emitFitPoly(p);
        }
        // Operand 7 is passed ahead of 3 and 5, so the parameters do not follow the source order.
        // I(5) again only fills the place of an absent fourth argument.
        LAST checkFitPoly(p, cheby ? "FitCheby" : "FitPoly", four, I(7), I(3), I(5), four ? I(9) : I(5));
        valueOf(p, rhs, 5);
        break;
    }
    case 506:
    case 507:
        FIRST {
            if (rule == 506)
                emitPushEmpty(p);
            emitFitBasis(p);
        }
        LAST checkFitBasis(p, rule == 507, I(3), I(5), rule == 507 ? I(7) : I(5));
        valueOf(p, rhs, 5);
        break;
    case 508:
        FIRST emitPoly(p);
        LAST checkPoly(p, I(3));
        // Operand 3 is the one checked, but the result takes its value and descriptor from operand
        // 5.
        valueOf(p, rhs, 5);
        break;
    case 509:
        FIRST emitShifft(p);
        LAST checkTransformArgument(p, "Shifft", I(3));
        valueOf(p, rhs, 3);
        break;
    case 510:
        FIRST emitShifft2(p);
        LAST checkTransformArguments(p, "Shifft", I(3), I(5));
        valueOf(p, rhs, 3);
        break;
    case 511:
    case 512:
    case 513:
    case 514:
    case 515:
    case 516:
    case 517:
    case 518: {
        static const char* const names[] = {"FFT", "IFFT", "FFTS", "IFFTS"};
        int k = (rule - 511) / 2;  // FFT, IFFT, FFTS, IFFTS
        // Rule 516 is 5 past the base: 5 / 2 gives k = 2, "FFTS", and the odd remainder means two
        // arguments, so s is 1, inverse is false and emitFft2(p, 1) is called.
        bool two = ((rule - 511) & 1) != 0;
        int s = k >= 2 ? 1 : 0;
        bool inverse = (k & 1) != 0;
        FIRST {
            if (inverse)
                two ? emitIfft2(p, s) : emitIfft(p, s);
            else
                two ? emitFft2(p, s) : emitFft(p, s);
        }
        LAST {
            if (two)
                checkTransformArguments(p, names[k], I(3), I(5));
            else
                checkTransformArgument(p, names[k], I(3));
        }
        // The result is complex even for a real argument.
        valueWithType(p, rhs, 3, VT_COMPLEX);
        break;
    }
    case 519:
        FIRST emitARoot(p);
        LAST checkArrayPair(p, "ARoot", I(3), I(5));
        fixedValue(p, VK_VARIABLE, VT_REAL, 0);
        break;
    case 520:
    case 521:
        // Without a tolerance an empty operand takes its place, as with the fits above. Only rule
        // 521 has an operand 5, so only there may checkTolerance read it.
        FIRST {
            if (rule == 520)
                emitPushEmpty(p);
            emitRoot(p);
        }
        LAST {
            checkRoot(p, I(1), I(3));
            if (rule == 521)
                checkTolerance(p, I(5));
        }
        valueOf(p, rhs, 3);
        break;
    case 522:
        FIRST emitAInteg(p);
        LAST checkArrayPair(p, "AInteg", I(3), I(5));
        valueOf(p, rhs, 3);
        break;
    case 523:
    case 524:
        FIRST {
            if (rule == 523)
                emitPushEmpty(p);
            emitInteg(p);
        }
        // Item 1 is checked along with operand 3. The tolerance is looked at only in the longer
        // form.
        LAST {
            checkInteg(p, I(1), I(3));
            if (rule == 524)
                checkTolerance(p, I(5));
        }
        valueOf(p, rhs, 3);
        break;
    case 525:
        FIRST emitADefint(p, 0);
        LAST checkArrayPair(p, "ADefint", I(3), I(5));
        fixedValue(p, VK_VARIABLE, VT_REAL, 0);
        break;
    case 526:
        // The flag 1 selects the form with four arguments, which are items 3, 5, 7 and 9.
        FIRST emitADefint(p, 1);
        LAST checkADefint(p, I(3), I(5), I(7), I(9));
        fixedValue(p, VK_VARIABLE, VT_REAL, 0);
        break;
    case 527:
    case 528:
        FIRST {
            if (rule == 527)
                emitPushEmpty(p);
            emitDefint(p);
        }
        // Defint has one argument more than Integ, so its optional tolerance is operand 7 and not
        // 5.
        LAST {
            checkDefint(p, I(1), I(3), I(5));
            if (rule == 528)
                checkTolerance(p, I(7));
        }
        valueOf(p, rhs, 3);
        break;
    case 529:
        FIRST emitADeriv(p);
        LAST checkArrayPair(p, "ADeriv", I(3), I(5));
        valueOf(p, rhs, 3);
        break;
    case 530:
        FIRST emitDeriv(p);
        LAST checkDeriv(p, I(1), I(3));
        valueOf(p, rhs, 3);
        break;
    case 531:
        FIRST emitTranspose(p);
        valueOf(p, rhs, 3);
        break;
    case 532:
    case 533:
    case 534:
        FIRST {
            if (rule == 532)
                emitDet(p);
            else if (rule == 533)
                emitInv(p);
            else
                emitTrace(p);
        }
        LAST checkMatrixArgument(p, rule == 532 ? "Det" : rule == 533 ? "Inv" : "Trace", I(3));
        // An inverse is again a matrix like its argument, whereas a determinant or trace is one
        // number of the matrix's element type.
        if (rule == 533)
            valueOf(p, rhs, 3);
        else
            fixedValue(p, VK_VARIABLE, I(3).type, 0);
        break;
    case 535:
        FIRST emitIdent(p);
        LAST checkScalar(p, I(3).rank);
        // The argument is a scalar but the result is a matrix, so the rank is given as 2 and not
        // taken from the operand.
        fixedValue(p, VK_VARIABLE, VT_REAL, 2);
        break;
    case 536:
        FIRST emitLinSol(p);
        LAST checkLinSol(p, I(3), I(5));
        // The solution is described by operand 5 and not by operand 3, the first argument.
        valueOf(p, rhs, 5);
        break;
    case 537:
        FIRST emitLinSolSvd(p);
        LAST checkLinSolSvd(p, I(3), I(5));
        valueOf(p, rhs, 5);
        break;
    case 538:
        FIRST emitSvd(p);
        LAST checkSvd(p, I(3));
        valueOf(p, rhs, 3);
        break;
    case 539:
        FIRST emitPackComplex(p, 0);
        // The function form has one operand, so it is passed twice, and the final 0 marks this
        // form. Rule 579 passes a real second operand and 1.
        LAST checkPackComplex(p, I(3), I(3), 0);
        valueWithType(p, rhs, 3, VT_REAL);
        break;
    case 540:
        FIRST emitUnpackComplex(p, 0);
        LAST checkUnpackComplex(p, I(3), I(3), 0);
        valueWithType(p, rhs, 3, VT_COMPLEX);
        break;
    // The flag 0 is for the form that gives a value. Rule 581 calls the same emitter with 1 as a
    // statement.
    case 541: FIRST emitStrLen(p, 0); valueWithType(p, rhs, 3, VT_INTEGER); break;
    case 542: FIRST emitStrUpper(p); valueOf(p, rhs, 3); break;
    case 543: FIRST emitStrLower(p); valueOf(p, rhs, 3); break;
    case 544: FIRST emitStrPos(p); valueWithType(p, rhs, 3, VT_INTEGER); break;
    case 545: FIRST emitStrSub(p, 0); valueOf(p, rhs, 3); break;
    case 546: FIRST emitStrSub(p, 1); valueOf(p, rhs, 3); break;
    case 547: FIRST emitStrToNum(p); valueWithType(p, rhs, 3, VT_INTEGER); break;
    case 548: FIRST emitNumToStr(p); valueWithType(p, rhs, 3, VT_STRING); break;
    case 549:
    case 550:
    case 551:
    case 553:
        // These take the symbol of operand 3 and not just its value. It is marked as read before
        // the code is emitted, and checked below for use before definition.
        FIRST {
            markRead(p, S(3));
            if (rule == 549)
                emitFileSize(p, SYM(3));
            else if (rule == 550)
                emitFilePosition(p, SYM(3));
            else if (rule == 551)
                emitEndOfFile(p, SYM(3));
            else
                emitFileExists(p, SYM(3));
        }
        LAST checkUsedBeforeDefined(p, S(3));
        // Size and position (549, 550) are integers; end of file and existence (551, 553) are
        // truth values.
        fixedValue(p, VK_VARIABLE, rule <= 550 ? VT_INTEGER : VT_BOOLEAN, 0);
        break;
    case 552:
        // The form without a file argument passes a null symbol to the emitter that rule 551 uses.
        FIRST emitEndOfFile(p, nullptr);
        fixedValue(p, VK_VARIABLE, VT_BOOLEAN, 0);
        break;
    case 554: {
        FIRST emitHfdi(p);
        LAST {
            qExprInfo args[7] = {I(3), I(5), I(7), I(9), I(11), I(13), I(15)};
            checkHfdi(p, args);
        }
        valueWithType(p, rhs, 3, VT_COMPLEX);
        break;
    }
    case 555:
    case 556:
    case 557:
        // The token is found by offset, so 556 gives TOK_YNMESSAGE + 1. The message tokens must
        // stay consecutive and in rule order. The final 1 asks for a result.
        FIRST emitMessageBox(p, TOK_YNMESSAGE + rule - 555, 1);
        LAST checkMessageArguments(p, I(3), I(5));
        fixedValue(p, VK_VARIABLE, VT_INTEGER, 0);
        break;
    case 558:
        FIRST emitOdd(p);
        LAST checkOdd(p, I(3));
        valueWithType(p, rhs, 3, VT_BOOLEAN);
        break;
    case 559:
        FIRST emitEven(p);
        LAST checkEven(p, I(3));
        valueWithType(p, rhs, 3, VT_BOOLEAN);
        break;
    case 560:
        FIRST emitBitmap(p);
        LAST checkScalar(p, I(3).rank);
        fixedValue(p, VK_VARIABLE, VT_REAL, 2);
        break;
    case 561:
        FIRST emitMenu(p);
        LAST checkMenu(p, I(3), I(5), I(7));
        fixedValue(p, VK_VARIABLE, VT_INTEGER, 0);
        break;
    case 562:
        FIRST emitFileOpenDialog(p);
        LAST checkFileOpenDialog(p, I(3), I(5), I(7));
        fixedValue(p, VK_VARIABLE, VT_STRING, 0);
        break;
    case 563:
        FIRST emitFileSaveDialog(p);
        LAST checkFileSaveDialog(p, I(3), I(5), I(7));
        fixedValue(p, VK_VARIABLE, VT_STRING, 0);
        break;
    case 564:
        FIRST emitClock(p);
        fixedValue(p, VK_VARIABLE, VT_INTEGER, 0);
        break;
    case 565:
        FIRST emitTime(p);
        fixedValue(p, VK_VARIABLE, VT_STRING, 0);
        break;
    case 566:
    case 596:
        // The function and the statement emit the same code. Only rule 566 describes a result,
        // since 596 has none to give.
        FIRST emitSystem(p);
        LAST checkScalar(p, I(3).rank);
        if (rule == 566)
            fixedValue(p, VK_VARIABLE, VT_INTEGER, 0);
        break;

    // ---- built-in procedures
    case 567:
    case 568:
        FIRST emitRandomize(p, rule == 568 ? 1 : 0);
        break;
    case 569:
        FIRST emitShifftInPlace(p);
        inPlaceTransform(p, rhs, false, "Shifft");
        break;
    case 570:
        FIRST emitShifftInPlace2(p);
        inPlaceTransform(p, rhs, true, "Shifft");
        break;
    case 571:
    case 572:
    case 573:
    case 574:
    case 575:
    case 576:
    case 577:
    case 578: {
        static const char* const names[] = {"FFT", "IFFT", "FFTS", "IFFTS"};
        // The same decoding as for rules 511 to 518, from base 571: rule 578 gives 7 / 2 = 3,
        // "IFFTS", with two arguments, so emitIfftInPlace2(p, 1) is called.
        int k = (rule - 571) / 2;
        bool two = ((rule - 571) & 1) != 0;
        int s = k >= 2 ? 1 : 0;
        bool inverse = (k & 1) != 0;
        FIRST {
            if (inverse)
                two ? emitIfftInPlace2(p, s) : emitIfftInPlace(p, s);
            else
                two ? emitFftInPlace2(p, s) : emitFftInPlace(p, s);
        }
        inPlaceTransform(p, rhs, two, names[k]);
        break;
    }
    case 579:
        FIRST emitPackComplex(p, 1);
        LAST checkPackComplex(p, I(3), I(5), 1);
        break;
    case 580:
        FIRST emitUnpackComplex(p, 1);
        LAST checkUnpackComplex(p, I(3), I(5), 1);
        break;
    case 581:
    case 582:
    case 583:
    case 584:
        // The three emitters change a string in place, so one check of operand 3 serves all four
        // rules. Rules 583 and 584 differ only in the flag given to emitStrDel.
        FIRST {
            if (rule == 581)
                emitStrLen(p, 1);
            else if (rule == 582)
                emitStrIns(p);
            else
                emitStrDel(p, rule == 584 ? 1 : 0);
        }
        LAST checkInfoType(p, S(3), VT_STRING);
        break;
    case 585:
    case 586:
    case 587:
    case 588:
    case 589:
    case 590:
        // Counts from the same first token as rules 555 to 557, here over six kinds: 590 gives
        // TOK_YNMESSAGE + 5. The final 0 marks the statement form, so no descriptor is set.
        FIRST emitMessageBox(p, TOK_YNMESSAGE + rule - 585, 0);
        LAST checkMessageArguments(p, I(3), I(5));
        break;
    case 591:
        FIRST emitDirectory(p);
        LAST checkScalar(p, I(3).rank);
        break;
    case 592:
        FIRST declareDll(p, S(3));
        break;
    case 593:
    case 594:
        // The operand is pushed first for emitFreeDll to work on. The two rules differ in where
        // the symbol stands, item 2 or item 3.
        FIRST {
            emitPushOperand(p, rule == 593 ? SYM(2) : SYM(3));
            emitFreeDll(p, 1);
        }
        break;
    case 595:
        // The form without a name pushes no operand, and the flag 0 tells the emitter so.
        FIRST emitFreeDll(p, 0);
        break;

    // ---- formal expressions
    case 597: formalMark(p, 2, "Integ"); break;
    // Each head passes the depth of its mark: 2 for Integ and Root, 3 for Defint and 1 for Deriv.
    // Changing one of a pair alone would unbalance the raised and lowered depth.
    case 598: formalHead(p, rhs, 2); break;
    case 599: formalMark(p, 3, "Defint"); break;
    case 600: formalHead(p, rhs, 3); break;
    case 601: formalMark(p, 1, "Deriv"); break;
    case 602: formalHead(p, rhs, 1); break;
    case 603: formalMark(p, 2, "Root"); break;
    case 604: formalHead(p, rhs, 2); break;
    default:
        // A rule number with no case above is reported here and sets no value or descriptor.
        noteRuleWithoutAction(rule);
        break;
    }
}
