/*
 * Holds the compiler's symbols, integer stacks, op code lists, function routes and functions, with
 * the memory handling behind them. Symbols come from a per-thread pool and are linked into lists
 * in order of arrival. A list is searched in turn while it is short; the first lookup by name or
 * literal on a long one builds a hash index, which later appends keep up to date and a removal
 * throws away. The functions at the end use these lists to intern literals in the parser's pool
 * and to declare variables in the current function. A failed creation yields null, false or 0, and
 * interning and declaring also report it to the parser.
 */
#include "compiler/qsymbols.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "compiler/qcompilemessages.h"
#include "compiler/qlimits.h"
#include "compiler/qparser.h"
#include "foundation/qmemory.h"
#include "foundation/qsanitized.h"
#include "interp/qvar.h"
#include "values/qtypes.h"

// ---- qSymbol ---------------------------------------------------------------

#if TAV_SANITIZED
#define Q_SYMBOL_POISONING 1
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The records of the thread's symbols: slabs of records, the free ones
// chained through their first word. The lexer makes a symbol for every name
// it reads and the grammar gives most of them back at once (the name was
// known already), so a record is mostly taken from the free chain and given
// back to it, with its short name inside. Taking a free record counts as an
// allocation (qMemReuse), so that the failure plans of the tests meet one
// point per symbol whether a slab is new or not. A free record is poisoned
// for the address sanitizer, so that a use after destroy is still caught.
// When the last symbol goes (a compilation ended) every slab but the newest
// is given back; the newest goes when the thread ends, and only when no
// symbol is left, so that a symbol that leaked leaves its slab to the leak
// checker.
class SymbolPool {
public:
    // Hands out raw memory for one qSymbol, which the caller has to construct. On failure the free
    // chain and the live count are unchanged.
    void* take()
    {
        if (!free_) {
            if (!addSlab())
                return nullptr;
        } else if (!qMemReuse()) {
            return nullptr;
        }
        FreeRecord* record = free_;
        // The link lies inside the poisoned bytes, so the record must be opened before next is
        // read.
        unpoison(record);
        free_ = record->next;
        ++live_;
        return record;
    }

    // The block must come from take() on the same thread, since the chain and the count belong to
    // the thread. The symbol in it must already be destructed, because the link overwrites its
    // first bytes.
    void give(void* block)
    {
        auto* record = static_cast<FreeRecord*>(block);
        record->next = free_;
        free_ = record;
        // Poisoning covers the link too, so it comes after the link is written.
        poison(record);
        // With a single slab there is nothing to do: all its records are already back on the free
        // chain.
        if (--live_ == 0 && slabs_ && slabs_->next)
            keepNewestSlab();
    }

    ~SymbolPool()
    {
        if (live_ != 0)
            return;
        while (slabs_) {
            Slab* next = slabs_->next;
            unpoisonSlab(slabs_);
            qFree(slabs_);
            slabs_ = next;
        }
        free_ = nullptr;
    }

private:
    struct FreeRecord {
        FreeRecord* next;
    };
    // The header's size is a multiple of 16, so the records can start directly behind it, at this
    // + 1.
    struct alignas(16) Slab {
        Slab* next;
        qSymbol* records() { return reinterpret_cast<qSymbol*>(this + 1); }
    };
    static constexpr int perSlab = 255;
    static_assert(sizeof(Slab) % alignof(qSymbol) == 0, "records follow the slab's header");

    static void poison(void* record)
    {
#ifdef Q_SYMBOL_POISONING
        ASAN_POISON_MEMORY_REGION(record, sizeof(qSymbol));
#else
        (void)record;
#endif
    }
    static void unpoison(void* record)
    {
#ifdef Q_SYMBOL_POISONING
        ASAN_UNPOISON_MEMORY_REGION(record, sizeof(qSymbol));
#else
        (void)record;
#endif
    }
    static void unpoisonSlab(Slab* slab)
    {
#ifdef Q_SYMBOL_POISONING
        ASAN_UNPOISON_MEMORY_REGION(slab->records(), sizeof(qSymbol) * perSlab);
#else
        (void)slab;
#endif
    }

    // Chains the records of the slab, first record first, onto the free chain.
    void chainSlab(Slab* slab)
    {
        qSymbol* records = slab->records();
        // Going from the last record to the first leaves records[0] at the head, so a fresh slab
        // is handed out in address order.
        for (int i = perSlab - 1; i >= 0; --i) {
            auto* record = reinterpret_cast<FreeRecord*>(&records[i]);
            record->next = free_;
            free_ = record;
            poison(record);
        }
    }

    [[gnu::noinline]] bool addSlab()
    {
        auto* slab = static_cast<Slab*>(qAlloc(sizeof(Slab) + sizeof(qSymbol) * perSlab));
        if (!slab)
            return false;
        // New slabs go in front, which is what makes slabs_ the newest one when keepNewestSlab()
        // runs.
        slab->next = slabs_;
        slabs_ = slab;
        chainSlab(slab);
        return true;
    }

    // May only run while live_ is 0: the older slabs are freed without a check for records in use.
    void keepNewestSlab()
    {
        Slab* older = slabs_->next;
        slabs_->next = nullptr;
        while (older) {
            Slab* next = older->next;
            unpoisonSlab(older);
            qFree(older);
            older = next;
        }
        // The old chain runs through records of the slabs just freed, so it is dropped and rebuilt
        // from the kept slab alone.
        free_ = nullptr;
        unpoisonSlab(slabs_);
        chainSlab(slabs_);
    }

    Slab* slabs_ = nullptr;
    FreeRecord* free_ = nullptr;
    // Records handed out and not yet given back. It decides when slabs may be freed, so every
    // successful take() needs exactly one give().
    long live_ = 0;
};

thread_local SymbolPool symbolPool;

}  // namespace

// A negative length means that the text ends at its null character. Otherwise exactly length
// characters are copied and the text needs no terminator. A null text gives a symbol without a
// name, which setName() can supply later.
qSymbol* qSymbol::create(const char* text, int length)
{
    void* block = symbolPool.take();
    if (!block)
        return nullptr;
    // Default-initialised: the members start as declared, the inline name
    // is not cleared first.
    qSymbol* symbol = new (block) qSymbol;
    if (!text)
        return symbol;
    std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    char* buffer = symbol->inlineName_;
    // inlineNameLength does not count the terminator: a name of exactly that length still goes
    // inline, and one character more sends it to the heap.
    if (n > static_cast<std::size_t>(inlineNameLength)) {
        buffer = static_cast<char*>(qAlloc(n + 1));
        if (!buffer) {
            // Going through destroy() returns the record to the pool, so the pool's count of live
            // records stays right.
            destroy(symbol);
            return nullptr;
        }
        std::memcpy(buffer, text, n);
    } else {
        // A name is a few bytes: a call of the library's copy costs more.
        for (std::size_t i = 0; i < n; ++i)
            buffer[i] = text[i];
    }
    buffer[n] = '\0';
    symbol->name = buffer;
    // capacity_ is the longest name, terminator not counted, that setName() can write without
    // allocating.
    symbol->capacity_ = buffer == symbol->inlineName_ ? inlineNameLength : static_cast<int>(n);
    return symbol;
}

void qSymbol::destroy(qSymbol* symbol)
{
    if (!symbol)
        return;
    // Only a name outside the record has a block of its own; an inline one goes with the record.
    if (symbol->name != symbol->inlineName_)
        qFree(symbol->name);
    symbol->~qSymbol();
    symbolPool.give(symbol);
}

// Reuses the present buffer when the text fits, takes the inline one when there is no name yet and
// the text is short, and allocates otherwise. The text must not be null, nor point into the
// symbol's own name, whose block may be freed before the copy. A list index that holds the symbol
// is not told of the change.
bool qSymbol::setName(const char* text)
{
    std::size_t n = std::strlen(text);
    if (!name && n <= static_cast<std::size_t>(inlineNameLength)) {
        name = inlineName_;
        capacity_ = inlineNameLength;
    } else if (!name || n > static_cast<std::size_t>(capacity_)) {
        // The new block is obtained before the old one is freed, so a failure leaves the symbol
        // with its old name.
        char* fresh = static_cast<char*>(qAlloc(n + 1));
        if (!fresh)
            return false;
        if (name != inlineName_)
            qFree(name);
        name = fresh;
        capacity_ = static_cast<int>(n);
    }
    std::memcpy(name, text, n + 1);
    return true;
}

// Passes the name to the caller as a heap block to be freed with qFree(), and leaves the symbol
// nameless. An inline name lives in the record and would die with it, so it is copied out first.
// If that copy fails the symbol keeps its name and the result is null, the same result as for a
// symbol that had no name.
char* qSymbol::takeName()
{
    char* taken = name;
    if (taken == inlineName_) {
        std::size_t n = std::strlen(taken);
        taken = static_cast<char*>(qAlloc(n + 1));
        if (!taken)
            return nullptr;
        std::memcpy(taken, name, n + 1);
    }
    name = nullptr;
    capacity_ = 0;
    return taken;
}

// ---- qSymbolList -----------------------------------------------------------

qSymbol* qSymbolList::add(const char* text, int length)
{
    qSymbol* symbol = qSymbol::create(text, length);
    if (symbol)
        append(symbol);
    return symbol;
}

// The list takes the symbol over: clear() will destroy it. It must not be on another list, because
// its next link is overwritten.
void qSymbolList::append(qSymbol* symbol)
{
    if (!symbol)
        return;
    symbol->next = nullptr;
    if (tail)
        tail->next = symbol;
    else
        head = symbol;
    tail = symbol;
    ++size_;
    // Indexing comes after the linking: if the index has to grow, it is refilled by walking the
    // list from head, and a symbol not yet linked would be missed.
    for (int k = 0; k < 2; ++k)
        if (index_[k].slots)
            indexInsert(static_cast<IndexKind>(k), symbol);
}

namespace {

// The sort of a literal for the literal lookups: 1 String, 2 numeric, 0 other.
int literalSort(const qSymbol* s)
{
    // The numeric test is a range test, so it relies on the numeric type kinds lying together
    // between VT_INTEGER and VT_COMPLEX.
    return s->typeKind == VT_STRING ? 1 : s->typeKind >= VT_INTEGER && s->typeKind <= VT_COMPLEX ? 2 : 0;
}

// The sort goes into the starting value, so the String "1" and the number 1 hash differently
// although their texts are equal. Lookups must pass the same sort that indexInsert() used.
unsigned hashName(const char* text, int sort)
{
    unsigned h = 2166136261u ^ static_cast<unsigned>(sort);
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        h = (h ^ *c) * 16777619u;
    return h;
}

constexpr unsigned indexThreshold = 24;

bool sameText(const char* a, const char* b)
{
    while (*a == *b) {
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
    return false;
}

}  // namespace

// Fills a new table from the list and replaces the old one only once the new memory is there. The
// capacity must be a power of two, because probes wrap around with capacity - 1 as a mask.
bool qSymbolList::buildIndex(IndexKind kind, unsigned capacity) const
{
    Index& ix = index_[kind];
    // Probes take a null slot as the end of a search, so the table has to start out all null.
    auto* slots = static_cast<qSymbol**>(qAlloc(sizeof(qSymbol*) * capacity, true));
    if (!slots) {
        ix.failed = true;
        return false;
    }
    qFree(ix.slots);
    ix.slots = slots;
    ix.capacity = capacity;
    ix.used = 0;
    for (qSymbol* s = head; s; s = s->next)
        indexInsert(kind, s);
    // Filling goes through indexInsert(), which can itself replace or drop the table, so the
    // result is read from the slots afterwards.
    return ix.slots != nullptr;
}

void qSymbolList::indexInsert(IndexKind kind, qSymbol* symbol) const
{
    Index& ix = index_[kind];
    // A nameless symbol is left out of the index. If it gets a name later, reindex() is needed
    // before a lookup can find it.
    if (!symbol->name)
        return;
    int sort = kind == byLiteral ? literalSort(symbol) : 0;
    // The table stays at most half full, so each probe meets a null slot and ends. With 128 slots,
    // 64 entries fit; for the next one 65 * 2 = 130 exceeds 128 and the table grows to 256.
    if ((ix.used + 1) * 2 > ix.capacity) {
        if (!buildIndex(kind, ix.capacity * 2)) {
            dropIndexes();
            // dropIndexes() has just cleared the failure marks, so this one is set again;
            // otherwise the next lookup would attempt the build once more.
            index_[kind].failed = true;
        }
        return;  // the rebuild took the symbol in
    }
    unsigned mask = ix.capacity - 1;
    for (unsigned i = hashName(symbol->name, sort) & mask;; i = (i + 1) & mask) {
        qSymbol* s = ix.slots[i];
        if (!s) {
            ix.slots[i] = symbol;
            ++ix.used;
            return;
        }
        // The first symbol of a name stays the one that is found.
        if (s->name && (kind == byName || literalSort(s) == sort) && sameText(s->name, symbol->name))
            return;
    }
}

// An index that exists is used whatever the size of the list. A new one is wanted from 24 symbols
// on, unless building it has failed before.
bool qSymbolList::wantsIndex(IndexKind kind) const
{
    const Index& ix = index_[kind];
    return ix.slots || (!ix.failed && size_ >= indexThreshold);
}

// Has three outcomes: a symbol, null when the index proves that there is none, and the pointer
// value -1 when there is no index to ask. Callers must test for -1 before using the result, and
// then search the list in turn. Although const, it may build the index.
qSymbol* qSymbolList::indexedFind(IndexKind kind, const char* text, int sort) const
{
    Index& ix = index_[kind];
    if (!ix.slots) {
        if (ix.failed || size_ < indexThreshold)
            return reinterpret_cast<qSymbol*>(-1);
        // Starts with at least four slots per symbol, rounded up to a power of two: 24 symbols ask
        // for 96 slots, so 64 is doubled to 128.
        unsigned capacity = 64;
        while (capacity < size_ * 4)
            capacity *= 2;
        if (!buildIndex(kind, capacity))
            return reinterpret_cast<qSymbol*>(-1);
    }
    unsigned mask = ix.capacity - 1;
    for (unsigned i = hashName(text, sort) & mask;; i = (i + 1) & mask) {
        qSymbol* s = ix.slots[i];
        if (!s)
            return nullptr;
        if (s->name && (kind == byName || literalSort(s) == sort) && sameText(s->name, text))
            return s;
    }
}

// Resetting the whole entry also clears its failure mark, so a later lookup may try to build the
// index again.
void qSymbolList::dropIndexes() const
{
    for (Index& ix : index_) {
        qFree(ix.slots);
        ix = Index{};
    }
}

// For use after a listed symbol's name or type kind was changed in place, which leaves it filed
// under its old hash. Nothing is rebuilt here; the next lookup on a long list does that.
void qSymbolList::reindex() const { dropIndexes(); }

// Unlinks the symbol without destroying it, so it is the caller's afterwards. A symbol that is not
// on the list changes nothing.
void qSymbolList::remove(qSymbol* symbol)
{
    qSymbol* previous = nullptr;
    for (qSymbol* s = head; s; previous = s, s = s->next) {
        if (s != symbol)
            continue;
        if (previous)
            previous->next = s->next;
        else
            head = s->next;
        if (tail == s)
            tail = previous;
        s->next = nullptr;
        --size_;
        // Emptying a single slot would cut the probe path to entries placed behind it, and a later
        // symbol of the same name, which indexInsert() left out, would stay hidden. So both
        // indexes go.
        if (index_[0].slots || index_[1].slots)
            dropIndexes();
        return;
    }
}

qSymbol* qSymbolList::find(const char* text) const
{
    if (!text)
        return nullptr;
    if (wantsIndex(byName)) {
        qSymbol* hit = indexedFind(byName, text, 0);
        if (hit != reinterpret_cast<qSymbol*>(-1))
            return hit;
    }
    // Compared here, without a call: the names of a short list mostly
    // differ in their first character, and a name is a few bytes.
    const char first = text[0];
    for (qSymbol* s = head; s; s = s->next)
        if (s->name && s->name[0] == first && sameText(s->name + 1, text + 1))
            return s;
    return nullptr;
}

qSymbol* qSymbolList::findById(int id) const
{
    for (qSymbol* s = head; s; s = s->next)
        if (s->id == id)
            return s;
    return nullptr;
}

qSymbol* qSymbolList::findNumeric(const char* text) const
{
    if (!text)
        return nullptr;
    if (wantsIndex(byLiteral)) {
        // The 2 here and the 1 in findString() are the values of literalSort() and have to change
        // together with it.
        qSymbol* hit = indexedFind(byLiteral, text, 2);
        if (hit != reinterpret_cast<qSymbol*>(-1))
            return hit;
    }
    for (qSymbol* s = head; s; s = s->next)
        if (s->typeKind >= VT_INTEGER && s->typeKind <= VT_COMPLEX && s->name && sameText(s->name, text))
            return s;
    return nullptr;
}

qSymbol* qSymbolList::findString(const char* text) const
{
    if (!text)
        return nullptr;
    if (wantsIndex(byLiteral)) {
        qSymbol* hit = indexedFind(byLiteral, text, 1);
        if (hit != reinterpret_cast<qSymbol*>(-1))
            return hit;
    }
    for (qSymbol* s = head; s; s = s->next)
        if (s->typeKind == VT_STRING && s->name && sameText(s->name, text))
            return s;
    return nullptr;
}

void qSymbolList::clear()
{
    dropIndexes();
    size_ = 0;
    qSymbol* s = head;
    while (s) {
        // The link is read first, because destroy() gives the record back to the pool, which
        // overwrites it.
        qSymbol* next = s->next;
        qSymbol::destroy(s);
        s = next;
    }
    head = tail = nullptr;
}

// ---- qIntStack -------------------------------------------------------------

namespace {

// Items popped lately, kept for the next pushes: the label and type stacks
// push and pop an item or two for most statements of every pass. Poisoned
// for the address sanitizer while kept, like the kept symbols.
struct KeptIntItems {
    // The most items a thread keeps; giveIntItem() frees any beyond that at once.
    static constexpr int size = 256;
    qIntItem* items[size];
    int count = 0;

    static void poison(qIntItem* item, bool on)
    {
#ifdef Q_SYMBOL_POISONING
        if (on)
            ASAN_POISON_MEMORY_REGION(item, sizeof(qIntItem));
        else
            ASAN_UNPOISON_MEMORY_REGION(item, sizeof(qIntItem));
#else
        (void)item;
        (void)on;
#endif
    }

    ~KeptIntItems()
    {
        while (count > 0) {
            qIntItem* item = items[--count];
            poison(item, false);
            qFree(item);
        }
    }
};

thread_local KeptIntItems keptIntItems;

// A kept item counts as an allocation (qMemReuse), as a kept symbol does.
qIntItem* takeIntItem()
{
    KeptIntItems& kept = keptIntItems;
    if (kept.count == 0)
        return static_cast<qIntItem*>(qAlloc(sizeof(qIntItem)));
    if (!qMemReuse())
        return nullptr;
    qIntItem* item = kept.items[--kept.count];
    // The item must be opened before push() writes to it.
    KeptIntItems::poison(item, false);
    return item;
}

void giveIntItem(qIntItem* item)
{
    KeptIntItems& kept = keptIntItems;
    if (kept.count < KeptIntItems::size) {
        kept.items[kept.count++] = item;
        KeptIntItems::poison(item, true);
        return;
    }
    qFree(item);
}

}  // namespace

int qIntStack::push(int value)
{
    auto* item = takeIntItem();
    if (!item)
        return value;
    item->next = top;
    item->value = value;
    top = item;
    return value;
}

// Removes up to n items and returns the last one removed, not the top. With 7, 5, 3 from the top
// down, pop(2) returns 5 and leaves 3, while pop(9) empties the stack and returns 3. An empty
// stack, or an n of 0 or less, gives 0.
int qIntStack::pop(int n)
{
    int value = 0;
    while (n-- > 0 && top) {
        qIntItem* item = top;
        value = item->value;
        top = item->next;
        // The cursor must not stay on an item about to be given back, so it moves down with the
        // top.
        if (cursor == item)
            cursor = top;
        giveIntItem(item);
    }
    return value;
}

// Counts from 1 at the top and stops at the bottom: with 7, 5, 3, peek(1) gives 7, peek(2) gives 5
// and peek(9) gives 3. An empty stack gives 0, which a stored 0 also would.
int qIntStack::peek(int n) const
{
    if (!top)
        return 0;
    qIntItem* item = top;
    for (int i = 1; i < n && item->next; ++i)
        item = item->next;
    return item->value;
}

// The search starts from 0, so an empty stack or one holding only negative values gives 0.
int qIntStack::maximum() const
{
    int best = 0;
    for (qIntItem* item = top; item; item = item->next)
        if (item->value > best)
            best = item->value;
    return best;
}

int qIntStack::depth() const
{
    int n = 0;
    for (qIntItem* item = top; item; item = item->next)
        ++n;
    return n;
}

void qIntStack::clear()
{
    while (top) {
        qIntItem* next = top->next;
        giveIntItem(top);
        top = next;
    }
    cursor = nullptr;
}

// ---- op codes and routes ---------------------------------------------------

void qOpcodeList::clear()
{
    // The op codes live inside the blocks, so freeing the blocks frees them all without following
    // head.
    while (blocks) {
        Block* next = blocks->next;
        qFree(blocks);
        blocks = next;
    }
    head = tail = nullptr;
    count = 0;
}

// Appends an op code to the list, taking its node from the newest block. Blocks are never moved or
// resized, so pointers to earlier op codes stay valid until clear(). Both numbers are stored in 16
// bits and must fit there.
bool emitOpcode(qOpcodeList& list, int opcode, int operand)
{
    static_assert(sizeof(qOpcodeList::Block) % alignof(qOpcode) == 0, "nodes follow the block's header");
    qOpcodeList::Block* block = list.blocks;
    if (!block || block->used == block->capacity) {
        // Each block has twice the room of the one before, up to a limit: 32, 64, 128 and so on to
        // 4096 op codes.
        const std::int32_t capacity = block ? std::min<std::int32_t>(2 * block->capacity, 4096) : 32;
        auto* fresh = static_cast<qOpcodeList::Block*>(
            qAlloc(sizeof(qOpcodeList::Block) + static_cast<std::size_t>(capacity) * sizeof(qOpcode)));
        if (!fresh)
            return false;
        fresh->next = block;
        fresh->used = 0;
        fresh->capacity = capacity;
        // The full block stays behind the new one in the chain. Only the front block is ever
        // written to, and the others are kept for clear() to free.
        list.blocks = block = fresh;
    }
    qOpcode* op = block->nodes() + block->used++;
    op->opcode = static_cast<std::int16_t>(opcode);
    op->operand = static_cast<std::int16_t>(operand);
    op->next = nullptr;
    if (list.tail)
        list.tail->next = op;
    else
        list.head = op;
    list.tail = op;
    ++list.count;
    return true;
}

// Routes are kept in the order of adding, repeated ones included. Each is an allocation of its
// own, which clear() frees one by one.
bool qFuncRouteList::add(int fromFunction, int toFunction, int line)
{
    auto* route = static_cast<qFuncRoute*>(qAlloc(sizeof(qFuncRoute)));
    if (!route)
        return false;
    route->fromFunction = static_cast<std::int16_t>(fromFunction);
    route->toFunction = static_cast<std::int16_t>(toFunction);
    route->line = line;
    route->next = nullptr;
    if (tail)
        tail->next = route;
    else
        head = route;
    tail = route;
    ++count;
    return true;
}

void qFuncRouteList::clear()
{
    while (head) {
        qFuncRoute* next = head->next;
        qFree(head);
        head = next;
    }
    tail = nullptr;
    count = 0;
}

// ---- functions -------------------------------------------------------------

qFunction* qFunction::create(qSymbol* symbol)
{
    // The memory comes from qAlloc(), so a function must end in destroy(), which runs the
    // destructor and then qFree(); a plain delete would not match.
    void* block = qAlloc(sizeof(qFunction));
    if (!block)
        return nullptr;
    qFunction* function = new (block) qFunction();
    function->symbol = symbol;
    return function;
}

void qFunction::destroy(qFunction* function)
{
    if (!function)
        return;
    function->~qFunction();
    qFree(function);
}

qFunction::~qFunction()
{
    // The alias and the DLL parameters go first; the members then die in
    // reverse order of declaration: children, code, labels, variables,
    // COMMON names, functions, pending argument types.
    qFree(dllAlias);
    dllAlias = nullptr;
    while (paramHead) {
        qDParam* next = paramHead->next;
        // The nested parameters are reachable only through their parameter, so they are freed
        // before it.
        while (paramHead->subHead) {
            qDParamFuncParam* sub = paramHead->subHead->next;
            qFree(paramHead->subHead);
            paramHead->subHead = sub;
        }
        qFree(paramHead);
        paramHead = next;
    }
    paramTail = nullptr;
}

// Appends a DLL parameter and returns 1, or 0 when memory runs out. It becomes the one that
// following addSubParam() calls describe.
int qFunction::addParam(int nativeType, int dims, int byValue, int extent1, int extent2)
{
    auto* p = static_cast<qDParam*>(qAlloc(sizeof(qDParam)));
    if (!p)
        return 0;
    p->nativeType = static_cast<std::uint8_t>(nativeType);
    p->dims = static_cast<std::uint8_t>(dims);
    p->byValue = static_cast<std::uint8_t>(byValue);
    p->extent1 = extent1;
    p->extent2 = extent2;
    p->subHead = p->subTail = nullptr;
    p->next = nullptr;
    if (paramTail)
        paramTail->next = p;
    else
        paramHead = p;
    paramTail = p;
    return 1;
}

// Attaches to the parameter added last, so addParam() must come first; without any parameter the
// result is 0.
int qFunction::addSubParam(int nativeType, int dims, int byValue, int extentMode, int extent1, int extent2)
{
    if (!paramTail)
        return 0;
    auto* s = static_cast<qDParamFuncParam*>(qAlloc(sizeof(qDParamFuncParam)));
    if (!s)
        return 0;
    s->nativeType = static_cast<std::uint8_t>(nativeType);
    s->dims = static_cast<std::uint8_t>(dims);
    s->byValue = static_cast<std::uint8_t>(byValue);
    s->extentMode = static_cast<std::int8_t>(extentMode);
    s->extent1 = extent1;
    s->extent2 = extent2;
    s->next = nullptr;
    if (paramTail->subTail)
        paramTail->subTail->next = s;
    else
        paramTail->subHead = s;
    paramTail->subTail = s;
    return 1;
}

// Creates a function, files it in a table indexed by function id and links it at the end of the
// list. The id is read here and must not change afterwards, since findById() looks only in the
// slot of the id it is given while the table exists.
qFunction* qFunctionList::addFunction(qSymbol* symbol)
{
    qFunction* function = qFunction::create(symbol);
    if (!function)
        return nullptr;
    int id = function->functionId();
    if (id >= 0 && byIdCapacity_ >= 0) {
        if (id >= byIdCapacity_) {
            // Doubles until the id is a valid index: for id 40, 16 becomes 32 and then 64.
            int capacity = byIdCapacity_ ? byIdCapacity_ : 16;
            while (capacity <= id)
                capacity *= 2;
            auto* grown = static_cast<qFunction**>(qRealloc(byId_, sizeof(qFunction*) * capacity));
            if (grown) {
                // The added part is uninitialised, and findById() takes a null slot as no
                // function.
                for (int i = byIdCapacity_; i < capacity; ++i)
                    grown[i] = nullptr;
                byId_ = grown;
                byIdCapacity_ = capacity;
            } else {
                // The functions stay on the list, so losing the table costs only speed. The
                // capacity of -1 keeps later calls from starting a partial table, which would hide
                // the functions added before it; clear() sets it back to 0.
                qFree(byId_);
                byId_ = nullptr;
                byIdCapacity_ = -1;  // searched in turn from now on
            }
        }
        // The first function with an id keeps the slot, as it would be the first one met in a
        // search along the list.
        if (byId_ && id < byIdCapacity_ && !byId_[id])
            byId_[id] = function;
    }
    if (tail)
        tail->next = function;
    else
        head = function;
    tail = function;
    return function;
}

qFunction* qFunctionList::findById(int id) const
{
    if (byId_ && id >= 0 && id < byIdCapacity_ && byId_[id] && byId_[id]->functionId() == id)
        return byId_[id];
    // While the table exists, every function with an id of 0 or more was offered to it, so a miss
    // is final. Negative ids are never filed and are searched for along the list.
    if (byIdCapacity_ > 0 && id >= 0)
        return nullptr;
    for (qFunction* f = head; f; f = f->next)
        if (f->functionId() == id)
            return f;
    return nullptr;
}

void qFunctionList::clear()
{
    qFree(byId_);
    byId_ = nullptr;
    byIdCapacity_ = 0;
    while (head) {
        qFunction* next = head->next;
        qFunction::destroy(head);
        head = next;
    }
    tail = nullptr;
}

// ---- parser tables ---------------------------------------------------------

namespace {

qSymbol* internLiteral(qParser& parser, const char* text, int length, int typeKind)
{
    // The symbol is complete before it joins the pool: the pool's literal
    // index files it under its sort (String or numeric), and one filed
    // before its type was known would never be found again, so every pass
    // would add the literal anew.
    qSymbol* symbol = qSymbol::create(text, length);
    if (!symbol) {
        reportOutOfMemory(parser);
        return nullptr;
    }
    symbol->setState(SYM_ASSIGNED);
    symbol->kind = VK_CONSTANT;
    symbol->typeKind = static_cast<std::int8_t>(typeKind);
    symbol->rank = 0;
    symbol->id = takeShortId(parser, parser.constantCount, qCountKind::Constants);
    parser.literalPool.append(symbol);
    return symbol;
}

}  // namespace

// Literals are matched by their text, not their value, so 1 and 1.0 are two symbols. Any numeric
// type is accepted as a match; only a new symbol is made a VT_INTEGER.
qSymbol* internNumber(qParser& parser, const char* text)
{
    if (qSymbol* found = parser.literalPool.findNumeric(text))
        return found;
    return internLiteral(parser, text, -1, VT_INTEGER);
}

// Compares by length and bytes, because the text may be a piece of a longer buffer with no
// terminator, which findString() would need.
qSymbol* internString(qParser& parser, const char* text, int length)
{
    std::size_t n = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    for (qSymbol* s = parser.literalPool.head; s; s = s->next)
        if (s->typeKind == VT_STRING && s->name && std::strlen(s->name) == n && std::memcmp(s->name, text, n) == 0)
            return s;
    return internLiteral(parser, text, static_cast<int>(n), VT_STRING);
}

// Only the choice between String and numeric steers the lookup. The exact type kind is used when a
// new symbol has to be made.
qSymbol* internLiteralOfType(qParser& parser, const char* text, int typeKind)
{
    qSymbol* found = typeKind == VT_STRING ? parser.literalPool.findString(text)
                                   : parser.literalPool.findNumeric(text);
    if (found)
        return found;
    return internLiteral(parser, text, -1, typeKind);
}

// Adds to parser.currentFunction, which must be set. There is no check for an existing variable of
// that name: a second one would be linked too, but find() would go on returning the first, so
// callers look it up beforehand if that matters.
qSymbol* declareVariable(qParser& parser, const char* name, int kind, int typeKind, int rank)
{
    qFunction* function = parser.currentFunction;
    qSymbol* symbol = function->variables.add(name, -1);
    if (!symbol) {
        reportOutOfMemory(parser);
        return nullptr;
    }
    // The symbol is already on the list while its fields are filled in. A lookup by name does not
    // depend on them, unlike the literal lookups for which internLiteral() completes its symbol
    // first.
    symbol->setState(SYM_FRESH);
    symbol->kind = static_cast<std::uint8_t>(kind);
    symbol->typeKind = static_cast<std::int8_t>(typeKind);
    symbol->rank = static_cast<std::int8_t>(rank);
    // Variables are counted per function, whereas literals draw on a count of the whole parser.
    symbol->id = takeShortId(parser, function->variableCount, qCountKind::Variables);
    symbol->owner = static_cast<std::int16_t>(function->functionId());
    return symbol;
}
