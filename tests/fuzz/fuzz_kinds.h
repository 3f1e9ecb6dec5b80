// The document object kinds as tavoret registers them at start: the graph
// and the image, the table, the variable view and the pictures, and the
// equation. A target that reads documents registers them once, so that an
// embedded object is read by its real reader rather than refused as an
// unknown kind.
#pragma once

#include <memory>

#include "docmodel/objects/qobjectlist.h"
#include "docmodel/qdocsections.h"
#include "equations/display/qeqobject.h"
#include "objects/window/qobjectkinds_register.h"
#include "views/window/qgraph.h"

inline void registerTavoretKinds() {
    static const bool registered = [] {
        registerViewKinds();
        registerObjectKinds();
        registerEquationKind();
        return true;
    }();
    (void)registered;
}

// An object table for a document record read without a window: its
// objects live on `info` (a document of the default fonts), and the
// record's hooks read and write the table as a document editor does.
struct FuzzObjectTable {
    qObjectList table;
    explicit FuzzObjectTable(qDocInfo* info) : table(info) {}
    void attach(qDocSections& doc) {
        doc.objects = &table;
        doc.writeObjectTable = [this](qFileStream& s) { return int(table.write(s)); };
        doc.readObjectTable = [this](qFileStream& s) { return int(table.read(s)); };
    }
};
