/*
 * Implements an array of two or more dimensions as a table of row objects, where a row is either
 * another such table or a one-dimensional leaf array. An operation is mostly carried out by
 * handing it to the rows in order, with the dimension vector advanced by one and array operands
 * cut down to the matching row, until the leaf classes do the element work. The caller supplies
 * the dimension vector, and a null vector marks a scalar operand. Besides the tree, an array can
 * hold flat lists of its leaf rows' data blocks; the reductions along a dimension and the Fourier
 * transforms refuse to run without them, so buildShape or prepareRowPointers has to come first,
 * and moving rows means collecting the lists again. Errors travel in a shared cell: a code above
 * RTE_LAST_WARNING stops the building and numeric steps, a lower one is a warning. The destructor
 * does not know the shape, so freeElements must run before an array is deleted.
 */
#include "values/qdataarray.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "foundation/qmemory.h"
#include "foundation/qstream.h"
#include "platform/qimage.h"
#include "values/qboolarray.h"
#include "values/qcomplexarray.h"
#include "values/numlib/qfft.h"
#include "values/numlib/qinterp.h"
#include "values/numlib/qlinalg.h"
#include "values/numlib/qmatmul.h"
#include "values/qdatafile.h"
#include "values/qfuncref.h"
#include "values/qrealarray.h"
#include "values/qrowlist.h"
#include "values/qstr.h"
#include "values/qstrarray.h"
#include "values/qvalueio.h"
#include "values/qworkpoll.h"

namespace {
// Being below 2 to the 32nd, this cap also keeps the 32-bit product in leafRowCount from wrapping.
constexpr uint32_t kMaxListEntries = 1073741760u;  // 4-byte pointers in a 4,294,967,040-byte block

// Row i of an operand: row i of a nested array, the operand itself for every
// other kind (a scalar stands for every row).
inline const qData& rowOf(const qData& v, uint32_t i) {
    // The cast is there because a const operand is asked through elementAt; the row itself is
    // handed on as const.
    const qData* r = const_cast<qData&>(v).elementAt(i);
    return r ? *r : v;
}
// The dimension vector one level down. Null stands for a scalar operand and must stay null, or the
// rows would take the scalar for an array.
inline qDims inner(qDims d) { return d ? d + 1 : nullptr; }

// A count of 0 still asks for one slot, so that a null result can be read as a failed allocation.
// The entries have no defined content until a walk over the rows writes them.
void** newList(uint32_t count) {
    return static_cast<void**>(qAlloc(std::size_t(count ? count : 1) * sizeof(void*)));
}

// A one-dimensional row of the element type, zero-filled (a real row that
// its maker writes in full: not zeroed); null when it cannot be made (or
// when the type has no rows).
qData* newLeafRow(int type, uint32_t n, bool zeroed) {
    qData* r = nullptr;
    switch (type) {
    // Only real rows have an unfilled form here; for the other types the zeroed argument makes no
    // difference.
    case VT_REAL: r = zeroed ? new qRealArray(n) : new qRealArray(n, qUnfilled{}); break;
    case VT_BOOLEAN: r = new qBoolArray(n); break;
    case VT_COMPLEX: r = new qComplexArray(n); break;
    case VT_STRING: r = new qStrArray(n); break;
    default: return nullptr;
    }
    // A row object whose data block could not be had is taken apart here, so that callers need to
    // test for null and nothing else.
    if (r && !r->isValid()) {
        r->freeElements(nullptr);
        delete r;
        r = nullptr;
    }
    return r;
}

// The elements go first and the object second, because deleting a nested row frees its table but
// not the rows in it. The dims are those of the row itself, one level below its parent's.
void destroy(qData* row, qDims dims) {
    if (!row) return;
    row->freeElements(dims);
    delete row;
}
}  // namespace

// ------------------------------------------------------------ construction

qDataArray::qDataArray(uint32_t rows) {
    // The slots have to start out null, because the rest of the code takes a null slot for a
    // missing row and half-filled tables are freed by walking over them. Zero rows still get one
    // slot, so reading rows_[0] stays inside the block while tableLength_ says 0.
    rows_ = static_cast<qData**>(qAlloc(std::size_t(rows ? rows : 1) * sizeof(qData*), true));
    tableLength_ = rows_ ? rows : 0;
}

// Frees the table and the lists but not the row objects, whose shape is unknown here. Deleting an
// array without calling freeElements first would leak its rows.
qDataArray::~qDataArray() {
    qFree(rows_);
    freeLists();
}

// The entries point to blocks that the leaf rows own, so only the lists themselves are released.
// The leafCount_ field keeps its old value; whether lists exist is told by leaf_ being non-null.
void qDataArray::freeLists() {
    qFree(leaf_);
    qFree(leafImag_);
    leaf_ = leafImag_ = nullptr;
}

// Works depth first and needs the shape the rows have now, since dims tells how far each table
// reaches. A second call finds rows_ null and does nothing. The leaf lists are not released here
// but by freeLists or the destructor.
void qDataArray::freeElements(qDims dims) {
    if (!rows_) return;
    for (uint32_t i = 0, n = rowCount(dims); i < n; ++i) destroy(rows_[i], inner(dims));
    qFree(rows_);
    rows_ = nullptr;
    tableLength_ = 0;
}

// ------------------------------------------------------------------ access

const std::string& qDataArray::stringValue() const {
    // Asked for a single value, an array answers with its first element: the question goes down
    // through row 0 of each level. A missing table or a missing first row gives the empty string
    // here and 0 in the three methods below.
    return rows_ && rows_[0] ? rows_[0]->stringValue() : qEmptyString();
}
char qDataArray::boolValue() const { return rows_ && rows_[0] ? rows_[0]->boolValue() : 0; }
double qDataArray::realValue() const { return rows_ && rows_[0] ? rows_[0]->realValue() : 0.0; }
double qDataArray::imagValue() const { return rows_ && rows_[0] ? rows_[0]->imagValue() : 0.0; }

// Decides is the answer of one row that settles the whole question, and the scan stops at that
// row. With 0 the result is 1 only if no row objects, with 1 it is 0 only if no row agrees. An
// array without rows therefore answers 1 to the "all" tests and 0 to the "any" tests. Rows must
// answer exactly 0 or 1, because the result is compared with Decides itself.
#define QDA_EVERY_ROW(Name, Decides)                                        \
    int qDataArray::Name(qDims d) const {                                  \
        for (uint32_t i = 0, n = rowCount(d); i < n; ++i)                  \
            if (rows_[i] && rows_[i]->Name(d + 1) == Decides) return Decides; \
        return !Decides;                                                   \
    }
QDA_EVERY_ROW(allImagZero, 0)
QDA_EVERY_ROW(allRealZero, 0)
QDA_EVERY_ROW(anyNegative, 1)
QDA_EVERY_ROW(anyNonPositive, 1)
QDA_EVERY_ROW(anyOutsideClosedUnit, 1)
QDA_EVERY_ROW(anyOutsideOpenUnit, 1)
QDA_EVERY_ROW(anyInsideOpenUnit, 1)
QDA_EVERY_ROW(anyInsideClosedUnit, 1)
#undef QDA_EVERY_ROW

// The general rule: every row does the same with dims + 1 and each value
// argument's row.
#define QDA_ROWS(Call)                                           \
    for (uint32_t i = 0, rowsN_ = rowCount(d); i < rowsN_; ++i)   \
        if (qData* row = rows_[i]) row->Call;

void qDataArray::fillReal(qDims d, const double* x) { QDA_ROWS(fillReal(d + 1, x)) }
// Row after row until the user stops the run (the rows' fills poll).
void qDataArray::fillFrom(qDims d, const qData& v) {
    for (uint32_t i = 0, n = rowCount(d); i < n && !qWorkPollAfter(0); ++i)
        if (qData* row = rows_[i]) row->fillFrom(d + 1, v);
}
void qDataArray::zeroElements(qDims d) { QDA_ROWS(zeroElements(d + 1)) }

// --------------------------------------------------------- tree management

uint32_t qDataArray::leafRowCount(qDims dims, int rank, int type, int* err) {
    // For numbers and booleans an entry is a leaf row, so the last extent does not count; for
    // strings it is a single element. A shape of 3 by 4 by 5 gives 12 entries as a real array and
    // 60 as a string array.
    int factors = type == VT_STRING ? rank : rank - 1;
    uint32_t count = 1;
    for (int k = 0; k < factors; ++k) {
        uint32_t e = dims[k];
        // Dividing the cap before multiplying finds an overflow without causing one. The test of
        // count avoids a division by zero once an extent of 0 has made the product 0.
        if (count && e > kMaxListEntries / count) {
            *err = RTE_OUT_OF_MEMORY;
            break;
        }
        count *= e;
    }
    leafCount_ = count;
    return count;
}

// The bytes the elements of a value of this shape take (at least), capped
// at UINT64_MAX.
std::uint64_t qDataArray::shapeBytes(qDims dims, int rank, int type) {
    // Strings are counted as one pointer per element, without their text, which is why the result
    // is only a lower bound. A complex 1000 by 1000 matrix comes to 16,000,000 bytes.
    std::uint64_t bytes = type == VT_COMPLEX ? 16 : type == VT_REAL ? 8 : type == VT_STRING ? sizeof(void*) : 1;
    for (int k = 0; k < rank; ++k) {
        // An extent of 0 is kept out of the division and simply makes the product 0.
        if (dims[k] != 0 && bytes > UINT64_MAX / dims[k]) return UINT64_MAX;
        bytes *= dims[k];
    }
    return bytes;
}

void qDataArray::buildShape(qDims dims, int rank, int type, int* err) { buildShapeOf(dims, rank, type, true, err); }

// Real rows are left unfilled, so the caller has to write every element before anything reads one.
void qDataArray::buildShapeToOverwrite(qDims dims, int rank, int* err) {
    buildShapeOf(dims, rank, VT_REAL, false, err);
}

// Expects the constructor to have made a table of dims[0] slots. The checks that need no memory
// come first, then the lists, then the rows, which enter themselves in the lists as they are made.
// When the row building fails, the rows made so far stay in the tree, and the owner releases them
// with freeElements.
void qDataArray::buildShapeOf(qDims dims, int rank, int type, bool zeroed, int* err) {
    if (*err > RTE_LAST_WARNING || rank < 2) return;
    freeLists();
    uint32_t count = leafRowCount(dims, rank, type, err);
    if (*err > RTE_LAST_WARNING) return;
    // The last extent does not enter the count of a numeric array, so a real 3 by 0 shape passes
    // with 3 entries, while the same shape of strings has 0 entries and is refused.
    if (count == 0) {
        *err = RTE_DIMENSION;
        return;
    }
    // The rows are built one by one: a value far past the memory budget
    // fails here, before it fills the memory row by row.
    if (!qMemFits(shapeBytes(dims, rank, type))) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    leaf_ = newList(count);
    if (type == VT_COMPLEX) leafImag_ = newList(count);
    if (!leaf_ || (type == VT_COMPLEX && !leafImag_)) {
        freeLists();
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    // One counter serves the whole recursion, so every leaf row finds the next free list entry
    // whatever its depth.
    int counter = 0;
    buildRowsOf(dims, rank, type, leaf_, leafImag_, &counter, zeroed, err);
}

// Builds zero-filled rows into lists that the caller provides. The counter goes on from the value
// it has, so the lists need room for that many entries more.
void qDataArray::buildRows(qDims dims, int rank, int type, void** list, void** imagList, int* counter,
                           int* err) {
    buildRowsOf(dims, rank, type, list, imagList, counter, true, err);
}

// Makes nested tables while rank is above 2 and leaf rows at rank 2. Leaf rows enter the lists in
// tree order with the last row index running fastest, and reduceAlong relies on that numbering: in
// a 2 by 3 by 4 array, row [1][2] is entry 1 * 3 + 2 = 5.
void qDataArray::buildRowsOf(qDims dims, int rank, int type, void** list, void** imagList, int* counter,
                             bool zeroed, int* err) {
    if (*err > RTE_LAST_WARNING || rank < 2 || !rows_) return;
    for (uint32_t i = 0; i < dims[0]; ++i) {
        if (rank > 2) {
            qDataArray* row = new qDataArray(dims[1]);
            if (!row || !row->isValid()) {
                // A plain delete is enough, because the new table has no rows yet.
                delete row;
                *err = RTE_OUT_OF_MEMORY;
                return;
            }
            // The row is hooked into the table before its own rows are made. If the recursion
            // fails, everything built so far can be reached from the top and released by
            // freeElements.
            rows_[i] = row;
            row->buildRowsOf(dims + 1, rank - 1, type, list, imagList, counter, zeroed, err);
            if (*err > RTE_LAST_WARNING) return;
        } else {
            // Tested separately because newLeafRow also answers null for a type it does not know,
            // and that would be reported as a lack of memory.
            if (type != VT_REAL && type != VT_BOOLEAN && type != VT_COMPLEX && type != VT_STRING) return;
            qData* row = newLeafRow(type, dims[1], zeroed);
            if (!row) {
                *err = RTE_OUT_OF_MEMORY;
                return;
            }
            // As above, the row belongs to the tree before a stop or a failure can end the loop.
            rows_[i] = row;
            row->appendRowPointers(dims + 1, list, imagList, counter);
            // A large shape takes seconds to make (its rows are cleared
            // block by block): a stop ends it, and the half-made value
            // goes with the statement.
            if (qWorkPollAfter(dims[1])) {
                *err = RTE_USER_BREAK;
                return;
            }
        }
    }
}

// Walks the rows in order with one shared counter, so the order of the lists is the order of the
// tree. A missing row adds no entry, and the entries after it move up.
void qDataArray::appendRowPointers(qDims d, void** list, void** imagList, int* counter) {
    QDA_ROWS(appendRowPointers(d + 1, list, imagList, counter))
}

// Makes the lists for a tree that already has its rows in this shape, and fills them in one walk.
// It replaces lists that exist, so it can be called again after a change of type or shape.
void qDataArray::prepareRowPointers(qDims dims, int rank, int type, int* err) {
    uint32_t count = leafRowCount(dims, rank, type, err);
    if (*err > RTE_LAST_WARNING) return;
    // When the real list is already there, only the imaginary one is allocated anew; the walk
    // below then writes both. The list is assumed to have the right length for these dims, since
    // leaf_ is not reallocated on this path.
    if (type == VT_IMAGINARY && leaf_) {
        qFree(leafImag_);
        leafImag_ = newList(count);
        if (!leafImag_) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
    } else {
        freeLists();
        leaf_ = newList(count);
        if (type == VT_COMPLEX || type == VT_IMAGINARY) leafImag_ = newList(count);
        // The pair is kept or dropped together, so that no real list is left behind without the
        // imaginary one the type asks for.
        if (!leaf_ || ((type == VT_COMPLEX || type == VT_IMAGINARY) && !leafImag_)) {
            freeLists();
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
    }
    int counter = 0;
    appendRowPointers(dims, leaf_, leafImag_, &counter);
}

// Refills the existing lists without allocating, as is needed after rows have changed places. The
// tree must not have more leaf rows than when the lists were made, or the walk would write past
// their end.
void qDataArray::collectRowPointers(qDims dims) {
    if (!leaf_) return;
    int counter = 0;
    appendRowPointers(dims, leaf_, leafImag_, &counter);
    leafCount_ = static_cast<uint32_t>(counter);
}

// The real list stays usable only if the real blocks survive. They do in rowsToRealPart, which
// moves each block into a new row object without copying it.
void qDataArray::keepRealRowPointers() {
    qFree(leafImag_);
    leafImag_ = nullptr;
}

// The counterpart for rowsToImagPart, where the former imaginary blocks become the data of real
// rows. The old real list is freed before its pointer is overwritten, as nothing else holds it.
void qDataArray::keepImagRowPointers() {
    qFree(leaf_);
    leaf_ = leafImag_;
    leafImag_ = nullptr;
}

// Exchanges every real leaf row for a complex one that takes over the real block and gets an
// imaginary block of its own, so no real element is copied. Nested tables stay and pass the call
// down. After an error the rows already exchanged stay complex.
void qDataArray::promoteRowsToComplex(qDims dims, int rank, int* err) {
    if (*err > RTE_LAST_WARNING || rank < 2 || !rows_) return;
    for (uint32_t i = 0; i < dims[0] && *err <= RTE_LAST_WARNING; ++i) {
        qData* old = rows_[i];
        if (!old) continue;
        if (rank > 2) {
            old->promoteRowsToComplex(dims + 1, rank - 1, err);
            continue;
        }
        qComplexArray* row = new qComplexArray();
        if (!row) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        // From here until the old row lets go, two rows hold the same block. The failure path
        // below therefore makes the new row drop it before the delete, which leaves the old row
        // intact as its owner.
        row->adoptRealData(old->realData());
        row->adoptImagData(qBlockNew<double>(dims[1], nullptr));
        if (!row->imagData()) {
            row->adoptRealData(nullptr);
            delete row;
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        // The old row must give up the block before it is destroyed, otherwise its elements would
        // be freed while the new row uses them.
        old->adoptRealData(nullptr);
        destroy(old, dims + 1);
        rows_[i] = row;
    }
}

namespace {
// A real row that takes over a block of doubles.
qRealArray* realRowAdopting(double* block) {
    // The zero-length row may come with a block of its own, which is freed before the adopted one
    // replaces it. The caller must then clear the pointer in the former owner, so that the block
    // has one owner again.
    qRealArray* row = new qRealArray(0);
    if (!row) return nullptr;
    qFree(row->realData());
    row->adoptRealData(block);
    return row;
}
}  // namespace

// Turns complex leaf rows into real ones by moving the real block over; the imaginary block goes
// with the old row. Lists made earlier still have an imaginary half afterwards, which
// keepRealRowPointers removes.
void qDataArray::rowsToRealPart(qDims dims, int rank, int* err) {
    if (*err > RTE_LAST_WARNING || rank < 2 || !rows_) return;
    for (uint32_t i = 0; i < dims[0] && *err <= RTE_LAST_WARNING; ++i) {
        qData* old = rows_[i];
        if (!old) continue;
        if (rank > 2) {
            old->rowsToRealPart(dims + 1, rank - 1, err);
            continue;
        }
        qRealArray* row = realRowAdopting(old->realData());
        if (!row) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        // The old row lets go of the block that has moved, so destroy frees only what is left in
        // it.
        old->adoptRealData(nullptr);
        destroy(old, dims + 1);
        rows_[i] = row;
    }
}

// Works as rowsToRealPart does, but the imaginary block survives as the data of the new real row
// and the real block is freed. Lists made earlier are brought into line by keepImagRowPointers.
void qDataArray::rowsToImagPart(qDims dims, int rank, int* err) {
    if (*err > RTE_LAST_WARNING || rank < 2 || !rows_) return;
    for (uint32_t i = 0; i < dims[0] && *err <= RTE_LAST_WARNING; ++i) {
        qData* old = rows_[i];
        if (!old) continue;
        if (rank > 2) {
            old->rowsToImagPart(dims + 1, rank - 1, err);
            continue;
        }
        qRealArray* row = realRowAdopting(old->imagData());
        if (!row) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        // Only the imaginary pointer is cleared, so the real block is still there for destroy to
        // free.
        old->adoptImagData(nullptr);
        destroy(old, dims + 1);
        rows_[i] = row;
    }
}

// Reads rank and element type off the tree itself, for callers that were given neither. Only the
// first row of each level is looked at. If the path ends in a missing row or an unknown kind, the
// result is false and neither output is written.
bool qDataArray::treeShape(int* rank, int* type) const {
    // This table and a leaf row make two dimensions, and each table in between adds one: a table
    // of tables of real rows has rank 3.
    int r = 2;
    const qData* row = rows_ ? rows_[0] : nullptr;
    while (row && row->kind() == qDataKind::DataArray) {
        ++r;
        qData** t = row->rowTable();
        row = t ? t[0] : nullptr;
    }
    if (!row) return false;
    switch (row->kind()) {
    case qDataKind::RealArray: *type = VT_REAL; break;
    case qDataKind::BoolArray: *type = VT_BOOLEAN; break;
    case qDataKind::ComplexArray: *type = VT_COMPLEX; break;
    case qDataKind::StrArray: *type = VT_STRING; break;
    default: return false;
    }
    *rank = r;
    return true;
}

// ----------------------------------------------- copies and shape changes

namespace {
// The common part of newEmpty and clone, which differ only in the function that makes one row. The
// result is either complete or null. A row missing from the source stays missing in the copy and
// does not count as lost.
template <class Make> qData* copyRows(qData* const* rows, qDims dims, int* err, Make make) {
    if (*err > RTE_LAST_WARNING) return nullptr;
    qDataArray* r = new qDataArray(dims[0]);
    if (!r || !r->isValid()) {
        delete r;
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    // Every row is visited, also after a failure; a copy that lost a row is
    // not handed out half made. The rows are made in paced blocks: a matrix
    // of many short rows is as long a copy as one large block, and a stop
    // ends it after the block it came in - the rows not made yet are lost,
    // and the copy is given back as when memory runs out (the stop then
    // ends the statement).
    bool lost = false;
    if (!qWorkPollPaced(dims[0], [&](uint32_t from, uint32_t to) {
            for (uint32_t i = from; i < to; ++i) {
                if (!rows[i]) continue;
                qData* row = make(rows[i]);
                // The loop goes on after a failed row, which leaves a null slot that the release
                // below passes over.
                if (!row) lost = true;
                r->setRowAt(i, row);
            }
        }))
        lost = true;
    if (lost) {
        *err = RTE_OUT_OF_MEMORY;
        // The table may be only partly filled here; slots that were not reached are null and are
        // skipped.
        r->freeElements(dims);
        delete r;
        return nullptr;
    }
    return r;
}
}  // namespace

qData* qDataArray::newEmpty(qDims dims, int* err) const {
    if (!rows_) {
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    return copyRows(rows_, dims, err, [&](qData* row) { return row->newEmpty(dims + 1, err); });
}

// Copies the tree only. The leaf lists of the source are not carried over, so a copy meant for the
// reductions or transforms needs prepareRowPointers, as convertedCopy does it.
qData* qDataArray::clone(qDims dims, int* err) const {
    if (!rows_) {
        *err = RTE_OUT_OF_MEMORY;
        return nullptr;
    }
    return copyRows(rows_, dims, err, [&](qData* row) { return row->clone(dims + 1, err); });
}

// A clone with its leaf lists made for the given type. If the lists fail, the clone is destroyed
// too, so the caller gets a complete copy or null.
qData* qDataArray::convertedCopy(qDims dims, int rank, int type, int* err) const {
    qData* copy = clone(dims, err);
    if (!copy) return nullptr;
    copy->prepareRowPointers(dims, rank, type, err);
    if (*err > RTE_LAST_WARNING) {
        destroy(copy, dims);
        return nullptr;
    }
    return copy;
}

// The surviving row objects are kept (only the row table is reallocated);
// the common rows are resized from the last to the first, and only then are
// new rows made, from row 0 in its new shape. A row that runs out of memory
// takes the whole array down. Lists that existed are rebuilt for the new
// shape, so they never point at released blocks.
void qDataArray::resize(qDims oldDims, qDims newDims, int* err) {
    if (*err > RTE_LAST_WARNING) return;
    // Row 0 has to exist because it serves as the pattern for rows that are added.
    if (!rows_ || !rows_[0]) {
        *err = RTE_COMPILER_INTERNAL;
        return;
    }
    uint32_t nO = oldDims[0], nN = newDims[0], common = std::min(nO, nN);
    int rank = 0, type = 0;
    // Rank and type are not passed in, so they are read off the tree, and this happens before any
    // row is changed or released.
    bool lists = leaf_ != nullptr && treeShape(&rank, &type);
    if (nN != nO) {
        // The new table is allocated before any row is destroyed, so a failure here leaves the
        // array whole in its old shape.
        qData** table = static_cast<qData**>(qAlloc(std::size_t(nN ? nN : 1) * sizeof(qData*), true));
        if (!table) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        // Surplus rows still have the old shape and are freed with it. Going from 5 rows to 3
        // destroys rows 3 and 4; going from 3 to 5 destroys none and leaves two slots to be filled
        // below.
        for (uint32_t i = nN; i < nO; ++i) destroy(rows_[i], oldDims + 1);
        std::copy(rows_, rows_ + common, table);
        qFree(rows_);
        rows_ = table;
        tableLength_ = nN;
    }
    for (uint32_t i = common; i-- > 0;) {
        rows_[i]->resize(oldDims + 1, newDims + 1, err);
        if (*err == RTE_OUT_OF_MEMORY) {
            // At this point the rows above i have the new shape, and row i and those below it
            // still count as old, so each group is freed with its own dims. If row 2 of 5 fails,
            // rows 0 to 2 are freed in the old shape and rows 3 and 4 in the new one.
            for (uint32_t k = 0; k <= i; ++k) destroy(rows_[k], oldDims + 1);
            for (uint32_t k = i + 1; k < common; ++k) destroy(rows_[k], newDims + 1);
            qFree(rows_);
            rows_ = nullptr;
            tableLength_ = 0;
            freeLists();
            return;
        }
    }
    for (uint32_t i = common; i < nN; ++i) {
        // Row 0 was the last common row to be resized, so a row made after its pattern has the new
        // inner shape.
        rows_[i] = rows_[0] ? rows_[0]->newEmpty(newDims + 1, err) : nullptr;
        if (!rows_[i]) {
            // The array goes down whole, as when a common row fails: the
            // owner still knows the old shape, and would free only the rows
            // of that.
            *err = RTE_OUT_OF_MEMORY;
            for (uint32_t k = 0; k < i; ++k) destroy(rows_[k], newDims + 1);
            qFree(rows_);
            rows_ = nullptr;
            tableLength_ = 0;
            freeLists();
            return;
        }
    }
    // Resizing can replace the blocks the lists point to, so they are either rebuilt or dropped,
    // never kept as they were.
    if (lists) {
        if (*err <= RTE_LAST_WARNING)
            prepareRowPointers(newDims, rank, type, err);
        else
            freeLists();
    }
}

// Unlike resize, this makes lists even if there were none before, and for the type passed in
// instead of the one read off the tree.
void qDataArray::resizeConverted(qDims oldDims, qDims newDims, int rank, int type, int* err) {
    resize(oldDims, newDims, err);
    if (*err <= RTE_LAST_WARNING)
        prepareRowPointers(newDims, rank, type, err);
    else
        freeLists();
}

// Source and mask are cut down row by row, and a scalar source or mask is used again for each row.
// A null mask is handed down as null; with invert 0 this is the plain copy that other methods here
// use.
void qDataArray::maskedAssign(const qData& source, qDims d, const qData* mask, int invert) {
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (qData* row = rows_[i]) row->maskedAssign(rowOf(source, i), d + 1, mask ? &rowOf(*mask, i) : nullptr, invert);
}
// The call inside QDA_ROWS uses i, the loop variable that the macro declares, and the macro itself
// reads the dimension vector under the name d. Methods written with it must keep both names free
// for that use.
void qDataArray::assignImagPart(const qData& s, qDims d) { QDA_ROWS(assignImagPart(rowOf(s, i), d + 1)) }
void qDataArray::zeroWhereMask(qDims d, const qData* mask, int sense) {
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (qData* row = rows_[i]) row->zeroWhereMask(d + 1, mask ? &rowOf(*mask, i) : nullptr, sense);
}
void qDataArray::divideByZero(const qData& s, qDims d) { QDA_ROWS(divideByZero(rowOf(s, i), d + 1)) }

// -------------------------------------------------------------- arithmetic

// self = a op b: a scalar goes to every row; two arrays combine their
// common rows, and the rows of the longer operand beyond the shorter one are
// set by `tail` (a's surplus with aLonger true).
template <class Tail>
void qDataArray::binaryRows(const qData& a, const qData& b, qDims dA, qDims dB,
                            void (qData::*op)(const qData&, const qData&, qDims, qDims), Tail tail) {
    // A null dimension vector marks a scalar. Two scalars have no rows to run over, so nothing is
    // done.
    if (!rows_ || (!dA && !dB)) return;
    if (!dA) {
        // The scalar goes whole to each row, and its null vector goes with it, so that the rows at
        // the next level also see a scalar.
        for (uint32_t i = 0; i < dB[0]; ++i)
            if (rows_[i]) (rows_[i]->*op)(a, rowOf(b, i), nullptr, dB + 1);
        return;
    }
    if (!dB) {
        for (uint32_t i = 0; i < dA[0]; ++i)
            if (rows_[i]) (rows_[i]->*op)(rowOf(a, i), b, dA + 1, nullptr);
        return;
    }
    // With 5 rows in a and 3 in b, rows 0 to 2 are combined by op and rows 3 and 4 go to tail with
    // aLonger true; the last loop then has nothing to do. Self's table is indexed up to the longer
    // count whatever tail does, so it must have that many slots.
    uint32_t nA = dA[0], nB = dB[0], common = std::min(nA, nB);
    for (uint32_t i = 0; i < common; ++i)
        if (rows_[i]) (rows_[i]->*op)(rowOf(a, i), rowOf(b, i), dA + 1, dB + 1);
    for (uint32_t i = common; i < nA; ++i)
        if (rows_[i]) tail(*rows_[i], rowOf(a, i), dA + 1, true);
    for (uint32_t i = common; i < nB; ++i)
        if (rows_[i]) tail(*rows_[i], rowOf(b, i), dB + 1, false);
}

namespace {
// Kept as named objects because fillReal and setRealAt take the value by address.
constexpr double kOne = 1.0;
constexpr double kHalfPi = 1.5707963267948966;
// An assignment without a mask copies the surplus row as it stands.
const auto copyTail = [](qData& r, const qData& s, qDims d, bool) { r.maskedAssign(s, d, nullptr, 0); };
// Surplus rows are not written and keep what the result held before the call.
const auto noTail = [](qData&, const qData&, qDims, bool) {};
}  // namespace

// A row missing from the shorter operand counts as 0, and x + 0 is x, so the surplus is copied
// from either side.
void qDataArray::add(const qData& a, const qData& b, qDims dA, qDims dB) {
    binaryRows(a, b, dA, dB, &qData::add, copyTail);
}
void qDataArray::subtract(const qData& a, const qData& b, qDims dA, qDims dB) {
    // Missing rows count as 0, which makes the two sides differ: a - 0 is a, but 0 - b is -b. The
    // single row {5} minus the rows {2} and {3} gives {3} and {-3}.
    binaryRows(a, b, dA, dB, &qData::subtract, [](qData& r, const qData& s, qDims d, bool aLonger) {
        if (aLonger)
            r.maskedAssign(s, d, nullptr, 0);
        else
            r.negate(s, d);
    });
}
void qDataArray::multiply(const qData& a, const qData& b, qDims dA, qDims dB) {
    binaryRows(a, b, dA, dB, &qData::multiply, noTail);
}
void qDataArray::divide(const qData& a, const qData& b, qDims dA, qDims dB) {
    // Only a surplus of a is a division by a missing, hence zero, divisor; it goes to
    // divideByZero. A surplus of b is left unwritten.
    binaryRows(a, b, dA, dB, &qData::divide, [](qData& r, const qData& s, qDims d, bool aLonger) {
        if (aLonger) r.divideByZero(s, d);
    });
}
void qDataArray::modulo(const qData& a, const qData& b, qDims dA, qDims dB) {
    binaryRows(a, b, dA, dB, &qData::modulo, noTail);
}
void qDataArray::power(const qData& a, const qData& b, qDims dA, qDims dB) {
    // A missing exponent counts as 0, and x to the power 0 is 1, so the surplus rows of a are
    // filled with ones. A surplus of b is left unwritten.
    binaryRows(a, b, dA, dB, &qData::power, [](qData& r, const qData&, qDims d, bool aLonger) {
        if (aLonger) r.fillReal(d, &kOne);
    });
}
void qDataArray::atan2(const qData& y, const qData& x, qDims dY, qDims dX) {
    binaryRows(y, x, dY, dX, &qData::atan2, [](qData& r, const qData&, qDims d, bool yLonger) {
        if (yLonger) r.fillReal(d, &kHalfPi);
    });
}

// In place there is one dimension vector for both operands: b has self's shape or is a scalar,
// which rowOf repeats for each row. Surplus rows are not provided for, as they are in binaryRows.
void qDataArray::addInPlace(const qData& b, qDims d) { QDA_ROWS(addInPlace(rowOf(b, i), d + 1)) }
void qDataArray::subtractInPlace(const qData& b, qDims d) { QDA_ROWS(subtractInPlace(rowOf(b, i), d + 1)) }
void qDataArray::multiplyInPlace(const qData& b, qDims d) { QDA_ROWS(multiplyInPlace(rowOf(b, i), d + 1)) }
void qDataArray::divideInPlace(const qData& b, qDims d) { QDA_ROWS(divideInPlace(rowOf(b, i), d + 1)) }
void qDataArray::moduloInPlace(const qData& b, qDims d) { QDA_ROWS(moduloInPlace(rowOf(b, i), d + 1)) }
void qDataArray::powerInPlace(const qData& b, qDims d) { QDA_ROWS(powerInPlace(rowOf(b, i), d + 1)) }
void qDataArray::atan2InPlace(const qData& x, qDims d) { QDA_ROWS(atan2InPlace(rowOf(x, i), d + 1)) }

// Here the operands are not cut down by rowOf: each row gets both of them whole, together with its
// own number i in place of the row count. Inside these methods the parameter rowCount hides the
// member function of that name.
#define QDA_BROADCAST(Name)                                                                     \
    void qDataArray::Name(const qData& a, uint32_t rowCount, const qData& b, uint32_t n) {     \
        if (!rows_) return;                                                                     \
        for (uint32_t i = 0; i < rowCount; ++i)                                                 \
            if (rows_[i]) rows_[i]->Name(a, i, b, n);                                           \
    }
QDA_BROADCAST(addBroadcast)
QDA_BROADCAST(subtractBroadcast)
QDA_BROADCAST(multiplyBroadcast)
QDA_BROADCAST(divideBroadcast)
QDA_BROADCAST(powerBroadcast)
#undef QDA_BROADCAST

namespace {
// The real rows of a nested array of real rows, null when any row is
// missing or complex.
bool realRows(const qData& v, qData* const* rows, uint32_t count, std::vector<const double*>& out) {
    // The rows come either from the table passed in or, with null, from the value's own table.
    // Only pointers are gathered, no elements. After a false return the output may be partly
    // filled and is not to be used.
    qData** table = rows ? nullptr : v.rowTable();
    if (!rows && !table) return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const qData* r = rows ? rows[i] : table[i];
        if (!r || !r->realData() || r->imagData()) return false;
        out[i] = r->realData();
    }
    return true;
}
}  // namespace

// Row i of the product is row i of a times the matrix b. Real matrices go to
// the blocked product, which sums every element in the same order.
void qDataArray::linearProduct(const qData& a, const qData& b, qDims dA, qDims dB, int) {
    if (!rows_ || !dA) return;
    // The fast path passes its sizes as int, so all three extents must fit below 2 to the 31st.
    // Larger sizes, and a b without dimensions, take the row-wise path below.
    if (dB && dA[0] > 0 && dA[0] <= 0x7fffffffu && dA[1] <= 0x7fffffffu && dB[1] <= 0x7fffffffu) {
        std::vector<const double*> ar, br, cr;
        // The inner extents of a product agree, so b has dA[1] rows. For a 2 by 3 matrix times a 3
        // by 4 matrix this gathers 2 rows of a, 3 rows of b and 2 result rows. One complex or
        // missing row in any of them rules the fast path out.
        if (realRows(a, nullptr, dA[0], ar) && realRows(b, nullptr, dA[1], br) && realRows(*this, rows_, dA[0], cr)) {
            std::vector<double*> out(cr.size());
            // The cast only takes back the const that realRows added; these are self's own blocks,
            // about to be written.
            for (std::size_t i = 0; i < cr.size(); ++i) out[i] = const_cast<double*>(cr[i]);
            matrixProduct(ar.data(), br.data(), out.data(), static_cast<int>(dA[0]), static_cast<int>(dA[1]),
                          static_cast<int>(dB[1]));
            return;
        }
    }
    // Each row of a is multiplied by the whole matrix b, so b and its dimension vector go down
    // unchanged.
    for (uint32_t i = 0; i < dA[0]; ++i)
        if (rows_[i]) rows_[i]->linearProduct(rowOf(a, i), b, dA + 1, dB, 1);
}

// The error cell is only handed on: a row that reports an error does not keep the following rows
// from being computed.
void qDataArray::factorialInPlace(qDims d, int* err) { QDA_ROWS(factorialInPlace(d + 1, err)) }
void qDataArray::factorial(const qData& s, qDims d, int* err) { QDA_ROWS(factorial(rowOf(s, i), d + 1, err)) }
void qDataArray::negateInPlace(qDims d) { QDA_ROWS(negateInPlace(d + 1)) }
void qDataArray::negate(const qData& s, qDims d) { QDA_ROWS(negate(rowOf(s, i), d + 1)) }

// ------------------------------------------------------ tests, comparisons

#define QDA_TEST(Name) \
    void qDataArray::Name(const qData& s, qDims d) { QDA_ROWS(Name(rowOf(s, i), d + 1)) }
QDA_TEST(testPositive)
QDA_TEST(testNonNegative)
QDA_TEST(testNegative)
QDA_TEST(testNonPositive)
QDA_TEST(testZero)
QDA_TEST(testNonZero)
#undef QDA_TEST

// The surplus rows of the longer operand are its tests against zero.
#define QDA_COMPARE(Name, TailA, TailB)                                                         \
    void qDataArray::Name(const qData& a, const qData& b, qDims dA, qDims dB) {                 \
        binaryRows(a, b, dA, dB, &qData::Name, [](qData& r, const qData& s, qDims d, bool aLonger) { \
            if (aLonger)                                                                        \
                r.TailA(s, d);                                                                  \
            else                                                                                \
                r.TailB(s, d);                                                                  \
        });                                                                                     \
    }
QDA_COMPARE(greater, testPositive, testNegative)
QDA_COMPARE(greaterEqual, testNonNegative, testNonPositive)
QDA_COMPARE(less, testNegative, testPositive)
QDA_COMPARE(lessEqual, testNonPositive, testNonNegative)
QDA_COMPARE(equal, testZero, testZero)
QDA_COMPARE(notEqual, testNonZero, testNonZero)
#undef QDA_COMPARE

int qDataArray::contains(const qData& x, qDims d) const {
    // The first row with a match ends the search. A scalar x is looked for in each row, while an
    // array x is compared with the row of the same number.
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (rows_[i] && rows_[i]->contains(rowOf(x, i), d + 1)) return 1;
    return 0;
}

void qDataArray::logicalAndInPlace(const qData& b, qDims d) { QDA_ROWS(logicalAndInPlace(rowOf(b, i), d + 1)) }
void qDataArray::logicalOrInPlace(const qData& b, qDims d) { QDA_ROWS(logicalOrInPlace(rowOf(b, i), d + 1)) }
void qDataArray::logicalXorInPlace(const qData& b, qDims d) { QDA_ROWS(logicalXorInPlace(rowOf(b, i), d + 1)) }
void qDataArray::logicalNotInPlace(qDims d) { QDA_ROWS(logicalNotInPlace(d + 1)) }
void qDataArray::logicalNot(const qData& s, qDims d) { QDA_ROWS(logicalNot(rowOf(s, i), d + 1)) }
void qDataArray::setTrue(qDims d) { QDA_ROWS(setTrue(d + 1)) }

namespace {
enum class Logic { And, Or, Xor };

// A scalar s with an array t (either side): the rows become copies of t's,
// all true, or t's negation, as the operator and s decide.
void logicalWithScalar(qData** rows, Logic op, bool s, const qData& t, qDims dT) {
    for (uint32_t i = 0; i < dT[0]; ++i) {
        qData* r = rows[i];
        if (!r) continue;
        const qData& ti = rowOf(t, i);
        switch (op) {
        case Logic::And:
            // With a false scalar the rows are not written, so they must already hold false.
            if (s) r->maskedAssign(ti, dT + 1, nullptr, 0);
            break;
        case Logic::Or:
            if (s)
                r->setTrue(dT + 1);
            else
                r->maskedAssign(ti, dT + 1, nullptr, 0);
            break;
        // Exclusive or with true is negation, and with false it changes nothing.
        case Logic::Xor:
            if (s)
                r->logicalNot(ti, dT + 1);
            else
                r->maskedAssign(ti, dT + 1, nullptr, 0);
            break;
        }
    }
}
}  // namespace

// A row missing from the shorter operand counts as false. For or and exclusive or the surplus row
// is therefore copied; for and it is not written. A scalar operand is reduced to one truth value
// first and takes the separate path above.
#define QDA_LOGIC(Name, Op)                                                                      \
    void qDataArray::Name(const qData& a, const qData& b, qDims dA, qDims dB) {                  \
        if (!rows_ || (!dA && !dB)) return;                                                      \
        if (!dA) return logicalWithScalar(rows_, Op, a.boolValue() != 0, b, dB);                 \
        if (!dB) return logicalWithScalar(rows_, Op, b.boolValue() != 0, a, dA);                 \
        binaryRows(a, b, dA, dB, &qData::Name, [](qData& r, const qData& s, qDims d, bool) {     \
            if (Op != Logic::And) r.maskedAssign(s, d, nullptr, 0);                              \
        });                                                                                      \
    }
QDA_LOGIC(logicalAnd, Logic::And)
QDA_LOGIC(logicalOr, Logic::Or)
QDA_LOGIC(logicalXor, Logic::Xor)
#undef QDA_LOGIC

// ------------------------------------------------------ reductions, search

// The one result scalar carries the running value from row to row.
void qDataArray::max(qDims d, qData& r) const { QDA_ROWS(max(d + 1, r)) }
void qDataArray::min(qDims d, qData& r) const { QDA_ROWS(min(d + 1, r)) }
void qDataArray::sum(qDims d, qData& r) const { QDA_ROWS(sum(d + 1, r)) }
void qDataArray::product(qDims d, qData& r) const { QDA_ROWS(product(d + 1, r)) }

// The index path of the first element equal to x: position[0] is the row
// (dims[0] when no row has it), the deeper entries are written by the rows.
void qDataArray::locateWrap(qDims d, const qData& x, int* position) const {
    uint32_t n = rowCount(d), i = 0;
    for (; i < n; ++i) {
        if (!rows_[i]) continue;
        rows_[i]->locateWrap(d + 1, rowOf(x, i), position + 1);
        // A row reports a miss by an index outside 0 .. d[1]-1, the same rule by which this method
        // sets position[0] to the row count. In a 3 by 4 matrix a match in row 2, column 1 gives
        // 2, 1, and a miss leaves 3 in position[0].
        if (position[1] >= 0 && static_cast<uint32_t>(position[1]) < d[1]) break;
    }
    position[0] = static_cast<int>(i);
}

namespace {
// Sum of one row in four interleaved extended partial sums.
long double rowSum(const double* p, uint32_t n) {
    // The way the elements are spread over the partial sums is part of the result, since
    // regrouping can change the last bits. With n = 10, two rounds of four are taken and elements
    // 8 and 9 go to s0.
    long double s0 = 0.0L, s1 = 0.0L, s2 = 0.0L, s3 = 0.0L;
    uint32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        s0 += p[j];
        s1 += p[j + 1];
        s2 += p[j + 2];
        s3 += p[j + 3];
    }
    for (; j < n; ++j) s0 += p[j];
    return (s0 + s1) + (s2 + s3);
}
}  // namespace

// Reduces along dimension |k| (1 the outermost) on the leaf lists; a
// negative k takes both parts of complex values. The result's rows come
// from its own lists (a nested result) or its one block (a vector result).
template <bool Product>
void qDataArray::reduceAlong(int rank, qDims dims, qData& result, qDims resultDims, int k, int* err) const {
    bool complex = k < 0;
    int dim = complex ? -k : k;
    // The tree is asked for its type because the lists are untyped pointers, and reading boolean
    // or string entries as doubles would be wrong.
    int treeRank = 0, type = 0;
    // the lists must hold blocks of doubles (a real or complex tree)
    bool numeric = treeShape(&treeRank, &type) && (type == VT_REAL || type == VT_COMPLEX);
    if (!leaf_ || (complex && !leafImag_) || !numeric || !dims || !resultDims || rank < 2 || dim < 1 ||
        dim > rank) {
        *err = RTE_INTERNAL;
        return;
    }
    double* const* resRe;
    double* const* resIm = nullptr;
    uint32_t resRows;
    // A matrix reduces to a vector, which has one block and no list. The address of its block
    // pointer then serves as a list with a single entry, and the loops below need no special case.
    if (rank == 2) {
        resRe = reinterpret_cast<double* const*>(result.realDataField());
        if (complex) resIm = reinterpret_cast<double* const*>(result.imagDataField());
        resRows = 1;
    } else {
        if (result.kind() != qDataKind::DataArray) {
            *err = RTE_INTERNAL;
            return;
        }
        // A nested result must have its leaf lists made before the call, since it is written only
        // through them.
        const qDataArray& r = static_cast<const qDataArray&>(result);
        resRe = reinterpret_cast<double* const*>(r.leafBlocks());
        resIm = reinterpret_cast<double* const*>(r.leafImagBlocks());
        resRows = r.leafCount();
    }
    if (!resRe || !*resRe || (complex && (!resIm || !*resIm))) {
        *err = RTE_INTERNAL;
        return;
    }
    auto srcRe = reinterpret_cast<double* const*>(leaf_);
    auto srcIm = reinterpret_cast<double* const*>(leafImag_);
    // m is the length of a result row and L that of a source row. They differ only when the last
    // dimension is the one reduced.
    const uint32_t m = resultDims[rank - 2], L = dims[rank - 1];

    // A 2 by 3 by 4 source has six leaf rows of length 4, and the result has two rows of m = 3.
    // The index s runs on across the result rows, so source rows 0 to 2 fill result row 0 and rows
    // 3 to 5 fill row 1.
    if (dim == rank) {
        // each source leaf row collapses into one result element, in order
        uint32_t s = 0;
        for (uint32_t r = 0; r < resRows; ++r) {
            double* out = resRe[r];
            double* outIm = complex ? resIm[r] : nullptr;
            // Each source row is counted as work done: a stop ends the
            // reduction, whose result is dropped.
            if (qWorkPollAfter(static_cast<unsigned>(std::min<uint64_t>(uint64_t(m) * L, 1u << 30)))) return;
            for (uint32_t j = 0; j < m && s < leafCount_; ++j, ++s) {
                const double* p = srcRe[s];
                if (!Product) {
                    out[j] = static_cast<double>(rowSum(p, L));
                    if (complex) outIm[j] = static_cast<double>(rowSum(srcIm[s], L));
                } else if (!complex) {
                    // The product is kept in extended precision and rounded to double once, when
                    // it is stored.
                    long double acc = 1.0L;
                    for (uint32_t q = 0; q < L; ++q) acc *= p[q];
                    out[j] = static_cast<double>(acc);
                } else {
                    const double* pi = srcIm[s];
                    long double ar = 1.0L, ai = 0.0L;
                    for (uint32_t q = 0; q < L; ++q) {
                        // The new real part waits in x, because the imaginary part still needs the
                        // old one.
                        long double x = ar * p[q] - ai * pi[q];
                        ai = ar * pi[q] + ai * p[q];
                        ar = x;
                    }
                    out[j] = static_cast<double>(ar);
                    outIm[j] = static_cast<double>(ai);
                }
            }
        }
        return;
    }

    // Source leaf rows e, e + b, e + 2b, ... below the limit combine into one
    // result row; the whole row is combined at a time, so the rows are read
    // in their storage order.
    uint32_t b = 1;
    // b is the distance in the list between neighbours along the reduced dimension, and c the
    // number of leaf rows in one full block. For 2 by 3 by 4 and dimension 1, b is 3 and c is 6:
    // result row 0 takes source rows 0 and 3, row 1 takes 1 and 4, row 2 takes 2 and 5. For
    // dimension 2, b is 1 and c is 3: result row 0 takes rows 0 to 2, row 1 takes 3 to 5.
    for (int q = dim; q <= rank - 2; ++q) b *= dims[q];
    const uint32_t c = b * dims[dim - 1];
    uint32_t e = 0, limit = c;
    for (uint32_t r = 0; r < resRows; ++r) {
        double* out = resRe[r];
        double* outIm = complex ? resIm[r] : nullptr;
        // The start values are the neutral elements, 0 for a sum and 1 + 0i for a product, and
        // they remain if no source row is combined.
        std::fill(out, out + m, Product ? 1.0 : 0.0);
        if (complex) std::fill(outIm, outIm + m, 0.0);
        for (uint32_t s = e; s < limit && s < leafCount_; s += b) {
            if (qWorkPollAfter(m)) return;
            const double* p = srcRe[s];
            const double* pi = complex ? srcIm[s] : nullptr;
            if (!Product) {
                for (uint32_t j = 0; j < m; ++j) out[j] += p[j];
                if (complex)
                    for (uint32_t j = 0; j < m; ++j) outIm[j] += pi[j];
            } else if (!complex) {
                for (uint32_t j = 0; j < m; ++j) out[j] *= p[j];
            } else {
                for (uint32_t j = 0; j < m; ++j) {
                    // x holds the new real part back until the imaginary part has been computed
                    // from the old one.
                    double x = out[j] * p[j] - outIm[j] * pi[j];
                    outIm[j] = out[j] * pi[j] + outIm[j] * p[j];
                    out[j] = x;
                }
            }
        }
        // After b result rows every start position in the block has been used, and e jumps to the
        // next block. Until then the next result row starts one leaf row further on.
        if ((r + 1) % b == 0) {
            e = limit;
            limit += c;
        } else {
            ++e;
        }
    }
}

void qDataArray::sumAlong(int rank, qDims dims, qData& result, qDims resultDims, int k, int* err) const {
    reduceAlong<false>(rank, dims, result, resultDims, k, err);
}

void qDataArray::productAlong(int rank, qDims dims, qData& result, qDims resultDims, int k, int* err) const {
    reduceAlong<true>(rank, dims, result, resultDims, k, err);
}

// Extremes merged over the rows. A row without an extent (an empty row)
// answers lo above hi, which the merge never takes.
void qDataArray::minMax(qDims d, double* lo, double* hi) const {
    *lo = HUGE_VAL;
    *hi = -HUGE_VAL;
    // The first row present sets both ends directly, and the merge begins with the second. Without
    // any row the infinite start values remain, with lo above hi.
    bool first = true;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (!rows_[i]) continue;
        double l, h;
        rows_[i]->minMax(d + 1, &l, &h);
        if (first) {
            *lo = l;
            *hi = h;
            first = false;
            continue;
        }
        // These comparisons are quiet when an operand is not a number, and the two lines then act
        // differently: the low end is kept, while the high end is replaced by the row's value.
        if (std::isgreater(*lo, l)) *lo = l;
        if (!std::isgreaterequal(*hi, h)) *hi = h;
    }
}

void qDataArray::extentWithWidth(qDims d, const qData& w, qDims wDims, double* lo, double* hi) const {
    *lo = HUGE_VAL;
    *hi = -HUGE_VAL;
    bool first = true;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (!rows_[i]) continue;
        double l, h;
        if (wDims && wDims[0] > 0) {
            // A width array with fewer rows than the data goes on with its last row: with 3 width
            // rows, data row 7 uses width row 2.
            uint32_t wi = i < wDims[0] ? i : wDims[0] - 1;
            rows_[i]->extentWithWidth(d + 1, rowOf(w, wi), wDims + 1, &l, &h);
        } else {
            // A scalar width, or one without rows, goes whole to each row with a null vector.
            rows_[i]->extentWithWidth(d + 1, w, nullptr, &l, &h);
        }
        if (first) {
            *lo = l;
            *hi = h;
            first = false;
            continue;
        }
        if (*lo > l) *lo = l;
        if (!(*hi >= h)) *hi = h;
    }
}

// ------------------------------------------------------- element functions

#define QDA_PAIR(Name)                                                                     \
    void qDataArray::Name##InPlace(qDims d) { QDA_ROWS(Name##InPlace(d + 1)) }             \
    void qDataArray::Name(const qData& s, qDims d) { QDA_ROWS(Name(rowOf(s, i), d + 1)) }
// Each name in the list yields two methods, one that overwrites self's values and one that reads
// them from s. A name added to the list needs both forms in the row classes as well, since the
// rows are called by the same names.
QDA_ELEMENT_FUNCTIONS(QDA_PAIR)
#undef QDA_PAIR

#define QDA_STEP(Name)                                                                             \
    void qDataArray::Name##InPlace(qDims d, double step) { QDA_ROWS(Name##InPlace(d + 1, step)) } \
    void qDataArray::Name(const qData& s, qDims d, double step) { QDA_ROWS(Name(rowOf(s, i), d + 1, step)) }
QDA_STEP(round)
QDA_STEP(floor)
QDA_STEP(ceil)
QDA_STEP(trunc)
#undef QDA_STEP

#define QDA_ORDER(Name)                                                                              \
    void qDataArray::Name##InPlace(int order, qDims d) { QDA_ROWS(Name##InPlace(order, d + 1)) }     \
    void qDataArray::Name(int order, const qData& s, qDims d) { QDA_ROWS(Name(order, rowOf(s, i), d + 1)) }
QDA_ORDER(besselJ)
QDA_ORDER(besselY)
QDA_ORDER(reserved1)
QDA_ORDER(reserved2)
#undef QDA_ORDER

// ------------------------------------------------------- numerical kernels

void qDataArray::linInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* slopes,
                                     qDims d) {
    // The table and its slopes are shared by all rows and go down unchanged; only d advances. This
    // form expects the slopes ready made, while linInterpInPlace computes them first.
    QDA_ROWS(linInterpRowInPlace(y, x, count, slopes, d + 1))
}
void qDataArray::linInterpRow(const double* y, const double* x, uint32_t count, const double* slopes,
                              const qData& s, qDims d) {
    QDA_ROWS(linInterpRow(y, x, count, slopes, rowOf(s, i), d + 1))
}
// The third coefficient array is called dd because QDA_ROWS needs the name d for the dimension
// vector.
void qDataArray::splineInterpRowInPlace(const double* y, const double* x, uint32_t count, const double* b,
                                        const double* c, const double* dd, qDims d) {
    QDA_ROWS(splineInterpRowInPlace(y, x, count, b, c, dd, d + 1))
}
void qDataArray::splineInterpRow(const double* y, const double* x, uint32_t count, const double* b,
                                 const double* c, const double* dd, const qData& s, qDims d) {
    QDA_ROWS(splineInterpRow(y, x, count, b, c, dd, rowOf(s, i), d + 1))
}
// The coefficients c and their dims cd are the same for each row and are passed whole; only self's
// shape is cut down.
void qDataArray::polyInPlace(const qData& c, qDims cd, qDims d) { QDA_ROWS(polyInPlace(c, cd, d + 1)) }
void qDataArray::poly(const qData& c, qDims cd, const qData& s, qDims d) {
    QDA_ROWS(poly(c, cd, rowOf(s, i), d + 1))
}

// Rows 0 .. h-1 change places with rows n-h .. n-1, h = floor(n/2); an odd
// count keeps its middle row (five rows 0 1 2 3 4 become 3 4 2 0 1). The
// exchange needs no scratch table.
void qDataArray::halfSwapRows(uint32_t n) {
    if (!rows_) return;
    uint32_t h = n / 2;
    // The two ranges cannot overlap, because h is at most n - h. Only pointers move, so existing
    // leaf lists are out of order afterwards and the callers collect them again.
    std::swap_ranges(rows_, rows_ + h, rows_ + (n - h));
}

void qDataArray::fftShiftInPlace(qDims d) {
    if (!rows_) return;
    // Shifting all dimensions means exchanging the halves at this level and then inside each row.
    // Since blocks have changed places, the leaf lists, if there are any, are collected again at
    // the end.
    halfSwapRows(d[0]);
    QDA_ROWS(fftShiftInPlace(d + 1))
    collectRowPointers(d);
}

void qDataArray::fftShiftDimInPlace(int target, int level, qDims d) {
    if (!rows_) return;
    // The level falls by one with each step down, and the exchange happens where it no longer
    // exceeds the target. Called with level 3 and target 2, this table stays as it is and the
    // halves are exchanged in the rows one level down.
    if (target < level) {
        QDA_ROWS(fftShiftDimInPlace(target, level - 1, d + 1))
    } else {
        halfSwapRows(d[0]);
    }
    collectRowPointers(d);
}

void qDataArray::fftShift(const qData& source, qDims d) {
    if (!rows_) return;
    uint32_t n = d[0], h = n / 2;
    for (uint32_t i = 0; i < n; ++i) {
        // Gives the row that source row i moves to. For n = 5 and h = 2, rows 0 1 2 3 4 go to 3 4
        // 2 0 1, the same result as halfSwapRows. Here values are written into rows that stay in
        // place, so the leaf lists need no new walk.
        uint32_t partner = i < h ? i + (n - h) : (i >= n - h ? i - (n - h) : i);
        if (rows_[partner]) rows_[partner]->fftShift(rowOf(source, i), d + 1);
    }
}

// Copies the source first and then shifts the copy, so the source is left alone and self must
// already have the same shape.
void qDataArray::fftShiftDim(const qData& source, int target, int level, qDims d) {
    maskedAssign(source, d, nullptr, 0);
    fftShiftDimInPlace(target, level, d);
}

// A row that does not converge has the cell cleared so that the following
// rows are still computed; at the end the cell holds 3 when some row did not
// converge, else what it held on entry. An error of 5 or more (a break or a
// lack of memory inside the user's function) stops the rows and is kept.
void qDataArray::rootOfFunctionInPlace(const qFuncRef& f, qDims d, double tol, int* err) {
    int entry = *err;
    bool failed = false;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (!rows_[i]) continue;
        rows_[i]->rootOfFunctionInPlace(f, d + 1, tol, err);
        // This test must come before the one below: a fatal code is left in the cell, while the
        // end of the loop would overwrite it.
        if (*err > RTE_LAST_WARNING) return;
        if (*err == RTE_NOT_CONVERGING) {
            failed = true;
            *err = 0;
        }
    }
    *err = failed ? RTE_NOT_CONVERGING : entry;
}

// Follows the same rule for the error cell as the form above; the starting values come from s, row
// by row.
void qDataArray::rootOfFunction(const qFuncRef& f, const qData& s, qDims d, double tol, int* err) {
    int entry = *err;
    bool failed = false;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (!rows_[i]) continue;
        rows_[i]->rootOfFunction(f, rowOf(s, i), d + 1, tol, err);
        if (*err > RTE_LAST_WARNING) return;
        if (*err == RTE_NOT_CONVERGING) {
            failed = true;
            *err = 0;
        }
    }
    *err = failed ? RTE_NOT_CONVERGING : entry;
}

// The integrals row by row as the roots above: a row with an integral short
// of its accuracy keeps its estimates, and the warning is set aside for the
// following rows (a pending code would stop their nested runs) and reported
// at the end. Any other code stops the rows and is kept.
void qDataArray::defIntFunctionInPlace(const qFuncRef& f, const qData& high, qDims d, double eps,
                                       qFuncContext* ctx) {
    // Self serves as lower limits and as result at once, so a row has to read its limit before it
    // stores the integral in the same place.
    defIntFunction(f, *this, high, d, eps, ctx);
}
void qDataArray::defIntFunction(const qFuncRef& f, const qData& low, const qData& high, qDims d, double eps,
                                qFuncContext* ctx) {
    // Without an error cell a failure could not be reported, so nothing is computed.
    if (!ctx || !ctx->err) return;
    int* err = ctx->err;
    const int entry = *err;
    bool notConverging = false;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (!rows_[i]) continue;
        rows_[i]->defIntFunction(f, rowOf(low, i), rowOf(high, i), d + 1, eps, ctx);
        // If the warning was already pending on entry, a new one cannot be told apart from it, and
        // the cell is simply left as it is.
        if (*err == RTE_NOT_CONVERGING && entry != RTE_NOT_CONVERGING) {
            notConverging = true;
            *err = entry;
        }
        // A set-aside warning has restored the entry value by now, so a difference here means some
        // other code, which ends the loop and is kept.
        if (*err != entry) return;
    }
    if (notConverging) *err = RTE_NOT_CONVERGING;
}
void qDataArray::derivFunctionInPlace(const qFuncRef& f, qDims d, int* err) {
    QDA_ROWS(derivFunctionInPlace(f, d + 1, err))
}
void qDataArray::derivFunction(const qFuncRef& f, const qData& s, qDims d, int* err) {
    QDA_ROWS(derivFunction(f, rowOf(s, i), d + 1, err))
}

// Ones on the diagonal; the caller provides a zeroed matrix.
void qDataArray::identity(qDims d) {
    // The test against d[1] matters for a matrix with more rows than columns: a 4 by 3 matrix gets
    // ones in rows 0 to 2, and row 3 is not written.
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (rows_[i] && i < d[1]) rows_[i]->setRealAt(i, &kOne);
}

void qDataArray::packComplex(const qData& s, qDims d) { QDA_ROWS(packComplex(rowOf(s, i), d + 1)) }
void qDataArray::unpackComplex(const qData& t, qDims d) { QDA_ROWS(unpackComplex(rowOf(t, i), d + 1)) }

// ------------------------------------------------------- string operations

namespace {
// Rows for a string operation: the fewest of n and every array argument's
// first extent.
uint32_t fewest(uint32_t n, qDims a, qDims b = nullptr) {
    // A null vector belongs to a scalar argument, which serves any number of rows and so sets no
    // limit. With n = 5, three rows in a and a scalar b, the result is 3.
    if (a && a[0] < n) n = a[0];
    if (b && b[0] < n) n = b[0];
    return n;
}
// Row i of an argument that has a dimension vector, else the argument.
const qData& argRow(const qData& v, qDims dims, uint32_t i) { return dims ? rowOf(v, i) : v; }
}  // namespace

void qDataArray::strLen(const qData& s, qDims d) { QDA_ROWS(strLen(rowOf(s, i), d + 1)) }
void qDataArray::strUpper(const qData& s, qDims d) { QDA_ROWS(strUpper(rowOf(s, i), d + 1)) }
void qDataArray::strLower(const qData& s, qDims d) { QDA_ROWS(strLower(rowOf(s, i), d + 1)) }
void qDataArray::strToNum(const qData& s, qDims d) { QDA_ROWS(strToNum(rowOf(s, i), d + 1)) }
void qDataArray::isOdd(const qData& s, qDims d) { QDA_ROWS(isOdd(rowOf(s, i), d + 1)) }
void qDataArray::isEven(const qData& s, qDims d) { QDA_ROWS(isEven(rowOf(s, i), d + 1)) }

void qDataArray::bitmapToArrays(const qPixelImage& image, qDims d, int* err) {
    if (!rows_ || !d || (err && *err > RTE_LAST_WARNING)) return;
    // The smaller of array and image decides in both directions, and a negative image size counts
    // as 0. The first index is the image row y and the second the column x; elements beyond the
    // image keep their values.
    const uint32_t h = std::min(d[0], static_cast<uint32_t>(std::max(image.height, 0)));
    const uint32_t w = std::min(d[1], static_cast<uint32_t>(std::max(image.width, 0)));
    for (uint32_t y = 0; y < h; ++y) {
        double* row = rows_[y] ? rows_[y]->realData() : nullptr;
        if (!row) continue;
        for (uint32_t x = 0; x < w; ++x) row[x] = static_cast<double>(image.at(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    }
}

// Here self is the source and the argument receives the strings, the reverse of the methods above.
// The cast undoes the const that rowOf adds.
void qDataArray::numToStr(qData& result, qDims d) const {
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (rows_[i]) rows_[i]->numToStr(const_cast<qData&>(rowOf(result, i)), d + 1);
}

void qDataArray::setLength(const qData& length, qDims d, qDims lenDims) {
    if (!rows_) return;
    // Rows beyond the shorter of the two arrays keep their strings unchanged.
    for (uint32_t i = 0, n = fewest(d[0], lenDims); i < n; ++i)
        if (rows_[i]) rows_[i]->setLength(argRow(length, lenDims, i), d + 1, inner(lenDims));
}

void qDataArray::strPos(const qData& text, const qData& sub, qDims dT, qDims dS) {
    if (!rows_ || !dT) return;
    // The number of rows follows the text searched, cut short by sub if that is an array; a scalar
    // sub is looked for in each row of the text.
    for (uint32_t i = 0, n = fewest(dT[0], dS); i < n; ++i)
        if (rows_[i]) rows_[i]->strPos(rowOf(text, i), argRow(sub, dS, i), dT + 1, inner(dS));
}

void qDataArray::strSub(const qData& source, const qData& start, const qData* count, qDims dSrc,
                        qDims dStart, qDims dCount) {
    if (!rows_ || !dSrc) return;
    // The helper takes two vectors at most, so the calls are nested for source, start and count.
    // Five source rows, four starts and three counts give three rows. Without a count argument its
    // dims must not limit anything and are replaced by null.
    for (uint32_t i = 0, n = fewest(fewest(dSrc[0], dStart), count ? dCount : nullptr); i < n; ++i) {
        if (!rows_[i]) continue;
        const qData* c = count ? &argRow(*count, dCount, i) : nullptr;
        rows_[i]->strSub(rowOf(source, i), argRow(start, dStart, i), c, dSrc + 1, inner(dStart), inner(dCount));
    }
}

void qDataArray::strIns(const qData& position, const qData& text, qDims d, qDims dPos, qDims dIns) {
    if (!rows_) return;
    for (uint32_t i = 0, n = fewest(d[0], dPos, dIns); i < n; ++i)
        if (rows_[i])
            rows_[i]->strIns(argRow(position, dPos, i), argRow(text, dIns, i), d + 1, inner(dPos), inner(dIns));
}

void qDataArray::strDel(const qData& start, const qData* count, qDims d, qDims dStart, qDims dCount) {
    if (!rows_) return;
    // As in strSub, an absent count is passed down as null and sets no limit on the rows; the rows
    // past the shortest array argument are left as they are.
    for (uint32_t i = 0, n = fewest(d[0], dStart, count ? dCount : nullptr); i < n; ++i) {
        if (!rows_[i]) continue;
        const qData* c = count ? &argRow(*count, dCount, i) : nullptr;
        rows_[i]->strDel(argRow(start, dStart, i), c, d + 1, inner(dStart), inner(dCount));
    }
}

// --------------------------------------------------------- input and output

// Each row, then a carriage return.
std::ostream& qDataArray::writeText(qDims d, std::ostream& out, const int* width, const double* zero) const {
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (rows_[i]) rows_[i]->writeText(d + 1, out, width, zero);
        // A missing row still ends its line, so the output has one carriage return per row in any
        // case.
        out.put('\r');
    }
    return out;
}

int qDataArray::payloadSize(qDims d) const {
    int size = 0;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (rows_[i]) size += rows_[i]->payloadSize(d + 1);
    return size;
}

// All rows read from the same source one after the other, so each begins where the row before it
// stopped. The reading methods below work in the same way, readElementFrom through the shared
// position.
void qDataArray::readText(qDims d, qTextSource& in) { QDA_ROWS(readText(d + 1, in)) }
void qDataArray::readString(qDims d, qTextSource& in) { QDA_ROWS(readString(d + 1, in)) }
void qDataArray::readLine(qDims d, qDataFile& file) { QDA_ROWS(readLine(d + 1, file)) }
void qDataArray::readElementFrom(qDims d, const qData& text, int* pos) { QDA_ROWS(readElementFrom(d + 1, text, pos)) }
void qDataArray::trimToCString(qDims d) { QDA_ROWS(trimToCString(d + 1)) }

int qDataArray::readDataFile(qDims d, qDataFile& file) {
    int ok = 1;
    // A row that fails does not end the loop; the rows after it are still tried, and the result is
    // 0 if at least one failed.
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i)
        if (rows_[i] && !rows_[i]->readDataFile(d + 1, file)) ok = 0;
    return ok;
}

// Each row; a text file ends each row with a line feed.
void qDataArray::writeDataFile(qDims d, qDataFile& file, int width, const double* zero) const {
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        if (rows_[i]) rows_[i]->writeDataFile(d + 1, file, width, zero);
        // A binary file gets the bare values with no separator. In a text file each level adds its
        // own line feed, so the end of a nested block is marked by one more line feed than the end
        // of a row within it.
        if (!file.isBinary()) file.stream().put('\n');
    }
}

// Each row, then one blank appended to the text. The rows write into a
// scratch string that is appended once, so a large matrix is formatted in
// time proportional to its text.
void qDataArray::formatToString(qDims d, qData& text, int precision, int width, int flags,
                                const double* zero) const {
    std::string all;
    qStr row;
    for (uint32_t i = 0, n = rowCount(d); i < n; ++i) {
        // The scratch string has to be emptied for each row, because a nested row appends to the
        // text it is given.
        row.text.clear();
        if (rows_[i]) rows_[i]->formatToString(d + 1, row, precision, width, flags, zero);
        // A row that a stop ended leaves the text as it was.
        if (qWorkPollAfter(0)) return;
        all += row.text;
        all += ' ';
    }
    text.setString(text.stringValue() + all);
}

// The results of the single rows are not looked at; success is read from the state of the stream
// once all rows have been through. The three methods below do the same.
int qDataArray::readTape(qDims d, qTape& tape) {
    QDA_ROWS(readTape(d + 1, tape))
    return tape.good() ? 1 : 0;
}
int qDataArray::writeTape(qDims d, qTape& tape) const {
    QDA_ROWS(writeTape(d + 1, tape))
    return tape.good() ? 1 : 0;
}
int qDataArray::readFile(qDims d, qFileStream& file) {
    QDA_ROWS(readFile(d + 1, file))
    return file.good() ? 1 : 0;
}
int qDataArray::writeFile(qDims d, qFileStream& file) const {
    QDA_ROWS(writeFile(d + 1, file))
    return file.good() ? 1 : 0;
}

// ------------------------------------------------ numerical library entries

void qDataArray::linInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    double* slopes = nullptr;
    linearSlopes(this, y, x, count, &slopes, err);
    // QDA_ROWS expands to a single for statement, so the if governs the whole loop and nothing
    // after it. The slopes are freed whether or not the loop ran.
    if (*err <= RTE_LAST_WARNING) QDA_ROWS(linInterpRowInPlace(y, x, count, slopes, d + 1))
    qFree(slopes);
}
void qDataArray::linInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims d, int* err) {
    double* slopes = nullptr;
    linearSlopes(this, y, x, count, &slopes, err);
    if (*err <= RTE_LAST_WARNING) QDA_ROWS(linInterpRow(y, x, count, slopes, rowOf(s, i), d + 1))
    qFree(slopes);
}
void qDataArray::splineInterpInPlace(const double* y, const double* x, uint32_t count, qDims d, int* err) {
    // All three start as null, so that the releases at the end have defined pointers even if
    // naturalSpline stops early. The coefficients depend only on the table and are computed once
    // for all rows.
    double *b = nullptr, *c = nullptr, *dd = nullptr;
    naturalSpline(this, y, x, count, &b, &c, &dd, err);
    if (*err <= RTE_LAST_WARNING) QDA_ROWS(splineInterpRowInPlace(y, x, count, b, c, dd, d + 1))
    qFree(b);
    qFree(c);
    qFree(dd);
}
void qDataArray::splineInterp(const double* y, const double* x, uint32_t count, const qData& s, qDims d,
                              int* err) {
    double *b = nullptr, *c = nullptr, *dd = nullptr;
    naturalSpline(this, y, x, count, &b, &c, &dd, err);
    if (*err <= RTE_LAST_WARNING) QDA_ROWS(splineInterpRow(y, x, count, b, c, dd, rowOf(s, i), d + 1))
    qFree(b);
    qFree(c);
    qFree(dd);
}

void qDataArray::fftInPlace(int rank, qDims d, int direction, int* err) {
    if (*err > RTE_LAST_WARNING) return;
    // The transform works on separate real and imaginary blocks through the lists, so the value
    // must be complex and have both lists made before the call.
    if (!leaf_ || !leafImag_) {
        *err = RTE_INTERNAL;
        return;
    }
    fftAllDimensions(this, static_cast<long>(leafCount_), rank, d, reinterpret_cast<double* const*>(leaf_),
                     reinterpret_cast<double* const*>(leafImag_), direction, err);
}

void qDataArray::fftDimInPlace(int k, int rank, qDims d, int direction, int* err) {
    if (*err > RTE_LAST_WARNING) return;
    if (!leaf_ || !leafImag_) {
        *err = RTE_INTERNAL;
        return;
    }
    // The same transform limited to dimension k; it too needs all leaf blocks, since neighbours
    // along an outer dimension lie in different rows.
    fftAlongDimension(this, k, static_cast<long>(leafCount_), rank, d, reinterpret_cast<double* const*>(leaf_),
                      reinterpret_cast<double* const*>(leafImag_), direction, err);
}

// The inverse of a square matrix from the source's rows into self's rows
// (complex when self's row 0 has an imaginary block).
void qDataArray::inverse(const qData& matrix, qDims d, int* err) {
    if (*err > RTE_LAST_WARNING || !rows_ || !rows_[0]) return;
    uint32_t n = d[0];
    qRowList outRe(*this, n), inRe(matrix, n);
    if (!outRe.ok() || !inRe.ok()) {
        *err = RTE_OUT_OF_MEMORY;
        return;
    }
    // The result, not the source, decides between real and complex arithmetic. A complex result
    // may therefore be computed from a real source.
    if (rows_[0]->imagData()) {
        qRowList outIm(*this, n, true);
        if (!outIm.ok()) {
            *err = RTE_OUT_OF_MEMORY;
            return;
        }
        qData** src = matrix.rowTable();
        if (src && src[0] && src[0]->imagData()) {
            qRowList inIm(matrix, n, true);
            if (!inIm.ok()) {
                *err = RTE_OUT_OF_MEMORY;
                return;
            }
            invertMatrixComplex(this, inRe.get(), inIm.get(), outRe.get(), outIm.get(), static_cast<int>(n), err);
            return;
        }
        // a real source: imaginary parts 0
        double* zeros = qBlockNew<double>(n, nullptr);
        // One block of n zeros stands for the imaginary part of all n rows, each entry pointing to
        // the same block. This holds only as long as the inversion does not write to its input
        // there.
        double** zeroRows = static_cast<double**>(qAlloc(std::size_t(n ? n : 1) * sizeof(double*)));
        if (zeros && zeroRows) {
            for (uint32_t i = 0; i < n; ++i) zeroRows[i] = zeros;
            invertMatrixComplex(this, inRe.get(), zeroRows, outRe.get(), outIm.get(), static_cast<int>(n), err);
        } else {
            *err = RTE_OUT_OF_MEMORY;
        }
        // Both are freed together, also when only one of the two could be allocated.
        qFree(zeros);
        qFree(zeroRows);
        return;
    }
    invertMatrix(this, inRe.get(), outRe.get(), static_cast<int>(n), err);
}

// The lists of input and output rows then name the same blocks, so no separate copy of the matrix
// remains afterwards.
void qDataArray::inverseInPlace(qDims d, int* err) { inverse(*this, d, err); }

// Rows 0 .. m-1 receive copies of the input's rows and become U, rows
// m .. m+n-1 receive V and row m+n the singular values. Nothing is computed
// when the row tables cannot be had.
void qDataArray::svd(const qData& input, qDims d, int* err) {
    // The last test keeps the unsigned subtraction below from wrapping. With d = 8 by 2, n is 2
    // and m is 5: rows 0 to 4 become U, rows 5 and 6 V, and row 7 holds the singular values.
    if (*err > RTE_LAST_WARNING || !rows_ || !d || d[0] < d[1] + 1) return;
    uint32_t n = d[1], m = d[0] - n - 1;
    qData** src = input.rowTable();
    if (!src) return;
    double** a = static_cast<double**>(qAlloc(std::size_t(m ? m : 1) * sizeof(double*)));
    double** v = static_cast<double**>(qAlloc(std::size_t(n ? n : 1) * sizeof(double*)));
    if (a && v) {
        // Becomes false as soon as one needed block is missing, which ends both loops and skips
        // the decomposition. Rows of the input copied until then stay in self.
        bool complete = rows_[m + n] && rows_[m + n]->realData();
        for (uint32_t i = 0; i < m && complete; ++i) {
            a[i] = rows_[i] ? rows_[i]->realData() : nullptr;
            const double* s = src[i] ? src[i]->realData() : nullptr;
            if (!a[i] || !s) complete = false;
            else std::memcpy(a[i], s, n * sizeof(double));
        }
        for (uint32_t j = 0; j < n && complete; ++j) {
            v[j] = rows_[m + j] ? rows_[m + j]->realData() : nullptr;
            if (!v[j]) complete = false;
        }
        if (complete)
            svdDecompose(this, a, v, rows_[m + n]->realData(), static_cast<int>(m), static_cast<int>(n), err);
    }
    // Only the pointer tables are freed; the blocks they name belong to the rows of self.
    qFree(a);
    qFree(v);
}
