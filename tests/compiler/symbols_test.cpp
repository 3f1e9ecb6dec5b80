// Compile-time symbols and containers.
#include <gtest/gtest.h>

#include "compiler_test_util.h"
#include "foundation/qmemory.h"

// Drives the compile-time containers directly: an integer stack, a symbol list, single symbols,
// functions with their parameters, and opcode and route lists. Only the last test goes through a
// parser, made by a harness with empty source. In many tests a qMemFailureScope makes an
// allocation fail; its first argument is how many allocations still succeed before that, and the
// checks after it show that the container or name is as it was before the call. Symbols created on
// their own or unlinked from a list are destroyed by the test itself.
TEST(IntStack, PeekPopAndMaximum)
{
    qIntStack s;
    EXPECT_EQ(s.peek(1), 0);
    EXPECT_EQ(s.pop(1), 0);
    EXPECT_EQ(s.maximum(), 0);
    s.push(7);
    s.push(9);
    EXPECT_EQ(s.peek(0), 9);
    // Depth counts from 1 at the top, and 0 is taken as 1. With 7 and 9 pushed, peek(1) is 9 and
    // peek(2) is 7.
    EXPECT_EQ(s.peek(1), 9);
    EXPECT_EQ(s.peek(2), 7);
    EXPECT_EQ(s.peek(3), 7);  // beyond the depth: the bottom item
    EXPECT_EQ(s.maximum(), 9);
    EXPECT_EQ(s.pop(5), 7);   // empties it, answering the former bottom
    EXPECT_EQ(s.depth(), 0);

    s.push(-3);
    s.push(-1);
    // The maximum never falls below 0, so a stack holding only -3 and -1 answers 0, the same as an
    // empty one.
    EXPECT_EQ(s.maximum(), 0);
    EXPECT_EQ(s.pop(1), -1);
    EXPECT_EQ(s.push(12), 12);
    EXPECT_EQ(s.depth(), 2);
}

TEST(IntStack, PushWithoutMemoryDropsTheValue)
{
    qIntStack s;
    s.push(1);
    {
        qMemFailureScope fail(0);
        // push answers its argument whether or not the value was stored, so the result cannot
        // reveal the failure; only the depth and the top item do.
        EXPECT_EQ(s.push(5), 5);
    }
    EXPECT_EQ(s.depth(), 1);
    EXPECT_EQ(s.peek(1), 1);
}

TEST(SymbolList, FindIsExactAndCaseSensitive)
{
    qSymbolList list;
    // The second argument is the name's length, with -1 meaning up to the terminating zero.
    qSymbol* x = list.add("x", -1);
    qSymbol* two = list.add("2", -1);
    two->typeKind = 4;
    qSymbol* twoString = list.add("2xyz", 1);  // first byte only
    twoString->typeKind = 2;
    // A symbol without a name may sit in the list. The searches by name have to pass over it, and
    // a search for nullptr does not find it either.
    list.add(nullptr, 0);
    ASSERT_NE(x, nullptr);
    EXPECT_STREQ(twoString->name, "2");
    EXPECT_EQ(list.find("x"), x);
    EXPECT_EQ(list.find("X"), nullptr);
    EXPECT_EQ(list.find(nullptr), nullptr);
    // Two symbols are named "2", and typeKind tells them apart: 4 for the number, 2 for the
    // string. The plain find answers the one added first.
    EXPECT_EQ(list.findNumeric("2"), two);
    EXPECT_EQ(list.findString("2"), twoString);
    EXPECT_EQ(list.find("2"), two);
    x->id = 4;
    EXPECT_EQ(list.findById(4), x);
}

TEST(SymbolList, NewSymbolsAreFresh)
{
    qSymbolList list;
    qSymbol* s = list.add("name", -1);
    EXPECT_EQ(s->state, 0);
    EXPECT_EQ(s->kind, 0);
    EXPECT_EQ(s->typeKind, 0);
    EXPECT_EQ(s->rank, -1);
    EXPECT_EQ(s->id, -1);
    EXPECT_EQ(s->owner, -1);
    EXPECT_EQ(s->next, nullptr);
}

TEST(SymbolList, RemoveKeepsTheTail)
{
    qSymbolList list;
    qSymbol* a = list.add("a", -1);
    qSymbol* b = list.add("b", -1);
    qSymbol* c = list.add("c", -1);
    // Taking out the last symbol moves tail back to b and clears the link of c. If tail still
    // pointed at c, the next add would hang d on a symbol outside the list.
    list.remove(c);
    EXPECT_EQ(list.tail, b);
    EXPECT_EQ(c->next, nullptr);
    qSymbol* d = list.add("d", -1);
    EXPECT_EQ(b->next, d);
    list.remove(a);
    EXPECT_EQ(list.head, b);
    // The pointer is still good here because remove only unlinks. That is also why a and c are
    // destroyed by hand below.
    list.remove(a);  // absent: unchanged
    EXPECT_EQ(list.head, b);
    qSymbol::destroy(a);
    qSymbol::destroy(c);

    qSymbolList one;
    qSymbol* only = one.add("only", -1);
    one.remove(only);
    EXPECT_EQ(one.head, nullptr);
    EXPECT_EQ(one.tail, nullptr);
    qSymbol::destroy(only);
}

TEST(SymbolList, AddWithoutMemoryAppendsNothing)
{
    qSymbolList list;
    list.add("a", -1);
    {
        qMemFailureScope fail(1);  // the symbol is had, its long name's block is not
        EXPECT_EQ(list.add("a_name_longer_than_the_record_holds", -1), nullptr);
    }
    // Head and tail being the same symbol shows that "a" is still alone: the half-made symbol was
    // never linked in.
    EXPECT_EQ(list.head, list.tail);
}

TEST(Symbol, SetNameReusesTheBufferForShorterTexts)
{
    qSymbolList list;
    qSymbol* s = list.add("longer", -1);
    char* buffer = s->name;
    EXPECT_TRUE(s->setName("short"));
    EXPECT_EQ(s->name, buffer);
    EXPECT_STREQ(s->name, "short");
    EXPECT_TRUE(s->setName("longername"));
    EXPECT_STREQ(s->name, "longername");
    {
        qMemFailureScope fail(0);
        // The old name must outlive a failed change, so the new block has to be obtained before
        // the old text is given up.
        EXPECT_FALSE(s->setName("much longer than the record itself holds"));
    }
    EXPECT_STREQ(s->name, "longername");
    EXPECT_TRUE(s->setName("much longer than the record itself holds"));
    EXPECT_STREQ(s->name, "much longer than the record itself holds");
}

TEST(Symbol, ShortNamesNeedNoBlockOfTheirOwn)
{
    // The first allocation point (the record) is met, the second fails:
    // only a name too long for the record needs that second one.
    const struct {
        int length;
        bool ownBlock;
    } cases[] = {
        {1, false},
        {qSymbol::inlineNameLength, false},
        {qSymbol::inlineNameLength + 1, true},
        {300, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(static_cast<std::size_t>(c.length), 'n');
        qSymbol* s;
        {
            qMemFailureScope fail(1);
            s = qSymbol::create(text.c_str(), -1);
        }
        if (c.ownBlock) {
            EXPECT_EQ(s, nullptr);
            continue;
        }
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->name, text);
        qSymbol::destroy(s);
    }
}

TEST(Symbol, TakeNameHandsOverABlockOfItsOwn)
{
    const std::string longName(qSymbol::inlineNameLength + 5, 'L');
    for (const std::string& text : {std::string("abc"), longName}) {
        SCOPED_TRACE(text);
        qSymbol* s = qSymbol::create(text.c_str(), -1);
        ASSERT_NE(s, nullptr);
        // Kept beforehand because takeName sets name to null, and the address is needed to tell a
        // handed-over block from a copy.
        char* const held = s->name;
        char* taken = s->takeName();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(std::string(taken), text);
        EXPECT_EQ(s->name, nullptr);
        // A long name's block changes hands; a short one is copied out of
        // the record, which is given back without it.
        EXPECT_EQ(taken == held, text.size() > static_cast<std::size_t>(qSymbol::inlineNameLength));
        qSymbol::destroy(s);
        qFree(taken);  // the new owner frees it, after the symbol is gone
    }

    qSymbol* s = qSymbol::create("abc", -1);
    {
        qMemFailureScope fail(0);
        // A short name lives in the record, so giving it away needs a new block. When there is
        // none, the symbol keeps its name and the caller gets null.
        EXPECT_EQ(s->takeName(), nullptr);
    }
    EXPECT_STREQ(s->name, "abc");
    qSymbol::destroy(s);

    qSymbol* nameless = qSymbol::create(nullptr, 0);
    // Null is also the answer when there was no name to take, so null by itself does not mean that
    // memory ran out.
    EXPECT_EQ(nameless->takeName(), nullptr);
    qSymbol::destroy(nameless);
}

TEST(Function, ParametersAndSubParameters)
{
    qFunctionList list;
    qSymbol* sym = qSymbol::create("f", -1);
    sym->id = 2;
    qFunction* f = list.addFunction(sym);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->functionCount, 1);
    // A function is found by the id of its symbol, here 2.
    EXPECT_EQ(list.findById(2), f);
    EXPECT_EQ(list.findById(0), nullptr);
    EXPECT_EQ(f->addSubParam(12, 0, 0, 0, 0, 0), 0);  // no parameter yet
    EXPECT_EQ(f->addParam(11, 0, 0, 0, 0), 1);
    // A sub-parameter joins the parameter added last, which is why the same kind of call answered
    // 0 before addParam.
    EXPECT_EQ(f->addSubParam(8, 1, 1, -2, 3, 0), 1);
    EXPECT_EQ(f->addSubParam(5, 0, 1, 0, 0, 0), 1);
    EXPECT_EQ(f->paramHead->subHead->extentMode, -2);
    EXPECT_EQ(f->paramHead->subTail->nativeType, 5);
    {
        qMemFailureScope fail(0);
        EXPECT_EQ(f->addParam(5, 0, 1, 0, 0), 0);
    }
    EXPECT_EQ(f->paramHead, f->paramTail);
    qFunction* main = qFunction::create(nullptr);
    // A function made without a symbol has the id 0.
    EXPECT_EQ(main->functionId(), 0);
    qFunction::destroy(main);
    qSymbol::destroy(sym);
}

TEST(Opcodes, EmitAndRoutes)
{
    qOpcodeList code;
    EXPECT_TRUE(emitOpcode(code, 12, -3));
    EXPECT_TRUE(emitOpcode(code, 13, 4));
    EXPECT_EQ(code.count, 2);
    EXPECT_EQ(code.head->operand, -3);
    EXPECT_EQ(code.tail->opcode, 13);
    // The nodes come in blocks: once the first is full, an instruction
    // that needs a new block and cannot have it is not appended.
    int emitted = 2;
    // The count starts at 2 for the two instructions above and grows with each one added, so it
    // equals code.count when the block is full.
    while (code.blocks->used < code.blocks->capacity) {
        EXPECT_TRUE(emitOpcode(code, 15, emitted));
        ++emitted;
    }
    {
        qMemFailureScope fail(0);
        EXPECT_FALSE(emitOpcode(code, 14, 0));
    }
    EXPECT_EQ(code.count, emitted);
    EXPECT_EQ(code.tail->opcode, 15);
    EXPECT_TRUE(emitOpcode(code, 16, 0));
    int walked = 0;
    for (const qOpcode* op = code.head; op; op = op->next)
        ++walked;
    // The walk crosses from the full block into the new one, so the next links must join them. The
    // refused instruction is not counted, only the one emitted after it.
    EXPECT_EQ(walked, emitted + 1);
    EXPECT_EQ(code.tail->opcode, 16);

    qFuncRouteList routes;
    EXPECT_TRUE(routes.add(1, 2, 40));
    EXPECT_EQ(routes.count, 1);
    EXPECT_EQ(routes.head->line, 40);
}

TEST(ParserTables, InternAndDeclare)
{
    ParserHarness h("");
    qSymbol* one = internNumber(h.parser, "1");
    EXPECT_EQ(internNumber(h.parser, "1"), one);
    EXPECT_EQ(one->typeKind, 4);
    EXPECT_EQ(one->state, 3);
    qSymbol* s = internString(h.parser, "1", 1);
    // The number 1 and the string "1" have the same text but stay separate symbols.
    EXPECT_NE(s, one);
    EXPECT_EQ(s->id, 1);
    // Only the first byte counts, so "1xx" with length 1 is the string "1" already there.
    EXPECT_EQ(internString(h.parser, "1xx", 1), s);

    qSymbol* v = declareVariable(h.parser, nullptr, 2, 17, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->name, nullptr);
    // Variables are numbered apart from constants: this one gets 0 although a constant already has
    // id 1. Being nameless does not matter, and "w" follows with 1.
    EXPECT_EQ(v->id, 0);
    EXPECT_EQ(v->owner, 0);
    EXPECT_EQ(v->typeKind, 17);
    EXPECT_EQ(declareVariable(h.parser, "w", 2, 5, 0)->id, 1);

    {
        qMemFailureScope fail(0, -1);
        EXPECT_EQ(internNumber(h.parser, "77"), nullptr);
    }
    // A failed intern answers null, and also logs a single entry with code 1008 and stops the
    // parser.
    ASSERT_EQ(h.log.entries().size(), 1u);
    EXPECT_EQ(h.log.entries()[0].code, 1008);
    EXPECT_EQ(h.parser.stopped, 1);
}
