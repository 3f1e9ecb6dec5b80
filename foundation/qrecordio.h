// One set of field transfers for both stored forms of the document objects'
// records: the file stream and the memory tape take the same bytes, so each
// record's reader and writer is written once, as a template over the stream. Every
// read takes its bytes whole or sets the stream's error word (a tape's
// one-byte read would leave a cut record unreported), and after the first
// failure nothing more is transferred.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/qstream.h"

namespace qrecordio {

inline void putBytes(qTape& t, const void* p, uint32_t n) { t.writeBytes(p, n); }
inline void putBytes(qFileStream& s, const void* p, uint32_t n) { s.writeRaw(p, n); }
inline void getBytes(qTape& t, void* p, uint32_t n) { t.readBytes(p, n); }
inline void getBytes(qFileStream& s, void* p, uint32_t n) { s.readRaw(p, n); }

template <class S, class T> void put(S& s, const T& v) { putBytes(s, &v, sizeof(T)); }
template <class S, class T> void get(S& s, T& v) {
    T read{};
    getBytes(s, &read, sizeof(T));
    if (!s.error) v = read;
}
template <class S> void putText(S& s, const std::string& text) { s.writeString(text); }
template <class S> void getText(S& s, std::string& text) {
    if (!s.error) s.readString(text);
}

}  // namespace qrecordio
