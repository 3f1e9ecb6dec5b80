// The view kinds' registrations: the graph's object kind under 'G' (the
// object table's readers make it for a document and let it read itself) and
// its program constructor, through which a running program's GRAPH puts a
// frozen graph of its variables into the document its output goes to.
#include <new>

#include "docmodel/objects/qobjectkinds.h"
#include "output/qprogramobjects.h"
#include "views/window/qgraph.h"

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

}  // namespace

void registerViewKinds() {
    registerObjectKind<qGraph>('G');
    registerProgramObjectKind('G', makeProgramGraph);
}
