// The passes over a module, the executable module built from the compiler's
// tables, and the compiled form of a module (qProc) with its section of the
// program file.
#include "compiler/qcompile.h"

#include <cstring>
#include <new>
#include <vector>

#include "compiler/qsemantics.h"
#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qexmodule.h"
#include "interp/qvar.h"

// ---- passes -----------------------------------------------------------------------

void parsePass(qParser& p)
{
    p.repeatPass = 0;
    p.lastToken = 0;
    p.tokenLine = 1;
    p.scanLine = 0;
    p.pendingLines = 0;
    p.structureOpen = 0;
    p.assignOperator = 0;
    p.whereThen = 0;
    p.whereElse = 0;
    p.whereRank = 0;
    p.lastStatementKeyword = 0;
    p.inFormalExpression = 0;
    p.currentFunction = p.mainFunction;
    p.dllFunction = nullptr;
    p.dllParamRefused = 0;
    // Values of the last pass refer to symbols that the new pass frees.
    p.ruleValue = qParseValue{};
    p.tokenValue = qParseValue{};
    resetLexer(p);  // clears the pending names and loads the first character
    if (p.firstPass)
        emitStatementMark(p);
    parseProgram(p);
    if (p.firstPass)
        emitOp(p, 0, 0);
}

void compileModule(qParser& p)
{
    if (!p.isPrepared())
        return;
    p.firstPass = 1;
    p.lastPass = 0;
    parsePass(p);
    p.firstPass = 0;
    if (p.errorCount != 0)
        return;
    while (p.repeatPass)
        parsePass(p);
    p.lastPass = 1;
    parsePass(p);
}

// ---- executable module ----------------------------------------------------------------

namespace {

// Takes the name over from a symbol (the symbol keeps none).
char* takeName(qSymbol* s)
{
    if (!s)
        return nullptr;
    char* name = s->name;
    s->name = nullptr;
    return name;
}

// A program variable from a compiler symbol; null when it cannot be made.
qVar* variableFromSymbol(qSymbol* s)
{
    qVar* v = qVar::allocate();
    if (!v)
        return nullptr;
    char* text = takeName(s);
    int err = 0;
    int type = s->typeKind > 0 ? s->typeKind : 0;
    // A rank the compiler could not settle (-1 unknown, -2 varying) is no
    // rank a variable record can carry; the value decides it at run time.
    int rank = s->rank < 0 || s->rank > 8 ? 0 : s->rank;
    v->initFromSymbol(text, s->kind, static_cast<std::int8_t>(type), static_cast<std::int8_t>(rank),
                      s->targetFunction, s->refCallee, s->refArgument, &err);
    if (text && v->name != text)
        qFree(text);  // a String constant keeps its text in its value only
    if (err > 4) {
        qVar::destroy(v);
        return nullptr;
    }
    v->flags |= VF_PROGRAM;
    return v;
}

bool dllParamFromCompiler(qDllParam& out, const qDParam& in)
{
    out.nativeType = in.nativeType;
    out.dims = in.dims;
    out.byValue = in.byValue;
    out.extent1 = in.extent1;
    out.extent2 = in.extent2;
    if (in.nativeType != 11)
        return true;
    int n = 0;
    for (const qDParamFuncParam* e = in.subHead; e; e = e->next)
        ++n;
    qBackFunc* callback = qNew<qBackFunc>();
    if (!callback)
        return false;
    out.callback = callback;
    if (n == 0 || !callback->allocate(n))
        return false;
    int i = 0;
    for (const qDParamFuncParam* e = in.subHead; e; e = e->next, ++i) {
        callback->kinds[i] = e->nativeType;
        callback->dimCounts[i] = e->dims;
        callback->byValue[i] = e->byValue;
        callback->sizeKinds[i] = e->extentMode;
        callback->size1[i] = e->extent1;
        callback->size2[i] = e->extent2;
    }
    return true;
}

void buildDllFunction(qExFunction& x, qFunction& f, qSymbol& s)
{
    x.tag = qExFunction::TAG_DLL;
    x.varCount = 1;
    x.vars = qNewArray<qVar*>(1);
    if (!x.vars)
        return;
    qVar* result = qVar::allocate();
    if (!result)
        return;
    x.vars[0] = result;
    int err = 0;
    result->initShaped(VK_VARIABLE, s.typeKind == 9 ? VT_COMPLEX : VT_REAL, 0, nullptr, &err);
    result->flags |= VF_PROGRAM;
    if (err > 4)
        return;
    x.paramCount = static_cast<std::int16_t>(s.owner < 0 ? 0 : s.owner);
    x.dllParams = qNewArray<qDllParam>(x.paramCount + 1);
    if (!x.dllParams)
        return;
    x.dllParams[0].nativeType = static_cast<std::uint8_t>(s.typeKind);
    const qDParam* d = f.paramHead;
    for (int i = 1; i <= x.paramCount; ++i, d = d->next)
        if (!d || !dllParamFromCompiler(x.dllParams[i], *d))
            return;
    char* alias = f.dllAlias;
    f.dllAlias = nullptr;
    if (!x.dllFunc.allocate(x.paramCount + 1, alias))
        return;
    if (s.typeKind > 0) {
        x.dllFunc.typeCodes[0] = x.dllParams[0].nativeType;
        if (result->data)
            x.dllFunc.argSlots[0] = result->data->dataPointer();
    }
    int kind = f.dllCallKind;
    x.dllFunc.popBytes = static_cast<std::int16_t>(kind <= 2 ? 0 : 2 - kind);
    x.buildTypeCodes(x.paramCount + 1);
    if (kind == 2)
        for (int i = 1; i <= x.paramCount; ++i) {
            int code = x.dllFunc.typeCodes[i];
            x.dllFunc.popBytes = static_cast<std::int16_t>(x.dllFunc.popBytes + (code == 8 ? 8 : code == 9 ? 16 : code ? 4 : 0));
        }
    x.dllIndex = static_cast<std::int16_t>(f.dllIndex);
    x.hasCode = 1;
}

void buildProgramFunction(qExFunction& x, qFunction& f, qSymbol* s)
{
    x.paramCount = static_cast<std::int16_t>(s ? (s->owner < 0 ? 0 : s->owner) : -1);
    int n = x.paramCount;
    if (n >= 0) {
        x.paramOwned = qNewArray<std::uint8_t>(n + 1);
        x.paramNames = qNewArray<char*>(n + 1);
        x.savedDisplayNames = qNewArray<const char*>(n + 1);
        x.paramTypes = qNewArray<std::uint8_t>(n + 1);
        if (!x.paramOwned || !x.paramNames || !x.savedDisplayNames || !x.paramTypes)
            return;
    }
    x.varCount = static_cast<std::int16_t>(f.variableCount);
    if (x.varCount > 0) {
        x.vars = qNewArray<qVar*>(x.varCount);
        if (!x.vars)
            return;
    }
    int index = 0;
    for (qSymbol* v = f.variables.head; v && index < x.varCount; v = v->next, ++index) {
        if (n >= 0 && index >= 1 && index <= n) {
            x.paramTypes[index] = static_cast<std::uint8_t>(v->typeKind > 0 ? v->typeKind : 0);
            x.paramNames[index] = takeName(v);
            continue;
        }
        if (n >= 0 && index == 0)
            x.paramTypes[0] = static_cast<std::uint8_t>(v->typeKind > 0 ? v->typeKind : 0);
        x.vars[index] = variableFromSymbol(v);
        if (!x.vars[index])
            return;
    }
    if (f.formalCount > 0 && !x.makeFormalArgument())
        return;
    if (!x.makeStacks(f.maxDepth + 1, f.maxIndexDepth + 1))
        return;
    std::vector<qExOp> nodes;
    nodes.reserve(static_cast<std::size_t>(f.code.count));
    for (const qOpcode* op = f.code.head; op; op = op->next)
        nodes.push_back(qExOp{op->opcode, op->operand});
    if (x.code.build(nodes.data(), static_cast<int>(nodes.size()), f.labelCount, f.formalCount) == 0)
        x.hasCode = x.code.first ? 1 : 0;
}

// The function instance of one compiled function; null when none could be
// allocated. An instance that could not be completed has hasCode 0.
qExFunction* buildFunction(qFunction& f, qExModule& m)
{
    qExFunction* x = qNew<qExFunction>();
    if (!x)
        return nullptr;
    qSymbol* s = f.symbol;
    if (s && s->state <= 2) {
        // Called here, defined in another module.
        x->tag = qExFunction::TAG_EXTERNAL;
        if (!s->name)
            return x;
        x->hasCode = 1;
        x->paramCount = static_cast<std::int16_t>(s->owner);
        x->name = takeName(s);
        x->routeName = x->name;
        if (const char* dot = std::strchr(x->name, '.')) {
            std::size_t k = static_cast<std::size_t>(dot - x->name);
            x->moduleName = static_cast<char*>(qAlloc(k + 1));
            if (!x->moduleName) {
                x->hasCode = 0;
            } else {
                std::memcpy(x->moduleName, x->name, k);
                x->moduleName[k] = '\0';
            }
            x->routeName = dot + 1;
        }
        if (x->paramCount >= 0) {
            x->paramTypes = qNewArray<std::uint8_t>(x->paramCount + 1);
            if (!x->paramTypes) {
                x->hasCode = 0;
                return x;
            }
            for (int i = 1; i <= x->paramCount; ++i) {
                int t = f.pendingArgTypes.pop();
                x->paramTypes[i] = static_cast<std::uint8_t>(t > 0 ? t : 0);
            }
        }
        return x;
    }
    x->useMark = static_cast<std::int8_t>(s && s->state == 4 ? 0 : 1);
    x->boundModule = x->routeModule = &m;
    if (s) {
        x->name = takeName(s);
        x->routeName = x->name;
    }
    if (f.dllCallKind != 0 && s)
        buildDllFunction(*x, f, *s);
    else
        buildProgramFunction(*x, f, s);
    return x;
}

}  // namespace

bool buildExModuleFromParser(qExModule& m, qModule* owner, qParser& p)
{
    m.status = 0;
    m.owner = owner;
    qFunction* main = p.mainFunction;
    if (!main)
        return false;
    m.functionCount = static_cast<std::int16_t>(main->functionCount);
    m.functions = qNewArray<qExFunction*>(m.functionCount);
    if (!m.functions)
        return false;
    m.functions[0] = buildFunction(*main, m);
    if (!m.functions[0])
        return false;
    int i = 1;
    for (qFunction* f = main->children.head; f && i < m.functionCount; f = f->next, ++i) {
        m.functions[i] = buildFunction(*f, m);
        if (!m.functions[i] || !m.functions[i]->hasCode)
            return false;
    }
    if (i < m.functionCount)
        return false;

    m.constantCount = static_cast<std::int16_t>(p.constantCount);
    if (m.constantCount > 0) {
        m.constants = qNewArray<qVar*>(m.constantCount);
        if (!m.constants)
            return false;
        int k = 0;
        for (qSymbol* s = p.literalPool.head; s && k < m.constantCount; s = s->next, ++k) {
            m.constants[k] = variableFromSymbol(s);
            if (!m.constants[k])
                return false;
        }
    }

    m.commonList = qNew<qGlobalVarList>();
    if (!m.commonList)
        return false;
    std::vector<const char*> names;
    for (const qSymbol* s = main->commonNames.head; s; s = s->next)
        names.push_back(s->name);
    m.commonList->build(names.data(), main->commonCount, *m.functions[0]);
    if (!m.commonList->ok)
        return false;

    if (p.routes.count > 0) {
        m.routes = qNew<qExFuncRoute>();
        if (!m.routes)
            return false;
        m.routes->init(p.routes.count);
        if (!m.routes->ok)
            return false;
        int k = 0;
        for (const qFuncRoute* r = p.routes.head; r && k < m.routes->count; r = r->next, ++k) {
            m.routes->fromFunction[k] = r->fromFunction;
            m.routes->toFunction[k] = r->toFunction;
            m.routes->line[k] = r->line;
        }
        m.routes->count = k;
    }

    int dlls = 0;
    for (const qSymbol* s = p.dllNames.head; s; s = s->next)
        ++dlls;
    if (dlls > 0) {
        m.dllNames = qNewArray<char*>(dlls);
        m.dllHandles = qNewArray<void*>(dlls);
        if (!m.dllNames || !m.dllHandles)
            return false;
        m.dllCount = static_cast<std::int16_t>(dlls);
        int k = 0;
        for (qSymbol* s = p.dllNames.head; s; s = s->next, ++k)
            m.dllNames[k] = takeName(s);
    }
    m.status = m.functions[0]->hasCode;
    return m.status != 0;
}

// ---- qProc -------------------------------------------------------------------------------

qProc::~qProc()
{
    qDelete(parser);
    qDelete(exModule);
}

int qProc::compile(qCharSource* editor, qCompileMessageSink* messages, const qObjectList* documentA,
                   const qObjectList* documentB)
{
    qDelete(parser);
    qDelete(exModule);
    parser = nullptr;
    exModule = nullptr;
    hasErrors = hasWarnings = hasNotices = 0;

    parser = qNew<qParser>(editor, messages, documentA, documentB, module, isSubModule);
    if (!parser)
        return -1;
    compileModule(*parser);
    hasErrors = parser->errorCount > 0;
    hasWarnings = parser->warningCount > 0;
    hasNotices = parser->noticeCount > 0;
    if (hasErrors || !parser->isPrepared()) {
        qDelete(parser);
        parser = nullptr;
        return hasErrors ? 1 : -1;
    }
    qExModule* built = qNew<qExModule>(module);
    if (built)
        buildExModuleFromParser(*built, module, *parser);
    qDelete(parser);
    parser = nullptr;
    if (built && built->status != 0) {
        exModule = built;
        return hasWarnings || hasNotices ? 1 : 0;
    }
    qDelete(built);
    return -1;
}

int qProc::read(qFileStream& stream)
{
    unsigned char tag = 0, presence = 0;
    stream.readByte(tag).readByte(presence);
    if (stream.failed() || tag != 11)
        return 0;
    if (presence == 0)
        return 1;
    qDelete(exModule);
    exModule = qNew<qExModule>(module);
    if (exModule && !exModule->readModule(stream)) {
        qDelete(exModule);
        exModule = nullptr;
    }
    return 1;
}

int qProc::write(qFileStream& stream, int omitCode, int forExecutable)
{
    bool code = exModule && !omitCode;
    stream.writeByte(11).writeByte(code ? 0xFF : 0);
    if (!code)
        return 1;
    return exModule->writeModule(stream, forExecutable != 0) ? 1 : 0;
}
