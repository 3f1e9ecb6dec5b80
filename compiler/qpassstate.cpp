/*
 * Condenses the tables a pass works on into one 64-bit number and holds a pass's messages until
 * the caller decides which of them count. passStateDigest walks the tables in a fixed order, so
 * two digests are comparable only as results of this same walk. It reads each symbol's
 * inferredState and leaves out state, so the marks of checks do not alter it; dropCheckMarks
 * erases those marks by copying inferredState back over state. qHeldMessages records calls as
 * items in order, and forward replays them to another sink, with or without those reported inside
 * a check.
 */
#include "compiler/qpassstate.h"

#include <cstring>

#include "compiler/qparser.h"
#include "compiler/qsymbols.h"

namespace {

// A 64-bit hash fed word by word (a multiply and a shift a word): it runs
// twice over every symbol of a module for each pass tried early.
class Digest {
public:
    // Each step can be undone for a given word (xor, multiplication by an odd number, xor with a
    // shifted copy), so two equally long inputs that differ in a single word never give the same
    // digest. Order counts as well.
    void number(long long v)
    {
        h_ = (h_ ^ static_cast<std::uint64_t>(v)) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    // The length goes in before the bytes, so "ab" then "c" differs from "a" then "bc". Null feeds
    // -1, which no length equals, and so differs from the empty string, which feeds 0.
    void text(const char* s)
    {
        if (!s) {
            number(-1);
            return;
        }
        const std::size_t n = std::strlen(s);
        number(static_cast<long long>(n));
        std::size_t i = 0;
        // Eleven characters give three words: the length, the first 8 bytes, and the last 3 padded
        // with zeros. memcpy avoids reading through a misaligned pointer.
        for (; i + 8 <= n; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, s + i, 8);
            number(static_cast<long long>(w));
        }
        if (i < n) {
            std::uint64_t w = 0;
            std::memcpy(&w, s + i, n - i);
            number(static_cast<long long>(w));
        }
    }
    template <class... Values>
    void numbers(Values... values)
    {
        (number(static_cast<long long>(values)), ...);
    }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0x243F6A8885A308D3ull;
};

// Two words hold every field of a symbol but its name.
void addSymbol(Digest& d, const qSymbol& s)
{
    d.text(s.name);
    // Bits 0-7 take inferredState, 8-15 kind, 16-23 typeKind, 24-31 rank, 32-47 id and 48-63
    // owner. The casts to unsigned types come before the widening: a rank of -1 would otherwise
    // extend its sign over id and owner instead of filling just its 8 bits.
    d.number(static_cast<long long>(static_cast<std::uint64_t>(s.inferredState) |
                                    static_cast<std::uint64_t>(s.kind) << 8 |
                                    static_cast<std::uint64_t>(static_cast<std::uint8_t>(s.typeKind)) << 16 |
                                    static_cast<std::uint64_t>(static_cast<std::uint8_t>(s.rank)) << 24 |
                                    static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.id)) << 32 |
                                    static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.owner)) << 48));
    d.number(static_cast<long long>(static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.targetFunction)) |
                                    static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.refCallee)) << 16 |
                                    static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.refArgument)) << 32));
}

// The closing count marks where the list ends: lists (a)(b) feed a, 1, b, 1, while (a, b)() feeds
// a, b, 2, 0.
void addList(Digest& d, const qSymbolList& list)
{
    long long n = 0;
    for (const qSymbol* s = list.head; s; s = s->next, ++n)
        addSymbol(d, *s);
    d.number(n);
}

void addStack(Digest& d, const qIntStack& stack)
{
    long long n = 0;
    for (const qIntItem* i = stack.top; i; i = i->next, ++n)
        d.number(i->value);
    d.number(n);
}

void addFunction(Digest& d, const qFunction& f)
{
    // Of the code only its count is fed, not the instructions. A function without a symbol feeds
    // -1 in place of an id.
    d.numbers(f.commonCount, f.variableCount, f.labelCount, f.functionCount, f.formalCount, f.depth, f.maxDepth,
              f.indexDepth, f.maxIndexDepth, f.code.count, f.symbol ? f.symbol->id : -1);
    addStack(d, f.pendingArgTypes);
    addList(d, f.functions);
    addList(d, f.commonNames);
    addList(d, f.variables);
    addList(d, f.labels);
    d.numbers(f.dllCallKind, f.dllIndex);
    d.text(f.dllAlias);
    for (const qDParam* p = f.paramHead; p; p = p->next) {
        d.numbers(p->nativeType, p->dims, p->byValue, p->extent1, p->extent2);
        for (const qDParamFuncParam* e = p->subHead; e; e = e->next)
            d.numbers(e->nativeType, e->dims, e->byValue, e->extentMode, e->extent1, e->extent2);
        // Closes the entries of one parameter, so that entries moved to a neighbouring parameter
        // change the digest.
        d.number(-2);
    }
    long long children = 0;
    for (const qFunction* c = f.children.head; c; c = c->next, ++children)
        addFunction(d, *c);
    d.number(children);
}

void unmark(qSymbolList& list)
{
    for (qSymbol* s = list.head; s; s = s->next)
        s->state = s->inferredState;
}

// Covers the same four symbol lists and the same children as addFunction; a symbol list added to
// one belongs in the other.
void unmark(qFunction& f)
{
    unmark(f.functions);
    unmark(f.commonNames);
    unmark(f.variables);
    unmark(f.labels);
    for (qFunction* c = f.children.head; c; c = c->next)
        unmark(*c);
}

// Errors that end a compilation wherever they are met: they are handed on
// even when the checks' messages are not.
bool endsCompilation(int code)
{
    return code == CM_OUT_OF_MEMORY || code == CM_TOO_MANY || code == CM_INTERNAL_ERROR;
}

}  // namespace

std::uint64_t passStateDigest(const qParser& p)
{
    Digest d;
    if (p.mainFunction)
        addFunction(d, *p.mainFunction);
    addList(d, p.literalPool);
    addList(d, p.namedConstants);
    addList(d, p.dllNames);
    for (const qFuncRoute* r = p.routes.head; r; r = r->next)
        d.numbers(r->fromFunction, r->toFunction, r->line);
    d.numbers(p.routes.count, p.dllNameCount, p.constantCount, p.declaringConstant, p.outOfMemory, p.argCount,
              p.calleeInfo);
    // The order of the stacks is part of the digest; each is closed by its own count in addStack.
    for (const qIntStack* s : {&p.exitLabels, &p.loopLabels, &p.caseEndLabels, &p.caseTestLabels, &p.argTypes,
                               &p.listTypes, &p.argSymbols, &p.indexRanks, &p.formalIndexes})
        addStack(d, *s);
    return d.value();
}

void dropCheckMarks(qParser& p)
{
    if (p.mainFunction)
        unmark(*p.mainFunction);
    unmark(p.literalPool);
    unmark(p.namedConstants);
    unmark(p.dllNames);
}

// ---- held messages -------------------------------------------------------------

void qHeldMessages::add(Item::Kind kind, int textLine, int shownLine, int code, const qModule* module)
{
    Item item;
    item.kind = kind;
    // Read when the message arrives, since the parser's counter will have moved on by the time of
    // forward.
    item.check = parser_.inLastPassCheck > 0;
    item.textLine = textLine;
    item.shownLine = shownLine;
    item.code = code;
    // Only the pointer is kept, so the module must outlive the last call of forward.
    item.module = module;
    items_.push_back(std::move(item));
}

void qHeldMessages::addError(int textLine, int shownLine, int code, const qModule* module)
{
    add(Item::Error, textLine, shownLine, code, module);
}

void qHeldMessages::addWarning(int textLine, int shownLine, int code, const qModule* module)
{
    add(Item::Warning, textLine, shownLine, code, module);
}

void qHeldMessages::addNotice(int textLine, int shownLine, int code, const qModule* module)
{
    add(Item::Notice, textLine, shownLine, code, module);
}

qCompileMessageSink& qHeldMessages::appendText(const char* text)
{
    Item item;
    item.kind = Item::Text;
    // The text is copied, so the caller may reuse its buffer; null becomes an empty text. The
    // check mark stays false here, because forward lets the preceding message decide.
    item.text = text ? text : "";
    items_.push_back(std::move(item));
    return *this;
}

qCompileMessageSink& qHeldMessages::appendChar(char c)
{
    Item item;
    item.kind = Item::Char;
    item.number = static_cast<unsigned char>(c);
    items_.push_back(std::move(item));
    return *this;
}

qCompileMessageSink& qHeldMessages::appendLong(long value)
{
    Item item;
    item.kind = Item::Long;
    item.number = value;
    items_.push_back(std::move(item));
    return *this;
}

qHeldMessages::Counts qHeldMessages::forward(qCompileMessageSink& to, bool checks) const
{
    Counts counts;
    bool keep = true;  // the message the items that follow belong to is handed on
    for (const Item& item : items_) {
        switch (item.kind) {
        case Item::Error:
        case Item::Warning:
        case Item::Notice:
            // With checks false, the sequence error from a check, text, warning from outside, text
            // hands on only the last two items and counts one warning; the first text falls with
            // its error.
            keep = checks || !item.check || (item.kind == Item::Error && endsCompilation(item.code));
            break;
        default: break;
        }
        if (!keep)
            continue;
        switch (item.kind) {
        case Item::Error:
            to.addError(item.textLine, item.shownLine, item.code, item.module);
            ++counts.errors;
            break;
        case Item::Warning:
            to.addWarning(item.textLine, item.shownLine, item.code, item.module);
            ++counts.warnings;
            break;
        case Item::Notice:
            to.addNotice(item.textLine, item.shownLine, item.code, item.module);
            ++counts.notices;
            break;
        case Item::Text: to.appendText(item.text.c_str()); break;
        case Item::Char: to.appendChar(static_cast<char>(item.number)); break;
        case Item::Long: to.appendLong(item.number); break;
        }
    }
    return counts;
}
