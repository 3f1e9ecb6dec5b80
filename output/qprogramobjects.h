// Program constructors of object kinds: how a running program's GRAPH and
// TABLE make a frozen graph (kind G) or table (kind T) of its variables in
// the document its output goes to, and how an image (kind I) of four
// variables is made the same way. The graph and table subsystems register
// theirs when they start; the document editor asks here, so it depends on
// neither. Without one, the output is a line naming the variables.
#pragma once

class qDocInfo;
class qObject;
struct qVar;

// Makes a frozen object on a document from count parallel entries of the
// variable tables (four per graph curve, two per table column); null when
// it cannot be made or does not bind every curve or column. An image takes
// four tables of one entry each (X, Y, image matrix, colour table).
using qProgramObjectMaker = qObject* (*)(qDocInfo* info, qVar* const* const* tables, int count);

// Registers (or replaces) the program constructor of G, T or I; false for any
// other letter or a null maker.
bool registerProgramObjectKind(char letter, qProgramObjectMaker make);
void unregisterProgramObjectKind(char letter);
// The registered constructor, null when none.
qProgramObjectMaker programObjectMaker(char letter);
