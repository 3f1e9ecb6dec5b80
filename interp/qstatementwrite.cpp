// qStatementWrite: the one place that keeps a statement's write whole or
// not at all (see the header); it leans on the work poll's hold
// (values/qworkpoll.h) and on the element walks of interp/qsubarray.cpp,
// which gather the journal and write it back in the same order.
#include "interp/qstatementwrite.h"

#include "foundation/qmemory.h"
#include "interp/qexecutor.h"
#include "interp/qexstack.h"
#include "interp/qvar.h"
#include "values/qruntimeerror.h"
#include "values/qstrarray.h"
#include "values/qworkpoll.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {
// The part write in place whose element store reports what it wrote.
thread_local qStatementWrite* gJournalling = nullptr;
thread_local uint64_t gWritten = 0;
}  // namespace

uint64_t qStatementWrite::elementBytes(int type) {
    switch (type) {
    case VT_BOOLEAN: return 1;
    case VT_COMPLEX: return 2 * sizeof(double);
    case VT_STRING: return sizeof(std::string);
    default: return sizeof(double);
    }
}

uint64_t qStatementWrite::recordBytes(const qVar& v) {
    if (!v.data) return 0;
    return uint64_t{v.elementCount()} * elementBytes(v.type);
}

uint64_t qStatementWrite::textBytes(const qVar& v, uint64_t upTo) {
    if (v.type != VT_STRING || !v.data) return 0;
    uint64_t bytes = 0;
    auto strings = [&](const qData& d, uint32_t n) {
        for (uint32_t i = 0; i < n && bytes <= upTo; ++i) bytes += d.stringAt(i).size();
    };
    if (v.rank == 2) {
        for (uint32_t r = 0; r < v.dims[0] && bytes <= upTo; ++r)
            if (const qData* row = v.data->elementAt(r)) strings(*row, v.dims[1]);
    } else {
        strings(*v.data, v.elementCount());
    }
    return bytes;
}

namespace {
std::atomic<uint64_t> gFlatBytes{qStatementWrite::kFlatBytes};
}  // namespace

bool qStatementWrite::flat(uint64_t bytes, bool arithmetic) {
    const uint64_t limit = gFlatBytes.load(std::memory_order_relaxed);
    return arithmetic ? bytes <= limit / kArithmeticWeight : bytes <= limit;
}

qStatementWrite::FlatLimit::FlatLimit(uint64_t bytes) : previous_(gFlatBytes.exchange(bytes)) {}

qStatementWrite::FlatLimit::~FlatLimit() { gFlatBytes.store(previous_); }

bool qStatementWrite::intoVariable(uint64_t elements, uint64_t steps, uint64_t freshBytes) {
    if (!qWorkPollActive()) return true;
    if (elements <= kTinyElements && elements * steps <= kTinyElements) return true;
    return !qMemFits(freshBytes);
}

qStatementWrite::qStatementWrite(qExecutor& ex) : qStatementWrite(&ex.errorCode, &ex.errorVarName) {}

qStatementWrite::~qStatementWrite() {
    // An exception (no room for an appended text) left before finish().
    if (lengths_) cutBack();
    drop();
}

namespace {
// Each string of a string array of rank 1 or 2, in order; false for another.
template <class F> bool eachString(qVar& v, F f) {
    if (v.type != VT_STRING || !v.data) return false;
    auto strings = [&](qData* d, uint32_t n) {
        if (std::string* s = d ? d->stringData() : nullptr)
            for (uint32_t i = 0; i < n; ++i) f(s[i]);
    };
    if (v.rank == 1) {
        strings(v.data, v.dims[0]);
    } else if (v.rank == 2) {
        for (uint32_t r = 0; r < v.dims[0]; ++r) strings(v.data->elementAt(r), v.dims[1]);
    } else {
        return false;
    }
    return true;
}
}  // namespace

namespace {
// Row r of a string array of rank 1 or 2 (the array itself for rank 1), when
// it is a block of strings; null otherwise.
qStrArray* stringRow(const qVar& v, uint32_t r) {
    qData* d = v.rank == 2 ? v.data->elementAt(r) : v.data;
    return d && d->kind() == qDataKind::StrArray && d->stringData() ? static_cast<qStrArray*>(d) : nullptr;
}

// The old text of the strings a copy writes over: each string's length and,
// one after another, their characters in one block (of the size the same
// copy asked for before, when it runs again: a block that large is kept when
// freed, so that its pages stay mapped).
struct TextJournal {
    uint64_t* lengths = nullptr;
    char* text = nullptr;
    TextJournal() = default;
    TextJournal(const TextJournal&) = delete;
    TextJournal& operator=(const TextJournal&) = delete;
    ~TextJournal() {
        qFree(lengths);
        qFree(text);
    }
};
}  // namespace

qStatementWrite::Copy qStatementWrite::copyStrings(qVar* target, const qVar& source, const qVar* mask, int invert) {
    target_ = target;
    if (!qWorkPollActive() || target->type != VT_STRING || source.type != VT_STRING || !target->data ||
        !source.data || target->rank < 1 || target->rank > 2 || (source.rank != 0 && qVar::dimsDiffer(*target, source)) ||
        (mask && (mask->type != VT_BOOLEAN || !mask->data || qVar::dimsDiffer(*target, *mask))))
        return Copy::Declined;
    const uint32_t rows = target->rank == 2 ? target->dims[0] : 1;
    const uint32_t cols = target->dims[target->rank - 1];
    // Row r of the source (null: the one string), and of the mask's bytes
    // (null: every string).
    const std::string* one = source.rank == 0 ? &source.data->stringValue() : nullptr;
    auto sourceRow = [&](uint32_t r) -> const std::string* { return one ? nullptr : stringRow(source, r)->stringData(); };
    auto maskRow = [&](uint32_t r) -> const char* {
        if (!mask) return nullptr;
        const qData* d = mask->rank == 2 ? mask->data->elementAt(r) : mask->data;
        return d ? d->boolData() : nullptr;
    };
    for (uint32_t r = 0; r < rows; ++r)
        if (!stringRow(*target, r) || (!one && !stringRow(source, r)) || (mask && !maskRow(r))) return Copy::Declined;
    const bool flip = invert != 0;
    auto chosen = [flip](const char* bytes, uint32_t i) { return !bytes || (bytes[i] != 0) != flip; };
    // Strings that all fit a string's own room are made and freed without
    // a block of text each: a fresh record of them costs less than the
    // journal (about a third less). The first strings decide: when none of
    // them has a block of text, in the source or in the target, the copy
    // goes into a fresh record (either way is whole or not at all).
    static const std::size_t ownRoom = std::string().capacity();
    bool longText = one && one->size() > ownRoom;
    for (uint32_t r = 0, seen = 0; r < rows && seen < kTextSample && !longText; ++r) {
        const std::string* to = stringRow(*target, r)->stringData();
        const std::string* from = sourceRow(r);
        for (uint32_t i = 0; i < cols && seen < kTextSample && !longText; ++i, ++seen)
            longText = (from && from[i].size() > ownRoom) || to[i].capacity() > ownRoom;
    }
    if (!longText) return Copy::Declined;
    const uint64_t n = uint64_t{rows} * cols;
    if (!qMemFits(n * sizeof(uint64_t))) return Copy::Declined;
    TextJournal journal;
    journal.lengths = static_cast<uint64_t*>(qAlloc((n ? n : 1) * sizeof(uint64_t)));
    if (!journal.lengths) return Copy::Declined;

    // The journal's lengths (of the strings the copy writes), in paced
    // blocks, then a block of their sum for the text. A Stop meanwhile ends
    // the statement before it wrote anything.
    uint64_t k = 0, total = 0;
    for (uint32_t r = 0; r < rows; ++r) {
        const std::string* old = stringRow(*target, r)->stringData();
        const char* bytes = maskRow(r);
        if (!qWorkPollPaced(cols, [&](uint32_t from, uint32_t to) {
                for (uint32_t i = from; i < to; ++i)
                    if (chosen(bytes, i)) total += journal.lengths[k++] = old[i].size();
            }))
            return Copy::Stopped;
    }
    journal.text = static_cast<char*>(qAlloc(total ? total : 1));
    if (!journal.text) return Copy::Declined;

    // The copy, in paced blocks, each block's old text journalled just
    // before the block is written (its strings then still in the cache);
    // `reached` counts the strings from the first that it may have written
    // (the block under way included).
    char* at = journal.text;
    uint64_t reached = 0;
    bool stopped = false, refused = false;
    try {
        for (uint32_t r = 0; r < rows && !stopped; ++r) {
            qStrArray* row = stringRow(*target, r);
            std::string* to = row->stringData();
            const std::string* from = sourceRow(r);
            const char* bytes = maskRow(r);
            const uint64_t before = uint64_t{r} * cols;
            stopped = !qWorkPollPaced(cols, [&](uint32_t a, uint32_t b) {
                for (uint32_t i = a; i < b; ++i) {
                    if (!chosen(bytes, i)) continue;
                    std::memcpy(at, to[i].data(), to[i].size());
                    at += to[i].size();
                }
                reached = before + b;
                for (uint32_t i = a; i < b; ++i)
                    if (chosen(bytes, i)) to[i] = from ? from[i] : *one;
                row->afterChangeRange(a, b);
            });
        }
    } catch (const std::bad_alloc&) {
        refused = true;
    }
    if (!stopped && !refused) return Copy::Copied;

    // Back: each string reached gets its old text, in the room it has now
    // (a string's room only grows, so this asks memory for nothing).
    const char* text = journal.text;
    k = 0;
    for (uint32_t r = 0; r < rows && uint64_t{r} * cols < reached; ++r) {
        qStrArray* row = stringRow(*target, r);
        std::string* to = row->stringData();
        const char* bytes = maskRow(r);
        const uint32_t upTo = static_cast<uint32_t>(std::min<uint64_t>(cols, reached - uint64_t{r} * cols));
        for (uint32_t i = 0; i < upTo; ++i) {
            if (!chosen(bytes, i)) continue;
            to[i].assign(text, journal.lengths[k]);
            text += journal.lengths[k++];
        }
        row->afterChangeRange(0, upTo);
    }
    return stopped ? Copy::Stopped : Copy::Refused;
}

void qStatementWrite::cutBack() {
    const uint64_t* length = lengths_;
    eachString(*target_, [&](std::string& s) {
        if (s.size() > *length) s.resize(*length);
        ++length;
    });
    qFree(lengths_);
    lengths_ = nullptr;
}

void qStatementWrite::drop() {
    releaseOperands();
    if (gJournalling == this) gJournalling = outer_;
    if (lengths_) {
        qFree(lengths_);
        lengths_ = nullptr;
    }
    if (record_) {
        qVar::destroy(record_);
        record_ = nullptr;
    }
    if (holding_) {
        holding_ = false;
        qWorkPollRelease();
    }
}

void qStatementWrite::hold() {
    way_ = Way::Held;
    if (!holding_) {
        holding_ = true;
        qWorkPollHold();
    }
}

void qStatementWrite::wrote(uint64_t elements) {
    if (gJournalling) gWritten = elements;
}

qVar* qStatementWrite::held(qVar* target) {
    if (record_) {
        qVar::destroy(record_);
        record_ = nullptr;
    }
    target_ = target;
    way_ = Way::Direct;
    if (qWorkPollActive()) hold();
    return target;
}

bool qStatementWrite::refused(int errorBefore) {
    if (*err_ != RTE_OUT_OF_MEMORY || errorBefore == RTE_OUT_OF_MEMORY) return false;
    *errName_ = nullptr;
    // A copy a Stop ended part way is given back as one memory refused: the
    // statement ends there, a user break, and writes nothing.
    if (qWorkPollStopped()) {
        *err_ = RTE_USER_BREAK;
        return false;
    }
    *err_ = errorBefore;
    return true;
}

namespace {
// The bit that marks a temporary operand kept for a second run of a write:
// one of the two of a program's own records, so that a pop leaves it alone
// (qVar::isTemporary), but not the one the assignments test.
constexpr uint8_t kKeptBit = VF_PROGRAM & ~VF_PROGRAM_OWNED;
}  // namespace

void qStatementWrite::keepOperands(qExStack* stack, int operands) {
    releaseOperands();
    keptLost_ = false;
    if (operands <= 0) return;
    if (!stack || operands > kKeptOperands || stack->top - (operands - 1) < 0) {
        keptLost_ = true;
        return;
    }
    stack_ = stack;
    keptTop_ = stack->top;
    keptCount_ = operands;
    for (int i = 0; i < operands; ++i) {
        qVar* v = stack->items[keptTop_ - (operands - 1) + i];
        kept_[i] = v;
        pinned_[i] = v && v->isTemporary();
        if (pinned_[i]) v->flags |= kKeptBit;
    }
}

bool qStatementWrite::restoreOperands() {
    if (keptLost_) return false;
    if (!stack_) return true;
    // The write popped all of them, or failed before it popped any.
    const bool allPopped = stack_->top == keptTop_ - keptCount_;
    if (!allPopped && stack_->top != keptTop_) {
        releaseOperands();
        keptLost_ = true;
        return false;
    }
    for (int i = 0; i < keptCount_; ++i) {
        if (pinned_[i]) kept_[i]->flags &= static_cast<uint8_t>(~kKeptBit);
        pinned_[i] = false;
        if (allPopped) stack_->push(kept_[i]);
    }
    stack_ = nullptr;
    keptCount_ = 0;
    return true;
}

void qStatementWrite::releaseOperands() {
    if (!stack_) return;
    for (int i = 0; i < keptCount_; ++i) {
        if (!pinned_[i]) continue;
        qVar* v = kept_[i];
        v->flags &= static_cast<uint8_t>(~kKeptBit);
        pinned_[i] = false;
        // Popped meanwhile: what the pop would have done with it.
        const int at = keptTop_ - (keptCount_ - 1) + i;
        if (stack_->top < at || stack_->items[at] != v) stack_->release(v);
    }
    stack_ = nullptr;
    keptCount_ = 0;
}

bool qStatementWrite::fallBack(int errorBefore, bool thrown) {
    if (!thrown && (*err_ != RTE_OUT_OF_MEMORY || errorBefore == RTE_OUT_OF_MEMORY)) return false;
    // A block a Stop ended part way is given back as one memory refused:
    // the statement ends there, a user break.
    if (qWorkPollStopped()) {
        if (!thrown) {
            *err_ = RTE_USER_BREAK;
            *errName_ = nullptr;
        }
        return false;
    }
    if (!restoreOperands()) return false;
    *err_ = errorBefore;
    *errName_ = nullptr;
    return true;
}

qVar* qStatementWrite::whole(qVar* target, bool keepOld, bool tinyWrite, uint64_t freshBytes, bool inPlaceFits) {
    target_ = target;
    if (!qWorkPollActive()) return target;
    if (tinyWrite) return held(target);
    if (qWorkPollAfter(0)) return nullptr;
    if (!target->data) keepOld = false;
    if (keepOld) freshBytes += recordBytes(*target);
    auto noRoom = [&]() -> qVar* {
        if (inPlaceFits) return held(target);
        *err_ = RTE_OUT_OF_MEMORY;
        *errName_ = target->reportName();
        target_ = nullptr;
        return nullptr;
    };
    if (!qMemFits(freshBytes)) return noRoom();
    qVar* into = nullptr;
    if (keepOld) {
        int err = 0;
        try {
            into = target->clone(&err);
        } catch (const std::bad_alloc&) {
            into = nullptr;
            err = RTE_OUT_OF_MEMORY;
        }
        if (into && err > RTE_LAST_WARNING) {
            qVar::destroy(into);
            into = nullptr;
        }
        // A copy that a Stop ended part way is no copy.
        if (err == RTE_USER_BREAK || qWorkPollAfter(0)) {
            if (into) qVar::destroy(into);
            return nullptr;
        }
    } else if ((into = qVar::allocate())) {
        into->initEmpty(target->type);
    }
    if (!into) return noRoom();
    into->kind = target->kind;
    into->displayName = target->reportName();  // an error names the target
    record_ = into;
    way_ = Way::Fresh;
    return into;
}

qVar* qStatementWrite::appending(qVar* target, uint64_t appendBytes, bool tinyWrite) {
    target_ = target;
    if (!qWorkPollActive()) return target;
    if (tinyWrite || target->type != VT_STRING || !target->data || target->rank < 1 || target->rank > 2)
        return held(target);
    const uint64_t n = target->elementCount();
    if (!qMemFits(n * sizeof(uint64_t) + appendBytes)) return held(target);
    lengths_ = static_cast<uint64_t*>(qAlloc(n * sizeof(uint64_t)));
    if (!lengths_) return held(target);
    if (const std::string* s = target->rank == 1 ? target->data->stringData() : nullptr) {
        // (The common case, in a loop the compiler unrolls.)
#pragma GCC unroll 8
        for (uint64_t i = 0; i < n; ++i) lengths_[i] = s[i].size();
    } else {
        uint64_t* length = lengths_;
        eachString(*target, [&](const std::string& s) { *length++ = s.size(); });
    }
    way_ = Way::Lengths;
    return target;
}

qVar* qStatementWrite::part(qVar* target, const qIndexEntry& entry, int firstIndex, uint64_t count,
                            uint64_t bytes) {
    target_ = target;
    if (!qWorkPollActive()) return target;
    if (!target->data || target->rank < 1) return whole(target, false);
    if (tiny(count, bytes)) return held(target);
    // The walk's tables of positions, one word an element of each index
    // vector: the store needs them beside whatever is kept.
    uint64_t walkBytes = 0;
    for (int i = 0; i < entry.count; ++i)
        if (const qVar* x = entry.indexes[i]; x && x->data && x->rank == 1) walkBytes += uint64_t{x->extent(0)} * 4;
    // Numbers over a good part of the variable: a copy of it is a block
    // copy, cheaper than gathering the selection, and a stop drops it.
    if (target->type != VT_STRING && count * 4 >= target->elementCount()) return whole(target, true, false, walkBytes);
    if (qWorkPollAfter(0)) return nullptr;
    if (!qMemFits(count * elementBytes(target->type) + bytes + 2 * walkBytes)) return held(target);
    qVar* journal = qVar::allocate();
    if (!journal) return held(target);
    int err = 0;
    const char* name = nullptr;
    try {
        journal->initSubArray(*target, entry, firstIndex, &err, &name);
    } catch (const std::bad_alloc&) {
        err = RTE_OUT_OF_MEMORY;
    }
    // (A gather a Stop ended is given back as one memory refused.)
    if (err == RTE_USER_BREAK || qWorkPollAfter(0)) {
        qVar::destroy(journal);
        return nullptr;
    }
    if (err == RTE_OUT_OF_MEMORY) {
        qVar::destroy(journal);
        return held(target);
    }
    if (err > RTE_LAST_WARNING || !journal->data) {
        // A selection past the variable's extents grows it (its old shape
        // goes), or one the store refuses with its own error: into a copy.
        qVar::destroy(journal);
        return whole(target, true);
    }
    record_ = journal;
    entry_ = &entry;
    firstIndex_ = firstIndex;
    way_ = Way::Journal;
    outer_ = gJournalling;
    gJournalling = this;
    gWritten = 0;
    return target;
}

void qStatementWrite::finish(bool afterError) {
    if (!target_) return drop();
    switch (way_) {
    case Way::Fresh:
        if ((afterError || *err_ <= RTE_LAST_WARNING) && *err_ != RTE_USER_BREAK && !qWorkPollStopped()) {
            const uint8_t kind = target_->kind;
            target_->takeOver(*record_);
            target_->kind = kind;
        }
        break;
    case Way::Journal:
        written_ = gWritten;
        gJournalling = outer_;
        outer_ = nullptr;
        if (qWorkPollStopped() && written_ > 0) {
            // Back over the elements the walk reached, in its order; a stop
            // is not taken again meanwhile.
            int err = 0;
            const char* name = nullptr;
            target_->storeSubArray(*record_, *entry_, firstIndex_, &err, &name, written_);
        }
        break;
    case Way::Lengths:
        if (*err_ > RTE_LAST_WARNING || qWorkPollStopped()) cutBack();
        break;
    default:
        break;
    }
    target_->markChanged();
    drop();
}

qStatementWrites::qStatementWrites(qExecutor& ex) : qStatementWrites(&ex.errorCode, &ex.errorVarName) {}

qStatementWrite& qStatementWrites::add() {
    if (count_ < kInline) return inline_[count_++].emplace(err_, errName_);
    more_.push_back(std::make_unique<qStatementWrite>(err_, errName_));
    return *more_.back();
}

qVar* qStatementWrites::into(qVar* v) {
    qStatementWrite& w = add();
    return inPlace_ ? w.held(v) : w.whole(v, true);
}

bool qStatementWrites::fallBack() {
    bool fresh = false;
    for (int i = 0; i < count_; ++i) fresh = fresh || inline_[i]->way() == qStatementWrite::Way::Fresh;
    for (auto& w : more_) fresh = fresh || w->way() == qStatementWrite::Way::Fresh;
    drop();
    if (!fresh) {
        *err_ = RTE_OUT_OF_MEMORY;
        *errName_ = nullptr;
        return false;
    }
    inPlace_ = true;
    return true;
}

void qStatementWrites::drop() {
    more_.clear();
    for (int i = count_; i-- > 0;) inline_[i].reset();
    count_ = 0;
}

void qStatementWrites::finish(bool afterError) {
    for (int i = 0; i < count_; ++i) inline_[i]->finish(afterError);
    for (auto& w : more_) w->finish(afterError);
}
