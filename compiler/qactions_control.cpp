// Rule actions of the program structure, blocks, labels, constant
// declarations and control statements (rules 1 to 188).
#include "compiler/qactionutil.h"
#include "compiler/qtoken.h"

namespace {

// The loop stacks: labels in the first pass, zeros in the last one (so
// that BREAK and NEXT outside a loop are found), nothing in between.
void pushLoopMarks(qParser& p, qIntStack& first, int firstLabel, qIntStack& second, int secondLabel)
{
    // Both stacks grow by one entry together, so a caller that marks a loop here must later pop
    // each stack once in the same passes.
    pushLabel(p, first, firstLabel);
    pushLabel(p, second, secondLabel);
}

// Runs while the FOR rule is still open and reaches its symbols by negative index: S(-4) is the
// symbol that forStatement reads as V(1), S(-3) its SYM(2), and I(-1) describes the start value in
// fourth place. Adding or moving a symbol in the grammar rule shifts all these numbers.
void forStartMark(qParser& p, qParseValue* rhs)
{
    // The start value is stored before label t, so the jump back from forStatement repeats the
    // comparison but not the initialisation. Label n is pushed here but placed at the loop end, in
    // front of the step, and b is placed behind the whole loop.
    FIRST {
        setStatementLine(p, 0);
        int t = newLabel(p);
        S(-4).value = t;
        int n = newLabel(p);
        int b = newLabel(p);
        pushLoopMarks(p, p.loopLabels, n, p.exitLabels, b);
        bindVariable(p, S(-3), 0);
        emitStore(p, S(-3).symbol);
        emitLabel(p, t);
        emitPushOperand(p, S(-3).symbol);
    }
    // Runs outside the pass guards, so that a type or rank learned for the start value in a later
    // pass still reaches the loop variable.
    inferFromInfo(p, S(-3), I(-1));
    LAST {
        markAssigned(p, S(-3));
        qParseValue d;
        infoOfVariable(p, S(-3), d);
        checkInfoType(p, d, VT_INTEGER);
        pushLoopMarks(p, p.loopLabels, 0, p.exitLabels, 0);
    }
}

// Works on the same open rule, four symbols further on: S(0) is the step that forStatement reads
// as SYM(9), I(-5) the start value and I(-2) the limit.
void forCheckMark(qParser& p, qParseValue* rhs)
{
    // The ranks of start, limit and step are compared only when the type check of the step
    // returned zero.
    LAST {
        qParseValue d;
        infoOfVariable(p, S(0), d);
        if (!checkInfoType(p, d, VT_INTEGER))
            checkForDims(p, I(-5).rank, I(-2).rank, rankOf(p, S(0)));
    }
}

// Closes a counting loop; `down` chooses between subtracting and adding the step.
void forStatement(qParser& p, qParseValue* rhs, bool down)
{
    // The label popped from loopLabels goes before the step, so a jump to it still advances the
    // variable. The jump to V(1) then repeats the test, and the exit label must come after that
    // jump to lie outside the loop.
    FIRST {
        emitLabel(p, p.loopLabels.pop());
        emitPushOperand(p, SYM(9));
        if (down)
            emitSubtractAssign(p, SYM(2));
        else
            emitAddAssign(p, SYM(2));
        emitJump(p, V(1));
        emitLabel(p, p.exitLabels.pop());
    }
    // Takes off the zeros that forStartMark pushed in this pass; without it an enclosing loop
    // would find the wrong entries on top.
    LAST {
        p.loopLabels.pop();
        p.exitLabels.pop();
    }
}

// Ends the loops whose jump back is unconditional, with the condition, if there is one, tested at
// the top.
void loopEnd(qParser& p)
{
    // The exit label follows the jump back, so leaving the loop lands on the code behind it.
    FIRST {
        emitJump(p, p.loopLabels.pop());
        emitLabel(p, p.exitLabels.pop());
    }
    LAST {
        p.loopLabels.pop();
        p.exitLabels.pop();
    }
}

// Pushes the loop label alone. The exit label follows in rules 158 and 161 once the condition has
// been parsed, and loopEnd pops both.
void loopTop(qParser& p)
{
    FIRST {
        setStatementLine(p, 0);
        int l = newLabel(p);
        pushLabel(p, p.loopLabels, l);
        emitLabel(p, l);
    }
    LAST pushLabel(p, p.loopLabels, 0);
}

}  // namespace

void runDeclarationAndControlAction(qParser& p, int rule, qParseValue* rhs)
{
    switch (rule) {
    // ---- program, statements, blocks
    case 4:
    case 74:
    case 76:
        // The value counts statements, so a part that counts 0 gets no mark.
        FIRST if (V(1) > 0) emitStatementMark(p);
        // Rule 4 hands no count upwards; the other two do.
        if (rule != 4)
            setValueInt(p, V(1));
        break;
    case 5:
    case 75:
        FIRST if (V(2) > 0) emitStatementMark(p);
        if (rule == 75)
            setValueInt(p, V(2));
        break;
    case 8:
    case 9:
        // The name is defined at the current place in the code, so this must run before the
        // labelled code is emitted.
        FIRST defineLabel(p, S(1));
        break;
    case 10:
    case 72:
        setValueInt(p, V(1));
        break;
    case 11:
    case 73:
        // List rules add the counts on both sides of the separator: 1 and 0 from rules 69 and 68
        // give 1, and a further 1 gives 2.
        setValueInt(p, V(1) + V(3));
        break;
    case 68:
        setValueInt(p, 0);
        break;
    case 69:
        setValueInt(p, 1);
        break;
    case 71:
        // The line is set only for a part that holds something, while the count is passed on in
        // all passes.
        FIRST if (V(2) > 0) setStatementLine(p, -1);
        setValueInt(p, V(2));
        break;

    // ---- constants
    case 77:
    case 78:
    case 79:
    case 80:
    case 81:
        // The position of the value depends on the form: $4 in rules 77 and 81, $5 in rules 78 and
        // 79, which differ in the last argument. The remaining rule takes its truth value from the
        // descriptor's flag.
        FIRST {
            checkConstantScope(p);
            if (rule == 77 || rule == 81)
                declareConstant(p, S(2), S(4), 0);
            else if (rule == 78)
                declareConstant(p, S(2), S(5), 0);
            else if (rule == 79)
                declareConstant(p, S(2), S(5), 1);
            else
                declareBooleanConstant(p, S(2), I(4).flag);
        }
        // Cleared outside the pass guard, since rule 82 sets it in all passes too.
        p.declaringConstant = 0;
        break;
    case 82:
        p.declaringConstant = 1;
        break;
    case 86:
        // The truth value travels in the flag of the descriptor, 0 here and 1 in the next rule,
        // where rule 80 picks it up.
        setValueDescriptor(p, makeInfo(VK_CONSTANT, VT_BOOLEAN, 0, 0));
        break;
    case 87:
        setValueDescriptor(p, makeInfo(VK_CONSTANT, VT_BOOLEAN, 0, 1));
        break;

    // ---- IF
    case 88:
        // IF without ELSE: the label that the false condition jumps to is placed directly behind
        // the THEN part.
        FIRST emitLabel(p, V(1));
        p.lastStatementKeyword = 0;
        break;
    case 89:
        // The end of the THEN part first jumps over the ELSE part; only then is the label for the
        // false condition placed. In the other order the THEN part would run on into ELSE. The new
        // label is left in S(0), which rule 90 reads as V(2).
        FIRST {
            int l = newLabel(p);
            S(0).value = l;
            emitJump(p, l);
            emitLabel(p, S(-1).value);
        }
        p.lastStatementKeyword = 0;
        break;
    case 90:
        FIRST emitLabel(p, V(2));
        break;
    case 91:
    case 101:
    case 122:
    case 140:
        FIRST setStatementLine(p, 0);
        break;
    case 92:
        // The label of the false branch becomes the value of this mark. Rule 93 passes it up as
        // V(5), and rule 88 or 89 places it.
        FIRST {
            int l = newLabel(p);
            emitJumpIfFalse(p, l);
            setValueInt(p, l);
        }
        LAST checkScalar(p, I(-1).rank);
        break;
    case 93:
        // Hands on the label made by rule 92, which has no stack of its own: nested IFs keep
        // theirs apart through the parser's values.
        FIRST setValueInt(p, V(5));
        p.lastStatementKeyword = TOK_IF;
        break;
    case 94:
    case 96:
    case 104:
    case 106:
    case 132:
    case 155:
        FIRST emitStatementMark(p);
        break;

    // ---- WHERE
    case 98:
        // The WHERE state is kept in all passes, as it is set outside the guards. Rule 102 opens
        // the THEN part, rule 99 switches to ELSE, and this rule or rule 100 closes the statement
        // and drops the condition left on the stack.
        p.whereThen = 0;
        p.whereElse = 0;
        FIRST emitDrop(p);
        p.lastStatementKeyword = 0;
        break;
    case 99:
        // No drop here: the ELSE part still needs the condition, which rule 100 removes.
        p.whereElse = 1;
        p.whereThen = 0;
        p.lastStatementKeyword = 0;
        break;
    case 100:
        p.whereThen = 0;
        p.whereElse = 0;
        FIRST emitDrop(p);
        break;
    case 102:
        p.whereThen = 1;
        p.whereElse = 0;
        // Remembers the rank of the condition for the statements that follow it.
        p.whereRank = I(0).rank;
        break;
    case 103:
        p.lastStatementKeyword = TOK_WHERE;
        break;
    case 110:
        FIRST if (V(1) > 0) emitStatementMark(p);
        break;
    case 112:
        setValueInt(p, V(1));
        break;
    case 113:
        setValueInt(p, V(1) + V(3));
        break;
    case 114:
        setValueInt(p, 0);
        break;
    case 115:
        setValueInt(p, 1);
        break;

    // ---- CASE with conditions
    case 120:
    case 121:
        // All branches jump to this one label, so it is popped here and merely peeked at in rule
        // 128.
        FIRST emitLabel(p, p.caseEndLabels.pop());
        break;
    case 123:
        FIRST pushLabel(p, p.caseEndLabels, newLabel(p));
        break;
    case 127:
        // Each condition gets its own test label, which leads to the next branch when the
        // condition is false.
        FIRST {
            int l = newLabel(p);
            pushLabel(p, p.caseTestLabels, l);
            emitJumpIfFalse(p, l);
            emitStatementMark(p);
            setStatementLine(p, 0);
        }
        break;
    case 128:
        // A finished branch leaves the CASE before the label for the next test is placed, so
        // branches do not fall through.
        FIRST {
            emitJump(p, p.caseEndLabels.peek());
            emitLabel(p, p.caseTestLabels.pop());
        }
        break;
    case 129:
        FIRST {
            emitStatementMark(p);
            setStatementLine(p, 0);
        }
        break;

    // ---- CASE with a selector
    case 138:
        // Reached in the code when no value matched, with the selector still on the stack.
        // Branches that ran dropped it in rule 145 and jump to the end label, so the drop must
        // stand before that label. The two test labels popped are the pair pushed last and not
        // used.
        FIRST {
            emitDrop(p);
            emitLabel(p, p.caseEndLabels.pop());
            p.caseTestLabels.pop(2);
        }
        break;
    case 139:
        // Here rule 152 has already dropped the selector on the path without a match, so no
        // further drop is emitted.
        FIRST {
            emitLabel(p, p.caseEndLabels.pop());
            p.caseTestLabels.pop(2);
        }
        break;
    case 141:
        // The order on the stack matters: t2, the start of the branch's statements, lies on top,
        // and t1, the next branch, beneath it.
        FIRST {
            int e = newLabel(p);
            int t1 = newLabel(p);
            int t2 = newLabel(p);
            pushLabel(p, p.caseEndLabels, e);
            pushLabel(p, p.caseTestLabels, t1);
            pushLabel(p, p.caseTestLabels, t2);
        }
        break;
    case 145:
        // If none of the branch's values matched, control goes to the next branch at t1. A match
        // arrives at v, where the selector is dropped before the statements run.
        FIRST {
            int v = p.caseTestLabels.pop();
            emitJump(p, p.caseTestLabels.peek());
            emitLabel(p, v);
            emitDrop(p);
            emitStatementMark(p);
            setStatementLine(p, 0);
        }
        break;
    case 146:
        // Uses up the t1 of the finished branch and pushes a new pair, so the test stack again
        // holds two labels for this CASE, as rules 138 and 139 expect.
        FIRST {
            emitJump(p, p.caseEndLabels.peek());
            emitLabel(p, p.caseTestLabels.pop());
            int t1 = newLabel(p);
            int t2 = newLabel(p);
            pushLabel(p, p.caseTestLabels, t1);
            pushLabel(p, p.caseTestLabels, t2);
        }
        break;
    case 151:
        // Several values of one branch share the label on top: with two values, both comparisons
        // jump to the same statements.
        FIRST {
            emitCaseCompare(p);
            emitJumpIfTrue(p, p.caseTestLabels.peek());
        }
        break;
    case 152:
        FIRST {
            emitDrop(p);
            emitStatementMark(p);
            setStatementLine(p, 0);
        }
        break;

    // ---- loops
    case 154:
    case 156:
        FIRST emitLoopBodyEnd(p);
        break;
    case 157:
    case 160:
        loopTop(p);
        break;
    case 158:
    case 161:
        // Rule 158 leaves the loop when its condition is false, rule 161 when it is true.
        FIRST {
            int l = newLabel(p);
            pushLabel(p, p.exitLabels, l);
            if (rule == 158)
                emitJumpIfFalse(p, l);
            else
                emitJumpIfTrue(p, l);
        }
        LAST pushLabel(p, p.exitLabels, 0);
        break;
    case 159:
    case 162:
    case 182:
        loopEnd(p);
        break;
    case 163:
    case 164:
        // Rule 163 repeats while the condition is true, rule 164 until it is true. V(1) is the
        // loop's top label, passed on by rule 166.
        FIRST {
            if (rule == 163)
                emitJumpIfTrue(p, V(1));
            else
                emitJumpIfFalse(p, V(1));
            emitLabel(p, p.exitLabels.pop());
        }
        p.lastStatementKeyword = 0;
        LAST p.exitLabels.pop();
        break;
    case 165:
        // Label t marks the top of the body and travels as the rule's value; n waits on the stack
        // until the condition is reached.
        FIRST {
            setStatementLine(p, 0);
            int t = newLabel(p);
            emitLabel(p, t);
            setValueInt(p, t);
            int n = newLabel(p);
            int b = newLabel(p);
            pushLoopMarks(p, p.loopLabels, n, p.exitLabels, b);
        }
        LAST pushLoopMarks(p, p.loopLabels, 0, p.exitLabels, 0);
        break;
    case 166:
        // The loop label is placed before the condition, so a jump to it goes on with the test and
        // does not skip it. The exit label stays on its stack for rule 163 or 164.
        FIRST {
            emitLabel(p, p.loopLabels.pop());
            setValueInt(p, V(2));
        }
        p.lastStatementKeyword = TOK_REPEAT;
        LAST p.loopLabels.pop();
        break;
    case 167:
    case 171:
        forStartMark(p, rhs);
        break;
    case 168:
        // The exit label is peeked at, not popped, because forStatement still has to place it.
        FIRST {
            emitGreater(p);
            emitJumpIfTrue(p, p.exitLabels.peek());
        }
        break;
    case 172:
        // Counting down, the loop ends once the variable is less than the limit.
        FIRST {
            emitLess(p);
            emitJumpIfTrue(p, p.exitLabels.peek());
        }
        break;
    case 169:
    case 173:
        forCheckMark(p, rhs);
        break;
    case 170:
        forStatement(p, rhs, false);
        break;
    case 174:
        forStatement(p, rhs, true);
        break;
    case 175:
        // The step defaults to the number 1. Its symbol is needed in the first pass, where
        // forStatement pushes it, and in the last, where forCheckMark checks it.
        if (qLastPassCheck check{p}; p.firstPass || p.lastPass)
            setValueSymbol(p, internNumber(p, "1"));
        break;
    case 176:
        // The step variable is bound and noted as read here, but its push is left to forStatement,
        // because the step is added at the end of the loop.
        FIRST {
            bindVariable(p, S(2), 0);
            markRead(p, S(2));
        }
        LAST checkUsedBeforeDefined(p, S(2));
        setValue(p, S(2));
        break;
    case 177:
    case 178:
        setValue(p, S(2));
        break;
    case 181:
        // No condition follows, so both labels are pushed at once and rule 182 closes the loop
        // through loopEnd.
        FIRST {
            setStatementLine(p, 0);
            int b = newLabel(p);
            int l = newLabel(p);
            pushLoopMarks(p, p.exitLabels, b, p.loopLabels, l);
            emitLabel(p, l);
        }
        LAST pushLoopMarks(p, p.exitLabels, 0, p.loopLabels, 0);
        break;

    // ---- calls as statements, expression lists
    case 183:
        // A call used as a statement leaves a result that nobody takes, so it is dropped.
        FIRST emitDrop(p);
        break;
    case 184:
        setValueInt(p, 1);
        break;
    case 185:
        // Counts the list: 1 from rule 184, then one more for each further item.
        setValueInt(p, V(1) + 1);
        break;
    case 188:
        // Pushed in all passes, with no guard, so whatever uses the list must pop as many types as
        // it counted.
        pushLabel(p, p.argTypes, I(1).type);
        LAST checkAtMostOneDim(p, I(1).rank);
        break;
    default:
        noteRuleWithoutAction(rule);
        break;
    }
}
