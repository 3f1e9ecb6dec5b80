/*
 * Loads, saves and runs the bookkeeping for one function record: its names, variables, op list,
 * two stacks and, for a DLL declaration, its call description. The variable table puts the result
 * first, then the parameters, then the locals; a parameter count of -1 means there is neither
 * result nor parameters. Reading and writing must follow the same field order. For recursion, a
 * function makes copies that share its names and op list but have their own stacks and variables.
 * An ended copy can be emptied and kept on the function's spare list, then handed out again with
 * refreshed routing and code.
 */
#include "interp/qexfunction.h"

#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qbodyplan.h"
#include "interp/qexstack.h"
#include "interp/qleafcall.h"
#include "interp/qstreamlimit.h"
#include "interp/qvar.h"
#include "values/qdatafile.h"

#include <cstring>

namespace {

// Reads a 16-bit length that includes the closing zero, then that many bytes. A length of 0 means
// no name and leaves `out` untouched, so the caller must pass it in as null. A failed read can
// still leave a buffer in `out`, which the caller must then free.
bool readName(qFileStream& s, char*& out) {
    int16_t L = 0;
    s.readInt16(L);
    if (s.failed() || L < 0) return false;
    if (L == 0) return true;
    out = static_cast<char*>(qAlloc(L));
    if (!out) return false;
    s.readRaw(out, L);
    // Forces the terminator, so a record whose last byte is not zero still yields a bounded
    // string. With L = 1 the result is the empty string, which is distinct from no name.
    out[L - 1] = 0;
    return s.good();
}

// Mirrors readName: "abc" goes out as length 4 and four bytes, an empty string as length 1 and one
// zero byte, and null as length 0. Failure is reported only through the stream's error field.
void writeName(qFileStream& s, const char* text) {
    if (!text) {
        s.writeInt16(0);
        return;
    }
    std::size_t n = std::strlen(text);
    if (n > 32766) {  // the signed 16-bit length cannot carry it
        s.error = 1;
        return;
    }
    s.writeInt16(static_cast<int>(n + 1));
    s.writeRaw(text, n + 1);
}

// On failure the half-read variable is destroyed here and null returned, so the caller has nothing
// to release.
qVar* readVariable(qFileStream& s) {
    qVar* v = qVar::allocate();
    if (!v) return nullptr;
    if (!v->readFromFile(s)) {
        qVar::destroy(v);
        return nullptr;
    }
    v->flags |= VF_PROGRAM;
    return v;
}

}  // namespace

// Also cleans up records that failed halfway through read or copyForRecursion, so pointers not yet
// filled in must be null. Names and op list belong to the original function, while stacks, the
// variable table and the formal argument belong to each copy.
qExFunction::~qExFunction() {
    delete leafPlan;
    delete bodyPlan;
    // Spare copies are chained through `caller`. The link is saved before it is cleared, because
    // the copy is gone after qDelete.
    while (spareCopies) {
        qExFunction* c = spareCopies;
        spareCopies = c->caller;
        c->caller = nullptr;
        qDelete(c);
    }
    // A copy borrows these from its original. Letting go of them here keeps the frees below from
    // releasing memory the original still uses.
    if (isRecursionCopy()) {
        name = nullptr;
        paramNames = nullptr;
        code.forget();
    }
    qDelete(indexStack);
    qDelete(operandStack);
    qFree(moduleName);
    qFree(name);
    qFree(paramOwned);
    qFree(savedDisplayNames);
    qFree(paramTypes);
    if (dllParams) {
        for (int i = 0; i <= paramCount; ++i) dllParams[i].destroyCallback();
        qFree(dllParams);
    }
    if (paramNames) {
        for (int i = 1; i <= paramCount; ++i) qFree(paramNames[i]);
        qFree(paramNames);
    }
    if (vars) {
        // Entries 1 to paramCount are passed over: leave() settles who destroys an argument. With
        // paramCount 2 and varCount 5, entries 0, 3 and 4 are destroyed here; with paramCount -1
        // the loop covers the table from entry 0.
        if (paramCount >= 0 && varCount > 0) qVar::destroy(vars[0]);
        int from = paramCount >= 0 ? paramCount + 1 : 0;
        for (int i = from; i < varCount; ++i)
            if (vars[i] && !(vars[i]->flags & VF_GLOBAL_LIST)) qVar::destroy(vars[i]);
        qFree(vars);
    }
    qVar::destroy(formalArgument);
}

// A failure can leave one stack allocated; it stays in its member and the destructor releases it.
bool qExFunction::makeStacks(int operandCapacity, int indexCapacity) {
    operandStack = qNew<qExStack>(operandCapacity);
    indexStack = qNew<qIndexStack>(indexCapacity);
    return operandStack && operandStack->usable() && indexStack && indexStack->usable();
}

// Builds a one-element real constant, then frees its elements while keeping the data object and
// shape. The member is assigned only after success, so a failure leaves it unset.
bool qExFunction::makeFormalArgument() {
    qVar* v = qVar::allocate();
    if (!v) return false;
    int err = 0;
    const uint32_t one = 1;
    v->initShaped(VK_CONSTANT, VT_REAL, 1, &one, &err);
    if (!v->data || !v->data->isValid() || err != 0) {
        qVar::destroy(v);
        return false;
    }
    v->data->freeElements(v->dims);
    v->flags |= VF_PROGRAM;
    formalArgument = v;
    return true;
}

// Splits at the first dot: "a.b.c" gives module "a" and route "b.c". routeName points into `name`,
// so it must not be freed and is valid only while `name` is. Without a dot the route is the whole
// name and moduleName stays null.
void qExFunction::splitExternalName() {
    routeName = name;
    if (!name) return;
    if (const char* dot = std::strchr(name, '.')) {
        std::size_t n = static_cast<std::size_t>(dot - name);
        moduleName = static_cast<char*>(qAlloc(n + 1));
        // Clearing hasCode is the only failure signal; read sets it to 1 beforehand and checks it
        // afterwards.
        if (!moduleName) { hasCode = 0; return; }
        std::memcpy(moduleName, name, n);
        moduleName[n] = 0;
        routeName = dot + 1;
    }
}

// On false the record may be partly filled and is only fit to be destroyed. The module, name,
// counts and types come first, and what follows depends on the tag.
bool qExFunction::read(qFileStream& s, qExModule* owner, bool tagOnlyAllowed) {
    unsigned char t = 0;
    s.readByte(t);
    if (s.failed()) return false;
    tag = t & ~TAG_NOT_CALLED;
    if (tag != TAG_PROGRAM && tag != TAG_EXTERNAL && tag != TAG_DLL) return false;
    if (tagOnlyAllowed && (t & TAG_NOT_CALLED)) {
        // Nothing follows. The place stays a bound program function without
        // code: the linker passes it by, a call of it fails with error 34.
        tag = TAG_PROGRAM;
        tagOnly = 1;
        useMark = 1;
        paramCount = 0;
        varCount = 0;
        hasCode = 0;
        boundModule = routeModule = owner;
        return true;
    }
    if (t & TAG_NOT_CALLED) useMark = 1;
    if (!readName(s, name)) return false;
    int16_t pc = 0;
    s.readInt16(pc);
    // -1 is the lowest legal count. The stream is asked whether it can hold the entries before
    // arrays are sized from the count, so a damaged count does not lead to a large allocation.
    if (s.failed() || pc < -1 || !qStreamCanHold(s, pc + 1, 1)) return false;
    paramCount = pc;
    if (tag != TAG_DLL && paramCount >= 0) {
        paramTypes = qNewArray<uint8_t>(paramCount + 1);
        if (!paramTypes) return false;
        s.readRaw(paramTypes, paramCount + 1);
    }
    int16_t vc = 0;
    s.readInt16(vc);
    if (s.failed() || vc < 0 || !qStreamCanHold(s, vc, tag == TAG_PROGRAM ? 6 : 0)) return false;
    varCount = vc;
    routeName = name;
    if (tag == TAG_EXTERNAL) {
        // An external declaration holds no variables of its own.
        if (varCount != 0) return false;
        hasCode = 1;
        splitExternalName();
        return hasCode == 1 && s.good();
    }
    boundModule = routeModule = owner;
    if (tag == TAG_PROGRAM) {
        // The result variable and the parameters occupy the first entries.
        if (paramCount >= 0 && varCount < paramCount + 1) return false;
        if (paramCount >= 0) {
            paramOwned = qNewArray<uint8_t>(paramCount + 1);
            if (!paramOwned) return false;
        }
        if (varCount > 0) {
            vars = qNewArray<qVar*>(varCount);
            if (!vars) return false;
        }
        // Only the names of parameters are stored. Their entries in `vars` stay empty until a call
        // supplies the arguments.
        if (paramCount >= 0) {
            vars[0] = readVariable(s);
            if (!vars[0]) return false;
            paramNames = qNewArray<char*>(paramCount + 1);
            savedDisplayNames = qNewArray<const char*>(paramCount + 1);
            if (!paramNames || !savedDisplayNames) return false;
            for (int i = 1; i <= paramCount; ++i)
                if (!readName(s, paramNames[i])) return false;
        }
        // Locals start after the result and parameters, or at entry 0 when paramCount is -1. Each
        // is stored in the table at once, so a later failure lets the destructor release it.
        for (int i = paramCount >= 0 ? paramCount + 1 : 0; i < varCount; ++i) {
            vars[i] = readVariable(s);
            if (!vars[i]) return false;
        }
        int16_t opCap = 0, idxCap = 0;
        s.readInt16(opCap).readInt16(idxCap);
        if (s.failed() || opCap < 1 || idxCap < 1) return false;
        if (!makeStacks(opCap, idxCap)) return false;
        if (!code.read(s)) return false;
        // The formal argument is made only when the op list has formal lists, so the op list has
        // to be read first.
        if (code.formalListCount > 0 && !makeFormalArgument()) return false;
        hasCode = code.first ? 1 : 0;
        return s.good();
    }
    // DLL declaration.
    if (paramCount < 0) return false;
    dllParams = qNewArray<qDllParam>(paramCount + 1);
    if (!dllParams) return false;
    char* exportName = nullptr;
    // The name is still in a local here, out of the destructor's reach, so a partly read one has
    // to be freed by hand.
    if (!readName(s, exportName)) { qFree(exportName); return false; }
    if (!dllFunc.allocate(paramCount + 1, exportName)) return false;
    for (int i = 0; i <= paramCount; ++i)
        if (!dllParams[i].read(s)) return false;
    if (varCount < 1) return false;  // the result variable
    vars = qNewArray<qVar*>(varCount);
    if (!vars) return false;
    qVar* result = qVar::allocate();
    if (!result) return false;
    // Entered in the table before it is filled, so that each later failure leaves it to the
    // destructor.
    vars[0] = result;
    int err = 0;
    result->initShaped(VK_VARIABLE, dllParams[0].nativeType == DLL_COMPLEX ? VT_COMPLEX : VT_REAL, 0, nullptr, &err);
    result->releaseData();
    if (!result->readFromFile(s)) return false;
    result->flags |= VF_PROGRAM;
    // The call's result slot points straight at the result variable's storage, so replacing that
    // data would leave the slot stale.
    if (result->data) dllFunc.argSlots[0] = result->data->dataPointer();
    int16_t pop = 0, idx = 0;
    s.readInt16(pop).readInt16(idx);
    if (s.failed()) return false;
    dllFunc.popBytes = pop;
    dllIndex = idx;
    // Slot 0 is set by hand because buildTypeCodes stops at slot 1. The parameters must already be
    // read, since the codes are derived from them.
    dllFunc.typeCodes[0] = dllParams[0].nativeType;
    buildTypeCodes(paramCount + 1);
    hasCode = 1;
    return s.good();
}

// Fields go out in the order read takes them in. A missing variable sets the stream error and
// gives up, leaving an incomplete record behind.
bool qExFunction::write(qFileStream& s, bool forExecutable) const {
    // In an executable an uncalled function shrinks to its tag byte. A record with paramCount -1
    // is excluded and is written in full, with an empty op list, further down.
    if (forExecutable && useMark == 1 && paramCount >= 0) {
        s.writeByte(tag | TAG_NOT_CALLED);
        return s.good();
    }
    uint8_t t = tag;
    if (!forExecutable && useMark != 0) t |= TAG_NOT_CALLED;
    s.writeByte(t);
    writeName(s, name);
    s.writeInt16(paramCount);
    if (tag != TAG_DLL && paramCount >= 0) {
        // Types that were not kept are written as zeros, so the number of bytes still matches what
        // read expects from paramCount.
        for (int i = 0; i <= paramCount; ++i) s.writeByte(paramTypes ? paramTypes[i] : 0);
    }
    s.writeInt16(varCount);
    if (tag == TAG_EXTERNAL) return s.good();
    if (tag == TAG_PROGRAM) {
        if (paramCount >= 0) {
            if (!vars || !vars[0] || !vars[0]->writeToFile(s)) { s.error = 1; return false; }
            for (int i = 1; i <= paramCount; ++i) writeName(s, paramNames ? paramNames[i] : nullptr);
        }
        for (int i = paramCount >= 0 ? paramCount + 1 : 0; i < varCount; ++i) {
            if (!vars || !vars[i] || !vars[i]->writeToFile(s)) { s.error = 1; return false; }
        }
        // The stored value is a capacity, one more than the last index. A missing stack is written
        // as 1 because read refuses anything smaller.
        s.writeInt16(operandStack ? operandStack->lastIndex + 1 : 1);
        s.writeInt16(indexStack ? indexStack->lastIndex + 1 : 1);
        if (forExecutable && useMark == 1 && paramCount == -1) {
            // A main function that does not start the run: an empty op list.
            s.writeByte(qExOpList::STREAM_TAG).writeByte(qExOpList::CHAIN_ENDS).writeValue(int32_t(0)).writeValue(int32_t(0));
            return s.good();
        }
        // The op list is only read here; writing does not move its reader.
        return const_cast<qExOpList&>(code).write(s);
    }
    writeName(s, dllFunc.exportName);
    for (int i = 0; i <= paramCount; ++i) dllParams[i].write(s);
    if (!vars || !vars[0] || !vars[0]->writeToFile(s)) { s.error = 1; return false; }
    s.writeInt16(dllFunc.popBytes);
    s.writeInt16(dllIndex);
    return s.good();
}

// Walks the slots backwards, so a structure is met first at its later marker, which gets the type
// code. Its members get code 0 and add to `size`, and the earlier marker closes the structure and
// stores the total in the later marker's extent1.
bool qExFunction::buildTypeCodes(int slotCount) {
    if (!dllParams || !dllFunc.typeCodes) return true;
    bool inside = false;
    int64_t size = 0;  // wide: declared extents multiply
    int entered = -1;
    for (int i = slotCount - 1; i >= 1; --i) {
        qDllParam& e = dllParams[i];
        if (e.dims > 0 || e.byValue == 0) {
            if (!inside) {
                dllFunc.typeCodes[i] = DLL_ADDRESS;
            } else {
                dllFunc.typeCodes[i] = 0;
                if (e.nativeType != DLL_STRUCTURE) {
                    // Packed as written, at native sizes: an address is a
                    // pointer (8 bytes), as is a PTR element.
                    if (e.extent1 == 0) {
                        size += sizeof(void*);
                    } else {
                        static const int elementSize[DLL_PTR + 1] = {0, 1, 1, 2, 2, 4, 4, 4, 8, 0, 0, 0, 0, 8};
                        // A type beyond the table counts as size 0, which also keeps the index in
                        // range.
                        int el = e.nativeType <= DLL_PTR ? elementSize[e.nativeType] : 0;
                        // Element size times extents: 8-byte elements with extents 3 and 4 add 96
                        // bytes. An extent2 of 0 means there is no second dimension and is left
                        // out of the product.
                        int64_t n = static_cast<int64_t>(el) * e.extent1;
                        if (e.extent2 != 0) n *= e.extent2;
                        size += n;
                    }
                }
            }
        } else {
            if (!inside) {
                dllFunc.typeCodes[i] = e.nativeType;
            } else {
                dllFunc.typeCodes[i] = 0;
                static const int scalarSize[DLL_PTR + 1] = {0, 1, 1, 2, 2, 4, 4, 4, 8, 16, 0, 0, 0, 8};
                size += e.nativeType <= DLL_PTR ? scalarSize[e.nativeType] : 0;
            }
        }
        if (e.nativeType == DLL_STRUCTURE) {
            if (!inside) {
                entered = i;
            } else if (entered >= 0) {
                // The sum is wider than the 32-bit field, so it is clamped to the field's range
                // instead of wrapping.
                dllParams[entered].extent1 =
                    static_cast<int32_t>(size > INT32_MAX ? INT32_MAX : size < 0 ? 0 : size);
            }
            size = 0;
            inside = !inside;
        }
        if (e.nativeType == DLL_FUNCTION && e.callback) {
            // Entry 0 is not an argument, and structure markers are not counted: a count of 5 with
            // two markers among entries 1 to 4 gives 2 arguments.
            int n = e.callback->count - 1;
            for (int k = 1; k < e.callback->count; ++k)
                if (e.callback->kinds[k] == DLL_STRUCTURE) --n;
            e.callback->argCount = static_cast<int16_t>(n);
        }
    }
    return true;
}

void qExFunction::copyForRecursion(qExFunction& o) {
    boundModule = o.boundModule;
    routeModule = o.routeModule;
    boundIndex = o.boundIndex;
    routeIndex = o.routeIndex;
    paramCount = o.paramCount;
    varCount = o.varCount;
    tag = o.tag;
    // Stays 0 until the last step, so any early return leaves a copy the caller can recognise as
    // unusable.
    hasCode = 0;
    // Marked before the shared names are taken over, so that destroying a half-built copy does not
    // free the original's strings.
    borrowed = BORROWED_COPY;
    original = &o;
    paramNames = o.paramNames;
    name = o.name;
    if (paramCount >= 0) {
        paramOwned = qNewArray<uint8_t>(paramCount + 1);
        savedDisplayNames = qNewArray<const char*>(paramCount + 1);
        if (!paramOwned || !savedDisplayNames) return;
    }
    if (varCount > 0) {
        vars = qNewArray<qVar*>(varCount);
        if (!vars) return;
    }
    for (int i = 0; i < varCount; ++i) {
        // Parameter entries stay empty: the call puts its arguments there. The result and locals
        // get new, undefined variables of the declared type, without the original's current
        // values.
        if (paramCount >= 0 && i >= 1 && i <= paramCount) continue;
        if (!o.vars || !o.vars[i]) continue;
        qVar* v = qVar::allocate();
        if (!v) return;
        v->initEmpty(o.vars[i]->type);
        v->flags |= VF_PROGRAM;
        vars[i] = v;
    }
    if (o.formalArgument && !makeFormalArgument()) return;
    int opCap = o.operandStack ? o.operandStack->lastIndex + 1 : 1;
    int idxCap = o.indexStack ? o.indexStack->lastIndex + 1 : 1;
    if (!makeStacks(opCap, idxCap)) return;
    // The op list is shared, not duplicated, while `current` and `position` are the copy's own.
    // Each activation can therefore stand at a different op.
    code.first = o.code.first;
    code.targets = o.code.targets;
    code.formalLists = o.code.formalLists;
    code.targetCount = o.code.targetCount;
    code.formalListCount = o.code.formalListCount;
    code.current = code.first;
    code.position = 0;
    hasCode = 1;
}

// Takes the copy kept last. Its variables were already emptied by keepSpareCopy; only routing and
// code are refreshed, since the function may have been rerouted while the copy lay idle.
qExFunction* qExFunction::takeSpareCopy() {
    qExFunction* c = spareCopies;
    if (!c) return nullptr;
    spareCopies = c->caller;
    c->caller = nullptr;
    --spareCount;
    // The function's routing and code as they are now.
    c->boundModule = boundModule;
    c->routeModule = routeModule;
    c->boundIndex = boundIndex;
    c->routeIndex = routeIndex;
    c->code.first = code.first;
    c->code.targets = code.targets;
    c->code.formalLists = code.formalLists;
    c->code.targetCount = code.targetCount;
    c->code.formalListCount = code.formalListCount;
    c->code.current = c->code.first;
    c->code.position = 0;
    return c;
}

// A copy is accepted only if its counts and shared names still match this function and neither
// side has a formal argument. Pass `left` as true only after leave() has run, because the
// parameter entries are not emptied here.
bool qExFunction::keepSpareCopy(qExFunction* c, bool left) {
    if (!c || c->original != this || spareCount >= kMaxSpareCopies || formalArgument || c->formalArgument ||
        c->paramCount != paramCount || c->varCount != varCount || c->savedFirst || c->savedCurrent ||
        c->name != name || c->paramNames != paramNames || tag != TAG_PROGRAM)
        return false;
    if (!left) c->leave();
    // Each local as a fresh copy has it: undefined, of its declared type
    // (the parameters are the caller's, gone with the call). A copy found
    // unfit on the way is deleted by the caller: what was reset before
    // does not matter.
    if (varCount > 0 && (!vars || !c->vars)) return false;
    auto reset = [&](int i) {
        // An entry that is empty in the function must be empty in the copy too. A variable that
        // has gained a name, a callback or the global-list flag makes the copy unfit.
        qVar* v = c->vars[i];
        if (!vars[i]) return !v;
        if (!v || v->name || v->callback || (v->flags & VF_GLOBAL_LIST)) return false;
        if (v->data || v->dims) v->releaseData();
        // As initEmpty leaves it, with the program's mark (inline: a
        // recursion keeps a copy at every return).
        v->flags = VF_PROGRAM;
        v->kind = VK_NONE;
        v->rank = 0;
        v->reserved = 0;
        v->type = vars[i]->type;
        v->displayName = nullptr;
        v->dims = nullptr;
        v->data = nullptr;
        return true;
    };
    if (paramCount >= 0 && varCount > 0 && !reset(0)) return false;
    for (int i = paramCount >= 0 ? paramCount + 1 : 0; i < varCount; ++i)
        if (!reset(i)) return false;
    c->nested = 0;
    c->line = 0;
    c->inspectorCallee = nullptr;
    // While a copy is idle, `caller` serves as the list link, so it is linked only after every
    // check has passed.
    c->caller = spareCopies;
    spareCopies = c;
    ++spareCount;
    return true;
}

// An estimate based on capacities, not on current contents. Parameter entries are counted as whole
// variables, although copyForRecursion makes none for them.
int64_t qExFunction::recursionFootprint() const {
    // Every block carries the allocator's header and rounding.
    constexpr int64_t kBlock = 32;
    const int64_t ops = operandStack ? operandStack->lastIndex + 1 : 1;
    const int64_t indexes = indexStack ? indexStack->lastIndex + 1 : 1;
    const int64_t params = paramCount >= 0 ? paramCount + 1 : 0;
    int64_t bytes = static_cast<int64_t>(sizeof(qExFunction)) + kBlock;
    bytes += params * static_cast<int64_t>(sizeof(uint8_t) + sizeof(const char*)) + 2 * kBlock;
    bytes += varCount * static_cast<int64_t>(sizeof(qVar*) + sizeof(qVar) + kBlock) + kBlock;
    // The operand stack, its three pools, and a recycled scalar temporary
    // (a variable and its value) for each of its slots.
    bytes += static_cast<int64_t>(sizeof(qExStack)) + (4 * ops + 30) * static_cast<int64_t>(sizeof(qVar*)) + 5 * kBlock;
    bytes += ops * static_cast<int64_t>(sizeof(qVar) + 2 * kBlock + 32);
    bytes += static_cast<int64_t>(sizeof(qIndexStack)) + indexes * static_cast<int64_t>(sizeof(qIndexEntry)) + 2 * kBlock;
    return bytes;
}

namespace {
// The bytes an array value holds (0 for a scalar or no value).
int64_t arrayBytes(const qVar* v) {
    if (!v || !v->data || v->rank <= 0) return 0;
    const int64_t n = v->elementCount();
    switch (v->type) {
    case VT_BOOLEAN: return n;
    case VT_COMPLEX: return n * 2 * static_cast<int64_t>(sizeof(double));
    case VT_STRING: return n * 32;
    default: return n * static_cast<int64_t>(sizeof(double));
    }
}
}  // namespace

int64_t qExFunction::localsFootprint() const {
    int64_t bytes = 0;
    const int first = paramCount >= 0 ? paramCount + 1 : 1;
    for (int i = first; i < varCount && vars; ++i) bytes += arrayBytes(vars[i]);
    return bytes;
}

int64_t qExFunction::pendingFootprint() const {
    int64_t bytes = 0;
    if (!operandStack || !operandStack->items) return 0;
    for (int i = 0; i <= operandStack->top; ++i) {
        const qVar* v = operandStack->items[i];
        // Only temporaries count; other entries on the stack are not this stack's own values.
        if (v && v->isTemporary()) bytes += arrayBytes(v);
    }
    return bytes;
}

// Ends an activation: empties both stacks, gives up the arguments and rewinds the op list. The
// result and the locals keep their values.
void qExFunction::leave() {
    // The stacks go first: they may still hold the parameters themselves
    // (an error can leave a statement half done), which are destroyed below.
    if (operandStack) {
        if (operandStack->top >= 0) operandStack->popN(operandStack->top + 1);
        operandStack->top = -1;
    }
    if (indexStack) {
        while (indexStack->top >= 0 && operandStack) indexStack->dropTop(*operandStack);
        indexStack->top = -1;
    }
    for (int i = 1; i <= paramCount && vars && i < varCount; ++i) {
        qVar* v = vars[i];
        if (!v) continue;
        // A mark of 1 means the argument belongs to this call and must be recycled or destroyed
        // here. Otherwise it is the caller's variable, and only its display name, changed for the
        // call, is put back.
        if (paramOwned && paramOwned[i] == 1) {
            // A scalar argument goes back to the pools as the temporary it
            // was (a call then makes and destroys nothing).
            if (operandStack && v->rank == 0 && v->data && v->kind == VK_VARIABLE && !v->name && !v->callback) {
                // Flags are cleared so that nothing from its time as a parameter follows the
                // variable into the pool.
                v->flags = 0;
                operandStack->recycle(v);
            } else {
                qVar::destroy(v);
            }
            vars[i] = nullptr;
            paramOwned[i] = 0;
        } else if (savedDisplayNames) {
            v->displayName = savedDisplayNames[i];
            // The argument belongs to the caller again.
            vars[i] = nullptr;
        }
    }
    code.rewind();
    stepFlag = 1;
}

// Puts the route back to the binding, then clears by tag: a DLL record keeps the rest, a program
// function loses its run values, and an external loses its binding only on a full reset.
void qExFunction::resetRunState(bool full) {
    routeModule = boundModule;
    routeIndex = boundIndex;
    if (full && useMark == -1) useMark = 1;
    if (tag == TAG_DLL) return;
    if (tag == TAG_PROGRAM) {
        if (operandStack) {
            operandStack->popN(operandStack->top + 1);
            operandStack->top = -1;
            operandStack->trimMade();
            operandStack->fillPending = true;
        }
        if (indexStack) {
            while (indexStack->top >= 0 && operandStack) indexStack->dropTop(*operandStack);
            indexStack->top = -1;
        }
        code.rewind();
        stepFlag = 1;
        if (vars) {
            if (paramCount >= 0 && varCount > 0 && vars[0]) vars[0]->releaseData();
            // Constants keep their data, since they are part of the loaded program. Parameter
            // entries are left alone.
            for (int i = paramCount >= 0 ? paramCount + 1 : 0; i < varCount; ++i)
                if (vars[i] && vars[i]->kind != VK_CONSTANT) vars[i]->releaseData();
        }
        return;
    }
    if (full) {
        boundModule = routeModule = nullptr;
        boundIndex = routeIndex = -1;
        if (varCount != 0) {
            paramCount = -1;
            varCount = 0;
        }
    }
}

bool qExFunction::closeFiles() {
    if (tag == TAG_DLL || !vars) return true;
    bool written = true;
    for (int i = 0; i < varCount; ++i) {
        if (paramCount >= 0 && i >= 1 && i <= paramCount) continue;  // the caller's
        qVar* v = vars[i];
        // close() stands first in the expression so that it still runs after an earlier failure;
        // with the operands swapped, one failed file would leave the later ones open.
        if (v && v->type == VT_FILE && v->data && v->data->kind() == qDataKind::DataFile)
            written = static_cast<qDataFile*>(v->data)->close() && written;
    }
    return written;
}

// A bound function loses both binding and route. One that is only routed falls back to its
// binding: boundIndex -1 with routeIndex 3 ends with routeIndex -1.
void qExFunction::dropRoute() {
    if (boundIndex >= 0) {
        boundModule = routeModule = nullptr;
        boundIndex = routeIndex = -1;
    } else if (routeIndex >= 0) {
        routeModule = boundModule;
        routeIndex = boundIndex;
    }
}

// With parameters included, the function's own name finds the result at index 0, so 0 is a valid
// hit and -1 means not found. Parameters match by paramNames, and only while an argument is in
// place; they come before locals of the same name.
int qExFunction::findVariableIndex(const char* varName, bool withParams) const {
    if (!varName || !vars) return -1;
    if (paramCount >= 0 && withParams) {
        if (name && std::strcmp(name, varName) == 0) return 0;
        for (int i = 1; i <= paramCount && i < varCount; ++i)
            if (vars[i] && paramNames && paramNames[i] && std::strcmp(paramNames[i], varName) == 0)
                return i;
    }
    for (int i = paramCount >= 0 ? paramCount + 1 : 0; i < varCount; ++i)
        if (vars[i] && vars[i]->name && std::strcmp(vars[i]->name, varName) == 0) return i;
    return -1;
}

qVar* qExFunction::findVariable(const char* varName, bool withParams) const {
    int i = findVariableIndex(varName, withParams);
    return i >= 0 ? vars[i] : nullptr;
}
