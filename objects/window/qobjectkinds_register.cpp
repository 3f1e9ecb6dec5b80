// Registers 'T' (tables) and 'X' (variable views) and TABLE's constructor.
#include "objects/window/qobjectkinds_register.h"

#include <new>

#include "docmodel/objects/qobjectkinds.h"
#include "objects/window/qtable.h"
#include "objects/window/qtextview.h"
#include "output/qprogramobjects.h"

namespace {

// One column per entry of the two tables (variables, titles); at most 16,
// and no table unless it holds every column handed over.
qObject* makeProgramTable(qDocInfo* info, qVar* const* const* tables, int count) {
    if (!tables || count < 1) return nullptr;
    if (count > qTable::MAX_COLUMNS) count = qTable::MAX_COLUMNS;
    qTable* t = new (std::nothrow) qTable(info, tables[0], tables[1], count);
    if (t && t->columnCount() != count) {
        delete t;
        return nullptr;
    }
    return t;
}

}  // namespace

void registerObjectKinds() {
    registerObjectKind<qTable>('T');
    registerNewObjectMaker('T', [](qDocInfo* info) -> qObject* { return new (std::nothrow) qTable(info, 1); });
    registerProgramObjectKind('T', makeProgramTable);
    registerObjectKind<qText>('X');
    registerNewObjectMaker('X', [](qDocInfo* info) -> qObject* { return new (std::nothrow) qText(info, 1); });
}
