// Rule actions of expressions, variable references, indexes, calls of
// program functions and reroutings (rules 382 to 430 and 605 to 680), and
// of operands in further parentheses (rules 806 to 822).
#include "compiler/qactionutil.h"
#include "compiler/qtoken.h"

namespace {

// Reduces a rank to what an index item contributes: 3 gives 1, 0 stays 0, and an unknown rank of
// -1 stays -1.
int signOf(int rank) { return rank > 0 ? 1 : rank == 0 ? 0 : -1; }

// Both operands have been emitted by the time the rule closes, so emitting the operator now gives
// postfix order. `op` tells the dimension rules apart, both for the check and for the descriptor
// of the result.
void binaryOperator(qParser& p, qParseValue* rhs, void (*emit)(qParser&), int op)
{
    FIRST emit(p);
    LAST checkOperandDims(p, I(1), I(3), op);
    setValueDescriptor(p, operatorResultInfo(I(1), I(3), op), -1);
}

// A call or built-in checked against the kind its context expects.
void checkCall(qParser& p, qParseValue* rhs, int expected)
{
    // The type is checked only if the first check, on whether the call returned a value, reported
    // nothing.
    LAST if (!checkValueReturned(p, I(1).flag)) checkInfoType(p, S(1), expected);
    setValue(p, S(1));
    // The flag has served its purpose above and is cleared, so that outer rules do not read it
    // again.
    setValueDescriptor(p, withFlag(I(1), 0));
}

// Makes the variable's descriptor, with what is known of it in this pass, the value of the rule.
void variableInfo(qParser& p, qParseValue& name)
{
    qParseValue d;
    infoOfVariable(p, name, d);
    setValue(p, d);
}

// The indexed name n of the rule (name, then its index suffix), bare or
// in parentheses: bound, read and pushed as an element; its value is the
// variable's descriptor with the rank that its index selects. In
// parentheses (rule 812) it may still become a comparison operand, which
// needs to know whether the last pass warned about its index: the flag is
// then 1 (else 0).
void indexedName(qParser& p, qParseValue* rhs, int n, bool inferFromIndex, bool parenthesised)
{
    // Binding comes first, since the read mark and the push both work on the bound symbol.
    FIRST {
        bindVariable(p, S(n), 0);
        markRead(p, S(n));
        emitPushElement(p, SYM(n));
    }
    // The index's rank is the number of its positions, so a name with two positions is inferred to
    // have rank 2.
    if (inferFromIndex)
        inferRank(p, S(n), I(n + 1).rank);
    int rankWarned = 0;
    // The warning is kept because a later comparison would otherwise complain again about the same
    // index.
    LAST {
        checkUsedBeforeDefined(p, S(n));
        rankWarned = checkIndexedRank(p, S(n), I(n + 1).rank);
    }
    qExprInfo index = I(n + 1);
    variableInfo(p, S(n));
    // The flag of the index, not its rank, becomes the rank of the result: an index with 3
    // positions of which 2 select several elements gives rank 2. A flag of 255, not known, turns
    // into -1 through the signed cast.
    setValueDescriptor(p, withFlag(withRank(p.ruleValue.info(), static_cast<std::int8_t>(index.flag)),
                                   parenthesised && rankWarned ? 1 : 0));
}

// The number of selecting items of a parenthesised indexed name (rule 812):
// its rank, 255 when not known, as an index descriptor's flag counts them.
int selectingItems(const qExprInfo& parenthesised) { return static_cast<std::uint8_t>(parenthesised.rank); }

// A comparison whose right operand is an indexed name (rules 651 to 653,
// and 816 to 818 with the name in parentheses): $1 is the left operand
// (an operand, a plain name or an indexed name: `left`), $2 the operator.
// A bare name ($3, its index $4) is bound and pushed here; a parenthesised
// one ($3) was bound, pushed and checked when its parentheses closed.
enum class qCompareLeft { Operand, Name, IndexedName };

// The work falls into four steps that depend on their order: emit, infer types and ranks, check in
// the last pass, and build the result. The checks come after the inference so that they see what
// it found.
void compareWithIndexedRight(qParser& p, qParseValue* rhs, qCompareLeft left, bool parenthesised)
{
    // The left operand is already on the stack, so the right element is pushed next and the
    // comparison follows.
    FIRST {
        if (!parenthesised) {
            bindVariable(p, S(3), 0);
            markRead(p, S(3));
            emitPushElement(p, SYM(3));
        }
        emitComparison(p, V(2));
    }
    // Both forms yield the same count: a bare name has it in the flag of its index, a
    // parenthesised one in its own rank, where -1 is read as 255.
    const int selecting = parenthesised ? selectingItems(I(3)) : I(4).flag;
    if (left == qCompareLeft::Operand) {
        inferType(p, S(3), I(1).type);
    } else {
        // The types are inferred in both directions, so whichever side is known informs the other.
        // The second call reads the left side again, after the first may have changed it.
        inferType(p, S(1), typeOf(p, S(3)));
        inferType(p, S(3), typeOf(p, S(1)));
        // A plain name with unknown rank takes the number of selecting items on the right. An
        // indexed name is left out, as its rank cannot be told from the rank of the selected part.
        if (left == qCompareLeft::Name && rankOf(p, S(1)) == -1)
            inferRank(p, S(1), selecting);
    }
    // The right variable's own rank comes from its number of index positions; in parentheses
    // indexedName has already inferred it.
    if (!parenthesised)
        inferRank(p, S(3), I(4).rank);
    // The left rank comes from the descriptor, from the variable, or, for an indexed name, from
    // the indexRanks stack that rule 669 or 815 filled.
    auto leftRank = [&](bool pop) {
        if (left == qCompareLeft::Operand)
            return static_cast<int>(I(1).rank);
        if (left == qCompareLeft::Name)
            return rankOf(p, S(1));
        return pop ? p.indexRanks.pop() : p.indexRanks.peek();
    };
    // Dimensions are compared only if neither the type check nor the index check reported
    // anything. For a parenthesised name the result of the index check arrives in the flag,
    // because indexedName has already made it.
    LAST {
        if (!parenthesised)
            checkUsedBeforeDefined(p, S(3));
        qParseValue leftValue, rightValue;
        if (left == qCompareLeft::Operand)
            leftValue = S(1);
        else
            infoOfVariable(p, S(1), leftValue);
        infoOfVariable(p, S(3), rightValue);
        const int lr = leftRank(false);
        if (!checkCompare(p, leftValue, rightValue) &&
            !(parenthesised ? I(3).flag != 0 : checkIndexedRank(p, S(3), I(4).rank) != 0))
            checkCompareDims(p, lr, selecting);
    }
    // Popped once, outside the pass guards, as the entry was also pushed in all passes. The check
    // above therefore only peeks.
    const int lr = leftRank(true);
    setValueDescriptor(p, comparisonResultInfo(lr, selecting), -1);
}

}  // namespace

void runExpressionAction(qParser& p, int rule, qParseValue* rhs)
{
    switch (rule) {
    case 386:
        // Checks that a value was returned but, unlike checkCall, asks for no particular type.
        LAST checkValueReturned(p, I(1).flag);
        setValue(p, S(1));
        setValueDescriptor(p, withFlag(I(1), 0));
        break;

    // ---- variables
    case 392:
        // The name is bound here, when it is certain to be used as an operand, and its value is
        // pushed.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
            emitPushOperand(p, SYM(1));
        }
        LAST checkUsedBeforeDefined(p, S(1));
        variableInfo(p, S(1));
        break;
    case 394:
        setValue(p, S(2));
        break;
    case 397:
        // Without inference: the index does not tell this variable its rank.
        indexedName(p, rhs, 1, false, false);
        break;
    case 398:
        indexedName(p, rhs, 2, true, false);
        break;

    // ---- indexes
    case 399:
        // The rank of the index list is its number of positions, and so the number of items on the
        // stack that are to be gathered into one index.
        FIRST emitMakeIndex(p, I(2).rank);
        LAST checkIndexCount(p, I(2).rank);
        setValue(p, S(2));
        break;
    case 400:
        // An index descriptor uses its fields in its own way: the rank counts positions, the flag
        // counts items that select more than one element. An unknown item, -1, is stored as 255 by
        // the unsigned cast.
        setValueDescriptor(p, makeInfo(VK_NONE, VT_NONE, 1, static_cast<std::uint8_t>(V(1))));
        break;
    case 401: {
        qExprInfo list = I(1);
        // Adds the next item to the list. Items worth 0, 1 and 1 go from rank 1, flag 0 to rank 2,
        // flag 1 and then to rank 3, flag 2. Once an item is unknown the flag stays 255, and
        // larger sums are held at 255 as well.
        int flag = V(3) < 0 || list.flag == 255 ? 255 : list.flag + V(3);
        setValueDescriptor(p, makeInfo(list.kind, list.type, list.rank + 1, flag > 255 ? 255 : flag));
        break;
    }
    case 402:
        // This item takes up a position but adds no dimension, hence rank 1 and flag 0.
        setValueDescriptor(p, makeInfo(VK_NONE, VT_NONE, 1, 0));
        break;
    case 403:
        // One more position, with the flag left as it is.
        setValueDescriptor(p, withRank(I(1), I(1).rank + 1));
        break;
    case 404:
        // An empty position still needs something on the stack, or emitMakeIndex would gather too
        // few items. It counts 1, as it keeps its dimension.
        FIRST emitPushEmpty(p);
        setValueInt(p, 1);
        break;
    case 405:
    case 406:
    case 407:
        // The rank of the item matters only once its type has passed. The value handed up is -1, 0
        // or 1, as rules 400 and 401 add it.
        LAST if (!checkInfoType(p, S(1), VT_INTEGER)) checkIndexItem(p, I(1).rank);
        setValueInt(p, signOf(I(1).rank));
        break;

    // ---- calls
    case 408:
        // Runs before the arguments are parsed, so that calleeInfo and argCount are ready for
        // them. The argument rules then raise argCount from 1.
        FIRST bindCalledFunction(p, S(0));
        p.calleeInfo = functionIdOf(p, S(0));
        p.argCount = 1;
        break;
    case 409: {
        // The count must equal the number of entries that the argument rules pushed on argTypes
        // and argSymbols, because that many are popped below.
        int n = V(4);
        FIRST emitCall(p, SYM(1), n);
        // The argument stacks are read here and in the check, so both calls must come before the
        // pops.
        bindCallArguments(p, S(1), n);
        LAST checkCallArguments(p, S(1), n);
        p.argTypes.pop(n);
        p.argSymbols.pop(n);
        qParseValue d;
        infoOfFunctionCall(p, S(1), d);
        // The symbol is put back, as d was filled with the information on the result.
        d.symbol = SYM(1);
        setValue(p, d);
        break;
    }
    case 411:
        setValue(p, S(2));
        break;
    case 412:
        setValue(p, S(1));
        setValueDescriptor(p, withFlag(I(1), 0));
        break;
    case 413:
        setValue(p, S(2));
        setValueDescriptor(p, withFlag(I(2), 0));
        break;
    case 414:
    case 424:
    case 426:
        setValueInt(p, 0);
        break;
    case 415:
        // Undoes the +1 of rule 425 when the structure closes.
        LAST checkStructureNesting(p, -1);
        setValueInt(p, V(1));
        break;
    case 416:
        // The 1 stands for an entry in addition to those counted in the two lists: lists of 2 and
        // 0 entries give 3. A wrong sum here would leave the argument stacks uneven for an
        // enclosing call.
        setValueInt(p, 1 + V(1) + V(3));
        break;
    case 417:
        setValueInt(p, V(1) + 1 + V(3) + V(5));
        break;
    case 420:
        // The function gets a copy, so the variable is read and must have a value.
        FIRST emitPushCopy(p, SYM(2));
        LAST checkUsedBeforeDefined(p, S(2));
        ++p.argCount;
        break;
    case 421:
        // The variable itself is passed and counts as assigned afterwards, so it needs no value
        // before the call.
        FIRST emitPushOperand(p, SYM(1));
        LAST markAssigned(p, S(1));
        ++p.argCount;
        break;
    case 422:
        // Pushed without a mark or a check.
        FIRST emitPushOperand(p, SYM(1));
        ++p.argCount;
        break;
    case 423:
        // A plain value has no variable behind it, which -1 says. Both stacks get an entry so that
        // they stay equally high.
        pushLabel(p, p.argSymbols, -1);
        pushLabel(p, p.argTypes, I(1).type);
        ++p.argCount;
        break;
    case 425:
        // The opening of a structure takes an argument entry of its own, and the value 1 set below
        // counts it.
        pushLabel(p, p.argSymbols, -1);
        pushLabel(p, p.argTypes, VT_STRUCTURE);
        FIRST pushDepth(p);
        LAST checkStructureNesting(p, 1);
        setValueInt(p, 1);
        ++p.argCount;
        break;
    case 427:
        pushLabel(p, p.argSymbols, -1);
        pushLabel(p, p.argTypes, VT_STRUCTURE);
        // The structure variable is declared in the first pass alone, so that later passes do not
        // add another one.
        FIRST emitPushOperand(p, declareVariable(p, nullptr, VK_VARIABLE, VT_STRUCTURE, 1));
        LAST checkStructureNesting(p, 0);
        setValueInt(p, 1);
        ++p.argCount;
        break;
    case 428:
        // The name must be bound before its argument number and type are looked up below.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
        }
        pushLabel(p, p.argSymbols, argumentIdOf(p, S(1)));
        pushLabel(p, p.argTypes, typeOf(p, S(1)));
        break;
    case 429:
        // In the later passes the symbol, if there is one, is set to the function kind again
        // instead of being bound anew.
        FIRST {
            bindFunctionRef(p, S(1));
            markRead(p, S(1));
        }
        else if (SYM(1)) SYM(1)->typeKind = VT_FUNCTION;
        pushLabel(p, p.argSymbols, argumentIdOf(p, S(1)));
        pushLabel(p, p.argTypes, VT_FUNCTION);
        break;
    case 430:
        // The target is emitted before the source, the reverse of their order in the rule.
        FIRST {
            emitRouteTarget(p, S(3));
            emitRouteSource(p, S(1));
        }
        LAST checkReroute(p, S(1), S(3));
        break;

    // ---- numeric expressions
    case 605:
        LAST checkInfoType(p, S(1), VT_INTEGER);
        break;
    case 606:
        checkCall(p, rhs, 4);
        break;
    case 608:
    case 636:
    case 643:
        // Nothing is known of such a value: it has no type and rank -1, and its symbol is cleared
        // so that no leftover one is used.
        setValueDescriptor(p, makeInfo(VK_NONE, VT_NONE, -1, 0), -1);
        p.ruleValue.symbol = nullptr;
        break;
    case 609:
    case 610:
    case 611:
    case 612:
        FIRST {
            if (rule == 609)
                emitPi(p);
            else if (rule == 610)
                emitE(p);
            else if (rule == 611)
                emitMaxNum(p);
            else
                emitErrVal(p);
        }
        setValueDescriptor(p, makeInfo(VK_CONSTANT, VT_REAL, 0, 0));
        break;
    case 613:
        FIRST emitFormalVariable(p);
        setValueDescriptor(p, makeInfo(VK_VARIABLE, VT_REAL, 0, 0));
        break;
    case 614:
    case 615:
    case 616:
        // The number has a symbol of its own and is pushed like a variable; the rule number
        // decides its type.
        FIRST emitPushOperand(p, SYM(1));
        setValueDescriptor(p, makeInfo(VK_CONSTANT, rule == 614 ? VT_REAL : rule == 615 ? VT_IMAGINARY : VT_INTEGER, 0, 0));
        break;
    // Products and outer operations have operator classes of their own because their dimensions
    // combine differently; the remaining operators share one class.
    case 617: binaryOperator(p, rhs, emitAdd, OPERATOR_OTHER); break;
    case 618: binaryOperator(p, rhs, emitSubtract, OPERATOR_OTHER); break;
    case 619: binaryOperator(p, rhs, emitMultiply, OPERATOR_MULTIPLY); break;
    case 620: binaryOperator(p, rhs, emitDivide, OPERATOR_OTHER); break;
    case 621: binaryOperator(p, rhs, emitModulo, OPERATOR_OTHER); break;
    case 622: binaryOperator(p, rhs, emitPower, OPERATOR_OTHER); break;
    case 623: binaryOperator(p, rhs, emitOuterAdd, OPERATOR_OUTER); break;
    case 624: binaryOperator(p, rhs, emitOuterSubtract, OPERATOR_OUTER); break;
    case 625: binaryOperator(p, rhs, emitOuterMultiply, OPERATOR_OUTER); break;
    case 626: binaryOperator(p, rhs, emitOuterDivide, OPERATOR_OUTER); break;
    case 627: binaryOperator(p, rhs, emitOuterPower, OPERATOR_OUTER); break;
    case 628:
        FIRST emitFactorial(p);
        break;
    case 629:
        FIRST emitNegate(p);
        // The operand stands behind the sign, so the descriptor comes from $2.
        setValue(p, S(2));
        break;
    case 630:
    case 631:
    case 632:
    case 639:
    case 659:
        setValue(p, S(2));
        break;

    // ---- strings
    case 633:
        LAST checkInfoType(p, S(1), VT_STRING);
        break;
    case 634:
        checkCall(p, rhs, 2);
        break;
    case 637:
        FIRST emitPushOperand(p, SYM(1));
        setValueDescriptor(p, makeInfo(VK_CONSTANT, VT_STRING, 0, 0));
        break;
    case 638:
        FIRST emitConcat(p);
        // The result's rank depends on both operands, so it is worked out again in all passes as
        // the ranks become known.
        setValueDescriptor(p, concatResultInfo(I(1).rank, I(3).rank), -1);
        break;

    // ---- conditions
    case 640:
        LAST checkInfoType(p, S(1), VT_BOOLEAN);
        break;
    case 641:
        checkCall(p, rhs, 3);
        break;
    case 645:
        // The comparison was emitted in rules 670 to 673 when the right operand closed, so only
        // checks and the result are left here. The dimensions are compared only if the types
        // passed.
        LAST if (!checkCompare(p, S(1), S(2))) checkCompareDims(p, I(1).rank, I(2).rank);
        setValueDescriptor(p, comparisonResultInfo(I(1).rank, I(2).rank), -1);
        break;
    case 646: {
        // The plain name on the left learns its type from the right side, and its rank too if that
        // is still -1. A known rank is kept, so that a mismatch remains to be found below.
        inferType(p, S(1), I(2).type);
        if (rankOf(p, S(1)) == -1)
            inferRank(p, S(1), I(2).rank);
        LAST {
            qParseValue d;
            infoOfVariable(p, S(1), d);
            if (!checkCompare(p, d, S(2)))
                checkCompareDims(p, rankOf(p, S(1)), I(2).rank);
        }
        setValueDescriptor(p, comparisonResultInfo(rankOf(p, S(1)), I(2).rank), -1);
        break;
    }
    case 647: {
        inferType(p, S(1), I(2).type);
        // The left rank is the number of selecting items on top of indexRanks, not the rank of the
        // variable.
        LAST {
            qParseValue d;
            infoOfVariable(p, S(1), d);
            if (!checkCompare(p, d, S(2)))
                checkCompareDims(p, p.indexRanks.peek(), I(2).rank);
        }
        // The entry is taken off in all passes, matching the push in rule 669 or 815.
        int r = p.indexRanks.pop();
        setValueDescriptor(p, comparisonResultInfo(r, I(2).rank), -1);
        break;
    }
    case 648: {
        inferType(p, S(2), I(1).type);
        if (rankOf(p, S(2)) == -1)
            inferRank(p, S(2), I(1).rank);
        // The right name was bound and pushed by rule 674 without this check, so it is made here.
        LAST {
            checkUsedBeforeDefined(p, S(2));
            qParseValue d;
            infoOfVariable(p, S(2), d);
            if (!checkCompare(p, S(1), d))
                checkCompareDims(p, I(1).rank, rankOf(p, S(2)));
        }
        setValueDescriptor(p, comparisonResultInfo(I(1).rank, rankOf(p, S(2))), -1);
        break;
    }
    case 649: {
        // Types and ranks flow both ways between two names. With ranks -1 and 1 the left becomes
        // 1; if both are -1, nothing is gained in this pass and a later one may know more.
        inferType(p, S(1), typeOf(p, S(2)));
        inferType(p, S(2), typeOf(p, S(1)));
        if (rankOf(p, S(1)) == -1)
            inferRank(p, S(1), rankOf(p, S(2)));
        if (rankOf(p, S(2)) == -1)
            inferRank(p, S(2), rankOf(p, S(1)));
        LAST {
            checkUsedBeforeDefined(p, S(2));
            qParseValue a, b;
            infoOfVariable(p, S(1), a);
            infoOfVariable(p, S(2), b);
            if (!checkCompare(p, a, b))
                checkCompareDims(p, rankOf(p, S(1)), rankOf(p, S(2)));
        }
        setValueDescriptor(p, comparisonResultInfo(rankOf(p, S(1)), rankOf(p, S(2))), -1);
        break;
    }
    case 650: {
        inferType(p, S(1), typeOf(p, S(2)));
        inferType(p, S(2), typeOf(p, S(1)));
        LAST {
            checkUsedBeforeDefined(p, S(2));
            int r = p.indexRanks.peek();
            if (rankOf(p, S(2)) == -1)
                inferRank(p, S(2), r);
            qParseValue a, b;
            infoOfVariable(p, S(1), a);
            infoOfVariable(p, S(2), b);
            if (!checkCompare(p, a, b))
                checkCompareDims(p, r, rankOf(p, S(2)));
        }
        // Popped after the check, which still needed the entry, and in all passes.
        int r = p.indexRanks.pop();
        setValueDescriptor(p, comparisonResultInfo(r, rankOf(p, S(2))), -1);
        break;
    }
    case 651: compareWithIndexedRight(p, rhs, qCompareLeft::Operand, false); break;
    case 652: compareWithIndexedRight(p, rhs, qCompareLeft::Name, false); break;
    case 653: compareWithIndexedRight(p, rhs, qCompareLeft::IndexedName, false); break;
    case 654:
        FIRST emitIn(p);
        // The left side must be a scalar, which is why the result has rank 0.
        LAST {
            checkIn(p, S(1), S(3));
            checkScalar(p, I(1).rank);
        }
        setValueDescriptor(p, makeInfo(VK_VARIABLE, VT_BOOLEAN, 0, 0));
        break;
    case 655:
    case 656:
    case 657:
        FIRST {
            if (rule == 655)
                emitAnd(p);
            else if (rule == 656)
                emitXor(p);
            else
                emitOr(p);
        }
        LAST checkOperandDims(p, I(1), I(3), OPERATOR_OTHER);
        break;
    case 658:
        FIRST emitNot(p);
        setValue(p, S(2));
        break;
    case 660:
    case 661:
        FIRST {
            if (rule == 660)
                emitTrue(p);
            else
                emitFalse(p);
        }
        setValueDescriptor(p, makeInfo(VK_CONSTANT, VT_BOOLEAN, 0, 0));
        break;
    case 667:
        LAST checkValueReturned(p, I(1).flag);
        setValue(p, S(1));
        setValueDescriptor(p, withFlag(I(1), 0));
        break;
    case 668:
    case 809:
        // The left name of a comparison: its rank and type are left to the comparison rules, which
        // see both sides.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
            emitPushOperand(p, SYM(1));
        }
        LAST checkUsedBeforeDefined(p, S(1));
        break;
    case 669: {
        // The element is pushed now, before the right operand is parsed, to keep the order on the
        // stack.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
            emitPushElement(p, SYM(1));
        }
        inferRank(p, S(1), I(2).rank);
        int flag = I(2).flag;
        // An index that was already reported counts as unknown, 255, so that the comparison does
        // not report its dimensions as well.
        LAST {
            checkUsedBeforeDefined(p, S(1));
            if (checkIndexedRank(p, S(1), I(2).rank))
                flag = 255;
        }
        // Passes the left rank to the comparison rule, which pops it. A stack is needed because an
        // index may itself contain comparisons of indexed names.
        pushLabel(p, p.indexRanks, flag);
        break;
    }
    case 670:
    case 671:
    case 672:
        // V(1) is the operator's code from rules 675 to 680. The right operand has just been
        // emitted, so the comparison can follow.
        FIRST emitComparison(p, V(1));
        setValue(p, S(2));
        break;
    case 673:
        FIRST emitComparison(p, V(1));
        LAST checkValueReturned(p, I(2).flag);
        setValue(p, S(2));
        setValueDescriptor(p, withFlag(I(2), 0));
        break;
    case 674:
    case 810:
        // The name is pushed before the comparison is emitted, since it is the right operand.
        FIRST {
            bindVariable(p, S(2), 0);
            markRead(p, S(2));
            emitPushOperand(p, SYM(2));
            emitComparison(p, V(1));
        }
        setValue(p, S(2));
        break;
    case 675:
        setValueInt(p, '=');
        break;
    case 676:
    case 677:
    case 678:
    case 679:
    case 680:
        // Rule 676 gives TOK_NOT_EQUAL itself and rule 680 that plus 4, so the five tokens must
        // stay numbered in a row and in the order of these rules.
        setValueInt(p, TOK_NOT_EQUAL + rule - 676);
        break;

    // ---- operands in further parentheses
    case 806:
    case 807:
    case 808:
    case 813:
    case 819:
    case 821:
    case 822:
        setValue(p, S(2));
        break;
    case 811:
        // An argument in parentheses is a value, not the variable: the
        // function gets a copy, as with '#'.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
        }
        // This entry keeps the variable's number and type, unlike that of a plain value, which has
        // -1.
        pushLabel(p, p.argSymbols, argumentIdOf(p, S(1)));
        pushLabel(p, p.argTypes, typeOf(p, S(1)));
        FIRST emitPushCopy(p, SYM(1));
        LAST checkUsedBeforeDefined(p, S(1));
        ++p.argCount;
        break;
    case 812:
        // Binds, pushes and checks the name at once, so the comparison rules 816 to 818 must not
        // do so again.
        indexedName(p, rhs, 2, true, true);
        break;
    case 814:
    case 820:
        setValue(p, S(2));
        setValueDescriptor(p, withFlag(I(2), 0));
        break;
    case 815: {
        // Does for a parenthesised name what rule 669 does for a bare one: rank 2 without a
        // warning pushes 2, while an unknown rank or a warned index pushes 255.
        const int flag = I(1).flag ? 255 : selectingItems(I(1));
        pushLabel(p, p.indexRanks, flag);
        break;
    }
    case 816: compareWithIndexedRight(p, rhs, qCompareLeft::Operand, true); break;
    case 817: compareWithIndexedRight(p, rhs, qCompareLeft::Name, true); break;
    case 818: compareWithIndexedRight(p, rhs, qCompareLeft::IndexedName, true); break;

    default:
        noteRuleWithoutAction(rule);
        break;
    }
}
