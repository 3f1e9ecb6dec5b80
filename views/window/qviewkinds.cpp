// The view kinds' registrations: the graph's object kind under 'G' and the
// image's under 'I' (the object table's readers make them for a document and
// let them read themselves) and their program constructors, through which a
// running program's GRAPH puts a frozen graph of its variables into the
// document its output goes to, and an image of four variables is made the
// same way.
#include <new>

#include "docmodel/objects/qobjectkinds.h"
#include "output/qprogramobjects.h"
#include "views/window/qgraph.h"
#include "views/window/qimage.h"

namespace {

// One curve per entry of the four tables (Y, X, error, legend text); no
// graph unless it holds every curve handed over.
qObject* makeProgramGraph(qDocInfo* info, qVar* const* const* tables, int count) {
    if (count < 1 || count > qGraph::MAX_TRACES) return nullptr;
    qGraph* g = new (std::nothrow) qGraph(info, tables[0], tables[1], tables[2], tables[3], count);
    if (g && g->traceCount != count) {
        delete g;
        return nullptr;
    }
    return g;
}

// Four tables of one entry: X, Y, image matrix and colour table.
qObject* makeProgramImage(qDocInfo* info, qVar* const* const* tables, int count) {
    if (count != 1 || !tables) return nullptr;
    qVar* v[4] = {};
    for (int i = 0; i < 4; ++i) v[i] = tables[i] ? tables[i][0] : nullptr;
    return new (std::nothrow) qImage(info, v[0], v[1], v[2], v[3]);
}

}  // namespace

void registerViewKinds() {
    registerObjectKind<qGraph>('G');
    // Insert Graph starts from the defaults: a 75 by 50 mm graph (3 by 2
    // inches in an inch document) whose trace styles show their lines.
    registerNewObjectMaker('G', [](qDocInfo* info) -> qObject* { return new (std::nothrow) qGraph(info, 1); });
    registerProgramObjectKind('G', makeProgramGraph);
    // An image the document makes has the defaults: Insert Image opens the
    // dialog on it, and a reader's record replaces every stored part.
    registerObjectKind(
        'I', [](qDocInfo* info) -> qObject* { return new (std::nothrow) qImage(info, info ? 1 : 0); },
        [](qTape& tape) {
            qImage temporary(nullptr);
            temporary.readFromTape(tape);
        });
    registerProgramObjectKind('I', makeProgramImage);
}
