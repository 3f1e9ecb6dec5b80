// The program text of tavrun and the compiler: the program editor's text
// model on the plain line store. It is the compiler's character source and,
// for the input file, the read cursor of the input built-ins.
#pragma once

#include "editors/qprogmodel.h"

extern template class qProgModel<qTextStream>;

class qProgText : public qProgModel<qTextStream> {
public:
    // maxLineLength: longest line (0 keeps the line store's default); program
    // panes use 500. plainText: the text has no marks (the input file).
    explicit qProgText(int maxLineLength = 0, bool plainText = false);
};
