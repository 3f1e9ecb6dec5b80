// The parts every object record shares, for both stored forms: the object's
// own header (qObject's part, written without the kind's override) and a
// variable's frozen data. A failed read sets the stream's error word, so the
// record's reader stops there as it does after any other cut field.
#pragma once

#include "docmodel/objects/qobject.h"
#include "foundation/qrecordio.h"

namespace qrecordio {

inline void writeObjectPart(qObject& o, qFileStream& s) { o.qObject::write(s); }
inline void writeObjectPart(qObject& o, qTape& t) { o.qObject::writeToTape(t); }
inline bool readObjectPart(qObject& o, qFileStream& s) {
    if (o.qObject::read(s)) return true;
    s.error = 1;
    return false;
}
inline bool readObjectPart(qObject& o, qTape& t) {
    o.qObject::readFromTape(t);
    return !t.error;
}

// V is the interpreter's variable (the object libraries know it; this layer
// does not).
template <class V> void writeVar(qTape& t, V& v) { v.writeToTape(t); }
template <class V> void writeVar(qFileStream& s, V& v) {
    if (!v.writeToFile(s)) s.error = 1;
}
template <class V> void readVar(qTape& t, V& v) { v.readFromTape(t); }
template <class V> void readVar(qFileStream& s, V& v) {
    if (!v.readFromFile(s)) s.error = 1;
}

}  // namespace qrecordio
