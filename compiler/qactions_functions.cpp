// Rule actions of function definitions, DLL declarations with their native
// parameter types, callbacks and structures, and of the closing tokens
// (rules 681 to 805).
#include "compiler/qactionutil.h"
#include "compiler/qtoken.h"

namespace {

// A callback parameter extent written as a variable name: an Integer
// scalar of the current function.
void extentVariable(qParser& p, qParseValue& name)
{
    // Must run before addFunctionParamEntry, which stores the symbol's id as the extent and
    // rejects a symbol that is still SYM_FRESH.
    FIRST {
        bindVariable(p, name, 0);
        markRead(p, name);
    }
}

// Second half of the pair, called after the entry is added. The integer type is inferred on every
// pass, while the messages wait for the last one. A variable that is not an integer, or not a
// scalar, is reported there.
void extentVariableChecks(qParser& p, qParseValue& name)
{
    inferType(p, name, VT_INTEGER);
    LAST {
        checkUsedBeforeDefined(p, name);
        qParseValue d;
        infoOfVariable(p, name, d);
        checkInfoType(p, d, VT_INTEGER);
        checkLengthScalar(p, d.info().rank);
    }
}

}  // namespace

// Runs the action of one reduced rule. Declarations and code emission sit under FIRST and messages
// under LAST, while inference stands outside both and is repeated on each pass. Moving a call from
// one group to another changes how often it takes effect.
void runFunctionAction(qParser& p, int rule, qParseValue* rhs)
{
    switch (rule) {
    // ---- program functions
    case 681:
        // Opening and closing are paired by pass: declareFunction in rule 684 goes with
        // endFunctionCode here, and enterFunction goes with closeFunction on later passes. Both
        // branches must stay in step with rule 684.
        if (p.firstPass)
            endFunctionCode(p, 1);
        else
            closeFunction(p, 1);
        break;
    case 682:
        // This form ends with a result value, $3, so its type feeds the function's result before
        // the function is ended or closed. It passes 0 where rule 681, which has no value, passes
        // 1.
        inferResult(p, I(3));
        LAST checkReturnType(p, I(3).type);
        if (p.firstPass) {
            setStatementLine(p, 0);
            endFunctionCode(p, 0);
        } else {
            closeFunction(p, 0);
        }
        break;
    case 683:
        // $4 carries the count built up by the list rules: an empty list gives 0, and three names
        // give 1, then 1 + 1 = 2, then 2 + 1 = 3.
        FIRST {
            setParameterCount(p, SYM(2), V(4));
            emitStatementMark(p);
        }
        break;
    case 684:
        if (p.firstPass) {
            declareFunction(p, S(1));
            emitStatementMark(p);
        } else {
            enterFunction(p, S(1));
        }
        break;
    case 685:
        FIRST setValueInt(p, 0);
        break;
    case 687:
        FIRST {
            setValueInt(p, 1);
            setParameterPlaceholder(p, S(1), 1);
        }
        break;
    case 688:
        // setValueInt writes p.ruleValue and leaves rhs alone, so V(1) still holds the old count
        // on the next line. With V(1) = 2 the new count and the placeholder number are both 3.
        FIRST {
            setValueInt(p, V(1) + 1);
            setParameterPlaceholder(p, S(3), V(1) + 1);
        }
        break;
    case 689:
    case 690:
        FIRST setValueInt(p, 1);
        break;
    case 691:
        FIRST setValueInt(p, V(1) + 1);
        break;
    case 692:
        // The name is bound once, but kind and rank are inferred again on later passes.
        FIRST bindVariable(p, S(1), 1);
        inferKind(p, S(1), -1);
        inferRank(p, S(1), -2);
        break;

    // ---- DLL declarations
    case 699:
        // Clears the whole slot on every pass, so the rule that takes this value finds a null
        // symbol and not one left by an earlier rule.
        setValueSymbol(p, nullptr);
        break;
    case 700:
        setValue(p, S(2));
        break;
    case 703:
    case 704:
        // The alias goes to p.dllFunction, so the rule that calls declareDllFunction has to be
        // reduced before this one.
        FIRST setDllAlias(p, SYM(5));
        break;
    case 705:
        FIRST setDllAlias(p, SYM(2));
        break;
    case 718:
        FIRST declareDllFunction(p, S(2), V(1), DLL_CALL_DFUNC);
        break;
    case 719:
        FIRST declareDllFunction(p, S(2), V(1), DLL_CALL_SDFUNC);
        break;
    case 720:
        FIRST declareDllFunction(p, S(2), V(1), DLL_CALL_READ_VAR);
        break;
    case 721:
    case 722:
        // Writing a DLL variable is modelled as a void function with one scalar parameter.
        // declareDllFunction sets the parameter count to 0 and addDllParam raises it to 1, so the
        // order matters.
        FIRST {
            declareDllFunction(p, S(1), DLL_VOID, DLL_CALL_WRITE_VAR);
            addDllParam(p, V(3), 0, 1, 0, 0);
        }
        break;
    case 723:
    case 724:
        FIRST {
            declareDllFunction(p, S(2), DLL_VOID, DLL_CALL_WRITE_VAR);
            addDllParam(p, V(4), 0, 1, 0, 0);
        }
        break;
    case 725:
        FIRST declareDllFunction(p, S(2), DLL_ADDRESS, DLL_CALL_READ_VAR);
        break;
    case 726:
    case 727:
    case 770:
        setValueInt(p, 0);
        break;
    case 728:
    case 754:
    case 755:
        setValueInt(p, V(1));
        break;
    case 771:
        setValueInt(p, 1);
        break;
    case 735:
        // The third argument is the number of dimensions and the fourth the flag. Rules 735 to 737
        // add scalars that differ in the flag; 738 and 739 add arrays of one and two dimensions
        // with no extents.
        FIRST addDllParam(p, V(1), 0, 1, 0, 0);
        break;
    case 736:
    case 737:
        FIRST addDllParam(p, V(1), 0, 0, 0, 0);
        break;
    case 738:
        FIRST addDllParam(p, V(1), 1, 0, 0, 0);
        break;
    case 739:
        FIRST addDllParam(p, V(1), 2, 0, 0, 0);
        break;
    case 742: setValueInt(p, DLL_CHAR); break;
    case 743:
    case 744: setValueInt(p, DLL_UCHAR); break;
    case 745: setValueInt(p, DLL_SHORT); break;
    case 746:
    case 747: setValueInt(p, DLL_USHORT); break;
    case 748: setValueInt(p, DLL_INT); break;
    case 749: setValueInt(p, V(1) == DLL_PTR ? DLL_PTR : DLL_UINT); break;  // the lexer marks PTR and POINTER
    case 750: setValueInt(p, DLL_UINT); break;
    case 751: setValueInt(p, DLL_FLOAT); break;
    case 752: setValueInt(p, DLL_DOUBLE); break;
    case 753: setValueInt(p, DLL_COMPLEX); break;

    // ---- callbacks
    case 756:
    case 758:
        // The callback parameter must be added first, because the entry is appended to the last
        // parameter. The entry holds the callback's result type, which lies below the mark on the
        // stack: S(-1) is rhs[-2], S(-2) is rhs[-3].
        FIRST {
            addDllParam(p, DLL_FUNCTION, 0, 0, 0, 0);
            addFunctionParamEntry(p, rule == 756 ? S(-1).value : S(-2).value, 0, 0, 0, nullptr, nullptr);
        }
        break;
    case 761:
        FIRST checkStructureBrackets(p);
        break;
    case 767:
        // Brackets are stored as entries of their own, with the bracket code in the place of the
        // flag. subEntryOffset, resolveEntryReference and checkStructureBrackets find the
        // structures by them.
        FIRST addFunctionParamEntry(p, DLL_STRUCTURE, 0, DLL_BRACKET_OPENS, 0, nullptr, nullptr);
        break;
    case 769:
        FIRST addFunctionParamEntry(p, DLL_STRUCTURE, 0, DLL_BRACKET_CLOSES, 0, nullptr, nullptr);
        break;
    case 772:
        FIRST addFunctionParamEntry(p, V(1), 0, 1, 0, nullptr, nullptr);
        break;
    case 773:
    case 774:
        FIRST addFunctionParamEntry(p, V(1), 0, 0, 0, nullptr, nullptr);
        break;
    case 775:
        // The fifth argument, the mode, tells how the extents are written: here 0 for constants.
        // Rule 776 passes 1 for an entry reference, whose number stands one place further right,
        // so the flag moves from V(5) to V(6).
        FIRST addFunctionParamEntry(p, V(1), 1, V(5), 0, &S(3), nullptr);
        break;
    case 776:
        FIRST addFunctionParamEntry(p, V(1), 1, V(6), 1, &S(4), nullptr);
        break;
    case 777:
        extentVariable(p, S(3));
        FIRST addFunctionParamEntry(p, V(1), 1, V(5), -1, &S(3), nullptr);
        extentVariableChecks(p, S(3));
        break;
    case 778:
        // With two extents the modes are 0 constant and constant, 1 reference and constant, 2
        // reference and variable, 3 two references, 4 constant and reference. Negative modes are
        // -1 variable and constant, -2 variable and reference, -3 two variables, -4 constant and
        // variable.
        FIRST addFunctionParamEntry(p, V(1), 2, V(8), 0, &S(3), &S(6));
        break;
    case 779:
        FIRST addFunctionParamEntry(p, V(1), 2, V(9), 1, &S(4), &S(7));
        break;
    case 780:
        extentVariable(p, S(7));
        FIRST addFunctionParamEntry(p, V(1), 2, V(9), 2, &S(4), &S(7));
        extentVariableChecks(p, S(7));
        break;
    case 781:
        FIRST addFunctionParamEntry(p, V(1), 2, V(10), 3, &S(4), &S(8));
        break;
    case 782:
        FIRST addFunctionParamEntry(p, V(1), 2, V(9), 4, &S(3), &S(7));
        break;
    case 783:
        extentVariable(p, S(3));
        FIRST addFunctionParamEntry(p, V(1), 2, V(8), -1, &S(3), &S(6));
        extentVariableChecks(p, S(3));
        break;
    case 784:
        extentVariable(p, S(3));
        FIRST addFunctionParamEntry(p, V(1), 2, V(9), -2, &S(3), &S(7));
        extentVariableChecks(p, S(3));
        break;
    case 785:
        extentVariable(p, S(3));
        extentVariable(p, S(6));
        FIRST addFunctionParamEntry(p, V(1), 2, V(8), -3, &S(3), &S(6));
        // Both types are inferred before either is checked; the loop then repeats the checks of
        // extentVariableChecks for $3 and $6.
        inferType(p, S(3), VT_INTEGER);
        inferType(p, S(6), VT_INTEGER);
        LAST {
            for (int k : {3, 6}) {
                checkUsedBeforeDefined(p, S(k));
                qParseValue d;
                infoOfVariable(p, S(k), d);
                checkInfoType(p, d, VT_INTEGER);
                checkLengthScalar(p, d.info().rank);
            }
        }
        break;
    case 786:
        extentVariable(p, S(6));
        FIRST addFunctionParamEntry(p, V(1), 2, V(8), -4, &S(3), &S(6));
        extentVariableChecks(p, S(6));
        break;

    // ---- structures
    case 787:
    case 788:
        FIRST addDllParam(p, DLL_STRUCTURE, 0, 0, 0, 0);
        break;
    case 793:
        FIRST addDllParamWithExtents(p, V(1), 0, 1, nullptr, nullptr);
        break;
    case 794:
    case 795:
        FIRST addDllParamWithExtents(p, V(1), 0, 0, nullptr, nullptr);
        break;
    case 796:
        FIRST addDllParamWithExtents(p, V(1), 1, 0, nullptr, nullptr);
        break;
    case 797:
        // The written extent goes along as a symbol so that a bad one can be quoted in the
        // message. A null symbol, as in rule 796, means no extent was written: it stays 0 without
        // an error.
        FIRST addDllParamWithExtents(p, V(1), 1, V(5), SYM(3), nullptr);
        break;
    case 798:
        FIRST addDllParamWithExtents(p, V(1), 2, 0, nullptr, nullptr);
        break;
    case 799:
        FIRST addDllParamWithExtents(p, V(1), 2, V(8), SYM(3), SYM(6));
        break;

    // ---- closing tokens
    case 801:
    case 802:
    case 803:
    case 804:
    case 805:
        // Not guarded by FIRST, so the recovery level goes back to 0 on every pass.
        p.recoveryLevel = 0;
        break;
    default:
        noteRuleWithoutAction(rule);
        break;
    }
}
