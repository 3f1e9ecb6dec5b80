// Rule actions of declarations, assignments, ranges, jumps, file
// statements, input, output, output settings and the one-word statements
// (rules 189 to 381).
#include "compiler/qactionutil.h"
#include "compiler/qtoken.h"

#include <algorithm>

namespace {

// Does nothing on an empty stack, which typeList relies on when no type could be pushed.
void replaceTop(qIntStack& s, int value)
{
    if (s.top)
        s.top->value = value;
}

// Steps 1 and 2 of the typing of a list or table row over n elements whose
// first element type is `firstType`.
void typeList(qParser& p, int n, int firstType)
{
    // The push happens on every pass and needs a first type above 0. Rows after the first find a
    // nonzero top and keep it, so a whole table shares one entry, which the assignment rule pops.
    if ((!p.listTypes.top || p.listTypes.peek() == 0) && firstType > 0)
        pushLabel(p, p.listTypes, firstType);
    LAST {
        int top = p.listTypes.peek();
        if (checkListTypes(p, n, top)) {
            // A nonzero result from checkListTypes turns the type negative, which marks the list
            // as having no usable common type. The minus sign also keeps later rows from widening
            // it, since they need a top of at least 4.
            replaceTop(p.listTypes, -top);
        } else {
            // Widens the common type to the highest one on argTypes. With top 4 and a maximum of 6
            // the entry becomes 6; a top of 3 is left as it is.
            int most = p.argTypes.maximum();
            if (top >= 4 && top < most)
                replaceTop(p.listTypes, most);
        }
    }
}

// Takes the element types of the table just compiled off argTypes (see
// qParser::tableTypesBase).
void dropTableTypes(qParser& p)
{
    // Cuts argTypes back to its depth before the table's first row. With a base of 2 and a depth
    // of 8, six types are popped.
    if (p.tableTypesBase >= 0)
        p.argTypes.pop(p.argTypes.depth() - p.tableTypesBase);
    // -1 means that no table is open, so the next table's first row records its own base in rule
    // 238.
    p.tableTypesBase = -1;
}

// Shared by the declarations that fill an array with a value; `target` and `value` are positions
// in the rule. The index must be a scalar and so must the value. The type is compared with the
// target's only if the value passed the scalar test.
void checkShape(qParser& p, qParseValue* rhs, int target, int value)
{
    // The pop matches a push that is also made on the last pass alone. Doing either of them on
    // other passes would unbalance indexRanks.
    LAST {
        checkLengthScalar(p, p.indexRanks.pop());
        if (!checkScalar(p, I(value).rank)) {
            qParseValue d;
            infoOfVariable(p, S(target), d);
            checkInfoType(p, S(value), d.info().type);
        }
        checkNeverRead(p, S(target));
    }
}

// Checks the store of a list or table of `dims` dimensions. It peeks at listTypes, so callers must
// pop that stack after this call and not before. For an indexed target the rank is popped first,
// whatever the type check finds. A table of 2 dimensions stored where the popped rank is 1 goes to
// checkAssignDims.
void checkTypedListTarget(qParser& p, qParseValue* rhs, bool indexed, int dims)
{
    LAST {
        int r = indexed ? p.indexRanks.pop() : 0;
        qParseValue d;
        infoOfVariable(p, S(1), d);
        if (!checkAssignType(p, d, p.listTypes.peek()) && indexed && r < dims)
            checkAssignDims(p, dims, r);
        checkNeverRead(p, S(1));
    }
}

void compoundLastChecks(qParser& p, qParseValue* rhs)
{
    // On the last pass p.assignOperator no longer holds an operator: rules 277 to 280 have set it
    // to 1 for an indexed target and 0 for a plain one. Only the indexed form has pushed a rank,
    // so only that branch may pop.
    LAST {
        if (p.assignOperator == 1) {
            int r = p.indexRanks.pop();
            if (I(2).rank > r)
                checkAssignDims(p, I(2).rank, r);
        } else {
            qParseValue d;
            infoOfVariable(p, S(1), d);
            checkOperandDims(p, I(2), d.info(), OPERATOR_OTHER);
        }
    }
}

void checkNumericTarget(qParser& p, qParseValue* rhs)
{
    checkUsedBeforeDefined(p, S(1));
    qParseValue d;
    infoOfVariable(p, S(1), d);
    checkInfoType(p, d, VT_INTEGER);
}

}  // namespace

// Runs the action of one reduced rule. Emission is guarded by FIRST and messages by LAST.
// Inference and most stack work on listTypes and argTypes is unguarded, so each pass must leave
// those stacks as it found them.
void runSimpleStatementAction(qParser& p, int rule, qParseValue* rhs)
{
    switch (rule) {
    // ---- declarations
    case 189:
        FIRST emitDeclareArray(p, SYM(2));
        setKind(p, S(2), VK_VARIABLE);
        LAST checkNeverRead(p, S(2));
        break;
    case 190:
        // A vector gets the same kind as a matrix, VK_MATRIX; what tells them apart is the rank
        // tested on the last pass.
        FIRST emitDeclareVector(p, SYM(2));
        setKind(p, S(2), VK_MATRIX);
        LAST {
            checkVector(p, rankOf(p, S(2)));
            checkNeverRead(p, S(2));
        }
        break;
    case 191:
        FIRST emitDeclareMatrix(p, SYM(2));
        setKind(p, S(2), VK_MATRIX);
        LAST {
            checkMatrix(p, rankOf(p, S(2)));
            checkNeverRead(p, S(2));
        }
        break;
    case 192:
        // The last argument of emitDeclareFilled picks the form: 0 here, 1 for a vector, 2 for a
        // matrix. This form takes its kind from the value, while 193 and 194 fix it as VK_MATRIX.
        // Their operands also stand one place further right, at $2 and $4.
        FIRST emitDeclareFilled(p, SYM(1), 0);
        inferKind(p, S(1), I(3).kind);
        inferType(p, S(1), I(3).type);
        checkShape(p, rhs, 1, 3);
        break;
    case 193:
    case 194:
        FIRST emitDeclareFilled(p, SYM(2), rule == 193 ? 1 : 2);
        setKind(p, S(2), VK_MATRIX);
        inferType(p, S(2), I(4).type);
        LAST {
            if (rule == 193)
                checkVector(p, rankOf(p, S(2)));
            else
                checkMatrix(p, rankOf(p, S(2)));
        }
        checkShape(p, rhs, 2, 4);
        break;

    // ---- assignments with ARRAY, VECTOR, MATRIX
    case 196:
    case 200:
    case 203:
        FIRST emitDeclareArray(p, SYM(2));
        setKind(p, S(2), VK_VARIABLE);
        break;
    case 197:
    case 201:
        FIRST emitDeclareVector(p, SYM(2));
        setKind(p, S(2), VK_MATRIX);
        LAST if (rule == 197) checkVector(p, rankOf(p, S(2)));
        break;
    case 198:
    case 204:
        FIRST emitDeclareMatrix(p, SYM(2));
        setKind(p, S(2), VK_MATRIX);
        LAST checkMatrix(p, rankOf(p, S(2)));
        break;

    // ---- assignments
    case 209:
        FIRST emitStore(p, SYM(1));
        inferFromInfo(p, S(1), I(3));
        LAST {
            qParseValue d;
            infoOfVariable(p, S(1), d);
            checkAssign(p, d, S(3));
            checkNeverRead(p, S(1));
        }
        break;
    case 210:
        // Only one element is stored, so the kind is inferred in place and no rank is inferred for
        // the variable.
        FIRST emitStoreElement(p, SYM(1));
        inferKindInPlace(p, S(1), I(3).kind);
        inferType(p, S(1), I(3).type);
        // The rank is popped before the checks so that a failing checkAssign cannot leave it on
        // the stack. A value of rank 1 stored where the popped rank is 0 goes to checkAssignDims,
        // unless checkAssign has already reported.
        LAST {
            int r = p.indexRanks.pop();
            qParseValue d;
            infoOfVariable(p, S(1), d);
            if (!checkAssign(p, d, S(3)) && r < I(3).rank)
                checkAssignDims(p, I(3).rank, r);
            checkNeverRead(p, S(1));
        }
        break;
    case 211:
    case 212:
        // The V(3) values are gathered into one list first, and the store then works on that list.
        FIRST {
            emitCollect(p, V(3));
            if (rule == 211)
                emitStoreList(p, SYM(1));
            else
                emitStoreElementList(p, SYM(1));
        }
        if (rule == 212)
            inferKindInPlace(p, S(1), VK_VARIABLE);
        else
            inferKind(p, S(1), VK_VARIABLE);
        inferType(p, S(1), p.listTypes.peek());
        // A list makes the whole variable one-dimensional. Storing it in an indexed target says
        // nothing about the variable's own rank, so rule 212 skips this.
        if (rule == 211)
            inferRank(p, S(1), 1);
        checkTypedListTarget(p, rhs, rule == 212, 1);
        // Must follow inferType and checkTypedListTarget, which both peek at this type. It runs on
        // every pass because typeList pushes on every pass.
        p.listTypes.pop();
        break;
    case 213:
    case 214:
        FIRST {
            if (rule == 213)
                emitStore(p, SYM(1));
            else
                emitStoreElement(p, SYM(1));
        }
        // The same scheme as for lists, but V(4) gives the number of dimensions, used as the
        // inferred rank and for the check of an indexed target.
        if (rule == 214)
            inferKindInPlace(p, S(1), VK_VARIABLE);
        else
            inferKind(p, S(1), VK_VARIABLE);
        inferType(p, S(1), p.listTypes.peek());
        if (rule == 213)
            inferRank(p, S(1), V(4));
        checkTypedListTarget(p, rhs, rule == 214, V(4));
        p.listTypes.pop();
        // Row types stay on argTypes while the table is read, so they are removed here on each
        // pass.
        dropTableTypes(p);
        break;
    case 215:
    case 216:
    case 217:
    case 218:
        // Nothing is stored, yet the table's common type and its row types still have to come off
        // their stacks.
        p.listTypes.pop();
        dropTableTypes(p);
        break;

    // ---- "<<"
    case 219:
        FIRST emitShiftStore(p, SYM(1));
        inferFromInfo(p, S(1), I(2));
        LAST {
            qParseValue d;
            infoOfVariable(p, S(1), d);
            checkAssign(p, d, S(2));
            checkNeverRead(p, S(1));
        }
        break;
    case 220:
    case 222:
        FIRST {
            emitCollect(p, V(2));
            if (rule == 220)
                emitShiftStoreList(p, SYM(1));
            else
                emitShiftStoreElementList(p, SYM(1));
        }
        if (rule == 222)
            inferKindInPlace(p, S(1), VK_VARIABLE);
        else
            inferKind(p, S(1), VK_VARIABLE);
        inferType(p, S(1), p.listTypes.peek());
        if (rule == 220)
            inferRank(p, S(1), 1);
        LAST {
            if (rule == 222)
                p.indexRanks.pop();
            qParseValue d;
            infoOfVariable(p, S(1), d);
            checkAssignType(p, d, p.listTypes.peek());
            checkNeverRead(p, S(1));
        }
        p.listTypes.pop();
        break;
    case 221:
        // The element form needs an extra emitDrop after the store, which the other "<<" rules do
        // without.
        FIRST {
            emitShiftStoreElement(p, SYM(1));
            emitDrop(p);
        }
        inferKindInPlace(p, S(1), VK_VARIABLE);
        inferType(p, S(1), I(2).type);
        LAST {
            p.indexRanks.pop();
            qParseValue d;
            infoOfVariable(p, S(1), d);
            checkAssign(p, d, S(2));
            checkNeverRead(p, S(1));
        }
        break;

    // ---- lists and tables
    case 227: {
        // V(3) counts the elements after the first. With V(3) = 2, n is 3 and peek(3) reaches the
        // type of the first element. The types must still be on argTypes when typeList looks at
        // them, so the pop comes after it.
        int n = V(3) + 1;
        typeList(p, n, p.argTypes.peek(n));
        p.argTypes.pop(n);
        setValueInt(p, n);
        break;
    }
    case 228:
        setValueInt(p, 1);
        break;
    case 229:
    case 230:
    case 231:
    case 232:
    case 233:
    case 234:
    case 235:
        // Gives 2 for rule 229, 3 for rule 230 and so on up to 8 for rule 235.
        setValueInt(p, rule - 227);
        break;
    case 238:
        // Recorded at the first row alone, when that row's types are already on the stack. With a
        // depth of 5 and a row of 3 the base is 2; later rows see a base of 0 or more and leave
        // it.
        if (p.tableTypesBase < 0)
            p.tableTypesBase = std::max(0, p.argTypes.depth() - V(1));
        FIRST emitMakeArray(p, V(1));
        // Unlike rule 227, the row's types are not popped here. They stay until dropTableTypes, so
        // the maximum taken in typeList covers the earlier rows too.
        typeList(p, V(1), p.argTypes.peek(V(1)));
        setValueInt(p, V(1));
        break;
    case 239:
    case 240:
    case 241:
    case 242:
    case 243:
    case 244:
    case 245:
        // Joins V(3) parts that are already compiled into one block and hands their number up as
        // the rule's value.
        FIRST emitMakeBlock(p, V(3));
        setValueInt(p, V(3));
        break;
    case 246:
    case 249:
    case 252:
    case 255:
    case 258:
    case 261:
    case 264:
        setValueInt(p, 1);
        break;
    case 247:
    case 250:
    case 253:
    case 256:
    case 259:
    case 262:
    case 265:
        // Running count: the first part gives 1 in the rules above, and a fourth part turns 3 into
        // 4. It is kept on every pass, not just the first.
        setValueInt(p, V(1) + 1);
        break;

    // ---- ranges
    case 267:
    case 268:
    case 269:
    case 270:
    case 271:
    case 272:
        FIRST {
            if (rule == 267)
                emitRange(p);
            else if (rule == 268) {
                // Supplies a step of 1 as the third operand, so this form can share emitRangeStep
                // with the forms whose step is written out.
                emitPushOperand(p, internNumber(p, "1"));
                emitRangeStep(p);
            } else if (rule <= 270)
                emitRangeStep(p);
            else
                emitRangeLength(p);
        }
        // Rules 267 and 268 have no $5, so 0 stands in for its rank; reading I(5) there would look
        // past the values of the rule.
        LAST checkRangeDims(p, I(1).rank, I(3).rank, rule <= 268 ? 0 : I(5).rank);
        // The slot is copied first and its descriptor replaced afterwards. In the other order the
        // copy would bring back the rank of $1, while a range has rank 1.
        setValue(p, S(1));
        setValueDescriptor(p, withRank(I(1), 1));
        break;

    // ---- targets
    case 273:
        FIRST {
            setStatementLine(p, 0);
            bindVariable(p, S(1), 0);
        }
        break;
    case 274:
        FIRST {
            setStatementLine(p, 0);
            bindVariable(p, S(1), 0);
        }
        inferRank(p, S(1), I(2).rank);
        // Leaves the index rank for the rule that stores the value, which takes it off again with
        // one pop on this same pass.
        LAST pushLabel(p, p.indexRanks, I(2).flag);
        break;

    // ---- compound assignments
    case 275:
        // Operators 306 to 309 act on a whole variable, and 310 to 313 are the same four for an
        // indexed one. Rule 283 gives 306 + 2 = 308, multiply; rule 278 adds 4 and gets 312,
        // multiply for an element.
        FIRST {
            switch (p.assignOperator) {
            case 306: emitAddAssign(p, SYM(1)); break;
            case 307: emitSubtractAssign(p, SYM(1)); break;
            case 308: emitMultiplyAssign(p, SYM(1)); break;
            case 309: emitDivideAssign(p, SYM(1)); break;
            case 310: emitAddAssignElement(p, SYM(1)); break;
            case 311: emitSubtractAssignElement(p, SYM(1)); break;
            case 312: emitMultiplyAssignElement(p, SYM(1)); break;
            case 313: emitDivideAssignElement(p, SYM(1)); break;
            default: break;
            }
        }
        inferKindInPlace(p, S(1), VK_VARIABLE);
        inferCompoundTarget(p, S(1), I(2));
        compoundLastChecks(p, rhs);
        break;
    case 276:
        // 310 and 311 have another meaning here than in rule 275: they are set by rules 279 and
        // 280 and stand for appending to a string variable or to a string element.
        FIRST {
            if (p.assignOperator == 310)
                emitAppendAssign(p, SYM(1));
            else if (p.assignOperator == 311)
                emitAppendAssignElement(p, SYM(1));
        }
        compoundLastChecks(p, rhs);
        break;
    case 277:
    case 278:
        // A compound assignment uses the old value, so the target counts as read and, on the last
        // pass, must have been defined before.
        FIRST {
            p.assignOperator = rule == 277 ? V(2) : V(3) + 4;
            setStatementLine(p, 0);
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
        }
        inferType(p, S(1), VT_INTEGER);
        if (rule == 278)
            inferRank(p, S(1), I(2).rank);
        // Besides the checks, this sets p.assignOperator again, now as the 0 or 1 that
        // compoundLastChecks tests. The rank is pushed for the indexed form only, in agreement
        // with that 1.
        LAST {
            checkNumericTarget(p, rhs);
            if (rule == 278) {
                checkIndexedRank(p, S(1), I(2).rank);
                pushLabel(p, p.indexRanks, I(2).flag);
            }
            p.assignOperator = rule == 277 ? 0 : 1;
        }
        break;
    case 279:
    case 280:
        // The string counterpart of rules 277 and 278. The operator is fixed by the rule, since
        // appending is the one operation on offer.
        FIRST {
            p.assignOperator = rule == 279 ? 310 : 311;
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
        }
        inferType(p, S(1), VT_STRING);
        if (rule == 280)
            inferRank(p, S(1), I(2).rank);
        LAST {
            checkUsedBeforeDefined(p, S(1));
            checkVariableType(p, S(1), VT_STRING);
            if (rule == 280) {
                checkIndexedRank(p, S(1), I(2).rank);
                pushLabel(p, p.indexRanks, I(2).flag);
            }
            p.assignOperator = rule == 279 ? 0 : 1;
        }
        break;
    case 281:
    case 282:
    case 283:
    case 284:
        // Rules 281 to 284 give 306 to 309, the numbers that rule 275 switches on.
        setValueInt(p, 306 + rule - 281);
        break;

    // ---- jumps and returns
    case 285:
    case 286:
        FIRST emitBreak(p, rule == 286 ? SYM(2) : nullptr);
        LAST checkBreak(p);
        break;
    case 287:
    case 288:
        FIRST emitNext(p, rule == 288 ? SYM(2) : nullptr);
        LAST checkNext(p);
        break;
    case 289:
    case 290:
        // The label is looked up on the last pass, so a jump may lead to a label that comes later
        // in the source.
        FIRST emitGoto(p, S(2));
        LAST checkLabelDefined(p, S(2));
        break;
    case 292:
        FIRST emitReturn(p);
        break;
    case 293:
        FIRST emitReturnValue(p);
        inferResult(p, I(2));
        LAST checkReturnType(p, I(2).type);
        break;

    // ---- files
    case 294:
    case 295:
        FIRST {
            if (rule == 294)
                emitOpenTextFile(p, SYM(2));
            else
                emitOpenBinaryFile(p, SYM(2));
        }
        LAST checkNeverRead(p, S(2));
        break;
    case 298:
        FIRST bindVariable(p, S(1), 0);
        inferKind(p, S(1), VK_VARIABLE);
        inferType(p, S(1), VT_FILE);
        LAST checkVariableType(p, S(1), VT_FILE);
        break;
    case 299:
        // Binds the name without inferring or checking a file type, unlike rule 298.
        FIRST bindVariable(p, S(1), 0);
        inferKind(p, S(1), VK_VARIABLE);
        break;
    case 300:
    case 303:
        FIRST {
            markRead(p, S(2));
            if (rule == 300)
                emitClose(p, SYM(2));
            else
                emitDelete(p, SYM(2));
        }
        LAST checkUsedBeforeDefined(p, S(2));
        break;
    case 301:
        FIRST {
            markRead(p, S(2));
            emitPosition(p, SYM(2));
        }
        LAST {
            checkUsedBeforeDefined(p, S(2));
            checkScalar(p, I(3).rank);
        }
        break;
    case 302:
        FIRST emitPositionInput(p);
        // The second operand is tested only if the first one passed, so at most one of the two is
        // reported.
        LAST if (!checkScalar(p, I(3).rank)) checkScalar(p, I(5).rank);
        break;

    // ---- input
    case 304:
        FIRST emitInput(p, V(2));
        break;
    case 305:
    case 306:
        // The last argument of emitReadFile is the form: 0 for rule 305, 1 for 306, and 2 for
        // rules 307 and 308. Only the form of rule 305 demands a file variable.
        FIRST {
            markRead(p, S(2));
            emitCollect(p, V(3));
            emitReadFile(p, SYM(2), rule - 305);
        }
        LAST {
            checkUsedBeforeDefined(p, S(2));
            if (rule == 305)
                checkFileVariable(p, S(2));
        }
        break;
    case 307:
    case 308:
        // Without a third operand an empty one is pushed in its place before the read is emitted,
        // so rules 307 and 308 can both use form 2.
        FIRST {
            if (rule == 308)
                emitPushEmpty(p);
            markRead(p, S(2));
            emitReadFile(p, SYM(2), 2);
        }
        LAST {
            checkUsedBeforeDefined(p, S(2));
            if (rule == 307)
                checkInfoType(p, S(3), VT_STRING);
        }
        break;
    case 309:
    case 310:
        FIRST {
            emitCollect(p, V(3));
            emitReadInput(p, rule - 309);
        }
        break;
    case 311:
        FIRST emitReadInput(p, 2);
        LAST checkInfoType(p, S(3), VT_STRING);
        break;
    // As in rule 308, the empty operand stands in for the string that rule 311 takes from the
    // source.
    case 312:
        FIRST {
            emitPushEmpty(p);
            emitReadInput(p, 2);
        }
        break;
    case 313:
    case 315:
    case 320:
    case 323:
        setValueInt(p, 1);
        break;
    case 314:
    case 316:
    case 321:
    case 322:
        setValueInt(p, V(1) + 1);
        break;
    case 317:
        // No prompt was written, so one is made from the variable itself and emitted ahead of the
        // variable's operand. In rule 318 the variable is $2 and no default prompt is added.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
            emitDefaultPrompt(p, SYM(1));
            emitPushOperand(p, SYM(1));
        }
        // Input gives the variable its value, so on the last pass it is marked as assigned and not
        // tested for use before definition.
        LAST markAssigned(p, S(1));
        break;
    case 318:
        FIRST {
            bindVariable(p, S(2), 0);
            markRead(p, S(2));
            emitPushOperand(p, SYM(2));
        }
        LAST markAssigned(p, S(2));
        break;
    case 319:
        FIRST {
            bindVariable(p, S(1), 0);
            emitPushOperand(p, SYM(1));
        }
        LAST checkUsedBeforeDefined(p, S(1));
        break;

    // ---- output
    case 324:
        FIRST emitPrint(p, V(2));
        break;
    case 325:
        FIRST emitPrintln(p, V(2));
        break;
    case 326:
        FIRST emitPrintPage(p, V(2));
        break;
    case 327:
    case 328:
    case 329:
        FIRST {
            markRead(p, S(2));
            emitCollect(p, V(3));
            emitWriteFile(p, SYM(2), rule - 327);
        }
        LAST {
            checkUsedBeforeDefined(p, S(2));
            if (rule == 327)
                checkFileVariable(p, S(2));
        }
        break;
    case 330:
        setValueInt(p, 0);
        break;
    case 332:
    case 335:
    case 337:
    case 346:
    case 367:
    case 370:
        setValueInt(p, 1);
        break;
    case 333:
    case 334:
    case 338:
    case 347:
    case 368:
    case 369:
        setValueInt(p, V(1) + 1);
        break;
    case 336:
        FIRST emitGraph(p, V(2));
        break;
    case 339:
    case 340:
    case 341:
        // Pushes 342 - rule empty operands: three for rule 339, two for 340 and one for 341.
        FIRST {
            for (int i = 0; i < 342 - rule; ++i)
                emitPushEmpty(p);
        }
        break;
    case 343:
    case 348:
        FIRST emitPushEmpty(p);
        break;
    case 345:
        FIRST emitTable(p, V(2));
        break;

    // ---- output settings
    case 350:
        FIRST emitOutWidth(p, SYM(2));
        break;
    case 351:
        FIRST emitOutPrec(p, SYM(2));
        break;
    case 352:
        FIRST emitOutFormat(p, 0);
        break;
    case 353:
        FIRST emitOutFormat(p, outFormatValue(p, SYM(2)));
        break;
    case 354:
        // The negative form passes the same format value with its sign reversed; its symbol stands
        // one place further right, at $3. Rule 357 instead passes the sign as a separate argument.
        FIRST emitOutFormat(p, -outFormatValue(p, SYM(3)));
        break;
    case 355:
        FIRST emitOutZero(p, SYM(2));
        break;
    case 356:
        FIRST emitFirstIndex(p, SYM(2), 1);
        break;
    case 357:
        FIRST emitFirstIndex(p, SYM(3), -1);
        break;

    // ---- COMMON, CLEAR, FREE
    case 358:
        LAST checkCommonScope(p);
        break;
    case 363:
        FIRST declareCommon(p, S(1));
        break;
    case 364:
        FIRST emitClearAll(p);
        break;
    case 365:
        // V(2) must equal the number of operands pushed before, as the list rules add one for each
        // name and rule 371 pushes one operand for it.
        FIRST emitClear(p, V(2));
        break;
    case 366:
        FIRST emitFree(p, V(2));
        break;
    case 371:
        // Counts as a read of the variable, even though the statement that follows clears or frees
        // it.
        FIRST {
            bindVariable(p, S(1), 0);
            markRead(p, S(1));
            emitPushOperand(p, SYM(1));
        }
        break;

    // ---- one-word statements
    case 372: FIRST emitRefresh(p); break;
    case 373: FIRST emitWait(p); break;
    case 374: FIRST emitBeep(p); break;
    case 375: FIRST emitPause(p); break;
    case 376: FIRST emitStop(p); break;
    case 377: FIRST emitResetError(p); break;
    case 378: FIRST emitHideError(p); break;
    case 379: FIRST emitShowError(p); break;
    case 380: FIRST emitReport(p); break;
    case 381: FIRST emitDraft(p); break;
    default:
        noteRuleWithoutAction(rule);
        break;
    }
}
