// The editor record's two header bytes.
#include "editors/qeditorrecord.h"

#include "foundation/qstream.h"

// recordFlags is assigned only after both bytes have been read, so on a wrong tag or a stream
// failure the caller's value stays as it was.
int qReadEditorRecordHeader(uint8_t& recordFlags, qFileStream& stream) {
    unsigned char tag = 0;
    stream.readByte(tag);
    if (stream.failed() || tag != qEditorRecordTag) return 0;
    unsigned char flags = 0;
    stream.readByte(flags);
    if (stream.failed()) return 0;
    recordFlags = flags;
    return 1;
}

int qWriteEditorRecordHeader(uint8_t recordFlags, qFileStream& stream) {
    stream.writeByte(qEditorRecordTag).writeByte(recordFlags);
    return stream.good() ? 1 : 0;
}
