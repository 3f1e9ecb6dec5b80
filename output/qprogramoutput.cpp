#include "output/qprogramoutput.h"
// The interface has no code of its own; this unit anchors the library.
