// The passes over a module, the executable module built from the compiler's
// tables, and the compiled form of a module (qProc) with its section of the
// program file.
#include "compiler/qcompile.h"

#include "compiler/qpassstate.h"
#include "compiler/qsemantics.h"
#include "foundation/qstream.h"
#include "interp/qalloc.h"
#include "interp/qexbuild.h"
#include "interp/qexmodule.h"

#include <new>
#include <stdexcept>

// ---- passes -----------------------------------------------------------------------

void parsePass(qParser& p)
{
    ++p.passCount;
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
    p.formalIndexes.clear();
    p.argTypes.clear();
    p.listTypes.clear();
    p.tableTypesBase = -1;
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
        emitOp(p, OP_END, 0);
}

namespace {

// The last pass run in place of the inference pass that is due. True when it
// was the last pass: it left the tables as it found them and asked for no
// other pass, so the inference pass would have changed nothing and the last
// pass would have run on these very tables. False when it was the inference
// pass: of its messages only those the inference reported count (and the
// errors that stop a compilation, wherever they came from). tables: the
// digest of the tables as the pass finds them; when the pass was the
// inference pass, it becomes the digest of the tables it left.
bool tryLastPass(qParser& p, std::uint64_t& tables)
{
    const int errors = p.errorCount, warnings = p.warningCount, notices = p.noticeCount;
    qCompileMessageSink* const sink = p.messages;
    qHeldMessages held(p);
    p.messages = &held;
    p.tryingLastPass = 1;
    p.checkErrorsHeld = 0;
    p.tenthErrorHeld = 0;
    p.lastPass = 1;
    parsePass(p);
    p.tryingLastPass = 0;
    p.messages = sink;
    const std::uint64_t after = passStateDigest(p);
    if (!p.repeatPass && !p.stopped && !p.tenthErrorHeld && after == tables) {
        held.forward(*sink, true);
        return true;
    }
    tables = after;  // the digest reads the states as the inference left them
    p.lastPass = 0;
    // It was the inference pass (or, with ten errors in all, it may have
    // been the last pass, which stops on the tenth: the last pass then runs
    // on its own).
    dropCheckMarks(p);
    const qHeldMessages::Counts counted = held.forward(*sink, false);
    p.errorCount = errors + counted.errors;
    p.warningCount = warnings + counted.warnings;
    p.noticeCount = notices + counted.notices;
    return false;
}

}  // namespace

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
    // Only a pass tried early moves the tables on until one stops the
    // compilation (after which none is tried), so its digest carries over.
    std::uint64_t tables = p.repeatPass && p.lastPassTriedEarly ? passStateDigest(p) : 0;
    while (p.repeatPass) {
        if (!p.lastPassTriedEarly || p.stopped)
            parsePass(p);
        else if (tryLastPass(p, tables))
            return;
    }
    p.lastPass = 1;
    parsePass(p);
}

// ---- executable module ----------------------------------------------------------------

namespace {

// What the compiler leaves unsettled is no type or rank a variable record
// can carry: a placeholder type (negative) becomes "not known" (0), and an
// unknown or varying rank (-1, -2) becomes 0; the value decides at run time.
void settleForRecords(qSymbolList& list)
{
    for (qSymbol* s = list.head; s; s = s->next) {
        if (s->typeKind < 0)
            s->typeKind = VT_NONE;
        if (s->rank < 0 || s->rank > qMaxRank)
            s->rank = 0;
    }
}

}  // namespace

bool buildExModuleFromParser(qExModule& m, qModule* owner, qParser& p, bool releaseCode)
{
    m.owner = owner;
    if (!p.mainFunction)
        return false;
    settleForRecords(p.mainFunction->variables);
    for (qFunction* f = p.mainFunction->children.head; f; f = f->next) {
        settleForRecords(f->variables);
        // Argument types handed to a function defined elsewhere.
        for (qIntItem* t = f->pendingArgTypes.top; t; t = t->next)
            if (t->value < 0)
                t->value = 0;
    }
    qBuildExModule(m, &p, releaseCode);
    return m.status != 0;
}

// ---- qProc -------------------------------------------------------------------------------

qProc::~qProc()
{
    qDelete(parser);
    qDelete(exModule);
}

namespace {

// A compile that runs out of memory says so at the line it reached, as
// the compiler's own tables do (reportOutOfMemory). False when not even
// the message can be had.
bool reportCompileOutOfMemory(qParser& parser) noexcept
{
    try {
        reportOutOfMemory(parser);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    return false;
}

}  // namespace

int qProc::compile(qCharSource* editor, qCompileMessageSink* messages, const qObjectList* documentA,
                   const qObjectList* documentB)
{
    qDelete(parser);
    qDelete(exModule);
    parser = nullptr;
    exModule = nullptr;
    hasErrors = hasWarnings = hasNotices = 0;

    // Without a parser the compile has reached no line: the caller says
    // that the module cannot be compiled (the program window's fatal box,
    // tavrun's memory message).
    parser = qNew<qParser>(editor, messages, documentA, documentB, module, isSubModule);
    if (!parser)
        return -1;
    if (!sharedMainNames.empty())
        parser->sharedMainNames = &sharedMainNames;
    // The compiler's containers throw when the memory runs out (and, in a
    // run's callback or a test's failure plan, when the budget says so):
    // the compile stops at the line it reached with the memory message.
    qExModule* built = nullptr;
    bool outOfMemory = false;
    try {
        compileModule(*parser);
        if (parser->errorCount == 0 && parser->isPrepared()) {
            built = qNew<qExModule>(module);
            outOfMemory = !built || !buildExModuleFromParser(*built, module, *parser, true);
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::length_error&) {
        outOfMemory = true;
    }
    if (outOfMemory && !reportCompileOutOfMemory(*parser)) {
        qDelete(built);
        qDelete(parser);
        parser = nullptr;
        return -1;
    }
    hasErrors = parser->errorCount > 0;
    hasWarnings = parser->warningCount > 0;
    hasNotices = parser->noticeCount > 0;
    qDelete(parser);
    parser = nullptr;
    if (hasErrors || !built) {
        qDelete(built);
        return hasErrors ? 1 : -1;
    }
    exModule = built;
    return hasWarnings || hasNotices ? 1 : 0;
}

int qProc::read(qFileStream& stream, int executable)
{
    unsigned char tag = 0, presence = 0;
    stream.readByte(tag).readByte(presence);
    if (stream.failed() || tag != 11)
        return 0;
    if (presence == 0)
        return 1;
    qDelete(exModule);
    exModule = qNew<qExModule>(module);
    if (exModule && !exModule->readModule(stream, executable != 0)) {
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
